// The new-camera dialog offscreen over a generated template tree: the model menu, the prefill, the photo,
// every refusal of OK in its order and with its focus, and the file it writes (or does not).
#include "ConfigTestSupport.h"
#include "control/CamFileSettings.h"
#include "control/CamPasswords.h"
#include "dialogs/NewCam.h"
#include "dialogs/TemplateMenu.h"
#include "FaultyFileOps.h"
#include "ThreadIds.h"
#include "image/CamImage.h"
#include "image/JpegCodec.h"
#include "image/MotionDetector.h"
#include "archive/Sheduler.h"
#include "TestJpeg.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <cerrno>
#include <unistd.h>

namespace {

// "caption" for a template, "caption/" for a folder, nested entries indented by two blanks.
QStringList menuShape(const QMenu *menu, const QString &indent = QString())
{
    // The walk is depth first: a folder's line comes just before its entries and each level hands
    // two more blanks down, so one flat list fixes both order and nesting. Model X, two folders
    // deep, comes out with four blanks.
    QStringList shape;
    for (QAction *action : menu->actions()) {
        const TMenuItemData data = TemplateMenu::ItemData(action);
        if (QMenu *sub = action->menu()) {
            // Whether an action has a submenu decides the kind expected of it, so an entry whose
            // data disagrees with its place in the menu fails here under its own caption.
            EXPECT_EQ(data.Kind, TMenuItemData::kFolder) << action->text().toStdString();
            shape << indent + action->text() + QLatin1Char('/');
            shape << menuShape(sub, indent + QStringLiteral("  "));
        } else {
            EXPECT_EQ(data.Kind, TMenuItemData::kTemplate) << action->text().toStdString();
            shape << indent + action->text();
        }
    }
    return shape;
}


// The same JPEG with a frame header that claims a picture of 20000 x 20000.
QByteArray oversized(QByteArray jpeg)
{
    // FF C0 is the marker of a baseline JPEG frame header. A picture without one gives an empty
    // array instead of a patched picture.
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof < 0)
        return {};
    // Counted from the marker come two bytes of segment length, one of precision, then the height
    // at +5 and the width at +7, both high byte first. 20000 is 0x4E20, so 4E and 20 are written
    // in both places while the compressed data stays that of the small picture.
    for (qsizetype i : {sof + 5, sof + 7}) {
        jpeg[i] = char(20000 >> 8);
        jpeg[i + 1] = char(20000 & 0xFF);
    }
    return jpeg;
}

