// One retention cycle over 100,000 files with the pause set to 0, all rules on and nothing to delete.
// Prints the time per file, and a bare listing of the same tree for reference.
#include "archive/SceneRemover.h"
#include "ConfinedTree.h"
#include "ScratchFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

using Stopwatch = std::chrono::steady_clock;

constexpr int kFolders = 100;
constexpr int kScenesPerFolder = 500;  // two files each

qint64 listTree(const QString &root, const QString &relative)
{
    std::vector<ConfinedTree::Entry> entries;
    ConfinedTree::ListFolder(root, relative, &entries);
    qint64 files = 0;
    for (const auto &e : entries)
        files += e.isFolder ? listTree(root, relative.isEmpty() ? e.name : relative + QLatin1Char('/') + e.name) : 1;
    return files;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ScratchFolder dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    const QString camera = dir.path() + QStringLiteral("/Cam/");
    for (int f = 0; f < kFolders; ++f) {
        const QString folder = camera + QStringLiteral("2024-01-%1/").arg(f, 3, 10, QLatin1Char('0'));
        QDir().mkpath(folder);
        for (int s = 0; s < kScenesPerFolder; ++s) {
            const QString base = folder + QStringLiteral("10-00-%1 (000)").arg(s, 4, 10, QLatin1Char('0'));
            QFile(base + QStringLiteral(".dat")).open(QIODevice::WriteOnly);
            QFile(base + QStringLiteral(".idx")).open(QIODevice::WriteOnly);
        }
    }
    const qint64 files = qint64(kFolders) * kScenesPerFolder * 2;

    auto start = Stopwatch::now();
    const qint64 listed = listTree(camera, QString());
    const double listing = std::chrono::duration<double>(Stopwatch::now() - start).count();

    TSceneRemover remover;
    remover.SetFolder(camera);
    remover.SetActive(true);
    remover.SetPauseMs(0);
    remover.SetUseMaxSceneAge(true);
    remover.SetMaxSceneAge(3650);
    remover.SetUseMinDiskFreeSpace(true);
    remover.SetMinDiskFreeSpace(1048576);
    remover.SetUseMaxCameraUsedDiskSpace(true);
    remover.SetMaxCameraUsedDiskSpace(qint64(1) << 40);
    qint64 reported = -1;
    QObject::connect(&remover, &TSceneRemover::SceneUsedSpace, &remover, [&](qint64 total) { reported = total; },
                     Qt::DirectConnection);
    start = Stopwatch::now();
    remover.RunCycle();
    const double cycle = std::chrono::duration<double>(Stopwatch::now() - start).count();

    std::printf("files: %lld (listed %lld, reported total %lld bytes)\n", static_cast<long long>(files),
                static_cast<long long>(listed), static_cast<long long>(reported));
    std::printf("retention cycle: %.3f s, %.2f us per file\n", cycle, cycle * 1e6 / double(files));
    std::printf("bare listing:    %.3f s, %.2f us per file (cycle/listing %.1f)\n", listing, listing * 1e6 / double(files),
                cycle / listing);
    return 0;
}
