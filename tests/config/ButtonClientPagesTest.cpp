// The command-button and access-client pages: which fields each check box enables, the mapping of the
// files to the controls and back (values no control shows, values beyond the controls' limits, passwords
// protected in the file), the refusals with their messages and focus, failed writes; and the typing
// filter those pages' fields use.
#include "button/ButtonFile.h"
#include "control/CamPasswords.h"
#include "Cp1251.h"
#include "dorvant/ProtectionPost.h"
#include "FaultyFileOps.h"
#include "IniDocument.h"
#include "PageTestSupport.h"
#include "pages/button/CommandButtonPage.h"
#include "pages/dorvant/DorvantClientPage.h"
#include "services/FieldFilters.h"
#include "tree/ConfigNode.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <cerrno>

namespace {

// Title and text joined by a bar, the form in which ui.Messages() reports a message box. The
// comparison is exact, so the \n\r order belongs to the expected text. The Cyrillic is turned into
// a QString with fromUtf8 where it is used.
const char *const kSaveFailed = "Ошибка сохранения параметров|Не удалось сохранить изменения!\n\r"
                                "Возможно диск защищен от записи или недостаточно прав для изменения файла";

// Typing is imitated with insert and backspace, which the filter treats as the operator's edits.
// SetFieldText stands for the program and passes by both the character set and the length limit.
TEST(TypingFilter, FiltersWhatIsTypedAndKeepsWhatTheProgramSets)
{
    QLineEdit number;
    SetTypingFilter(&number, TypedChars::Number, 5);
    SetFieldText(&number, QStringLiteral("-1920"));
    EXPECT_EQ(number.text(), QStringLiteral("-1920")) << "a stored value is shown whole";
    // With the cursor at the end, backspace leaves -192; of the inserted 5x only the digit passes,
    // which gives -1925. The minus survives because the filter judges the inserted part and not
    // the whole text.
    number.setCursorPosition(5);
    number.backspace();
    number.insert(QStringLiteral("5x"));
    EXPECT_EQ(number.text(), QStringLiteral("-1925")) << "the operator's edit keeps the minus it did not touch";
    number.insert(QStringLiteral("6"));
    EXPECT_EQ(number.text(), QStringLiteral("-1925")) << "no longer than five";
    // The field is emptied, so the minus is now typed and is dropped along with the letter. That
    // leaves 8, a blank and 1234567, cut at five characters to "8 123": the blank passes and
    // counts towards the limit.
    number.clear();
    number.insert(QStringLiteral("-8 a1234567"));
    EXPECT_EQ(number.text(), QStringLiteral("8 123"));

    QLineEdit password;
    SetTypingFilter(&password, TypedChars::Any, 15);
    // Twenty characters against a limit of fifteen: the stored value stays whole, but the field is
    // then over its limit and takes no more input.
    SetFieldText(&password, QStringLiteral("abcdefghijklmnopqrst"));
    EXPECT_EQ(password.text().size(), 20);
    password.end(false);
    password.insert(QStringLiteral("u"));
    EXPECT_EQ(password.text(), QStringLiteral("abcdefghijklmnopqrst")) << "a long value does not grow";
    // Nineteen characters remain, still over fifteen, so XY is refused entirely and the deleted
    // place cannot be refilled.
    password.backspace();
    password.insert(QStringLiteral("XY"));
    EXPECT_EQ(password.text(), QStringLiteral("abcdefghijklmnopqrs")) << "nor grows back once shortened";
    password.clear();
    password.insert(QStringLiteral("12345678901234567890"));
    EXPECT_EQ(password.text(), QStringLiteral("123456789012345")) << "pasted text is cut to the limit";

    QLineEdit name;
    // No limit is passed here. Only the inserted part loses its dot and slash; the dot in the
    // stored name stays.
    SetTypingFilter(&name, TypedChars::Name);
    SetFieldText(&name, QStringLiteral("Вкл. свет"));
    EXPECT_EQ(name.text(), QStringLiteral("Вкл. свет"));
    name.end(false);
    name.insert(QStringLiteral(" a.b/c"));
    EXPECT_EQ(name.text(), QStringLiteral("Вкл. свет abc"));
}

// Shows a button page and finds its controls by object name. Nothing can be looked up before open,
// since the search starts at the widget held in window.
class ButtonPageTest : public ConfigFixture
{
protected:
    // Returns the page for direct calls such as btbtnApplyClick. A test that opens a second file
    // has to look its controls up anew.
    TfrmCommandButton *open(const QString &file) { return ShowPage(window, new TfrmCommandButton, file); }

