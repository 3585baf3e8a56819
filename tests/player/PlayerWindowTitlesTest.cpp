// The titles of the player's windows as the X server holds them, which is what the desktop's task bar,
// the window list and the watchdog see: each window carries exactly the caption it was given, whatever
// the program's own title is at that moment.
#include "AviExportForm.h"
#include "IndexForm.h"
#include "MainFormFixture.h"
#include "PlayerTexts.h"
#include "Printers.h"
#include "TitlesSettingsForm.h"
#include "X11TestClient.h"
#include "X11Windows.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QSemaphore>
#include <QTimer>

#include <cstdlib>

using playertest::NumberedJpeg;
using playertest::WriteAll;

namespace {

class PlayerWindowTitles : public MainFormFixture
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(client.IsConnected());
        MainFormFixture::SetUp();
    }

    void TearDown() override { go.release(100); }

    // The title the X server holds for the window, read by another client once every request the
    // application made before has reached the server.
    QString serverTitle(QWidget *window)
    {
        const auto id = xcb_window_t(window->winId());
        QCoreApplication::processEvents();
        xcb_connection_t *own = X11Windows::ApplicationConnection();
        if (!own)
            return QStringLiteral("<no X connection>");
        // A round trip on the application's connection: the server has handled all it asked before.
        std::free(xcb_get_input_focus_reply(own, xcb_get_input_focus(own), nullptr));
        const std::optional<QString> title = X11Windows::WindowTitle(client.Connection(), id);
        return title ? *title : QStringLiteral("<no title>");
    }

    // Runs `trigger`, which shows a modal window, and returns that window's title on the server and in
    // Qt; the window is then closed.
    std::pair<QString, QString> modalTitles(const std::function<void()> &trigger)
    {
        std::pair<QString, QString> titles;
        QTimer::singleShot(0, form.get(), [&] {
            QWidget *modal = nullptr;
            EXPECT_TRUE(waitFor([&] { return (modal = QApplication::activeModalWidget()) != nullptr; }));
            if (!modal)
                return;
            titles = {serverTitle(modal), modal->windowTitle()};
            modal->close();
        });
        trigger();
        return titles;
    }

    X11TestClient client;
    QSemaphore held;
    QSemaphore go;
};

TEST_F(PlayerWindowTitles, EveryWindowCarriesExactlyItsCaption)
{
    const QString good = scene(QStringLiteral("good"), 3);
    const QString eight = scene(QStringLiteral("eight"), 8);
    // A data file without an index, rebuilt while the test looks at the rebuild window.
    QByteArray pictures;
    for (int i = 1; i <= 3; ++i)
        pictures += NumberedJpeg(i);
    const QString noIndex = dir.filePath(QStringLiteral("scenes/noindex.dat"));
    WriteAll(noIndex, pictures);

    options.rebuild.afterPicture = [this](qint64) {
        held.release();
        go.acquire();
    };
    QString titlesDialog, titlesDialogQt;
    options.titlesDialogRun = [&](TfrmTitlesSettings &dialog) {
        dialog.show();
        titlesDialog = serverTitle(&dialog);
        titlesDialogQt = dialog.windowTitle();
        return false;
    };
    QString exportDialog;
    options.exportDialogRun = [&](TfrmAviExport &dialog) {
        dialog.show();
        exportDialog = serverTitle(&dialog);
    };
    makeForm();
    // As the program starts: its own title set before the window shows.
    QCoreApplication::setApplicationName(Text(PlayerText::ApplicationTitle));
    EXPECT_EQ(serverTitle(form.get()), QStringLiteral("Reelwatcher"));

    form->OpenFile(good);
    EXPECT_EQ(serverTitle(form.get()), QStringLiteral("good.dat"));
    form->OpenFile(eight);
    EXPECT_EQ(serverTitle(form.get()), QStringLiteral("eight.dat"));

    // A message box: the real one, not the test's answerer.
    MessageBox::Answerer answerer = MessageBox::SetAnswerer({});
    const auto box = modalTitles([&] { form->OpenFile(dir.filePath(QStringLiteral("scenes/scene.txt"))); });
    MessageBox::SetAnswerer(std::move(answerer));
    EXPECT_EQ(box.first, QStringLiteral("Ошибка"));
    EXPECT_EQ(box.second, QStringLiteral("Ошибка"));

    files.Choose(dir.filePath(QStringLiteral("out1.avi")), 0);
    form->AExport->trigger();
    EXPECT_EQ(exportDialog, QStringLiteral("Экспорт в out1.avi"));

    form->ATitlesSettings->trigger();
    EXPECT_EQ(titlesDialog, QStringLiteral("Настройки титров"));
    EXPECT_EQ(titlesDialogQt, QStringLiteral("Настройки титров"));

    QString rebuildWindow;
    QTimer::singleShot(0, form.get(), [&] {
        ASSERT_TRUE(waitFor([&] { return held.tryAcquire(); }));
        if (form->IndexWindow())
            rebuildWindow = serverTitle(form->IndexWindow());
        go.release(100);
    });
    boxes.Answer(MessageBox::Answer::Yes);
    form->OpenFile(noIndex);
    EXPECT_EQ(rebuildWindow, QStringLiteral("Восстановление индексов"));
    EXPECT_EQ(serverTitle(form.get()), QStringLiteral("noindex.dat"));

    form->ACloseFile->trigger();
    EXPECT_EQ(serverTitle(form.get()), QStringLiteral("Проигрыватель видеоархива"));
}

} // namespace
