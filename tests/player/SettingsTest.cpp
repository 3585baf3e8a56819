// The player's settings file, its folder, the titles dialog and the font dialog it uses.
#include "FontDialog.h"
#include "SettingsManager.h"
#include "SysFolders.h"
#include "TitlesSettingsForm.h"

#include "PlayerScenes.h"
#include "Printers.h"
#include "ScopedEnv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace playertest;

namespace {

// The whole file a first run must leave, byte for byte: CR LF line ends, the keys in this order,
// and the defaults written out in full. A changed default, a new key or another order of keys
// makes the comparison fail.
const QByteArray kFirstRunFile = "[Titles]\r\nShowTitles=1\r\nTitlesRect=[0,0,400,300]\r\n"
                                 "TitlesFont=Courier New,14,,0,clYellow,1\r\n";

// gtest builds a new fixture object for each test, so each one starts with an empty temporary
// folder and no settings file. Nothing a test writes can reach the next one.
class SettingsTest : public ::testing::Test
{
protected:
    // Two folder levels lie between the temporary folder and the file, and neither exists at the
    // start. That lets the first-run test see whether the settings manager makes them itself.
    QString iniPath() const { return dir.filePath(QStringLiteral("KestrolVane/Player/player.ini")); }
    QTemporaryDir dir;
};

} // namespace

// The answer depends on the two environment variables alone, and it ends with one slash unless it
// is empty. DefaultIniPath relies on that slash.
TEST(SpecialFolder, AppDataFromTheUsersSettingsFolder)
{
    // An absolute XDG_CONFIG_HOME wins, and its trailing slash is not doubled. A relative one is
    // ignored, so "relative/config" with the home "/home/u" gives "/home/u/.config/". A null value
    // and an empty one lead to the same fallback. With neither variable given the result is empty,
    // not "/.config/".
    const struct {
        QByteArray config, home;
        const char *expected;
    } cases[] = {
        {"/x/config", "/home/u", "/x/config/"},
        {"/x/config/", "/home/u", "/x/config/"},
        {"relative/config", "/home/u", "/home/u/.config/"},
        {QByteArray(), "/home/u", "/home/u/.config/"},
        {"", "/home/u", "/home/u/.config/"},
        {QByteArray(), QByteArray(), ""},
    };
    for (const auto &c : cases) {
        ScopedEnv config("XDG_CONFIG_HOME", c.config);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(TSpecialFolder::AppData(), QString::fromUtf8(c.expected)) << c.config.constData() << " " << c.home.constData();
    }
    ScopedEnv config("XDG_CONFIG_HOME", "/x/config");
    EXPECT_EQ(TSettingsManager::DefaultIniPath(), "/x/config/KestrolVane/Player/player.ini");
    // These two objects overlay the config value set a few lines above. C++ destroys locals in
    // reverse order, so the later setting of XDG_CONFIG_HOME is undone before the earlier one.
    // With no base folder the path comes out relative.
    ScopedEnv noConfig("XDG_CONFIG_HOME", QByteArray());
    ScopedEnv noHome("HOME", QByteArray());
    EXPECT_EQ(TSettingsManager::DefaultIniPath(), "KestrolVane/Player/player.ini");
}

TEST_F(SettingsTest, FirstRunMakesTheFolderAndWritesTheDefaultsAtTheEnd)
{
    {
        // The inner block sets the moment of writing. No Save is called here, so the file checked
        // after the closing brace comes from the destructor.
        TSettingsManager settings(iniPath());
        EXPECT_TRUE(QFileInfo(QFileInfo(iniPath()).path()).isDir());
        EXPECT_FALSE(QFile::exists(iniPath())) << "nothing is written before the end";
        EXPECT_TRUE(settings.ShowTitles);
        // The four numbers are edges: left, top, right, bottom. They match a width and height here
        // just because the left and top are 0.
        EXPECT_EQ(settings.TitlesRect, (EdgeRect{0, 0, 400, 300}));
        EXPECT_EQ(FontToText(settings.TitlesFont), "Courier New,14,,0,clYellow,1");
    }
    EXPECT_EQ(ReadAll(iniPath()), kFirstRunFile);
}

