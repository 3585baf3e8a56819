/*
 * Checks the about box from the outside: a box is built from version info and system facts made
 * here, then its child widgets are looked up by object name and compared or clicked. Addresses and
 * the system tool are not passed in; they come from installation.ini in a TempExeDir, so a test
 * that sets them writes the file before it constructs the box. Clicks are checked through a
 * RecordingOpener, which replaces Opener::current() while it lives and lists requests as text. The
 * last two tests check which addresses the desktop opener accepts and what a separate program
 * prints about its own box.
 */
#include "AboutBox.h"
#include "Printers.h"
#include "RecordingOpener.h"
#include "ShellProgram.h"
#include "SystemInfo.h"
#include "TempExeDir.h"

#include <QFrame>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TVersionInfo sampleVersion()
{
    VersionBlockContent content;
    content.major = 2;
    content.minor = 5;
    content.release = 1;
    content.build = 310;
    content.fileFlags = VS_FF_PRERELEASE;
    content.strings = {{QStringLiteral("ProductName"), QStringLiteral("KestrolVane Orbisentry")},
                       {QStringLiteral("LegalCopyright"), QStringLiteral("© 2024 Команда наблюдения")}};
    return TVersionInfo::FromBlock(BuildVersionBlock(content));
}

// The strings are given by position: system, total memory, free memory, user, organisation. A
// change to the order of the struct's members would still compile and put texts into the wrong
// labels.
AboutSystemFacts sampleSystem()
{
    return {QStringLiteral("Unknown"), QStringLiteral("15,56 ГБайт"), QStringLiteral("7,78 ГБайт"),
            QStringLiteral("Иванов И. И."), QStringLiteral("ООО «Охрана»")};
}

// findChild() searches the whole tree below the box, so controls inside the group box are found by
// the same call. A missing name, or a widget that is not a T, is reported here without ending the
// test, and the null pointer goes back to the caller.
template <typename T>
T *child(QWidget &box, const char *name)
{
    T *found = box.findChild<T *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// A missing label gives an empty string, so a comparison with the expected text fails too and no
// null pointer is followed.
QString labelText(QWidget &box, const char *name)
{
    const QLabel *label = child<QLabel>(box, name);
    return label ? label->text() : QString();
}

} // namespace

