/*
 * Provides a blocking wait and a byte size text built by ByteSizeText from the Russian unit names.
 */
#include "util/utils.h"

#include "util/ByteSizeText.h"

#include <chrono>
#include <thread>

void WaitMilliseconds(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

QString BytesToText(qint64 bytes)
{
    return ByteSizeText(bytes, {" Байт", " КБайт", " МБайт", " ГБайт", nullptr});
}