// Gives every test a fresh tree of camera templates under the fixture's folder, and helpers that
// work the dialog through its named child widgets as a user would.
class NewCamTest : public ConfigFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a machine without the
        // codec reports this one cause and not a row of failed photo checks.
        ASSERT_TRUE(InitJpegCodec()) << "libturbojpeg.so.0 must be installed";
        // The folder name holds a full stop on purpose: the menu shows it as "Series 2", while the
        // paths behind the entries must keep "Series 2.0".
        const QString model = QStringLiteral("Templates/IPCams/Maker A/Series 2.0/");
        write(model + QStringLiteral("Model X.tpl"),
              "[Connection]\r\nHost=10.9.9.9\r\nPort=8080\r\nPath=/mjpg\r\nUsername=operator\r\nPassword=secret\r\n"
              "PasswordCrypt=0\r\n[MotionDetector]\r\nMotionDetection=1\r\nColumns=16\r\nRows=12\r\n"
              "[Recording]\r\nRecordDir=" + QFile::encodeName(path(QStringLiteral("records"))) + "\r\n"
              "[Sheduler]\r\nActive=1\r\nJob0=2 08:00:00 18:00:00 1\r\n");
        // The three models differ in their photos: X has a readable one of 64 x 48, Y has text
        // under a .jpg name, Z has a header that claims 20000 x 20000. Only X may show a picture.
        write(model + QStringLiteral("images/Model X.jpg"), MakeTestJpeg(64, 48, 3));
        write(model + QStringLiteral("Model Y.tpl"), "[Connection]\r\nPath=/y\r\n");
        write(model + QStringLiteral("images/Model Y.jpg"), "this is no JPEG");
        write(model + QStringLiteral("Model Z.tpl"), "[Connection]\r\nPath=/z\r\n");
        write(model + QStringLiteral("images/Model Z.jpg"), oversized(MakeTestJpeg(64, 48, 4)));
        // A folder without templates still gets its submenu, so it has to exist on disk.
        QDir().mkpath(path(QStringLiteral("Templates/IPCams/Maker A/Empty")));
        // From here to notes.txt nothing may appear in the menu: a folder called images in other
        // letter case, a template of that name, an upper-case extension, a hidden file and a
        // foreign extension.
        write(QStringLiteral("Templates/IPCams/Maker A/IMAGES/Hidden by name.tpl"));
        write(QStringLiteral("Templates/IPCams/images.tpl"));
        write(QStringLiteral("Templates/IPCams/Upper.TPL"));
        write(QStringLiteral("Templates/IPCams/.hidden.tpl"));
        write(QStringLiteral("Templates/IPCams/notes.txt"));
        // No [Connection] section at all, so choosing this template has to fall back on the
        // default path, port and user name.
        write(QStringLiteral("Templates/IPCams/Bare.tpl"), "[Video]\r\nShowFPS=0\r\n");
        // The port is no number. Choosing the template gives 80 in the port field and no message.
        write(QStringLiteral("Templates/IPCams/Bad port.tpl"), "[Connection]\r\nPort=abc\r\n");
        // This one is listed and can be chosen like the others; the bad number only counts when OK
        // reads the whole template.
        write(QStringLiteral("Templates/IPCams/Big number.tpl"), "[Recording]\r\nMaxSceneSize=lots\r\n");
        // The template lies outside the tree and is reachable only through the symbolic link
        // "link" made next. Neither the link nor the template is among the expected menu entries,
        // so linked folders are not followed.
        write(QStringLiteral("elsewhere/Linked.tpl"));
        ::symlink(QFile::encodeName(path(QStringLiteral("elsewhere"))).constData(),
                  QFile::encodeName(path(QStringLiteral("Templates/IPCams/link"))).constData());
    }

    void choose(TfrmNewCam &dialog, const QString &caption)
    {
        // The entries exist only once the menu has been built, and these tests do not open it by
        // its button, so it is built here before the caption is looked up.
        dialog.UpdatePopupMenu();
        ChooseTemplate(dialog.findChild<QMenu *>(QStringLiteral("pmnuCamList")), caption);
    }
    QLineEdit *field(TfrmNewCam &dialog, const char *name)
    {
        return dialog.findChild<QLineEdit *>(QString::fromLatin1(name));
    }
    // click() runs the whole OK handler before it returns, so results can be read on the next
    // line. A message box raised on the way needs its answer queued beforehand with
    // ui.AnswerMessage.
    void ok(TfrmNewCam &dialog) { dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click(); }
};

TEST_F(NewCamTest, TheModelMenuShowsTheTemplateTree)
{
    TfrmNewCam dialog;
    EXPECT_EQ(dialog.size(), QSize(492, 386));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Добавление камеры"));
    dialog.UpdatePopupMenu();
    auto *menu = dialog.findChild<QMenu *>(QStringLiteral("pmnuCamList"));
    // The list is complete, so it also proves that the names SetUp wrote to be left out are
    // absent. A caption loses what follows its last full stop, for folders as well: "Series 2.0"
    // becomes "Series 2".
    EXPECT_EQ(menuShape(menu), (QStringList{"Bad port", "Bare", "Big number", "Maker A/", "  Empty/", "  Series 2/",
                                            "    Model X", "    Model Y", "    Model Z"}));
    QAction *modelX = FindMenuItem(menu, QStringLiteral("Model X"));
    EXPECT_EQ(TemplateMenu::ItemData(modelX).Path, path(QStringLiteral("Templates/IPCams/Maker A/Series 2.0/Model X.tpl")));
    // A folder entry carries its path too, with the ".0" that its caption has lost.
    EXPECT_EQ(TemplateMenu::ItemData(FindMenuItem(menu, QStringLiteral("Series 2"))).Path,
              path(QStringLiteral("Templates/IPCams/Maker A/Series 2.0")));

    // Rebuilt at every opening, records and all.
    write(QStringLiteral("Templates/IPCams/New.tpl"));
    // The QMenu object stays the same over a rebuild and only its contents change, so the pointer
    // found above remains usable. The actions found before this call are not used again.
    dialog.UpdatePopupMenu();
    EXPECT_EQ(menuShape(menu).first(), QStringLiteral("Bad port"));
    EXPECT_TRUE(menuShape(menu).contains(QStringLiteral("New")));
    // The search goes through all levels: Maker A, Empty and Series 2 make three. Two builds whose
    // submenus piled up would give six.
    EXPECT_EQ(menu->findChildren<QMenu *>().size(), 3) << "the previous submenus are gone";

    // No template tree: an empty menu, and OK asks for a model.
    QDir(path(QStringLiteral("Templates"))).removeRecursively();
    dialog.UpdatePopupMenu();
    EXPECT_TRUE(menu->actions().isEmpty());
}

