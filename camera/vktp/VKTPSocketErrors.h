#pragma once

// The error codes a VKTP client reports through OnError. They keep the numbering of the sockets layer
// the protocol was first built on, so that owners and logs see the same number for the same failure on
// every platform.
namespace VktpSocketError {

constexpr int Interrupted = 10004;
constexpr int AccessDenied = 10013;
constexpr int TooManyOpenFiles = 10024;
constexpr int MessageTooLong = 10040;        // also: a message that never ends
constexpr int OperationNotSupported = 10045;
constexpr int AddressInUse = 10048;
constexpr int AddressNotAvailable = 10049;   // also: a host that is no dotted IPv4 address
constexpr int NetworkDown = 10050;
constexpr int NetworkUnreachable = 10051;
constexpr int ConnectionAborted = 10053;
constexpr int ConnectionReset = 10054;       // also: sending after the peer reset the connection
constexpr int NoBufferSpace = 10055;
constexpr int NotConnected = 10057;
constexpr int TimedOut = 10060;
constexpr int ConnectionRefused = 10061;
constexpr int HostUnreachable = 10065;

// The code of a system error number; ConnectionAborted for one without a counterpart.
int FromErrno(int error);

} // namespace VktpSocketError
