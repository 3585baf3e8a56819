// samplecfg: writes a sample installation's configuration for fake cameras on 127.0.0.1, for trying the
// station by hand (scripts/start.sh) and for its tests and benchmark.
//   samplecfg --folder DIR --port P [--port P ...] [--columns N] [--container WxH] [--full-screen] [--record]
//             [--motion]
#include "SampleConfig.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

// Exit status 2 means a bad port, 1 that WriteSampleConfig refused the settings or could not
// write, 0 that the sample is written.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.addHelpOption();
    options.addOption({"folder", "The installation folder to write the sample into.", "DIR"});
    options.addOption({"port", "Port of a fake camera on 127.0.0.1 (repeat for more cameras).", "P"});
    options.addOption({"columns", "Containers per row (0: as square as the count allows).", "N", "0"});
    options.addOption({"container", "Size of each camera's container.", "WxH", "640x480"});
    options.addOption({"full-screen", "The screen covers the primary monitor."});
    options.addOption({"record", "The cameras record every frame into <folder>/storage."});
    options.addOption({"motion", "The cameras' motion detectors run."});
    options.process(app);
    QTextStream err(stderr);

    SampleConfig config;
    config.folder = options.value("folder");
    // Ports keep the order of the command line, so the first --port belongs to "Камера 1". Without
    // any --port the list stays empty and WriteSampleConfig decides.
    for (const QString &text : options.values("port")) {
        bool ok = false;
        const uint port = text.toUInt(&ok);
        // Checked before the cast to quint16, which would wrap silently: 70000 would become port
        // 4464.
        if (!ok || port == 0 || port > 65535) {
            err << "samplecfg: bad port " << text << "\n";
            return 2;
        }
        config.ports.append(quint16(port));
    }
    // Text that is not a number reads as 0 and a negative number is raised to 0, so both give the
    // square grid.
    config.columns = qMax(0, options.value("columns").toInt());
    // "640x480" gives 640 and 480. A missing or unreadable part becomes 0, so "640" makes 640 by
    // 0, below kMinContainerSide; the bounds are left to WriteSampleConfig.
    const QStringList size = options.value("container").split(QLatin1Char('x'));
    config.containerSize = QSize(size.value(0).toInt(), size.value(1).toInt());
    config.fullScreen = options.isSet("full-screen");
    config.recording = options.isSet("record");
    config.motionDetection = options.isSet("motion");

    QString error;
    if (!WriteSampleConfig(config, &error)) {
        err << "samplecfg: " << error << "\n";
        return 1;
    }
    QTextStream(stdout) << "samplecfg: " << config.ports.size() << " cameras in " << config.folder << "\n";
    return 0;
}