TEST_F(NewCamTest, TheModelButtonIsDrawnPressedWhileItsMenuIsOpen)
{
    TfrmNewCam dialog;
    dialog.show();
    auto *button = dialog.findChild<QPushButton *>(QStringLiteral("btbtnCamList"));
    auto *menu = dialog.findChild<QMenu *>(QStringLiteral("pmnuCamList"));
    bool downWhileOpen = false;
    QPoint menuAt;
    // The click does not return while the menu is open, so the look at the open state must be
    // queued before it. The timer fires inside the menu's own event loop, and closing the menu
    // there is what lets click() return.
    QTimer::singleShot(0, &dialog, [&] {
        downWhileOpen = button->isDown() && menu->isVisible();
        menuAt = menu->pos();
        menu->close();
    });
    button->click();
    EXPECT_TRUE(downWhileOpen);
    EXPECT_FALSE(button->isDown());
    // The position was noted while the menu was open. It must be the point at the button's left
    // edge, one button height down, so the menu hangs right below the button.
    EXPECT_EQ(menuAt, button->mapToGlobal(QPoint(0, button->height())));
    EXPECT_FALSE(menu->actions().isEmpty()) << "built as it opened";
}

TEST_F(NewCamTest, ShowingPrefillsAndAModelFillsTheConnectionAndThePhoto)
{
    TfrmNewCam dialog;
    dialog.show();
    // These values are there as soon as the dialog is shown, before a model is chosen.
    EXPECT_EQ(field(dialog, "edtCamName")->text(), QStringLiteral("Новая камера"));
    EXPECT_EQ(field(dialog, "edtHost")->text(), QStringLiteral("192.168.0.20"));
    EXPECT_EQ(field(dialog, "edtPort")->text(), QStringLiteral("80"));
    EXPECT_EQ(field(dialog, "edtUsername")->text(), QStringLiteral("admin"));
    EXPECT_EQ(field(dialog, "edtPassword")->text(), QString());
    EXPECT_EQ(field(dialog, "edtPassword")->echoMode(), QLineEdit::Password);

    auto *photo = dialog.findChild<TCamPhoto *>(QStringLiteral("imgCamPhoto"));
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->size(), QSize(100, 100));
    // From here on the template's path, port and user name replace the prefilled ones, while the
    // host stays as it was.
    choose(dialog, QStringLiteral("Model X"));
    EXPECT_EQ(dialog.TemplateFileName(), path(QStringLiteral("Templates/IPCams/Maker A/Series 2.0/Model X.tpl")));
    EXPECT_EQ(field(dialog, "edtPath")->text(), QStringLiteral("/mjpg"));
    EXPECT_EQ(field(dialog, "edtPort")->text(), QStringLiteral("8080"));
    EXPECT_EQ(field(dialog, "edtUsername")->text(), QStringLiteral("operator"));
    EXPECT_EQ(field(dialog, "edtHost")->text(), QStringLiteral("192.168.0.20")) << "the template's host is not taken";
    EXPECT_EQ(dialog.findChild<QPushButton *>(QStringLiteral("btbtnCamList"))->text(), QStringLiteral("Model X"));
    ASSERT_FALSE(photo->IsEmpty());
    // Width and height are those of the decoded file, not the 100 x 100 of the widget that shows
    // it.
    EXPECT_EQ(photo->Picture().Width(), 64);
    EXPECT_EQ(photo->Picture().Height(), 48);

    // The rows run on the same dialog straight after Model X, so each must undo what came before:
    // 8080 goes back to 80, "operator" to "admin", and the photo disappears. Model Z has to stay
    // last, because its path is looked for again below.
    const struct { const char *model; const char *path; const char *port; } others[] = {
        {"Bare", "/", "80"}, {"Bad port", "/", "80"}, {"Model Y", "/y", "80"}, {"Model Z", "/z", "80"},
    };
    for (const auto &o : others) {
        choose(dialog, QString::fromLatin1(o.model));
        EXPECT_EQ(field(dialog, "edtPath")->text(), QString::fromLatin1(o.path)) << o.model;
        EXPECT_EQ(field(dialog, "edtPort")->text(), QString::fromLatin1(o.port)) << o.model;
        EXPECT_EQ(field(dialog, "edtUsername")->text(), QStringLiteral("admin")) << o.model;
        EXPECT_TRUE(photo->IsEmpty()) << o.model << ": a missing, broken or oversized photo shows nothing";
    }
    // Showing again keeps the chosen template and the path, and the name typed.
    field(dialog, "edtCamName")->setText(QStringLiteral("Склад"));
    dialog.hide();
    dialog.show();
    EXPECT_EQ(field(dialog, "edtCamName")->text(), QStringLiteral("Склад"));
    // "/z" comes from the last row of the loop. Had the second showing prefilled the path again,
    // this would read "/".
    EXPECT_EQ(field(dialog, "edtPath")->text(), QStringLiteral("/z"));
    EXPECT_FALSE(dialog.TemplateFileName().isEmpty());
}

