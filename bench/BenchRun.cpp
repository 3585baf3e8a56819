#include "BenchRun.h"

#include <QEventLoop>
#include <QStringList>
#include <QTextStream>
#include <QTimer>

QSize parseSize(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    return QSize(parts.value(0).toInt(), parts.value(1).toInt());
}

void runEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QTextStream &benchOut()
{
    static QTextStream stream(stdout);
    return stream;
}
