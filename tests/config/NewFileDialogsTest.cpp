// The new-view, new-button and new-client dialogs: their refusals, names that stay inside the group's
// folder, existing files never replaced, failed writes that leave nothing behind.
#include "button/ButtonFile.h"
#include "ConfigTestSupport.h"
#include "dialogs/NewNamedFile.h"
#include "dialogs/NewView.h"
#include "dialogs/TemplateMenu.h"
#include "FaultyFileOps.h"
#include "IniFiles.h"
#include "screen/VideoScreen.h"
#include "view/ViewFile.h"
#include "view/ViewThumbnail.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <cerrno>

namespace {

// Four items of 320 x 240 fill a 640 x 480 view. Two name a file, one a camera and one a button,
// and two are empty places, so both filled and empty items pass through the preview and the new
// file.
const char kTwoByTwo[] = "[general]\r\nwidth=640\r\nheight=480\r\nBitmapPath=/srv/back.bmp\r\n"
                         "[1]\r\nItemName=/cfg/IPCams/A.cam\r\nItemType=Camera\r\nleft=0\r\ntop=0\r\nwidth=320\r\nheight=240\r\n"
                         "[2]\r\nItemName=\r\nItemType=Camera\r\nleft=320\r\ntop=0\r\nwidth=320\r\nheight=240\r\n"
                         "[3]\r\nItemName=/cfg/CommandButtons/B.btn\r\nItemType=Button\r\nleft=0\r\ntop=240\r\nwidth=320\r\nheight=240\r\n"
                         "[4]\r\nItemName=\r\nItemType=Camera\r\nleft=320\r\ntop=240\r\nwidth=320\r\nheight=240\r\n";

QStringList menuCaptions(const QMenu *menu)
{
    // The blanks are added as the lists come back up: each level puts two in front of everything
    // from below it, so an entry n folders deep starts with 2n blanks. A folder is marked by a
    // slash after its caption.
    QStringList list;
    for (QAction *action : menu->actions()) {
        list << action->text() + (action->menu() ? QStringLiteral("/") : QString());
        if (QMenu *sub = action->menu()) {
            for (const QString &inner : menuCaptions(sub))
                list << QStringLiteral("  ") + inner;
        }
    }
    return list;
}

// Gives each test a small tree of view templates, and helpers that choose one by its caption and
// press OK.
class NewViewTest : public ConfigFixture
{
protected:
    void SetUp() override
    {
        // One template lies in a subfolder and one at the top, so the menu must show both a
        // submenu and a plain entry.
        write(QStringLiteral("Templates/Views/Grids/2x2.ini"), kTwoByTwo);
        write(QStringLiteral("Templates/Views/1x1.ini"), "[general]\r\nwidth=320\r\nheight=240\r\n[1]\r\nItemType=Camera\r\n");
        // This file and the three after it must stay out of the menu: an upper-case extension, the
        // reserved name images as a file and as a folder, and a hidden file.
        write(QStringLiteral("Templates/Views/a.INI"));
        write(QStringLiteral("Templates/Views/images.ini"));
        write(QStringLiteral("Templates/Views/Images/x.ini"));
        write(QStringLiteral("Templates/Views/.hidden.ini"));
    }

