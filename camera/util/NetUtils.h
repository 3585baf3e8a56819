#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// A dotted IPv4 address: four numbers up to 255 (leading zeros allowed) with blanks allowed around it.
bool IsValidIPv4(const QString &text);
// The address of such a text in network byte order, each number read in decimal; false for any text
// IsValidIPv4 refuses.
bool ParseDottedIPv4(const QString &text, quint32 *networkOrder);

class StopEvent;

// All bits set: the answer of ResolveHost for an empty or unknown host.
inline constexpr quint32 kInAddrNone = 0xFFFFFFFFu;

// IPv4 address of a host in network byte order: a dotted address is converted directly, any other text
// is looked up and its first address taken; an empty or unknown host gives kInAddrNone.
quint32 ResolveHost(const QString &host);

// The same for a worker thread: gives up with kInAddrNone as soon as stop is set, so a slow name
// server cannot hold up stopping the worker (the lookup finishes in the background and is dropped).
quint32 ResolveHost(const QString &host, const StopEvent &stop);

// A name lookup: true with the first IPv4 address of the name (network byte order). The system's
// resolver by default; tests give one of their own, so that no test asks a name server.
using HostLookup = std::function<bool(const QByteArray &name, quint32 *address)>;
quint32 ResolveHost(const QString &host, const StopEvent &stop, const HostLookup &lookup);