TEST(AboutBox, EveryControlInItsPlace)
{
    // No installation.ini is written into this directory, so the two addresses expected below are
    // the ones the box shows by default.
    TempExeDir exeDir;
    TfrmAboutBox box(sampleVersion(), sampleSystem());
    EXPECT_EQ(box.size(), QSize(492, 366));
    EXPECT_TRUE(box.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(box.windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
    EXPECT_EQ(box.font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(box.font().pointSize(), 8);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("О программе KestrolVane Orbisentry"));

    const struct
    {
        const char *name;
        // Relative to the label's parent, as QWidget::pos() is. lblUser and lblOrg sit in the
        // group box at 96,192, so lblUser at 25,21 appears at 121,213 in the dialog.
        QPoint place;
        QString text;
    } labels[] = {
        {"lblProductName", {95, 16}, QStringLiteral("KestrolVane Orbisentry")},
        {"lblProductVersion", {95, 34}, QStringLiteral("Версия: 2.5.1.310 Prerelease Build")},
        {"lblCopy", {95, 52}, QStringLiteral("© 2024 Команда наблюдения")},
        {"lblCompanySite", {95, 102}, QStringLiteral("Сайт компании:")},
        {"lblCompanySiteURL", {202, 103}, QStringLiteral("https://www.kestrolvane.example/")},
        {"lblProductSite", {95, 120}, QStringLiteral("Cайт продукта:")},
        {"lblProductSiteURL", {202, 121}, QStringLiteral("https://www.kestrolvane.example/orbisentry/")},
        {"lblOsVersion", {95, 148}, QStringLiteral("Система: Unknown")},
        {"lblMem", {95, 166}, QStringLiteral("Память всего: 15,56 ГБайт, свободно: 7,78 ГБайт")},
        {"lblUser", {25, 21}, QStringLiteral("Иванов И. И.")},
        {"lblOrg", {25, 39}, QStringLiteral("ООО «Охрана»")},
        {"lblReadLicense", {96, 264}, QStringLiteral("Прочесть лицензионное соглашение")},
    };
    for (const auto &row : labels) {
        const QLabel *label = child<QLabel>(box, row.name);
        // Ends the test at a missing label, because the next two checks follow the pointer.
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->pos(), row.place) << row.name;
        EXPECT_EQ(label->text(), row.text) << row.name;
    }
    // The Latin C and the Cyrillic letter look alike but are different characters. Retyping the
    // caption in Cyrillic would fail the table's comparison with two texts that look the same, and
    // this check names the cause.
    EXPECT_EQ(labelText(box, "lblProductSite").at(0), QLatin1Char('C')) << "a Latin C";
    EXPECT_TRUE(child<QLabel>(box, "lblProductName")->font().bold());

    for (const char *link : {"lblCompanySiteURL", "lblProductSiteURL", "lblReadLicense"}) {
        const QLabel *label = child<QLabel>(box, link);
        EXPECT_TRUE(label->font().underline()) << link;
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::blue)) << link;
        EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor) << link;
    }
    // The captions beside the addresses react to clicks too, so they have the hand cursor, but
    // they are not drawn as links.
    for (const char *link : {"lblCompanySite", "lblProductSite"}) {
        EXPECT_EQ(child<QLabel>(box, link)->cursor().shape(), Qt::PointingHandCursor) << link;
        EXPECT_FALSE(child<QLabel>(box, link)->font().underline()) << link;
    }

    EXPECT_EQ(child<QLabel>(box, "imgLeft")->geometry(), QRect(8, 8, 75, 270));
    const auto *group = child<QGroupBox>(box, "grpbxProductRegistrationInfo");
    EXPECT_EQ(group->geometry(), QRect(96, 192, 385, 65));
    EXPECT_EQ(group->title(), QStringLiteral("Продукт зарегистрирован на: "));
    EXPECT_EQ(child<QLabel>(box, "lblUser")->parentWidget(), group);
    EXPECT_EQ(child<QLabel>(box, "lblOrg")->parentWidget(), group);
    EXPECT_EQ(child<QFrame>(box, "Bevel1")->geometry(), QRect(10, 288, 471, 2));

    const QLabel *warning = child<QLabel>(box, "lblWarning");
    EXPECT_EQ(warning->geometry(), QRect(8, 296, 369, 65));
    // Each line also has to fit the label's 369 pixels in the label's own font, so a longer
    // wording or a wider font fails here.
    EXPECT_EQ(warning->text().count(QLatin1Char('\n')), 3) << "four lines";
    for (const QString &line : warning->text().split(QLatin1Char('\n')))
        EXPECT_LE(QFontMetrics(warning->font()).horizontalAdvance(line), warning->width()) << line.toStdString();
    EXPECT_TRUE(warning->text().contains(QStringLiteral("авторском")));
    EXPECT_TRUE(warning->text().contains(QStringLiteral("уголовную ответственность")));

    const auto *aboutSystem = child<QPushButton>(box, "btnAboutSystem");
    EXPECT_EQ(aboutSystem->geometry(), QRect(384, 297, 97, 25));
    EXPECT_EQ(aboutSystem->text(), QStringLiteral("О системе..."));
    auto *close = child<QPushButton>(box, "btbtnClose");
    EXPECT_EQ(close->geometry(), QRect(383, 329, 100, 25));
    EXPECT_EQ(close->text(), QStringLiteral("Закрыть"));
    EXPECT_TRUE(close->isDefault());
    // The box has to be visible first, or the isVisible() check after the click would hold without
    // the button doing anything. A dialog's result starts as Rejected, so Accepted shows that the
    // click accepted it.
    box.show();
    close->click();
    EXPECT_EQ(box.result(), QDialog::Accepted);
    EXPECT_FALSE(box.isVisible());
}