    // The QWidget default lets labels, edits and boxes be searched alike where only the enabled
    // state matters.
    template <typename Widget = QWidget>
    Widget *child(const QString &name) const
    {
        return Child<Widget>(window.get(), name);
    }
    QLineEdit *edit(const QString &name) const { return child<QLineEdit>(name); }
    QSpinBox *spin(const QString &name) const { return child<QSpinBox>(name); }
    QCheckBox *box(const QString &name) const { return child<QCheckBox>(name); }

    // The fields the check boxes govern that are enabled now.
    QStringList enabledFields() const
    {
        // The names are gathered in a fixed order: repetition, then the fields with suffix 1, then
        // those with suffix 2. QStringList compares by position, so an expected list has to be
        // joined in the same order.
        QStringList names{"spnedtRepeatInterval", "lblRepeatInterval"};
        for (const char *n : {"1", "2"}) {
            for (const char *field : {"lblUserName", "edtUserName", "lblPassword", "edtPassword", "lblProxyHost", "edtProxyHost",
                                      "lblProxyPort", "spnedtProxyPort", "chkbxUseProxyAuth", "lblProxyUserName",
                                      "edtProxyUserName", "lblProxyPassword", "edtProxyPassword"})
                names << QString::fromLatin1(field) + QString::fromLatin1(n);
        }
        QStringList enabled;
        for (const QString &name : names) {
            // isEnabled does not depend on visibility, so it also answers for controls on a tab
            // that is not in front.
            if (child(name)->isEnabled())
                enabled << name;
        }
        return enabled;
    }
    QString stored(const QString &file, const QString &section, const QString &key) const
    {
        return IniDocument::fromBytes(read(file)).readString(section, key, QStringLiteral("<none>"));
    }

