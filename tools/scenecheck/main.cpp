// scenecheck: checks every scene below a record folder and lists what is not whole.
//   scenecheck FOLDER [--no-decode]
#include "image/JpegCodec.h"
#include "SceneCheck.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

// Exit status 0 means every scene found is whole, 1 that at least one is not, 2 that the check
// could not be started.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Checks every recorded scene below a folder."));
    options.addHelpOption();
    options.addOption({QStringLiteral("no-decode"), QStringLiteral("Check the structure only; do not decode frames.")});
    options.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("Record folder."));
    options.process(app);
    // showHelp ends the program with status 2, so exactly one folder is left for first() below.
    if (options.positionalArguments().size() != 1)
        options.showHelp(2);
    // A mistyped folder holds no scenes, and "0 scenes, 0 not whole" would read as a pass.
    const QString folder = options.positionalArguments().first();
    if (!QFileInfo(folder).isDir()) {
        QTextStream(stderr) << "scenecheck: " << folder << " is not a folder\n";
        return 2;
    }

    SceneCheckOptions check;
    check.decode = !options.isSet(QStringLiteral("no-decode"));
    // The codec is loaded only when frames are to be decoded, so --no-decode also works where the
    // library is absent. It has to be ready before CheckSceneTree creates its decoders.
    if (check.decode && !InitJpegCodec()) {
        QTextStream(stderr) << "scenecheck: the JPEG codec " << kJpegCodecLibrary << " cannot be loaded\n";
        return 2;
    }
    QTextStream out(stdout);
    int broken = 0;
    qint64 frames = 0;
    // threads keeps its default of 1, so scenes are checked one after another, and nothing is
    // printed until the last is done.
    const QList<SceneCheckResult> results = CheckSceneTree(folder, check);
    for (const SceneCheckResult &scene : results) {
        frames += scene.indexedFrames;
        // Told for whole scenes too, hence before the IsWhole test; tail bytes alone do not change
        // the exit status.
        if (scene.tailBytes > 0)
            out << scene.dataFileName << ": " << scene.tailBytes << " bytes after the last indexed frame\n";
        if (scene.IsWhole())
            continue;
        ++broken;
        // Each line carries the data file's name, at most maxProblems lines per scene, so a badly
        // damaged scene may have more wrong than is listed.
        for (const QString &problem : scene.problems)
            out << scene.dataFileName << ": " << problem << "\n";
    }
    out << results.size() << " scenes, " << frames << " indexed frames, " << broken << " not whole\n";
    return broken == 0 ? 0 : 1;
}