// Bytes that are no version block leave the title and the three version labels at fixed texts, the
// version label with its caption and no number. The system facts are passed separately, so they
// still appear in full.
TEST(AboutBox, WithoutAVersionBlockThePlaceholdersStay)
{
    TempExeDir exeDir;
    TfrmAboutBox box(TVersionInfo::FromBlock(QByteArray("damaged")), sampleSystem());
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(labelText(box, "lblProductName"), QStringLiteral("ProductName"));
    EXPECT_EQ(labelText(box, "lblProductVersion"), QStringLiteral("Версия:"));
    EXPECT_EQ(labelText(box, "lblCopy"), QStringLiteral("LegalCopyright"));
    EXPECT_EQ(labelText(box, "lblOsVersion"), QStringLiteral("Система: Unknown"));
    EXPECT_EQ(labelText(box, "lblMem"), QStringLiteral("Память всего: 15,56 ГБайт, свободно: 7,78 ГБайт"));
}

TEST(AboutBox, MemoryTextsWithTheRussianLocale)
{
    TempExeDir exeDir;
    // The file counts in kB and the box shows units of 1048576 kB: 8039184 / 1048576 is about
    // 7.667, shown as 7,67, and 5242880 / 1048576 is exactly 5, shown without decimals. MemFree is
    // tiny here, so taking it instead of MemAvailable would give a different text.
    const QString meminfo = exeDir.write(QStringLiteral("meminfo"),
                                         "MemTotal:        8039184 kB\nMemFree:  100 kB\nMemAvailable:    5242880 kB\n");
    AboutSystemFacts system = sampleSystem();
    system.totalMemory = GetTotalMemoryText(meminfo);
    system.freeMemory = GetFreeMemoryText(meminfo);
    TfrmAboutBox box(sampleVersion(), system);
    EXPECT_EQ(labelText(box, "lblMem"), QStringLiteral("Память всего: 7,67 ГБайт, свободно: 5 ГБайт"));
}

TEST(AboutBox, LinksAskTheOpenerForExactlyTheirTarget)
{
    TempExeDir exeDir;
    // Has to be written before the box is built. The values hold characters at which they could be
    // split, = and & in the address and a space in the program path, and are expected back whole.
    exeDir.write(QStringLiteral("installation.ini"),
                 "[Links]\nSite=https://product.example/page?id=1&x=2\nCompanySite=http://maker.example/\n"
                 "[Tools]\nSystemInformation=/usr/bin/sysinfo tool\n");
    RecordingOpener opener;
    TfrmAboutBox box(sampleVersion(), sampleSystem());
    EXPECT_EQ(labelText(box, "lblProductSiteURL"), QStringLiteral("https://product.example/page?id=1&x=2"));
    EXPECT_EQ(labelText(box, "lblCompanySiteURL"), QStringLiteral("http://maker.example/"));

    const struct
    {
        const char *control;
        // The kind of request, a space and the target: "address" for a web page, "document" for
        // the licence file, "program" for the system tool.
        QString call;
    } rows[] = {
        {"lblCompanySite", QStringLiteral("address https://product.example/page?id=1&x=2")},
        {"lblCompanySiteURL", QStringLiteral("address http://maker.example/")},
        {"lblProductSite", QStringLiteral("address https://product.example/page?id=1&x=2")},
        {"lblProductSiteURL", QStringLiteral("address https://product.example/page?id=1&x=2")},
        {"lblReadLicense", QStringLiteral("document ") + exeDir.path() + QStringLiteral("/license.rtf")},
        {"btnAboutSystem", QStringLiteral("program /usr/bin/sysinfo tool")},
    };
    for (const auto &row : rows) {
        // Emptied for each row, so that equality with a one-element list proves this click made
        // exactly one request.
        opener.calls.clear();
        QWidget *control = box.findChild<QWidget *>(QLatin1String(row.control));
        ASSERT_NE(control, nullptr) << row.control;
        QTest::mouseClick(control, Qt::LeftButton);
        EXPECT_EQ(opener.calls, QStringList{row.call}) << row.control;
    }
    // One check after five clicks is enough, since the list must stay empty through all of them:
    // four widgets without a click action, and a link that does not answer to the right button.
    opener.calls.clear();
    for (const char *plain : {"lblProductName", "lblMem", "lblWarning", "imgLeft"})
        QTest::mouseClick(box.findChild<QWidget *>(QLatin1String(plain)), Qt::LeftButton);
    QTest::mouseClick(box.findChild<QWidget *>(QStringLiteral("lblCompanySiteURL")), Qt::RightButton);
    EXPECT_TRUE(opener.calls.isEmpty());
}