    std::unique_ptr<QWidget> window;
};

// Keeps the order of the group, on which the comparison with enabledFields relies.
QStringList withSuffix(const QStringList &fields, const char *n)
{
    QStringList out;
    for (const QString &field : fields)
        out << field + QString::fromLatin1(n);
    return out;
}

// These groups repeat the names and the order of the list inside enabledFields, so a new governed
// control has to be entered in both places.
const QStringList kAuthFields{"lblUserName", "edtUserName", "lblPassword", "edtPassword"};
const QStringList kProxyFields{"lblProxyHost", "edtProxyHost", "lblProxyPort", "spnedtProxyPort", "chkbxUseProxyAuth"};
const QStringList kProxyAuthFields{"lblProxyUserName", "edtProxyUserName", "lblProxyPassword", "edtProxyPassword"};

// Each click toggles a box as the operator would, and the steps build on each other, so an
// inserted click shifts the expectations that come after it.
TEST_F(ButtonPageTest, EachTabsBoxesEnableThatTabsFieldsOnly)
{
    // A new button: authorisation on, no proxy, no repetition.
    open(path(QStringLiteral("cfg/CommandButtons/Новая.btn")));
    EXPECT_EQ(enabledFields(), withSuffix(kAuthFields, "1") + withSuffix(kAuthFields, "2"));

    box(QStringLiteral("chkbxRepeatCommand"))->click();
    // Unticks the box, because a new button starts with authorisation on; only the four fields
    // with suffix 1 may go.
    box(QStringLiteral("chkbxUseAuth1"))->click();
    EXPECT_EQ(enabledFields(), QStringList({"spnedtRepeatInterval", "lblRepeatInterval"}) + withSuffix(kAuthFields, "2"));

    // The proxy's user and password follow the proxy box and the proxy-authorisation box both.
    box(QStringLiteral("chkbxUseProxy2"))->click();
    EXPECT_EQ(enabledFields(), QStringList({"spnedtRepeatInterval", "lblRepeatInterval"}) + withSuffix(kAuthFields, "2")
                                   + withSuffix(kProxyFields, "2"));
    box(QStringLiteral("chkbxUseProxyAuth2"))->click();
    EXPECT_EQ(enabledFields(), QStringList({"spnedtRepeatInterval", "lblRepeatInterval"}) + withSuffix(kAuthFields, "2")
                                   + withSuffix(kProxyFields, "2") + withSuffix(kProxyAuthFields, "2"));
    // Ticks the proxy for suffix 1 and unticks it for suffix 2. The proxy-authorisation box keeps
    // its tick while disabled, which is why one more click on the proxy box is enough to bring the
    // user field back.
    box(QStringLiteral("chkbxUseProxy1"))->click();
    box(QStringLiteral("chkbxUseProxy2"))->click();
    EXPECT_EQ(enabledFields(), QStringList({"spnedtRepeatInterval", "lblRepeatInterval"}) + withSuffix(kProxyFields, "1")
                                   + withSuffix(kAuthFields, "2"))
        << "unticking the release tab's proxy leaves the press tab's alone";
    EXPECT_TRUE(box(QStringLiteral("chkbxUseProxyAuth2"))->isChecked());
    box(QStringLiteral("chkbxUseProxy2"))->click();
    EXPECT_TRUE(edit(QStringLiteral("edtProxyUserName2"))->isEnabled()) << "proxy authorisation still ticked";

    // Loading a file runs the same rules: a proxy-authorisation box ticked without the proxy enables nothing.
    TButtonSettings settings = TButtonSettings::Initial();
    settings.RepeatCommand = true;
    // Set 1 is left with nothing that could enable a field. Set 2 keeps the basic authorisation it
    // has from Initial, which is why all three of its groups are expected below.
    settings.Set1.BasicAuthorization = false;
    settings.Set1.ProxyBasicAuthorization = true;
    settings.Set2.UseProxy = true;
    settings.Set2.ProxyBasicAuthorization = true;
    const QString file = path(QStringLiteral("cfg/CommandButtons/Ворота.btn"));
    ASSERT_TRUE(ButtonFile::Write(file, settings));
    open(file);
    EXPECT_EQ(enabledFields(), QStringList({"spnedtRepeatInterval", "lblRepeatInterval"}) + withSuffix(kAuthFields, "2")
                                   + withSuffix(kProxyFields, "2") + withSuffix(kProxyAuthFields, "2"));
}

// Applies the same page twice: the first time without touching a control, which shows what loading
// alone alters, the second time with edits that have to reach the file.
TEST_F(ButtonPageTest, TheFileIsShownAndAppliedBackWithWhatNoControlShows)
{
    TButtonSettings settings = TButtonSettings::Initial();
    settings.Caption = QStringLiteral("Открыть ворота");
    // Lies outside the spin box's range, as do several numbers below. Each is pulled to the
    // nearest limit: width 2 becomes 5, height 900 becomes 500, the interval 50 becomes 100, port
    // 0 becomes 1 and proxy port 70000 becomes 65535.
    settings.Width = 2;
    settings.Height = 900;
    // The path has to be shown and written back as it stands, whether or not it leads to a
    // picture.
    settings.GlyphFileName = path(QStringLiteral("Icons/нет такого.bmp"));
    settings.RepeatCommand = true;
    settings.RepeatInterval = 50;
    settings.Set1.Host = QStringLiteral("10.0.0.5");
    settings.Set1.Port = 0;
    settings.Set1.Path = QStringLiteral("/cgi-bin/relay?out=1&state=on");
    settings.Set1.User = QStringLiteral("оператор");
    settings.Set1.Password = QStringLiteral("abcdefghijklmnopqrst");
    settings.Set1.CommandMethod = QStringLiteral("GET");
    settings.Set1.BasicAuthorization = false;
    settings.Set1.UseProxy = true;
    settings.Set1.ProxyHost = QStringLiteral("proxy.local");
    settings.Set1.ProxyPort = 70000;
    settings.Set1.ProxyBasicAuthorization = true;
    settings.Set1.ProxyUserName = QStringLiteral("pu");
    settings.Set1.ProxyPassword = QStringLiteral("прокси");
    // Compared with no control below, yet it has to survive Apply: the page must carry over the
    // settings it does not show.
    settings.Set1.HTTPVersion = QStringLiteral("1.1");
    // Lower case is not recognised, so the list falls to POST and Apply then writes POST in place
    // of the stored text.
    settings.Set2.CommandMethod = QStringLiteral("get");
    settings.Set2.Path = QStringLiteral("/off");
    settings.Set2.HTTPVersion = QStringLiteral("1.1");
    // The relative form serves read and stored; the full path made from it serves ButtonFile and
    // the page.
    const QString relative = QStringLiteral("cfg/CommandButtons/Ворота.btn");
    ASSERT_TRUE(ButtonFile::Write(path(relative), settings));
    TfrmCommandButton *page = open(path(relative));

    EXPECT_EQ(child<QTabWidget>(QStringLiteral("pgctrlButtonProp"))->tabText(0), QStringLiteral("Общие параметры"));
    EXPECT_EQ(child<QTabWidget>(QStringLiteral("pgctrlButtonProp"))->tabText(1), QStringLiteral("Команда при нажатии на кнопку"));
    EXPECT_EQ(child<QTabWidget>(QStringLiteral("pgctrlButtonProp"))->tabText(2), QStringLiteral("Команда при отпускании кнопки"));
    EXPECT_EQ(edit(QStringLiteral("edtButtonName"))->text(), QStringLiteral("Открыть ворота"));
    EXPECT_EQ(spin(QStringLiteral("spnedtButtonWidth"))->value(), 5);
    EXPECT_EQ(spin(QStringLiteral("spnedtButtonHeight"))->value(), 500);
    EXPECT_EQ(edit(QStringLiteral("edtButtonGlyph"))->text(), settings.GlyphFileName);
    EXPECT_EQ(spin(QStringLiteral("spnedtRepeatInterval"))->value(), 100);
    EXPECT_EQ(spin(QStringLiteral("spnedtPort1"))->value(), 1);
    EXPECT_EQ(spin(QStringLiteral("spnedtProxyPort1"))->value(), 65535);
    EXPECT_EQ(edit(QStringLiteral("edtPassword1"))->text(), QStringLiteral("abcdefghijklmnopqrst"));
    EXPECT_EQ(edit(QStringLiteral("edtPassword1"))->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit(QStringLiteral("edtProxyPassword1"))->echoMode(), QLineEdit::Password);
    EXPECT_EQ(child<QComboBox>(QStringLiteral("cmbxCommandMethod1"))->currentText(), QStringLiteral("GET"));
    EXPECT_EQ(child<QComboBox>(QStringLiteral("cmbxCommandMethod2"))->currentText(), QStringLiteral("POST"))
        << "only exactly \"GET\" is a GET";

    ASSERT_TRUE(page->btbtnApplyClick());
    // Starts from what was written and changes just the six values that loading altered, so
    // comparing the whole settings also catches a loss in a field not named here.
    TButtonSettings expected = settings;
    expected.Width = 5;
    expected.Height = 500;
    expected.RepeatInterval = 100;
    expected.Set1.Port = 1;
    expected.Set1.ProxyPort = 65535;
    expected.Set2.CommandMethod = QStringLiteral("POST");
    TButtonSettings written;
    ASSERT_TRUE(ButtonFile::Read(path(relative), &written));
    EXPECT_EQ(written, expected);
    // Passwords only in the protected form.
    const QByteArray text = read(relative);
    // Searching the bytes covers the whole file and not just the key the password belongs under.
    EXPECT_FALSE(text.contains("abcdefghijklmnopqrst"));
    EXPECT_TRUE(CamPasswords::IsProtectedTitlesPassword(stored(relative, QStringLiteral("Command1"), QStringLiteral("Password1"))));
    EXPECT_TRUE(CamPasswords::IsProtectedTitlesPassword(stored(relative, QStringLiteral("Command1"), QStringLiteral("ProxyPassword1"))));
    // A successful save is silent; a confirmation box would show up here.
    EXPECT_TRUE(ui.Requests().empty());

    // The controls' values go to the file; the caption as typed, leading blanks and all.
    edit(QStringLiteral("edtButtonName"))->setText(QStringLiteral("  Открыть ворота"));
    edit(QStringLiteral("edtHost2"))->setText(QStringLiteral("192.168.5.5"));
    spin(QStringLiteral("spnedtPort2"))->setValue(8081);
    // Index 1 is the POST entry, as the expected settings below confirm.
    child<QComboBox>(QStringLiteral("cmbxCommandMethod1"))->setCurrentIndex(1);
    box(QStringLiteral("chkbxRepeatCommand"))->setChecked(false);
    edit(QStringLiteral("edtUserName2"))->setText(QStringLiteral("user2"));
    edit(QStringLiteral("edtProxyPassword2"))->setText(QStringLiteral("секрет"));
    ASSERT_TRUE(page->btbtnApplyClick());
    // Checked in the bytes because the reader does not return the leading blanks: expected.Caption
    // stays without them, and the comparison at the end still has to hold.
    EXPECT_TRUE(read(relative).contains(toCp1251(QStringLiteral("Caption=  Открыть ворота\r\n"))));
    ASSERT_TRUE(ButtonFile::Read(path(relative), &written));
    expected.Set2.Host = QStringLiteral("192.168.5.5");
    expected.Set2.Port = 8081;
    expected.Set1.CommandMethod = QStringLiteral("POST");
    expected.RepeatCommand = false;
    expected.Set2.User = QStringLiteral("user2");
    expected.Set2.ProxyPassword = QStringLiteral("секрет");
    EXPECT_EQ(written, expected);
}

TEST_F(ButtonPageTest, ABlankCaptionIsRefusedAndAFailedWriteReported)
{
    const QString relative = QStringLiteral("cfg/CommandButtons/Ворота.btn");
    ASSERT_TRUE(ButtonFile::Write(path(relative), TButtonSettings::Initial()));
    const QByteArray before = read(relative);
    TfrmCommandButton *page = open(path(relative));
    // Brings another tab to the front first, so the focus check below also covers the way back to
    // the name field.
    child<QTabWidget>(QStringLiteral("pgctrlButtonProp"))->setCurrentIndex(2);
    edit(QStringLiteral("edtButtonName"))->setText(QStringLiteral("   "));
    // The answer has to be queued before Apply, since the message box comes up inside that call.
    ui.AnswerMessage(MessageBox::Answer::Ok);
    EXPECT_FALSE(page->btbtnApplyClick());
    EXPECT_EQ(ui.Messages(), QStringList{QStringLiteral("Ошибка|Необходимо указать имя кнопки!")});
    EXPECT_EQ(ui.Requests().back().icon, MessageBox::Icon::Error);
    EXPECT_TRUE(edit(QStringLiteral("edtButtonName"))->hasFocus());
    EXPECT_EQ(read(relative), before);

    // Drops the recorded refusal, so the next check of Messages() sees the failed write alone.
    ui.ForgetRequests();
    edit(QStringLiteral("edtButtonName"))->setText(QStringLiteral("Ворота"));
    FaultyFileOps ops;
    // Makes the replacing of the file fail with the error of a read-only file system. The target
    // must still hold its old bytes afterwards, which a write straight into it could not promise.
    ops.Fail(FileOps::Op::Replace, 1, EROFS);
    ui.AnswerMessage(MessageBox::Answer::Ok);
    EXPECT_FALSE(child<QPushButton>(QStringLiteral("btbtnApply"))->isHidden());
    // Goes through the button this time, which also proves that it is connected to the apply step.
    child<QPushButton>(QStringLiteral("btbtnApply"))->click();
    EXPECT_EQ(ui.Messages(), QStringList{QString::fromUtf8(kSaveFailed)});
    EXPECT_EQ(read(relative), before);
}

TEST_F(ButtonPageTest, TheGlyphIsChosenFromTheIconsFolderAndTheNodeFollowsItsCaption)
{
    const QString file = path(QStringLiteral("cfg/CommandButtons/Ворота.btn"));
    // Starts with a path unlike that of the opened file, so the check near the end can show that
    // Apply has set it.
    TConfigTreeNode node(nkButtonFile, QStringLiteral("Ворота"), QStringLiteral("/elsewhere/old.btn"));
    auto *page = new TfrmCommandButton;
    page->SetTreeNode(&node);
    ShowPage(window, page, file);
    // An answer is queued ahead of each dialog. An empty path, as in the second round, stands for
    // cancelling, and the field then keeps its text.
    ui.AnswerOpenFile(path(QStringLiteral("Icons/open.bmp")));
    child<QPushButton>(QStringLiteral("btbtnBrowseGlyph"))->click();
    // ASSERT guards the front() calls below, which need a recorded request.
    ASSERT_EQ(ui.Requests().size(), 1u);
    EXPECT_EQ(ui.Requests().front().dialog.filter, QStringLiteral("Bitmaps (*.bmp)|*.bmp"));
    EXPECT_EQ(ui.Requests().front().dialog.folder, path(QStringLiteral("Icons")));
    EXPECT_EQ(edit(QStringLiteral("edtButtonGlyph"))->text(), path(QStringLiteral("Icons/open.bmp")));
    ui.AnswerOpenFile(QString());
    child<QPushButton>(QStringLiteral("btbtnBrowseGlyph"))->click();
    EXPECT_EQ(edit(QStringLiteral("edtButtonGlyph"))->text(), path(QStringLiteral("Icons/open.bmp"))) << "cancelled";

    // A missing file: "Применить" creates it.
    ASSERT_TRUE(page->btbtnApplyClick());
    TButtonSettings written;
    ASSERT_TRUE(ButtonFile::Read(file, &written));
    EXPECT_EQ(written.GlyphFileName, path(QStringLiteral("Icons/open.bmp")));
    // No caption was entered, so the initial one is written; it is not blank and therefore passes
    // the name check.
    EXPECT_EQ(written.Caption, QStringLiteral("Button"));
    EXPECT_EQ(node.Path(), file);
    // The page lives on in the fixture's window after the local node is gone, so it has to let go
    // of the pointer first.
    page->SetTreeNode(nullptr);
}

TEST_F(ButtonPageTest, NumbersThatDoNotConvertShowTheReadersDefaultsAndClearPasswordsAreRead)
{
    const QString relative = QStringLiteral("cfg/CommandButtons/Ворота.btn");
    // Written as raw text, because ButtonFile::Write takes numbers and could not produce such
    // values. Each falls back to the default of its own key: width 75, repeat interval 1000, port
    // 80.
    write(relative, "[General]\r\nwidth=wide\r\nRepeatInterval=1e3x\r\n[Command1]\r\nPort1=http\r\n"
                    "Password1=clear-password-20ch\r\n");
    TfrmCommandButton *page = open(path(relative));
    EXPECT_EQ(spin(QStringLiteral("spnedtButtonWidth"))->value(), 75);
    EXPECT_EQ(spin(QStringLiteral("spnedtRepeatInterval"))->value(), 1000);
    EXPECT_EQ(spin(QStringLiteral("spnedtPort1"))->value(), 80);
    EXPECT_EQ(edit(QStringLiteral("edtPassword1"))->text(), QStringLiteral("clear-password-20ch"));
    // Opening and applying is enough to turn a clear password into the protected form, and reading
    // it back must give the same text.
    ASSERT_TRUE(page->btbtnApplyClick());
    TButtonSettings written;
    ASSERT_TRUE(ButtonFile::Read(path(relative), &written));
    EXPECT_EQ(written.Set1.Password, QStringLiteral("clear-password-20ch"));
    EXPECT_FALSE(read(relative).contains("clear-password-20ch")) << "written back protected";
    EXPECT_EQ(written.Width, 75);
}

// Works like the button fixture, with the same need to call open or ShowPage before a lookup.
// Control names come in as plain literals and are converted in the helper.
class ClientPageTest : public ConfigFixture
{
protected:
    TfrmDorvantClient *open(const QString &file) { return ShowPage(window, new TfrmDorvantClient, file); }
    QLineEdit *edit(const char *name) const { return Child<QLineEdit>(window.get(), QString::fromLatin1(name)); }

