// fakecam: serves a test picture stream on 127.0.0.1 for trying the camera engine by hand.
//   fakecam [--port N] [--mode multipart|multipart-nolength|single|raw] [--fps N] [--size WxH]
#include "FakeCamera.h"
#include "TestJpeg.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <QThread>

#include <csignal>

namespace {
// The handler does nothing but set this flag, the type a signal handler may write; the loop at the
// end of main polls it.
volatile std::sig_atomic_t g_quit = 0;
void onSignal(int) { g_quit = 1; }
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.addHelpOption();
    options.addOption({"port", "TCP port on 127.0.0.1.", "port", "8081"});
    options.addOption({"mode", "multipart, multipart-nolength, single or raw.", "mode", "multipart"});
    options.addOption({"fps", "Frames per second of a stream.", "fps", "25"});
    options.addOption({"size", "Picture size.", "WxH", "320x240"});
    options.process(app);

    const QStringList size = options.value("size").split('x');
    // Each side falls back on its own: "640" gives 640x240, and text without numbers gives
    // 320x240.
    const int width = size.value(0).toInt() > 0 ? size.value(0).toInt() : 320;
    const int height = size.value(1).toInt() > 0 ? size.value(1).toInt() : 240;
    const int fps = qBound(1, options.value("fps").toInt(), 100);
    const QString mode = options.value("mode");
    if (!QStringList{"multipart", "multipart-nolength", "single", "raw"}.contains(mode)) {
        QTextStream(stderr) << "fakecam: unknown --mode " << mode << " (multipart, multipart-nolength, single or raw)\n";
        return 2;
    }
    const QByteArray boundary = "fakecam";

    FakeCamera::Script script;
    if (mode == "single") {
        script.steps = {FakeCamera::Step::send(FakeCamera::singleJpegAnswer(MakeTestJpeg(width, height, 0), true))};
    } else {
        const bool raw = mode == "raw";
        script.steps.append(FakeCamera::Step::send(raw ? QByteArray("HTTP/1.0 200 OK\r\n\r\n")
                                                       : FakeCamera::multipartHead(boundary)));
        // The loop goes back to step 1, so the answer's head is sent once and only the frames and
        // pauses repeat.
        script.loopFrom = 1;
        // One round holds as many pictures as the rate, so it lasts about a second: 25 frames with
        // pauses of 40 ms.
        for (int i = 0; i < fps; ++i) {
            const QByteArray jpeg = MakeTestJpeg(width, height, i);
            script.steps.append(FakeCamera::Step::send(
                raw ? jpeg : FakeCamera::multipartPart(jpeg, boundary, mode != "multipart-nolength")));
            // Whole milliseconds only: 30 frames per second pause for 33 ms, and the time spent
            // sending comes on top.
            script.steps.append(FakeCamera::Step::pause(1000 / fps));
        }
    }

    // Before the camera is announced, so that whoever waits for the announcement may stop it at once.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    FakeCamera camera;
    camera.setScript(script);
    if (!camera.start(quint16(options.value("port").toUInt()))) {
        QTextStream(stderr) << "fakecam: cannot listen on port " << options.value("port") << "\n";
        return 1;
    }
    // The temporary stream flushes when the statement ends, so a waiting script sees the line at
    // once. The port is asked from the camera rather than repeated from the option.
    QTextStream(stdout) << "fakecam: serving " << mode << " on http://127.0.0.1:" << camera.port() << "/\n";
    // A signal is noticed within about 100 ms; returning then destroys the camera.
    while (!g_quit)
        QThread::msleep(100);
    return 0;
}
