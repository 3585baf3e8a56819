// Fuzz target for the command URLs of a camera (PTZ, presets, outputs). Even first byte: the rest is a
// URL text with credentials, split as the command thread splits it. Odd first byte: the rest holds a
// user name, a password, a host, a port and a command text, separated by 0x01 bytes, sent by parts.
// Whatever the text, the request is either refused or exactly one GET with its fixed header lines, whose
// credentials are the ones given: nothing in the text may add a line or end the request early.
#include "Cp1251.h"
#include "stream/CamCommand.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {

void checkRequest(const TURLParts &parts)
{
    int port = -1;
    const QByteArray request = TCamCommand::BuildRequest(parts, &port);
    if (request.isEmpty())
        return;
    if (port < 0 || port > 0xFFFF || !request.endsWith("\r\n\r\n") || request.indexOf("\r\n\r\n") != request.size() - 4)
        __builtin_trap();
    const QList<QByteArray> lines = request.chopped(4).split('\n');
    if (lines.size() != 7)
        __builtin_trap();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = i + 1 < lines.size() ? lines[i].chopped(1) : lines[i];
        if ((i + 1 < lines.size() && !lines[i].endsWith('\r')) || line.contains('\r') || line.contains('\0'))
            __builtin_trap();
    }
    if (!lines[0].startsWith("GET /") || !lines[0].endsWith(" HTTP/1.1\r") || lines[0].count(' ') != 2)
        __builtin_trap();
    if (!lines[4].startsWith("Host: ") || !lines[5].startsWith("Authorization: Basic "))
        __builtin_trap();
    const QByteArray credentials = QByteArray::fromBase64(lines[5].mid(21).chopped(1));
    if (credentials != toCp1251(parts.user + QLatin1Char(':') + parts.password))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if ((data[0] & 1) == 0) {
        checkRequest(ParseURL(text));
        return 0;
    }
    const QStringList fields = text.split(QChar(1));
    TCamCommandTarget target;
    target.userName = fields.value(0);
    target.password = fields.value(1);
    target.host = fields.value(2);
    target.port = fields.value(3).toInt();
    target.commandText = fields.value(4);
    const TURLParts parts = URLPartsOf(target);
    if (parts.user != target.userName || parts.password != target.password)
        __builtin_trap();
    checkRequest(parts);
    return 0;
}
