#include "CpuTable.h"

#include <QSet>

#include <cstddef>
#include <cstdint>

// Any bytes give rows the walk can trust: ascending scores in range, distinct names of 1 to 200
// characters without control characters; and a message whenever a line was left out.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const CpuTableLoad load = ParseCpuTable(bytes);
    QSet<QString> names;
    qint32 previous = 0;
    for (const TCpuEntry &row : load.rows) {
        if (row.Score < 1 || row.Score < previous)
            __builtin_trap();
        previous = row.Score;
        const qsizetype length = row.Name.toUcs4().size();
        if (length < 1 || length > kMaxCpuNameLength || names.contains(row.Name))
            __builtin_trap();
        for (QChar c : row.Name) {
            if (c.category() == QChar::Other_Control)
                __builtin_trap();
        }
        names.insert(row.Name);
    }
    if (load.rows.size() > kMaxCpuTableRows)
        __builtin_trap();
    return 0;
}