    std::unique_ptr<QWidget> window;
};

TEST(ClientFields, TheChecksAndTheirOrder)
{
    using Field = TClientRefusal::Field;
    const struct { const char *ip, *user, *point; const char *text; Field field; } cases[] = {
        {"", "root", "5", "Необходимо ввести IP-адрес сервера!", Field::ServerIP},
        {"   ", "", "", "Необходимо ввести IP-адрес сервера!", Field::ServerIP},
        {"server.local", "root", "5", "Неверно указан IP-адрес сервера!", Field::ServerIP},
        {"10.0.0.256", "root", "5", "Неверно указан IP-адрес сервера!", Field::ServerIP},
        {"10.0.0", "root", "5", "Неверно указан IP-адрес сервера!", Field::ServerIP},
        {" 10.0.0.5 ", " ", "5", "Не указано имя пользователя!", Field::UserName},
        {"10.0.0.5", "root", "  ", "Не указан ID точки прохода", Field::ControlPoint},
        {" 10.0.0.5 ", "root", "Вход-2", nullptr, Field::ServerIP},
    };
    for (const auto &c : cases) {
        const auto refusal = CheckClientFields(QString::fromUtf8(c.ip), QString::fromUtf8(c.user), QString::fromUtf8(c.point));
        // A null text marks an accepted row; its field entry is filler and is not compared.
        if (!c.text) {
            EXPECT_FALSE(refusal.has_value()) << c.ip;
            continue;
        }
        // Stops before the refusal is dereferenced below, since an empty optional has nothing to
        // read.
        ASSERT_TRUE(refusal.has_value()) << c.ip;
        EXPECT_EQ(refusal->text, QString::fromUtf8(c.text)) << c.ip;
        EXPECT_EQ(refusal->field, c.field) << c.ip;
    }
}

TEST_F(ClientPageTest, RefusalsNameTheFieldAndWriteNothing)
{
    const QString relative = QStringLiteral("cfg/Dorvant/Проходная.id");
    // The stored address is a host name. Loading accepts and shows it; the refusal comes only at
    // Apply.
    write(relative, "[Connection]\r\nServerHost=server.local\r\nServerPort=4000\r\nUserName=root\r\nMD5=1\r\nControlPointID=5\r\n");
    const QByteArray before = read(relative);
    TfrmDorvantClient *page = open(path(relative));
    EXPECT_EQ(edit("edtServerIP")->text(), QStringLiteral("server.local")) << "shown as stored";
    const struct { const char *field; const char *value; const char *message; } refusals[] = {
        {"edtServerIP", "server.local", "Неверно указан IP-адрес сервера!"},
        {"edtServerIP", "10.1.2.300", "Неверно указан IP-адрес сервера!"},
        {"edtServerIP", " ", "Необходимо ввести IP-адрес сервера!"},
        {"edtUserName", "", "Не указано имя пользователя!"},
        {"edtControlPoint", " ", "Не указан ID точки прохода"},
    };
    for (const auto &r : refusals) {
        // The three checked fields are made valid before one of them is spoiled, so the message
        // can only come from that one. Without this, the value spoiled in the row before would
        // still be there.
        edit("edtServerIP")->setText(QStringLiteral("10.1.2.3"));
        edit("edtUserName")->setText(QStringLiteral("root"));
        edit("edtControlPoint")->setText(QStringLiteral("5"));
        edit(r.field)->setText(QString::fromUtf8(r.value));
        // Parks the focus on a field that appears in no row, so finding it on the refused field
        // proves that the page moved it.
        edit("edtPassword")->setFocus();
        ui.ForgetRequests();
        ui.AnswerMessage(MessageBox::Answer::Ok);
        EXPECT_FALSE(page->btbtnApplyClick());
        EXPECT_EQ(ui.Messages(), QStringList{QStringLiteral("Ошибка!|") + QString::fromUtf8(r.message)}) << r.value;
        EXPECT_EQ(ui.Requests().back().icon, MessageBox::Icon::Error);
        EXPECT_TRUE(edit(r.field)->hasFocus()) << r.field;
        // Compared after each refusal, so a partial write is caught at the row that caused it.
        EXPECT_EQ(read(relative), before);
    }
}

TEST_F(ClientPageTest, TheFileIsShownAndAppliedTrimmedWithMD5BothWays)
{
    const QString relative = QStringLiteral("cfg/Dorvant/Проходная.id");
    // The password stands in clear text here and has to be shown as it is; after Apply the same
    // key must hold the protected form.
    write(relative, "[Connection]\r\nServerHost=10.0.0.7\r\nServerPort=4100\r\nUserName=guard\r\nPassword=clear\r\nMD5=0\r\n"
                    "ControlPointID=12\r\n");
    TConfigTreeNode node(nkDorvantClientFile, QStringLiteral("Проходная"), QStringLiteral("/elsewhere/old.id"));
    auto *page = new TfrmDorvantClient;
    // Attached before the page is shown, with a path that differs from the opened file; Apply has
    // to replace that path.
    page->SetTreeNode(&node);
    ShowPage(window, page, path(relative));
    EXPECT_EQ(Child<QTabWidget>(window.get(), QStringLiteral("pgctrlDorvantClientProp"))->tabText(0), QStringLiteral("Общие параметры"));
    EXPECT_EQ(edit("edtServerIP")->text(), QStringLiteral("10.0.0.7"));
    EXPECT_EQ(Child<QSpinBox>(window.get(), QStringLiteral("spnedtServerPort"))->value(), 4100);
    EXPECT_EQ(edit("edtUserName")->text(), QStringLiteral("guard"));
    EXPECT_EQ(edit("edtPassword")->text(), QStringLiteral("clear"));
    EXPECT_EQ(edit("edtPassword")->echoMode(), QLineEdit::Password);
    auto *md5 = Child<QCheckBox>(window.get(), QStringLiteral("chkbxMD5"));
    EXPECT_FALSE(md5->isChecked());
    EXPECT_EQ(edit("edtControlPoint")->text(), QStringLiteral("12"));

    // Blanks are put around the address, the user name and the control point, and all three have
    // to come back trimmed.
    edit("edtServerIP")->setText(QStringLiteral("  10.0.0.8 "));
    edit("edtUserName")->setText(QStringLiteral(" охрана "));
    edit("edtPassword")->setText(QStringLiteral("пароль"));
    edit("edtControlPoint")->setText(QStringLiteral(" Вход-2 "));
    Child<QSpinBox>(window.get(), QStringLiteral("spnedtServerPort"))->setValue(4001);
    md5->setChecked(true);
    ASSERT_TRUE(page->btbtnApplyClick());
    {
        // A fresh object reads the file, so the values come from the disk and not from the page.
        TProtectionPost post;
        post.LoadFromFile(path(relative));
        EXPECT_EQ(post.ServerHost(), QStringLiteral("10.0.0.8"));
        EXPECT_EQ(post.ServerPort(), 4001);
        EXPECT_EQ(post.UserName(), QStringLiteral("охрана"));
        EXPECT_EQ(post.Password(), QStringLiteral("пароль"));
        EXPECT_TRUE(post.MD5());
        EXPECT_EQ(post.ControlPointID(), QStringLiteral("Вход-2"));
    }
    // Reads the raw entry, because Password() of the object above returns it already decoded.
    const QString password = IniDocument::fromBytes(read(relative)).readString(QStringLiteral("Connection"), QStringLiteral("Password"), {});
    EXPECT_TRUE(CamPasswords::IsProtectedTitlesPassword(password));
    EXPECT_EQ(node.Path(), path(relative));

    // Covers the other direction: an unticked box must overwrite the stored MD5 setting and not
    // just leave the key alone.
    md5->setChecked(false);
    ASSERT_TRUE(page->btbtnApplyClick());
    {
        TProtectionPost post;
        post.LoadFromFile(path(relative));
        EXPECT_FALSE(post.MD5());
    }

    // A failed write is reported.
    FaultyFileOps ops;
    // Simulates a full disk at the moment the new file replaces the old one. The fault is set up
    // only now, because the two saves before it have to succeed.
    ops.Fail(FileOps::Op::Replace, 1, ENOSPC);
    ui.AnswerMessage(MessageBox::Answer::Ok);
    // Makes the form differ from the file, which holds MD5 off; only then can the last check tell
    // the old content from the new.
    md5->setChecked(true);
    EXPECT_FALSE(page->btbtnApplyClick());
    EXPECT_EQ(ui.Messages(), QStringList{QString::fromUtf8(kSaveFailed)});
    TProtectionPost post;
    post.LoadFromFile(path(relative));
    EXPECT_FALSE(post.MD5()) << "the previous file is whole";
    // Detaches the local node before it is destroyed, because the window with the page is torn
    // down later.
    page->SetTreeNode(nullptr);
}

} // namespace