TEST_F(NewCamTest, OkRefusesInOrderAndWritesTheTemplateWithTheTypedConnection)
{
    // The file name is in lower case and the test types " Вход ", so the clash is found only if
    // the name is trimmed and compared without regard to case. The contents are there to show that
    // the refusal leaves the file alone.
    write(QStringLiteral("cfg/IPCams/вход.cam"), "[General]\r\nDescription=kept\r\n");
    TfrmNewCam dialog;
    dialog.show();
    // What every refusal shares: one error box owned by the dialog, no accepted result and no file
    // name. The answer is queued before the click because the box opens during it. The focus
    // differs from case to case and is checked after each call.
    const auto refusal = [&](const QString &text) {
        ui.AnswerMessage(MessageBox::Answer::Ok);
        ok(dialog);
        EXPECT_EQ(ui.Messages().takeLast(), QStringLiteral("Ошибка|") + text);
        EXPECT_EQ(ui.Requests().back().icon, MessageBox::Icon::Error);
        EXPECT_EQ(ui.Requests().back().owner, &dialog);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_TRUE(dialog.CamFileName().isEmpty());
    };

    // Name, host and port are already prefilled, so the model is all that is lacking. Each step
    // below mends the last fault and brings in the next, which fixes the order of the checks.
    refusal(QStringLiteral("Необходимо выбрать модель камеры!"));
    EXPECT_EQ(dialog.focusWidget(), dialog.findChild<QPushButton *>(QStringLiteral("btbtnCamList")));
    choose(dialog, QStringLiteral("Model X"));
    field(dialog, "edtCamName")->setText(QStringLiteral("   "));
    refusal(QStringLiteral("Необходимо указать имя камеры!"));
    EXPECT_EQ(dialog.focusWidget(), field(dialog, "edtCamName"));
    field(dialog, "edtCamName")->setText(QStringLiteral(" Вход "));
    // The focus is put on a field that has nothing to do with the clash, so that a move to the
    // name field would show.
    field(dialog, "edtPath")->setFocus();
    refusal(QStringLiteral("Камера с именем \"Вход\" уже существует! Задайте другое имя."));
    EXPECT_EQ(dialog.focusWidget(), field(dialog, "edtPath")) << "the focus stays";
    EXPECT_EQ(read(QStringLiteral("cfg/IPCams/вход.cam")), "[General]\r\nDescription=kept\r\n");
    field(dialog, "edtCamName")->setText(QStringLiteral("Двор"));
    field(dialog, "edtHost")->setText(QStringLiteral("  "));
    refusal(QStringLiteral("Необходимо указать IP-адрес камеры или имя узла!"));
    EXPECT_EQ(dialog.focusWidget(), field(dialog, "edtHost"));
    field(dialog, "edtHost")->setText(QStringLiteral(" 127.0.0.1 "));
    // The port is not trimmed as the name and the host are: "80 " with its blank is refused, and
    // the message quotes the text just as typed.
    for (const char *port : {"", " ", "80 "}) {
        field(dialog, "edtPort")->setText(QString::fromLatin1(port));
        refusal(QStringLiteral("\"%1\" не является целым числом").arg(QString::fromLatin1(port)));
        EXPECT_EQ(dialog.focusWidget(), field(dialog, "edtPort"));
    }
    // None of the refusals may have claimed the name on disk.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("cfg/IPCams/Двор.cam"))));

    // 99999 is beyond the highest TCP port, 65535, yet OK takes it because it is a whole number;
    // the file then holds 80. The blanks around user name and path must be gone in the file as
    // well.
    field(dialog, "edtPort")->setText(QStringLiteral("99999"));
    field(dialog, "edtUsername")->setText(QStringLiteral(" viewer "));
    field(dialog, "edtPassword")->setText(QStringLiteral("пароль"));
    field(dialog, "edtPath")->setText(QStringLiteral(" /video.mjpg "));
    // The snapshot is taken right before OK, so threads that were running already do not count.
    const QSet<QString> threads = LiveThreadIds();
    ok(dialog);
    EXPECT_TRUE(ThreadsStartedSince(threads).isEmpty()) << "no camera engine thread is started";
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("records")))) << "nothing is made under the record folder";
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    const QString file = path(QStringLiteral("cfg/IPCams/Двор.cam"));
    EXPECT_EQ(dialog.CamFileName(), file);

    const QByteArray text = read(QStringLiteral("cfg/IPCams/Двор.cam"));
    // The raw bytes are searched because reading the file back would not show a leftover under
    // some other key. The template's password must be absent both as plain text and in encrypted
    // form.
    EXPECT_FALSE(text.contains("10.9.9.9"));
    EXPECT_FALSE(text.contains("secret"));
    EXPECT_FALSE(text.contains(CamPasswords::Encrypt(QStringLiteral("secret")).toLatin1()));
    // Reading the file with the program's own settings class proves it can be loaded. The
    // connection must be the typed one; motion detection, schedule and record folder must be the
    // template's.
    TCamFileSettings cam;
    ASSERT_TRUE(cam.LoadFromFile(file));
    EXPECT_EQ(cam.CamName(), QStringLiteral("Двор"));
    EXPECT_EQ(cam.Caption(), QStringLiteral("Двор"));
    EXPECT_EQ(cam.Host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(cam.Port(), 80);
    EXPECT_EQ(cam.UserName(), QStringLiteral("viewer"));
    EXPECT_EQ(cam.Password(), QStringLiteral("пароль"));
    EXPECT_EQ(cam.Path(), QStringLiteral("/video.mjpg"));
    EXPECT_TRUE(cam.MotionDetection());
    EXPECT_EQ(cam.MotionDetector().Columns(), 16);
    EXPECT_EQ(cam.MotionDetector().Rows(), 12);
    EXPECT_TRUE(cam.Sheduler().Active);
    EXPECT_EQ(cam.Sheduler().Items.Count(), 1);
    EXPECT_EQ(cam.RecordDir(), path(QStringLiteral("records")));

    // Port 0 is written as 80 too; an empty password stays empty.
    TfrmNewCam second;
    second.show();
    choose(second, QStringLiteral("Model X"));
    field(second, "edtCamName")->setText(QStringLiteral("Сад"));
    field(second, "edtPort")->setText(QStringLiteral("0"));
    ok(second);
    ASSERT_EQ(second.result(), QDialog::Accepted);
    TCamFileSettings garden;
    ASSERT_TRUE(garden.LoadFromFile(second.CamFileName()));
    EXPECT_EQ(garden.Port(), 80);
    // Nothing was typed as password here, and the template's "secret" must not step in for it.
    EXPECT_EQ(garden.Password(), QString());
}

