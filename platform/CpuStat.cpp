#include "CpuStat.h"

#include <QFile>

namespace {

class ProcStat final : public CpuStatSource
{
public:
    QByteArray ReadCpuLine() override
    {
        QFile file(QStringLiteral("/proc/stat"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // The summary line comes first; no real one is near this long.
        const QByteArray line = file.readLine(4096).trimmed();
        return line.startsWith("cpu ") ? line : QByteArray();
    }
};

} // namespace

CpuStatSource &CpuStatSource::system()
{
    static ProcStat source;
    return source;
}
