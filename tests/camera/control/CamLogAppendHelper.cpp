// Appends numbered lines to a camera log, so that a test can run several writers at once in separate
// processes. Arguments: <exe dir> <camera name> <line count> <writer tag>.
#include "control/CamLog.h"

#include <QCoreApplication>
#include <QDateTime>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    qputenv("SUITE_EXE_DIR", args.at(1).toLocal8Bit());
    const int count = args.at(3).toInt();
    // Long lines make a torn or overwritten append easy to see.
    const QString padding(300, QLatin1Char('x'));
    const QDateTime day(QDate(2024, 3, 11), QTime(12, 0));
    for (int i = 0; i < count; ++i) {
        if (!CamLog::Append(args.at(2), QStringLiteral("%1 %2 %3").arg(args.at(4)).arg(i).arg(padding), day))
            return 1;
    }
    return 0;
}