    void choose(TfrmNewView &dialog, const QString &caption)
    {
        // The menu is built first, as a caption can only be found among entries that exist.
        dialog.UpdatePopupMenu();
        ChooseTemplate(dialog.findChild<QMenu *>(QStringLiteral("pmnuTemplates")), caption);
    }
    void ok(TfrmNewView &dialog) { dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click(); }
};

TEST_F(NewViewTest, TheTemplateMenuAndThePreview)
{
    TfrmNewView dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Добавление вида"));
    auto *button = dialog.findChild<QPushButton *>(QStringLiteral("btbtnTemplate"));
    EXPECT_EQ(button->text(), QStringLiteral("Выберите шаблон вида"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Нажмите здесь для выбора шаблона"));
    dialog.UpdatePopupMenu();
    // The whole menu is compared, so the four unwanted templates are proved absent too.
    EXPECT_EQ(menuCaptions(dialog.findChild<QMenu *>(QStringLiteral("pmnuTemplates"))), (QStringList{"1x1", "Grids/", "  2x2"}));

    choose(dialog, QStringLiteral("2x2"));
    EXPECT_EQ(dialog.TemplateFileName(), path(QStringLiteral("Templates/Views/Grids/2x2.ini")));
    EXPECT_EQ(button->text(), QStringLiteral("2x2"));
    TViewThumbnail *preview = dialog.Preview();
    // Items without a file count as well: sections 2 and 4 have an empty ItemName and still make
    // the total four.
    EXPECT_EQ(preview->Count(), 4);
    // The preview keeps its own size and scales the view down. 640 / 320 gives the factor 2
    // checked below, that is view pixels for each preview pixel.
    EXPECT_EQ(preview->size(), QSize(320, 240));
    EXPECT_FALSE(preview->AutoSize());
    EXPECT_EQ(preview->focusPolicy(), Qt::NoFocus);
    EXPECT_DOUBLE_EQ(preview->ScaleX(), 2.0) << "the 640 x 480 view fits the 320 x 240 area";

    // Showing again starts without a template.
    dialog.hide();
    // Unlike the camera dialog, which keeps its model, this one forgets the chosen template
    // whenever it is shown.
    dialog.show();
    EXPECT_TRUE(dialog.TemplateFileName().isEmpty());
    EXPECT_EQ(button->text(), QStringLiteral("Выберите шаблон вида"));
}

TEST_F(NewViewTest, OkRefusesThenWritesWhatTheReaderTookFromTheTemplate)
{
    write(QStringLiteral("cfg/Views/Зал.vw"), "hall");
    TfrmNewView dialog;
    dialog.show();
    QLineEdit *name = dialog.NameEdit();
    // The rows depend on their order. The first has a good name but no template, which proves the
    // template is checked first; the other two have the template and fail on the name. " зал "
    // clashes with Зал.vw once trimmed and compared without regard to case, and the message quotes
    // it trimmed.
    const struct { const char *name; bool chooseFirst; const char *text; QWidget *focus; } refusals[] = {
        {"Вид", false, "Необходимо выбрать шаблон!", dialog.findChild<QPushButton *>(QStringLiteral("btbtnTemplate"))},
        {"  ", true, "Не указано название нового вида!", name},
        {" зал ", true, "Вид с названием \"зал\" уже существует! Задайте другое имя.", name},
    };
    for (const auto &r : refusals) {
        // Only the second row really chooses: the dialog is not shown anew between the rows, so
        // the third still has the template.
        if (r.chooseFirst && dialog.TemplateFileName().isEmpty())
            choose(dialog, QStringLiteral("2x2"));
        name->setText(QString::fromUtf8(r.name));
        // The answer has to be waiting before OK is clicked, since the box opens within the click.
        ui.AnswerMessage(MessageBox::Answer::Ok);
        ok(dialog);
        EXPECT_EQ(ui.Messages().takeLast(), QStringLiteral("Ошибка|") + QString::fromUtf8(r.text));
        EXPECT_EQ(ui.Requests().back().icon, MessageBox::Icon::Error);
        EXPECT_EQ(dialog.focusWidget(), r.focus) << r.text;
        EXPECT_TRUE(dialog.isVisible());
    }
    // A refused name leaves the existing view byte for byte as it was.
    EXPECT_EQ(read(QStringLiteral("cfg/Views/Зал.vw")), "hall");

    // A pasted path loses its separators and full stops: the view stays in the views' folder.
    name->clear();
    // The text goes in at the cursor, as a paste does. Of "../Холл" the two full stops and the
    // slash are dropped, which leaves "Холл".
    name->insert(QStringLiteral("../Холл"));
    EXPECT_EQ(name->text(), QStringLiteral("Холл"));
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_EQ(dialog.result(), QDialog::Accepted) << "Enter acts as OK";
    EXPECT_EQ(dialog.ViewFileName(), path(QStringLiteral("cfg/Views/Холл.vw")));
    ViewFile::Content fromTemplate;
    ASSERT_TRUE(ViewFile::Read(path(QStringLiteral("Templates/Views/Grids/2x2.ini")), &fromTemplate));
    // The new file is compared with what the reader takes from the template and the writer makes
    // of it, not with the template's raw text, so a plain copy of the template is not what is
    // asked for.
    EXPECT_EQ(read(QStringLiteral("cfg/Views/Холл.vw")), ViewFile::Bytes(fromTemplate));
    // The full listing shows that no temporary file is left beside the two views.
    EXPECT_EQ(files(QStringLiteral("cfg/Views")), (QStringList{"Зал.vw", "Холл.vw"}));
}

TEST_F(NewViewTest, ReadAndWriteFailuresEndTheDialogWithoutAFile)
{
    // Every attempt opens its own dialog, chooses 2x2 and types a good name before arrange breaks
    // something, so the failure can only come from what arrange did. Each one must end with the
    // dialog closed, rejected and without a file name.
    const auto attempt = [&](const std::function<void(TfrmNewView &)> &arrange, const QString &message) {
        TfrmNewView dialog;
        dialog.show();
        choose(dialog, QStringLiteral("2x2"));
        dialog.NameEdit()->setText(QStringLiteral("Холл"));
        arrange(dialog);
        ui.AnswerMessage(MessageBox::Answer::Ok);
        ok(dialog);
        EXPECT_EQ(ui.Messages().takeLast(), message);
        EXPECT_EQ(ui.Requests().back().owner, &dialog);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(dialog.ViewFileName().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("cfg/Views/Холл.vw"))));
    };
    const QString failed = QStringLiteral("Ошибка добавления вида|Не удалось добавить вид!\n\r"
                                          "Возможно на диске нет свободного места или диск защищен от записи");
    {
        FaultyFileOps faulty;
        // The name can be claimed but the contents cannot be put in place, so the dialog has to
        // remove its claim again.
        attempt([&](TfrmNewView &) { faulty.Fail(FileOps::Op::Replace, 1, ENOSPC); }, failed);
    }
    EXPECT_EQ(files(QStringLiteral("cfg/Views")), QStringList()) << "the claimed name is given back";
    {
        FaultyFileOps faulty;
        // Here the very first step fails, with the error of a read-only file system. The user sees
        // the same message as for a full disk.
        attempt([&](TfrmNewView &) { faulty.Fail(FileOps::Op::Create, 1, EROFS); }, failed);
    }
    // The template disappears after it was chosen and previewed. OK still reports a read error, so
    // it reads the file afresh and does not rely on what the preview loaded.
    attempt([&](TfrmNewView &) { QFile::remove(path(QStringLiteral("Templates/Views/Grids/2x2.ini"))); },
            QStringLiteral("Ошибка|Ошибка чтения шаблона вида!"));
    // The attempt before deleted the template, and the next one needs it back to choose it from
    // the menu.
    write(QStringLiteral("Templates/Views/Grids/2x2.ini"), kTwoByTwo);
    // The name typed by the helper is replaced by one of 400 bytes, more than the usual limit of
    // 255, so the file system itself refuses without an injected fault.
    attempt([&](TfrmNewView &dialog) { dialog.NameEdit()->setText(QString(200, QChar(0x0416))); }, failed);

    // Esc cancels.
    TfrmNewView dialog;
    dialog.show();
    // The key goes to the name field, which does not keep it for itself, so it reaches the dialog.
    QTest::keyClick(dialog.NameEdit(), Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

// The button and the client dialog share their form; each writes its own kind.
struct NamedCase
{
    // Also ends the names of the generated tests, so it must be unique and made of letters, digits
    // or underscores only.
    const char *kind;
    // A factory and not a dialog: the cases are built before a test's fixture is set up, and every
    // test needs a new dialog of its own. The caller owns what it returns.
    std::function<TfrmNewNamedFile *()> make;
    const char *caption;
    const char *title;
    const char *edit;
    const char *folder;
    const char *extension;
    const char *empty;
    // Holds a %1 for the name, which the tests fill in with the text they expect to see quoted.
    const char *exists;
    // Caption and first line of the box, parted by a bar. The second line is the same for all
    // kinds and is added by the test.
    const char *failed;
    // The file takes the name as typed (blanks at its ends kept) or trimmed.
    bool asTyped;
};

// GoogleTest finds this overload by the argument's type and names a failing case by its kind;
// without it the struct would be printed as raw bytes.
void PrintTo(const NamedCase &c, std::ostream *os)
{
    *os << c.kind;
}

// ConfigFixture already brings the GoogleTest base class, so only the parameter interface is added
// here, not a second test base.
class NewNamedFileTest : public ConfigFixture, public ::testing::WithParamInterface<NamedCase>
{
};

TEST_P(NewNamedFileTest, RefusesEmptyAndExistingNamesAndCreatesTheFileExclusively)
{
    const NamedCase &c = GetParam();
    const QString folder = QString::fromLatin1(c.folder);
    const QString ext = QString::fromLatin1(c.extension);
    write(folder + QStringLiteral("/Ворота") + ext, "gate");
    // Deletes the dialog at the end of the test, also when an ASSERT leaves it early.
    std::unique_ptr<TfrmNewNamedFile> dialog(c.make());
    dialog->show();
    EXPECT_EQ(dialog->size(), QSize(342, 199));
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("lblTitle"))->text(), QString::fromUtf8(c.title));
    QLineEdit *name = dialog->NameEdit();
    EXPECT_EQ(name->objectName(), QString::fromLatin1(c.edit));
    EXPECT_EQ(dialog->focusWidget(), name);
    const auto ok = [&] { dialog->findChild<QPushButton *>(QStringLiteral("btbtnOk"))->click(); };

    // Blanks alone count as empty for every kind, even for those that keep blanks at the ends of a
    // name. The capitals clash with the existing Ворота, and the message quotes them as typed.
    const struct { const char *typed; QString message; } refusals[] = {
        {"", QString::fromUtf8(c.empty)},
        {"   ", QString::fromUtf8(c.empty)},
        {"ВОРОТА", QString::fromUtf8(c.exists).arg(QStringLiteral("ВОРОТА"))},
    };
    for (const auto &r : refusals) {
        name->setText(QString::fromUtf8(r.typed));
        ui.AnswerMessage(MessageBox::Answer::Ok);
        ok();
        EXPECT_EQ(ui.Messages().takeLast(), QStringLiteral("Ошибка|") + r.message) << c.kind;
        EXPECT_EQ(dialog->focusWidget(), name);
        EXPECT_TRUE(dialog->isVisible());
    }
    EXPECT_EQ(read(folder + QStringLiteral("/Ворота") + ext), "gate");

    // A pasted path loses its separators and full stops. Blanks at the ends of a name make another file
    // name where the file takes the name as typed.
    name->clear();
    // Only the full stops and the slash are dropped; the blank before the name survives, and the
    // rest of the test turns on it.
    name->insert(QStringLiteral("../ Ворота"));
    EXPECT_EQ(name->text(), QStringLiteral(" Ворота"));
    // A kind that trims takes " Ворота" for the existing Ворота and refuses it, so it needs
    // another name to go on. A kind that keeps the blanks sees a new name, and the OK below
    // creates it next to the old one.
    if (!c.asTyped) {
        ui.AnswerMessage(MessageBox::Answer::Ok);
        ok();
        EXPECT_EQ(ui.Messages().takeLast(), QStringLiteral("Ошибка|") + QString::fromUtf8(c.exists).arg(QStringLiteral("Ворота")));
        name->setText(QStringLiteral(" Зал "));
    }
    ok();
    ASSERT_EQ(dialog->result(), QDialog::Accepted) << c.kind;
    const QString made = c.asTyped ? QStringLiteral(" Ворота") : QStringLiteral("Зал");
    EXPECT_EQ(dialog->FileName(), path(folder + QLatin1Char('/') + made + ext));
    // The file from the start and the new one make two: nothing was replaced and nothing extra was
    // left.
    EXPECT_EQ(files(folder).size(), 2);
    EXPECT_TRUE(files(folder).contains(made + ext));
}

TEST_P(NewNamedFileTest, AFailedWriteIsReportedAndLeavesNothing)
{
    const NamedCase &c = GetParam();
    const QString message = QString::fromUtf8(c.failed) + QStringLiteral("\n\rВозможно на диске нет свободного места или диск защищен от записи");
    // The dialog must end rejected and without a file name. The folder is listed once after both
    // attempts, so a file left by either would show.
    const auto attempt = [&](const QString &typed) {
        std::unique_ptr<TfrmNewNamedFile> dialog(c.make());
        dialog->show();
        dialog->NameEdit()->setText(typed);
        ui.AnswerMessage(MessageBox::Answer::Ok);
        dialog->findChild<QPushButton *>(QStringLiteral("btbtnOk"))->click();
        EXPECT_EQ(ui.Messages().takeLast(), message);
        EXPECT_EQ(ui.Requests().back().icon, MessageBox::Icon::Error);
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_TRUE(dialog->FileName().isEmpty());
    };
    {
        FaultyFileOps faulty;
        // The first Replace fails, which comes after the name has been claimed, so the empty
        // folder at the end also proves that the claim was withdrawn.
        faulty.Fail(FileOps::Op::Replace, 1, ENOSPC);
        attempt(QStringLiteral("Новая"));
    }
    // The injected fault ended with its block; now the name is simply too long, 400 bytes without
    // its extension.
    attempt(QString(200, QChar(0x0416)));
    EXPECT_EQ(files(QString::fromLatin1(c.folder)), QStringList());
}

// Three kinds times two parameterised tests make six. Only the screen trims the name for its file,
// and its title ends in a blank that is part of the compared text. The last lambda names each test
// after its kind.
INSTANTIATE_TEST_SUITE_P(
    Kinds, NewNamedFileTest,
    ::testing::Values(
        NamedCase{"button", [] { return new TfrmNewCommandButton; }, "Добавление кнопки", "Добавление новой командной кнопки",
                  "edtCommandButtonName", "cfg/CommandButtons", ".btn", "Необходимо указать имя командной кнопки!",
                  "Кнопка с названием \"%1\" уже существует! Задайте другое имя.", "Ошибка добавления кнопки|Не удалось добавить кнопку!",
                  true},
        NamedCase{"client", [] { return new TfrmNewDorvantClient; }, "Добавление клиента Dorvant", "Добавление клиента Dorvant",
                  "edtDorvantClientName", "cfg/Dorvant", ".id", "Необходимо указать имя клиента!",
                  "Клиент с названием \"%1\" уже существует! Задайте другое имя.",
                  "Ошибка добавления клиента Dorvant|Не удалось добавить клиента Dorvant!", true},
        NamedCase{"screen", [] { return new TfrmNewScreen; }, "Новый экран", "Добавление нового экрана ", "edtScreenName",
                  "cfg/Screens", ".sc", "Необходимо указать имя экрана!",
                  "Экран с названием \"%1\" уже существует! Задайте другое имя.",
                  "Ошибка добавления экрана|Не удалось добавить экран!", false}),
    [](const ::testing::TestParamInfo<NamedCase> &info) { return std::string(info.param.kind); });

TEST_F(ConfigFixture, NewFilesHoldTheirKindsDefaults)
{
    TfrmNewCommandButton dialog;
    dialog.show();
    // For a button the blanks stay in the file name, but the caption stored inside is trimmed, as
    // the expected settings show.
    dialog.NameEdit()->setText(QStringLiteral(" Ворота "));
    dialog.findChild<QPushButton *>(QStringLiteral("btbtnOk"))->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    TButtonSettings settings;
    ASSERT_TRUE(ButtonFile::Read(dialog.FileName(), &settings));
    // Whole settings are compared, so any default that differs from Initial() fails here, not just
    // the caption.
    TButtonSettings expected = TButtonSettings::Initial();
    expected.Caption = QStringLiteral("Ворота");
    EXPECT_EQ(settings, expected);

    TfrmNewDorvantClient client;
    client.show();
    client.NameEdit()->setText(QStringLiteral("Проходная"));
    client.findChild<QPushButton *>(QStringLiteral("btbtnOk"))->click();
    ASSERT_EQ(client.result(), QDialog::Accepted);
    IniFile written(client.FileName());
    // The fallback is 0, so 4000 can only come from a value really written to the file.
    EXPECT_EQ(written.ReadInteger(QStringLiteral("Connection"), QStringLiteral("ServerPort"), 0), 4000);

    // A new screen is the screen's defaults under the trimmed name, as the screen writer writes them.
    TfrmNewScreen screenDialog;
    screenDialog.show();
    screenDialog.NameEdit()->setText(QStringLiteral(" Зал "));
    screenDialog.findChild<QPushButton *>(QStringLiteral("btbtnOk"))->click();
    ASSERT_EQ(screenDialog.result(), QDialog::Accepted);
    // The expected file is made by the screen class itself and saved outside the screens' folder,
    // then compared byte for byte, so the test holds no copy of the defaults.
    TVideoScreen expectedScreen;
    expectedScreen.SetScreenName(QStringLiteral("Зал"));
    ASSERT_TRUE(expectedScreen.SaveToFile(path(QStringLiteral("expected.sc"))));
    // The path is spelled out without the typed blanks, so this also checks that the file name was
    // trimmed.
    EXPECT_EQ(read(QStringLiteral("cfg/Screens/Зал.sc")), read(QStringLiteral("expected.sc")));
    TVideoScreen loaded;
    ASSERT_TRUE(loaded.LoadFromFile(screenDialog.FileName()));
    EXPECT_EQ(loaded.ScreenName(), QStringLiteral("Зал"));
    // Esc anywhere in the dialog cancels.
    TfrmNewScreen cancelled;
    cancelled.show();
    // The key is sent to the Cancel button rather than the name field, to show that Esc works
    // wherever the focus is.
    QTest::keyClick(cancelled.findChild<QPushButton *>(QStringLiteral("btbtnCancel")), Qt::Key_Escape);
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    EXPECT_FALSE(cancelled.isVisible());
}

} // namespace
