// faultcam: one or more cameras on 127.0.0.1 playing a clip as multipart streams, optionally with faults.
//   faultcam [--cameras K] [--port N] [--clip FILE | --size WxH --frames N] [--fps N]
//            [--faults] [--kinds cut,garbage,oversize,stall,refuse,error] [--seed S]
//            [--fault-gap MIN-MAX] [--stall-ms N] [--refuse-ms N] [--seconds N]
// Prints "ports: P1 P2 ..." once every camera listens, and what each camera sent when it ends (after
// --seconds, or on SIGINT / SIGTERM). A line "tally" on the standard input is answered at once with
// "tally: O1 N1 O2 N2 ...": each camera's frames offered so far and the number its next frame will carry,
// so that a benchmark can count the frames offered within its own measuring window.
#include "Clip.h"
#include "FaultCamera.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <unistd.h>
#include <memory>

namespace {

volatile std::sig_atomic_t g_quit = 0;
void onSignal(int) { g_quit = 1; }

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.addHelpOption();
    options.addOption({"cameras", "Number of cameras.", "K", "1"});
    options.addOption({"port", "First TCP port (0: any free ports).", "port", "0"});
    options.addOption({"clip", "A scene (.dat) or a file of JPEGs to play.", "file"});
    options.addOption({"size", "Picture size of the made-up clip.", "WxH", "1920x1080"});
    options.addOption({"frames", "Frames of the made-up clip.", "N", "50"});
    options.addOption({"quality", "JPEG quality of the made-up clip.", "Q", "80"});
    options.addOption({"fps", "Frames per second.", "N", "25"});
    options.addOption({"faults", "Inject faults."});
    options.addOption({"kinds", "Faults to pick from (cut,garbage,oversize,stall,refuse,error).", "list"});
    options.addOption({"seed", "Seed of the first camera's faults (camera i uses seed + i).", "S", "1"});
    options.addOption({"fault-gap", "Milliseconds of good streaming between faults.", "MIN-MAX", "2000-5000"});
    options.addOption({"stall-ms", "Length of a stall.", "ms", "3000"});
    options.addOption({"refuse-ms", "How long reconnects are refused.", "ms", "1500"});
    options.addOption({"seconds", "Run time (0: until a signal).", "N", "0"});
    options.process(app);
    QTextStream out(stdout);
    QTextStream err(stderr);

    FaultCamera::Options base;
    if (options.isSet("clip")) {
        QString error;
        base.clip = LoadClip(options.value("clip"), &error);
        if (base.clip.isEmpty()) {
            err << "faultcam: " << error << "\n";
            return 1;
        }
    } else {
        const QStringList size = options.value("size").split('x');
        base.clip = MakeSyntheticClip(size.value(0).toInt(), size.value(1).toInt(), qMax(1, options.value("frames").toInt()),
                                      qBound(1, options.value("quality").toInt(), 100));
        if (base.clip.isEmpty()) {
            err << "faultcam: bad --size\n";
            return 1;
        }
    }
    base.framesPerSecond = qBound(1, options.value("fps").toInt(), 1000);
    base.faults = options.isSet("faults");
    if (!FaultCamera::ParseKinds(options.value("kinds"), &base.kinds)) {
        err << "faultcam: unknown fault in --kinds\n";
        return 1;
    }
    const QStringList gap = options.value("fault-gap").split('-');
    base.minFaultGapMs = gap.value(0).toInt();
    base.maxFaultGapMs = gap.value(1, gap.value(0)).toInt();
    base.stallMs = options.value("stall-ms").toInt();
    base.refuseMs = options.value("refuse-ms").toInt();

    const int count = qBound(1, options.value("cameras").toInt(), 256);
    const int firstPort = options.value("port").toInt();
    std::vector<std::unique_ptr<FaultCamera>> cameras;
    QStringList ports;
    for (int i = 0; i < count; ++i) {
        FaultCamera::Options cameraOptions = base;
        cameraOptions.seed = options.value("seed").toUInt() + quint32(i);
        cameras.push_back(std::make_unique<FaultCamera>(cameraOptions));
        if (!cameras.back()->start(firstPort > 0 ? quint16(firstPort + i) : 0)) {
            err << "faultcam: cannot listen for camera " << i << "\n";
            return 1;
        }
        ports.append(QString::number(cameras.back()->port()));
    }
    out << "ports: " << ports.join(' ') << "\n";
    out.flush();

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    const qint64 seconds = options.value("seconds").toLongLong();
    QElapsedTimer clock;
    clock.start();
    QTimer ending;
    QObject::connect(&ending, &QTimer::timeout, &app, [&] {
        if (g_quit || (seconds > 0 && clock.elapsed() >= seconds * 1000))
            app.quit();
    });
    ending.start(50);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char chunk[256];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            input.setEnabled(false); // the standard input has ended
            return;
        }
        pending.append(chunk, got);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray command = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (command != "tally")
                continue;
            out << "tally:";
            for (const auto &camera : cameras) {
                const FaultCamera::Tally tally = camera->tally();
                out << ' ' << tally.offered << ' ' << tally.nextSequence;
            }
            out << "\n";
            out.flush();
        }
    });
    app.exec();

    for (int i = 0; i < count; ++i) {
        FaultCamera &camera = *cameras[size_t(i)];
        camera.stop();
        out << "camera " << i << ": offered " << camera.framesOffered() << ", sent " << camera.framesSent()
            << ", connections " << camera.connectionCount() << ", faults " << camera.events().size() << "\n";
    }
    return 0;
}
