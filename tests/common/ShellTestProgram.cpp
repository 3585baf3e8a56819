// A small program built like the suite's programs (its own version block and artwork) for the tests of
// the application shell. SHELL_TEST_MODE chooses what it does:
//   run (default)  single instance "ShellTestProgram": a later start hands over SHELL_TEST_MESSAGE
//                  (default 0) and its first argument, prints "second" and ends; the first prints
//                  "first" and then what its main form receives: "activate", "drop <names|...>",
//                  "message <n>"
//   about          shows the about box, prints its caption and every label, closes it
//   splash         shows the splash for a moment and prints its picture's size
//   module-name    prints GetModuleName()
//   qt-texts       prints what Qt's own dialogs and menus say: a message box's buttons, the open, save and
//                  folder dialogs' labels and buttons, the colour dialog's caption, an edit field's
//                  context menu
//   faces          prints the face each family the suite names is drawn in, and a digest of a camera's
//                  offline picture, its caption and titles drawn in the camera's default fonts
// Like every program, it sets up the suite's look at start.
#include "AboutBox.h"
#include "ApplicationLook.h"
#include "control/CamPicture.h"
#include "control/CamSettings.h"
#include "DropFiles.h"
#include "FileDialog.h"
#include "image/CamImage.h"
#include "MessageBox.h"
#include "SingleRun.h"
#include "SplashForm.h"
#include "SystemInfo.h"
#include "WinVersion.h"

#include <QApplication>
#include <QColorDialog>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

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

QString joined(const QStringList &texts)
{
    return texts.join(QLatin1Char('|'));
}

QString buttonTexts(const QList<QAbstractButton *> &buttons)
{
    QStringList texts;
    for (const QAbstractButton *button : buttons)
        texts << button->text();
    return joined(texts);
}

QString labelText(const QWidget *dialog, const char *name)
{
    const auto *label = dialog->findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<none>");
}

// Runs `show`, which opens a modal dialog, and hands the dialog to `read` once it is up; `read` closes it.
void whileShown(const std::function<void()> &show, const std::function<void(QWidget *)> &read)
{
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            poll.stop();
            read(dialog);
        }
    });
    poll.start(10);
    show();
}

QString fileDialogTexts(QWidget *dialog)
{
    const auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    return joined({labelText(dialog, "lookInLabel"), labelText(dialog, "fileNameLabel"),
                   labelText(dialog, "fileTypeLabel"), box ? buttonTexts(box->buttons()) : QStringLiteral("<none>")});
}

int qtTexts()
{
    whileShown(
        [] { MessageBox::Show(nullptr, QStringLiteral("?"), QStringLiteral("?"), MessageBox::Icon::Question, MessageBox::Buttons::YesNoCancel); },
        [](QWidget *box) {
            say(QStringLiteral("message-box ") + buttonTexts(static_cast<QMessageBox *>(box)->buttons()));
            static_cast<QMessageBox *>(box)->reject();
        });
    whileShown(
        [] { MessageBox::Show(nullptr, QStringLiteral("!"), QStringLiteral("!"), MessageBox::Icon::Information, MessageBox::Buttons::Ok); },
        [](QWidget *box) {
            say(QStringLiteral("message-box ") + buttonTexts(static_cast<QMessageBox *>(box)->buttons()));
            static_cast<QMessageBox *>(box)->reject();
        });
    for (const FileDialog::Kind kind : {FileDialog::Kind::Open, FileDialog::Kind::Save}) {
        whileShown(
            [kind] {
                FileDialog::Request request;
                request.kind = kind;
                request.filter = QStringLiteral("Все файлы (*.*)|*.*");
                FileDialog::Show(request);
            },
            [kind](QWidget *dialog) {
                say((kind == FileDialog::Kind::Open ? QStringLiteral("open-dialog ") : QStringLiteral("save-dialog "))
                    + fileDialogTexts(dialog));
                static_cast<QDialog *>(dialog)->reject();
            });
    }
    whileShown(
        [] {
            QFileDialog folders;
            folders.setFileMode(QFileDialog::Directory);
            folders.setOption(QFileDialog::ShowDirsOnly);
            folders.exec();
        },
        [](QWidget *dialog) {
            say(QStringLiteral("folder-dialog ") + fileDialogTexts(dialog));
            static_cast<QDialog *>(dialog)->reject();
        });
    whileShown([] { QColorDialog::getColor(Qt::red, nullptr, QString(), QColorDialog::DontUseNativeDialog); },
               [](QWidget *dialog) {
                   say(QStringLiteral("colour-dialog ") + dialog->windowTitle());
                   static_cast<QDialog *>(dialog)->reject();
               });
    QLineEdit edit(QStringLiteral("текст"));
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList items;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            items << action->text().section(QLatin1Char('\t'), 0, 0);
    }
    say(QStringLiteral("edit-menu ") + joined(items));
    return 0;
}

QString digest(const TCamImage &image)
{
    const QByteArray bytes(reinterpret_cast<const char *>(image.Bits()), qsizetype(image.Stride()) * image.Height());
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

int faces()
{
    for (const char *family : {"Arial", "Tahoma", "MS Sans Serif", "Courier New", "Times New Roman"})
        say(QStringLiteral("face %1: %2").arg(QLatin1String(family), QFontInfo(QFont(QLatin1String(family))).family()));
    TCamImage image;
    image.SetSize(350, 240);
    CamPicture::DrawOfflineBars(image, QStringLiteral("Камера 1"));
    say(QStringLiteral("offline ") + digest(image));
    CamPicture::CaptionStyle style;
    style.font = CamRules::DefaultCaptionFont();
    CamPicture::DrawLiveFrame(image, QStringLiteral("Камера 1 18.12.2026 07:59:36"), style);
    say(QStringLiteral("caption ") + digest(image));
    CamPicture::DrawTitles(image, {QStringLiteral("ТИТР 1"), QStringLiteral("Касса 2: 1 250,00")}, EdgeRect{0, 0, 350, 240},
                           CamRules::DefaultTitlesFont());
    say(QStringLiteral("titles ") + digest(image));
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
    ApplicationLook::Init();
    if (mode == "qt-texts")
        return qtTexts();
    if (mode == "faces")
        return faces();
    if (mode == "about")
        return about();
    if (mode == "splash")
        return splash();
    return run(app);
}
