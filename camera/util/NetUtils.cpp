/*
 * Checks and converts dotted IPv4 text, and resolves host names to an address in network byte
 * order. Each ResolveHost first tries the text as a dotted address and starts a name lookup only
 * when that fails. The form with a lookup argument runs it on a detached thread and polls for the
 * result and the stop event, sharing one heap-allocated record with that thread.
 */
#include "util/NetUtils.h"

#include "Cp1251.h"
#include "Sockets.h"
#include "StopEvent.h"

#include <QList>
#include <QtEndian>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

bool IsValidIPv4(const QString &text)
{
    const auto blank = [](QChar c) { return c.unicode() <= ' '; };
    qsizetype i = 0;
    while (i < text.size() && blank(text.at(i)))
        ++i;
    // A leading dot needs its own check: number is still 0 there, so ".1.2.3" would otherwise pass
    // with three dots.
    if (i < text.size() && text.at(i) == QLatin1Char('.'))
        return false;

    int dots = 0;
    int number = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            // Past 255 the value only has to stay too large.
            number = qMin(number * 10 + (c.unicode() - '0'), 100000);
        } else if (c == QLatin1Char('.')) {
            ++dots;
            if (dots > 3 || number > 255)
                return false;
            // Demanding a digit after each dot refuses "1..2.3" and a trailing dot.
            if (i + 1 >= text.size() || text.at(i + 1).unicode() < '0' || text.at(i + 1).unicode() > '9')
                return false;
            number = 0;
        } else {
            while (i < text.size() && blank(text.at(i)))
                ++i;
            if (i >= text.size())
                break;
            return false;
        }
    }
    return dots == 3 && number <= 255;
}

bool ParseDottedIPv4(const QString &text, quint32 *networkOrder)
{
    if (!IsValidIPv4(text))
        return false;
    // The same blanks as the check: every character up to the space.
    qsizetype begin = 0;
    // Neither trimming loop needs a bounds check, because the accepted text contains digits that
    // stop both.
    qsizetype end = text.size();
    while (text.at(begin).unicode() <= u' ')
        ++begin;
    while (text.at(end - 1).unicode() <= u' ')
        --end;
    quint32 value = 0;
    for (const QStringView part : QStringView(text).sliced(begin, end - begin).split(QLatin1Char('.')))
        value = (value << 8) | part.toUInt(nullptr, 10);
    *networkOrder = qToBigEndian(value);
    return true;
}

namespace {

// Host names longer than a DNS name can be are not looked up.
constexpr qsizetype kMaxHostBytes = 255;

bool hostBytes(const QString &host, QByteArray *bytes)
{
    if (host.isEmpty() || host.contains(QChar(0)))
        return false;
    *bytes = toCp1251(host);
    return bytes->size() <= kMaxHostBytes;
}

struct PendingLookup
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    quint32 address = kInAddrNone;
};

} // namespace

quint32 ResolveHost(const QString &host)
{
    QByteArray bytes;
    if (!hostBytes(host, &bytes))
        return kInAddrNone;
    quint32 address = kInAddrNone;
    if (Sockets::parseDottedIPv4(bytes, &address) || Sockets::lookupIPv4(bytes, &address))
        return address;
    return kInAddrNone;
}

quint32 ResolveHost(const QString &host, const StopEvent &stop)
{
    return ResolveHost(host, stop, &Sockets::lookupIPv4);
}

quint32 ResolveHost(const QString &host, const StopEvent &stop, const HostLookup &lookup)
{
    QByteArray bytes;
    if (!hostBytes(host, &bytes))
        return kInAddrNone;
    quint32 address = kInAddrNone;
    if (Sockets::parseDottedIPv4(bytes, &address))
        return address;
    if (stop.isSet())
        return kInAddrNone;

    auto pending = std::make_shared<PendingLookup>();
    try {
        // Captured by value, since the caller may return on stop while the lookup still runs; the
        // shared pointer keeps the record alive for whichever side ends last.
        std::thread([pending, bytes, lookup] {
            quint32 found = kInAddrNone;
            if (!lookup(bytes, &found))
                found = kInAddrNone;
            // Locked only after the lookup, so the waiting side can keep checking stop meanwhile.
            std::lock_guard lock(pending->mutex);
            pending->address = found;
            pending->finished = true;
            pending->done.notify_all();
        }).detach();
    } catch (const std::system_error &) {
        // No thread to spare: look up here, at the cost of a slower stop.
        return lookup(bytes, &address) ? address : kInAddrNone;
    }
    std::unique_lock lock(pending->mutex);
    // A finished result is tested before stop, so it wins when both are there.
    while (!pending->finished) {
        if (stop.isSet())
            return kInAddrNone;
        // Setting stop does not signal this condition, hence the short timeout; the wait releases
        // the mutex so the result can be stored.
        pending->done.wait_for(lock, std::chrono::milliseconds(10));
    }
    return pending->address;
}