TEST_F(NewCamTest, ATemplateTheReaderRefusesWritesNothing)
{
    TfrmNewCam dialog;
    dialog.show();
    choose(dialog, QStringLiteral("Big number"));
    ui.AnswerMessage(MessageBox::Answer::Ok);
    ok(dialog);
    EXPECT_EQ(ui.Messages(), QStringList{"Ошибка|Ошибка чтения шаблона камеры!"});
    EXPECT_EQ(ui.Requests().back().icon, MessageBox::Icon::Error);
    // An unreadable template leaves the dialog open, so another model can be chosen. A failed
    // write, in the next test, closes it.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Not even the camera folder has been made, so the template is read before anything on disk is
    // touched.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("cfg/IPCams"))));
}

TEST_F(NewCamTest, AFailedWriteIsReportedAndLeavesNoFile)
{
    // The part before the bar is the box's caption, the rest its text. The line break is "\n\r",
    // in that order, and is compared literally.
    const QString failure = QStringLiteral("Ошибка добавления камеры|Не удалось добавить камеру!\n\r"
                                           "Возможно на диске нет свободного места или диск защищен от записи");
    // Each attempt uses a new dialog, because a failed write closes it. The arrange step runs
    // after the dialog is filled in and just before OK, so what it breaks is met by OK alone.
    const auto attempt = [&](const std::function<void()> &arrange) {
        TfrmNewCam dialog;
        dialog.show();
        choose(dialog, QStringLiteral("Model X"));
        field(dialog, "edtCamName")->setText(QStringLiteral("Двор"));
        arrange();
        ui.AnswerMessage(MessageBox::Answer::Ok);
        ok(dialog);
        EXPECT_EQ(ui.Messages().takeLast(), failure);
        EXPECT_EQ(ui.Requests().back().owner, &dialog);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(dialog.CamFileName().isEmpty());
    };

    {
        // The name cannot be claimed.
        FaultyFileOps faulty;
        attempt([&] { faulty.Fail(FileOps::Op::Create, 1, ENOSPC); });
    }
    EXPECT_EQ(files(QStringLiteral("cfg/IPCams")), QStringList());
    {
        // The name is claimed, the camera's own write fails: the claim goes again.
        FaultyFileOps faulty;
        // OK works in two steps: it creates the file to reserve the name, then replaces it with
        // the full contents. With the second step failing, one Create and one Remove show that the
        // reservation was made and taken back.
        attempt([&] { faulty.Fail(FileOps::Op::Replace, 1, ENOSPC); });
        EXPECT_EQ(faulty.Count(FileOps::Op::Create), 1);
        EXPECT_EQ(faulty.Count(FileOps::Op::Remove), 1);
    }
    EXPECT_EQ(files(QStringLiteral("cfg/IPCams")), QStringList());

    // The camera folder replaced by a regular file (root may write anywhere, so no permission trick).
    QDir(path(QStringLiteral("cfg/IPCams"))).removeRecursively();
    write(QStringLiteral("cfg/IPCams"), "not a folder");
    // No fault is injected this time: the real file system refuses, since a file cannot be created
    // below a regular file.
    attempt([] {});
    EXPECT_EQ(read(QStringLiteral("cfg/IPCams")), "not a folder");

    // A name too long for the file system (Cyrillic is two bytes a character).
    QFile::remove(path(QStringLiteral("cfg/IPCams")));
    // The regular file is removed first, so that the length of the name is the only thing that can
    // go wrong. The attempt helper types a fixed name, hence the steps written out here.
    TfrmNewCam longName;
    longName.show();
    choose(longName, QStringLiteral("Model X"));
    // 200 letters of two bytes make 400 bytes before the extension, while common Linux file
    // systems allow 255 bytes for a name.
    field(longName, "edtCamName")->setText(QString(200, QChar(0x0416)));
    ui.AnswerMessage(MessageBox::Answer::Ok);
    ok(longName);
    EXPECT_EQ(ui.Messages().takeLast(), failure);
    EXPECT_EQ(files(QStringLiteral("cfg/IPCams")), QStringList());
}

} // namespace