// A bad or missing value costs that value alone. Good values beside it in the same file, and even
// in the same list, are kept.
TEST_F(SettingsTest, ValuesFallBackOneByOne)
{
    // The fallback works at the level of single list items: "[10,20]" keeps the default 400 and
    // 300, and "[5,x,7,8]" becomes 5, 0, 7, 8. For the font, size 1639 is refused and 14 stays,
    // while Tahoma, B and clWhite from the same line are taken. ShowTitles turns false for 0 in
    // its own section; 2, -1, x and an empty value leave it true.
    const struct {
        const char *file;
        bool showTitles;
        EdgeRect rect;
        const char *font;
    } cases[] = {
        {"", true, {0, 0, 400, 300}, "Courier New,14,,0,clYellow,1"},
        {"[Titles]\nShowTitles=0\nTitlesRect=[1,2,3,4]\nTitlesFont=Arial,20,BI,2,clRed,204\n", false, {1, 2, 3, 4},
         "Arial,20,BI,2,clRed,204"},
        {"[Titles]\nShowTitles=2\n", true, {0, 0, 400, 300}, "Courier New,14,,0,clYellow,1"},
        {"[Titles]\nShowTitles=-1\n", true, {0, 0, 400, 300}, "Courier New,14,,0,clYellow,1"},
        {"[Titles]\nShowTitles=x\n", true, {0, 0, 400, 300}, "Courier New,14,,0,clYellow,1"},
        {"[Titles]\nShowTitles=\n", true, {0, 0, 400, 300}, "Courier New,14,,0,clYellow,1"},
        {"[Titles]\nTitlesRect=[10,20]\n", true, {10, 20, 400, 300}, "Courier New,14,,0,clYellow,1"},
        {"[Titles]\nTitlesRect=[a,b]\n", true, {0, 0, 400, 300}, "Courier New,14,,0,clYellow,1"},
        {"[Titles]\nTitlesRect=[5,x,7,8]\n", true, {5, 0, 7, 8}, "Courier New,14,,0,clYellow,1"},
        {"[Titles]\nTitlesFont=,99999,Q,7,notacolour,\n", true, {0, 0, 400, 300}, "Courier New,14,,0,clYellow,1"},
        {"[Titles]\nTitlesFont=Tahoma,1639,B,0,clWhite,0\n", true, {0, 0, 400, 300}, "Tahoma,14,B,0,clWhite,0"},
        {"[Titles]\nTitlesFont=Tahoma\n", true, {0, 0, 400, 300}, "Tahoma,14,,0,clYellow,1"},
        {"[Other]\nShowTitles=0\n", true, {0, 0, 400, 300}, "Courier New,14,,0,clYellow,1"},
    };
    for (const auto &c : cases) {
        // The settings object of the previous row was destroyed at the end of the loop body, so
        // whatever its destructor wrote is on disk before this row's text replaces it.
        QDir().mkpath(QFileInfo(iniPath()).path());
        WriteAll(iniPath(), c.file);
        TSettingsManager settings(iniPath());
        EXPECT_EQ(settings.ShowTitles, c.showTitles) << c.file;
        EXPECT_EQ(settings.TitlesRect, c.rect) << c.file;
        EXPECT_EQ(FontToText(settings.TitlesFont), c.font) << c.file;
        // Checked while the object is alive and before Save, so the constructor alone is on trial:
        // it must not tidy up or complete the file it reads.
        EXPECT_EQ(ReadAll(iniPath()), QByteArray(c.file)) << "reading leaves the file as it was";
        QString error;
        // An assertion rather than an expectation, because the next check would otherwise read the
        // old text and report a misleading second failure.
        ASSERT_TRUE(settings.Save(&error)) << error.toStdString();
        // The saved rectangle is the completed one: a file that said "[10,20]" now holds all four
        // edges, 10, 20, 400 and 300. A search is used because the other lines differ from row to
        // row.
        EXPECT_TRUE(ReadAll(iniPath()).contains("TitlesRect=" + RectToText(c.rect).toLatin1())) << c.file;
    }
}

