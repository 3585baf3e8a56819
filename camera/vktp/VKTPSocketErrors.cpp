/*
 * Translates system error numbers into the protocol's own codes with one stateless switch, in
 * which related errors share a code.
 */
#include "vktp/VKTPSocketErrors.h"

#include <cerrno>

namespace VktpSocketError {

int FromErrno(int error)
{
    switch (error) {
    case EINTR: return Interrupted;
    case EACCES: case EPERM: return AccessDenied;
    case EMFILE: case ENFILE: return TooManyOpenFiles;
    case EMSGSIZE: return MessageTooLong;
    case EOPNOTSUPP: case EPROTONOSUPPORT: case EAFNOSUPPORT: return OperationNotSupported;
    case EADDRINUSE: return AddressInUse;
    case EADDRNOTAVAIL: return AddressNotAvailable;
    case ENETDOWN: return NetworkDown;
    case ENETUNREACH: return NetworkUnreachable;
    case ECONNRESET: case EPIPE: return ConnectionReset;
    case ENOBUFS: case ENOMEM: return NoBufferSpace;
    case ENOTCONN: return NotConnected;
    case ETIMEDOUT: return TimedOut;
    case ECONNREFUSED: return ConnectionRefused;
    case EHOSTUNREACH: case EHOSTDOWN: return HostUnreachable;
    // Zero ends up here too, so call this only after a failure. EAGAIN and EINPROGRESS also do,
    // though on a non-blocking socket they only mean "not yet".
    default: return ConnectionAborted;
    }
}

} // namespace VktpSocketError