// An empty value differs from a missing file: without the file the box has default addresses,
// while an empty value leaves a click with nothing to ask for. lblReadLicense is not clicked here,
// as its target is not one of these settings.
TEST(AboutBox, EmptySettingsOpenNothing)
{
    TempExeDir exeDir;
    exeDir.write(QStringLiteral("installation.ini"), "[Links]\nSite=\nCompanySite=\n[Tools]\nSystemInformation=\n");
    RecordingOpener opener;
    TfrmAboutBox box(sampleVersion(), sampleSystem());
    for (const char *control : {"lblCompanySite", "lblCompanySiteURL", "lblProductSite", "lblProductSiteURL", "btnAboutSystem"})
        QTest::mouseClick(box.findChild<QWidget *>(QLatin1String(control)), Qt::LeftButton);
    EXPECT_TRUE(opener.calls.isEmpty()) << opener.calls.join(QLatin1Char(',')).toStdString();
    // Without an installation file the tool stays unset too.
    TempExeDir bare;
    // The same recorder is still the current opener, so this box is checked against the same list,
    // which is empty up to here.
    TfrmAboutBox defaults(sampleVersion(), sampleSystem());
    QTest::mouseClick(defaults.findChild<QWidget *>(QStringLiteral("btnAboutSystem")), Qt::LeftButton);
    EXPECT_TRUE(opener.calls.isEmpty());
}

// webAddress() is checked on its own, without opening a page. Spaces around the text are dropped
// and the scheme may be in capitals. Another scheme, a plain path, an empty text or a space inside
// the host gives an invalid URL.
TEST(Opener, DesktopOpenerOpensOnlyWebPages)
{
    const struct
    {
        const char *address;
        bool opens;
    } rows[] = {
        {"https://www.kestrolvane.example/", true},
        {"  HTTP://maker.example/a?b=c  ", true},
        {"", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"https://bad host/", false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(DesktopOpener::webAddress(QString::fromUtf8(row.address)).isValid(), row.opens) << row.address;
    // Repeated calls give the same object. A RecordingOpener takes its place for its own lifetime,
    // and once it is gone the desktop opener is current again, so one test's recorder does not
    // reach into the next.
    EXPECT_EQ(&Opener::current(), &Opener::current());
    {
        RecordingOpener recording;
        EXPECT_EQ(&Opener::current(), &recording);
    }
    EXPECT_NE(dynamic_cast<DesktopOpener *>(&Opener::current()), nullptr);
}

TEST(AboutBox, ProgramShowsItsOwnVersionBlock)
{
    ShellPrograms programs;
    ShellPrograms::Program &program = programs.start({}, {QStringLiteral("SHELL_TEST_MODE=about")});
    // The lines are read after "closed" has arrived; read earlier, the list could lack labels not
    // printed yet.
    ASSERT_TRUE(program.waitForLine(QStringLiteral("closed")));
    const QStringList lines = program.lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("caption О программе Программа проверки оболочки"))) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("lblProductName Программа проверки оболочки")));
    EXPECT_TRUE(lines.contains(QStringLiteral("lblProductVersion Версия: 1.0.0.0 Prerelease Build")));
    EXPECT_TRUE(lines.contains(QStringLiteral("lblCopy © Проверка, 2024")));
    EXPECT_TRUE(lines.contains(QStringLiteral("lblOsVersion Система: Unknown")));
    EXPECT_TRUE(lines.contains(QStringLiteral("imgLeft 75x270")));
    // The exit code has a meaning only once the process has finished.
    EXPECT_TRUE(program.waitForExit());
    EXPECT_EQ(program.process().exitCode(), 0);
}