TEST_F(SettingsTest, SavedValuesAreReadBack)
{
    {
        // The values set here all differ from the defaults, so a value that was not stored, or not
        // read back, cannot pass by falling back to its default.
        TSettingsManager settings(iniPath());
        settings.ShowTitles = false;
        settings.TitlesRect = {5, 7, 105, 57};
        // ApplyFontText reads the same comma-separated text that FontToText writes, which lets the
        // test compare fonts as text. The colour is given as a number here, so that form must
        // survive the round trip as well as the named colours.
        ApplyFontText(QStringLiteral("Liberation Mono,22,IU,1,$00804020,204"), &settings.TitlesFont);
        ASSERT_TRUE(settings.Save());
        // Read before the block ends, so it proves what Save wrote and not what the destructor
        // writes later.
        EXPECT_EQ(ReadAll(iniPath()), "[Titles]\r\nShowTitles=0\r\nTitlesRect=[5,7,105,57]\r\n"
                                      "TitlesFont=Liberation Mono,22,IU,1,$00804020,204\r\n");
    }
    // A second object on the same path, made after the first is gone: the values can have come
    // from the file alone.
    TSettingsManager again(iniPath());
    EXPECT_FALSE(again.ShowTitles);
    EXPECT_EQ(again.TitlesRect, (EdgeRect{5, 7, 105, 57}));
    EXPECT_EQ(FontToText(again.TitlesFont), "Liberation Mono,22,IU,1,$00804020,204");
}

TEST_F(SettingsTest, AFolderInPlaceOfTheFileGivesDefaultsAndAFailedSave)
{
    // Makes a folder named player.ini, so the file can be opened neither for reading nor for
    // writing. Reading must then give the defaults quietly, while Save must report the failure
    // through both its result and the error text.
    QDir().mkpath(iniPath());
    TSettingsManager settings(iniPath());
    EXPECT_TRUE(settings.ShowTitles);
    EXPECT_EQ(settings.TitlesRect, (EdgeRect{0, 0, 400, 300}));
    QString error;
    EXPECT_FALSE(settings.Save(&error));
    EXPECT_FALSE(error.isEmpty());
    // A failed save must not clear the obstacle out of the way: the folder is still there
    // afterwards.
    EXPECT_TRUE(QFileInfo(iniPath()).isDir());
}

namespace {

// Adds a settings object with default values, since no file exists yet. The dialog tests change
// that object and then look at it directly, without going through the file.
class TitlesDialogTest : public SettingsTest
{
protected:
    void SetUp() override { settings = std::make_unique<TSettingsManager>(iniPath()); }
    // The runner is set through the class, not through one dialog, so it would outlive the test
    // and answer the font dialogs of the next one.
    void TearDown() override { FontDialog::SetRunner({}); }

