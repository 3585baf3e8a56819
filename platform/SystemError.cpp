#include "SystemError.h"

#include <cstring>

QString SystemErrorText(int errnoCode)
{
    char buffer[256] = {};
    // The GNU strerror_r may return a static text instead of filling the buffer.
    const char *text = ::strerror_r(errnoCode, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text ? text : buffer);
}
