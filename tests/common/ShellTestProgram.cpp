// A small program built like the suite's programs (its own version block and artwork) for the tests of
// the application shell. SHELL_TEST_MODE chooses what it does:
//   run (default)  single instance "ShellTestProgram": a later start hands over SHELL_TEST_MESSAGE
//                  (default 0) and its first argument, prints "second" and ends; the first prints
//                  "first" and then what its main form receives: "activate", "drop <names|...>",
//                  "message <n>"
//   about          shows the about box, prints its caption and every label, closes it
//   splash         shows the splash for a moment and prints its picture's size
//   module-name    prints GetModuleName()
#include "AboutBox.h"
#include "DropFiles.h"
#include "SingleRun.h"
#include "SplashForm.h"
#include "SystemInfo.h"
#include "WinVersion.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

class MainForm : public QWidget
{
public:
    bool logging = false;

protected:
    bool event(QEvent *event) override
    {
        if (logging && event->type() == QEvent::WindowActivate)
            say(QStringLiteral("activate"));
        if (event->type() == DropFilesEvent::eventType())
            say(QStringLiteral("drop ") + static_cast<DropFilesEvent *>(event)->names().join(QLatin1Char('|')));
        if (event->type() == SingleRunMessageEvent::eventType())
            say(QStringLiteral("message %1").arg(static_cast<SingleRunMessageEvent *>(event)->message()));
        return QWidget::event(event);
    }
};

int run(QApplication &app)
{
    const quint32 message = qEnvironmentVariableIntValue("SHELL_TEST_MESSAGE");
    TSingleRun singleRun(QStringLiteral("ShellTestProgram"));
    if (singleRun.ActivatePrevInstance(message)) {
        say(QStringLiteral("second"));
        return 0;
    }
    MainForm form;
    form.setWindowTitle(QStringLiteral("ShellTestProgram"));
    form.show();
    // Another window takes the focus, so that an activation of the main form can only come from a
    // hand-over.
    QWidget other;
    other.show();
    other.activateWindow();
    QTimer settle;
    QObject::connect(&settle, &QTimer::timeout, [&] {
        if (QApplication::activeWindow() != &other)
            return;
        settle.stop();
        form.logging = true;
        singleRun.Register(&form);
        say(QStringLiteral("first"));
    });
    settle.start(10);
    return app.exec();
}

int about()
{
    QTimer::singleShot(0, [] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<TfrmAboutBox *>(window);
            if (!box)
                continue;
            say(QStringLiteral("caption ") + box->windowTitle());
            for (const QLabel *label : box->findChildren<QLabel *>()) {
                if (label->objectName() == QLatin1String("imgLeft"))
                    say(QStringLiteral("imgLeft %1x%2").arg(label->pixmap().width()).arg(label->pixmap().height()));
                else
                    say(label->objectName() + QLatin1Char(' ') + label->text());
            }
            box->findChild<QPushButton *>(QStringLiteral("btbtnClose"))->click();
        }
    });
    ShowAboutBox();
    say(QStringLiteral("closed"));
    return 0;
}

int splash()
{
    SplashOptions options;
    options.intervalMs = 10;
    QTimer::singleShot(0, [] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *form = qobject_cast<TSplashForm *>(window))
                say(QStringLiteral("imgMain %1x%2").arg(form->imgMain()->pixmap().width()).arg(form->imgMain()->pixmap().height()));
        }
    });
    ShowSplash(options);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    InitWindowsVersion();
    const QByteArray mode = qgetenv("SHELL_TEST_MODE");
    if (mode == "module-name") {
        say(GetModuleName());
        return 0;
    }
    QApplication app(argc, argv);
    if (mode == "about")
        return about();
    if (mode == "splash")
        return splash();
    return run(app);
}
