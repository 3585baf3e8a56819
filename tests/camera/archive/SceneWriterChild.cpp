// Writes scenes onto one pair of files for ever, continuing the pair with a fresh writer every few
// frames, until it is killed. The crash test kills it at random moments.
#include "archive/Scene.h"
#include "archive/SceneFiles.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>
#include <random>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <data file> <index file> <seed>\n", argv[0]);
        return 2;
    }
    const QString dat = QString::fromLocal8Bit(argv[1]), idx = QString::fromLocal8Bit(argv[2]);
    std::mt19937 random(unsigned(std::atoi(argv[3])));
    const QByteArray frames[] = {
        scenetest::MakeJpeg(64, 48, 1), scenetest::MakeJpeg(96, 64, 2), scenetest::MakeJpeg(160, 120, 3),
        scenetest::MakeJpeg(32, 32, 4),
    };
    bool announced = false;
    QDateTime time = QDateTime::currentDateTime();
    for (;;) {
        TScene scene(dat, idx);
        scene.SetCaption(QStringLiteral("Титры %1\r\n").arg(random()));
        scene.SetOrientation(1);
        const int count = 1 + int(random() % 20);
        for (int i = 0; i < count; ++i) {
            time = time.addMSecs(40);
            if (!scene.WriteFrame(frames[random() % 4], time))
                return 1;
            if (!announced) {
                std::fputs("started\n", stdout);
                std::fflush(stdout);
                announced = true;
            }
        }
    }
}
