#include "DesktopEntry.h"

#include <cstddef>
#include <cstdint>

// Any bytes must read as an entry or be refused without crashing, every value must split or be refused,
// and any text an Exec argument can carry must read back as that one argument.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto keys = DesktopEntryKeys(bytes)) {
        for (const QString &value : *keys)
            (void)DesktopExecArguments(value);
    }
    const QString text = QString::fromUtf8(bytes);
    (void)DesktopExecArguments(text);
    const QString quoted = DesktopExecArgument(text);
    if (!quoted.isEmpty() && DesktopExecArguments(quoted) != QStringList{text})
        __builtin_trap();
    const QString value = DesktopStringValue(text);
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        __builtin_trap();
    return 0;
}