    // Types into an edit after emptying it, as a user does.
    static void retype(QLineEdit *edit, const QString &text)
    {
        // Real key events are sent, because setText would go round the key filter that these tests
        // are about. An empty text sends no keys after the Backspace and leaves the edit empty.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    // A member of the derived fixture is destroyed before the base's temporary folder, so the
    // settings destructor still finds the folder when it writes.
    std::unique_ptr<TSettingsManager> settings;
};

} // namespace

TEST_F(TitlesDialogTest, ControlsAndCaptions)
{
    TfrmTitlesSettings dialog;
    EXPECT_EQ(dialog.windowTitle(), "Настройки титров");
    const struct {
        const char *name;
        const char *text;
    } buttons[] = {{"btnSelectFont", "Шрифт..."}, {"btnOk", "ОК"}, {"btnCancel", "Отмена"}};
    for (const auto &b : buttons) {
        auto *button = dialog.findChild<QPushButton *>(QString::fromLatin1(b.name));
        // Stops the test on a missing button, since the next line dereferences the pointer.
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->text(), QString::fromUtf8(b.text));
    }
    EXPECT_EQ(dialog.findChild<QCheckBox *>(QStringLiteral("chbxShowTitles"))->text(), "Отображать титры");
    QStringList labels;
    // The captions are looked up by text and not by object name, so all labels are gathered first,
    // including those nested in panels.
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        labels << label->text();
    for (const char *text : {"Положение и размеры окна для вывода титров: ", "X:", "Y:", "Ширина:", "Высота:", "Образец шрифта:"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
    for (const char *name : {"edtX", "edtY", "edtWidth", "edtHeight"}) {
        auto *edit = dialog.findChild<QLineEdit *>(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr) << name;
        // Four characters bound each number to 9999, which the largest row of the rectangle test
        // relies on.
        EXPECT_EQ(edit->maxLength(), 4) << name;
    }
    EXPECT_NE(dialog.findChild<FontDialog *>(QStringLiteral("dlgFontTitles")), nullptr);
    EXPECT_NE(dialog.findChild<QLabel *>(QStringLiteral("lblTitlesSample")), nullptr);
    EXPECT_EQ(dialog.findChild<QWidget *>(QStringLiteral("pnlTitlesSample"))->palette().color(QPalette::Window),
              QColor(128, 128, 128));

    dialog.LoadFrom(*settings);
    EXPECT_TRUE(dialog.chbxShowTitles->isChecked());
    EXPECT_EQ(dialog.edtX->text(), "0");
    EXPECT_EQ(dialog.edtY->text(), "0");
    EXPECT_EQ(dialog.edtWidth->text(), "400");
    EXPECT_EQ(dialog.edtHeight->text(), "300");
    EXPECT_EQ(dialog.lblTitlesSample->text(), "Courier New, 14");
    // Compared with the family the conversion gives, not with the literal name, so the check holds
    // for whatever family toQFont settles on.
    EXPECT_EQ(dialog.lblTitlesSample->font().family(), dialog.dlgFontTitles->Font().toQFont().family());
}

TEST_F(TitlesDialogTest, OkStoresTheRectangleFromTheEdits)
{
    // The edits hold a width and a height, the settings hold edges: 5 and 100 give the right edge
    // 105, 7 and 50 the bottom edge 57. An empty edit counts as 0. In the last row "12345" stops
    // at 1234, "a1b2" is filtered to 12 and "3.5" to 35, so the edges are 1234 + 12 = 1246 and 7 +
    // 35 = 42.
    const struct {
        const char *x, *y, *width, *height;
        EdgeRect expected;
    } cases[] = {
        {"5", "7", "100", "50", {5, 7, 105, 57}},
        {"5", "7", "", "50", {5, 7, 5, 57}},
        {"", "", "", "", {0, 0, 0, 0}},
        {"9999", "9999", "9999", "9999", {9999, 9999, 19998, 19998}},
        {"12345", "7", "a1b2", "3.5", {1234, 7, 1246, 42}},
    };
    for (const auto &c : cases) {
        // The callback plays the user: it gets the filled dialog, types, clicks OK and tells
        // whether the dialog was accepted. The same settings object serves all rows, so each
        // dialog opens with the previous row's rectangle, which retype clears.
        const bool confirmed = ShowTitlesSettings(*settings, nullptr, [&](TfrmTitlesSettings &dialog) {
            retype(dialog.edtX, QString::fromUtf8(c.x));
            retype(dialog.edtY, QString::fromUtf8(c.y));
            retype(dialog.edtWidth, QString::fromUtf8(c.width));
            retype(dialog.edtHeight, QString::fromUtf8(c.height));
            QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
            return dialog.result() == QDialog::Accepted;
        });
        EXPECT_TRUE(confirmed);
        EXPECT_EQ(settings->TitlesRect, c.expected) << c.x << " " << c.y << " " << c.width << " " << c.height;
    }
    EXPECT_FALSE(QFile::exists(iniPath())) << "the caller saves";
}

TEST_F(TitlesDialogTest, OnlyDigitsBackspaceAndEnterReachTheEdits)
{
    TfrmTitlesSettings dialog;
    dialog.LoadFrom(*settings);
    dialog.show();
    // The letter, the minus sign and the space are dropped one by one and the digits around them
    // stay, so a refused key does not end the input.
    retype(dialog.edtX, QStringLiteral("1x-2 3"));
    EXPECT_EQ(dialog.edtX->text(), "123");
    QTest::keyClick(dialog.edtX, Qt::Key_Backspace);
    EXPECT_EQ(dialog.edtX->text(), "12");
    // Left puts the cursor between 1 and 2, and Delete then removes the 2. The filter must let
    // such keys through even though they are not digits.
    QTest::keyClick(dialog.edtX, Qt::Key_Left);
    QTest::keyClick(dialog.edtX, Qt::Key_Delete);
    EXPECT_EQ(dialog.edtX->text(), "1") << "keys that type nothing work as in any edit";
    QTest::keyClick(dialog.edtX, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(dialog.edtX->text(), "1") << "no pasting past the filter";
    QTest::keyClick(dialog.edtX, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << "Enter confirms the dialog";
}

TEST_F(TitlesDialogTest, CancelChangesNothing)
{
    // Differs from the defaults, so the last checks can tell an untouched rectangle from one that
    // was reset.
    settings->TitlesRect = {1, 2, 3, 4};
    const TextFont before = settings->TitlesFont;
    // This font dialog is confirmed, so the titles dialog really holds a new font when Cancel is
    // clicked. The outer Cancel must throw away even a choice confirmed in the inner dialog.
    FontDialog::SetRunner([](FontDialog &dialog) {
        TextFont font = dialog.Font();
        font.name = QStringLiteral("Tahoma");
        dialog.SetTextFont(font);
        return true;
    });
    const bool confirmed = ShowTitlesSettings(*settings, nullptr, [&](TfrmTitlesSettings &dialog) {
        dialog.chbxShowTitles->setChecked(false);
        retype(dialog.edtX, QStringLiteral("77"));
        QTest::mouseClick(dialog.btnSelectFont, Qt::LeftButton);
        QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
        return dialog.result() == QDialog::Accepted;
    });
    EXPECT_FALSE(confirmed);
    EXPECT_TRUE(settings->ShowTitles);
    EXPECT_EQ(settings->TitlesRect, (EdgeRect{1, 2, 3, 4}));
    EXPECT_EQ(settings->TitlesFont, before);
    EXPECT_FALSE(QFile::exists(iniPath()));
}

TEST_F(TitlesDialogTest, TheFontDialogCarriesFaceSizeStylesAndColourAndKeepsTheCharacterSet)
{
    // The fourth field, 2, and the character set, 204, have no control that this test sets in the
    // font dialog. Both differ from the defaults, so losing them on the way would show in the
    // final text.
    ApplyFontText(QStringLiteral("Courier New,14,,2,clYellow,204"), &settings->TitlesFont);
    const bool confirmed = ShowTitlesSettings(*settings, nullptr, [&](TfrmTitlesSettings &dialog) {
        // Confirmed font dialog: the sample takes the chosen font.
        FontDialog::SetRunner([](FontDialog &fonts) {
            fonts.findChild<QComboBox *>(QStringLiteral("cbxFontName"))->setCurrentText(QStringLiteral("DejaVu Sans"));
            fonts.findChild<QComboBox *>(QStringLiteral("cbxFontStyle"))->setCurrentIndex(3);
            fonts.findChild<QComboBox *>(QStringLiteral("cbxFontSize"))->setCurrentText(QStringLiteral("20"));
            fonts.findChild<QCheckBox *>(QStringLiteral("chbxUnderline"))->setChecked(true);
            auto *colours = fonts.findChild<QComboBox *>(QStringLiteral("cbxFontColor"));
            // findText gives -1 for a missing entry, which would select nothing; the clRed
            // expected at the end catches that.
            colours->setCurrentIndex(colours->findText(QStringLiteral("Красный")));
            return true;
        });
        QTest::mouseClick(dialog.btnSelectFont, Qt::LeftButton);
        EXPECT_EQ(dialog.lblTitlesSample->text(), "DejaVu Sans, 20");
        EXPECT_EQ(dialog.lblTitlesSample->font().pointSize(), 20);
        EXPECT_TRUE(dialog.lblTitlesSample->font().bold());
        // A font dialog closed with Cancel leaves the choice as it was.
        FontDialog::SetRunner([](FontDialog &fonts) {
            // The size is changed before the refusal, so the test proves that the change is
            // discarded and not that there was none.
            fonts.findChild<QComboBox *>(QStringLiteral("cbxFontSize"))->setCurrentText(QStringLiteral("8"));
            return false;
        });
        QTest::mouseClick(dialog.btnSelectFont, Qt::LeftButton);
        EXPECT_EQ(dialog.lblTitlesSample->text(), "DejaVu Sans, 20");
        QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
        return dialog.result() == QDialog::Accepted;
    });
    ASSERT_TRUE(confirmed);
    // Name, size, the three styles and the colour come from the first font dialog; 2 and 204 come
    // from the text applied at the start.
    EXPECT_EQ(FontToText(settings->TitlesFont), "DejaVu Sans,20,BIU,2,clRed,204");
}
