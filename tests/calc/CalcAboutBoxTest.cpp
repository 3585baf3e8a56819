/*
 * Tests the calculator's about box from the gathered facts up to the actions that open it. Made-up
 * system facts, a registry store and a small memory file feed CalcAboutSystemFacts, whose result
 * fills the box, so the expected texts do not depend on the machine. Later tests drive the main
 * window's actions and catch what comes out: a modal box through whileModal, an error through
 * FakeMessageBox, and opened addresses and documents through RecordingOpener.
 */
#include "CalcAboutBox.h"

#include "FakeMessageBox.h"
#include "MainForm.h"
#include "Printers.h"
#include "RecordingOpener.h"
#include "RegistryStore.h"
#include "SystemInfo.h"
#include "TempExeDir.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The two keys hold different owners in the fixture, so the owner in a result tells which key was
// read.
const QString kNTKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion");
const QString k9xKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion");

// A complete set of facts that the identification recognises. Tests that need an unknown platform
// take it and change platformId alone, so nothing else can cause the error.
OSFacts windows7()
{
    OSFacts f;
    f.version.query = VersionQuery::Extended;
    f.version.platformId = VER_PLATFORM_WIN32_NT;
    f.version.major = 6;
    f.version.minor = 1;
    f.version.build = 7601;
    f.version.servicePack = QStringLiteral("Service Pack 1");
    f.version.productType = VER_NT_WORKSTATION;
    f.version.nativeArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
    f.productInfoType = 1;
    return f;
}

OSFacts linuxFacts()
{
    // The version part keeps its defaults, which stands for a system that answers no version
    // query.
    OSFacts f;
    f.systemName = QStringLiteral("Debian GNU/Linux 12 (bookworm) (linux 6.1.0)");
    return f;
}

QString labelText(const QWidget &box, const char *name)
{
    const auto *label = box.findChild<QLabel *>(QLatin1String(name));
    EXPECT_NE(label, nullptr) << name;
    // A missing label is recorded as a failure above, and the empty text lets the test go on
    // instead of dereferencing null.
    return label ? label->text() : QString();
}

// Runs `inspect` on the modal window that the call opens and closes it; returns whether one opened.
bool whileModal(const std::function<void()> &call, const std::function<void(QWidget &)> &inspect)
{
    bool opened = false;
    QTimer timer;
    timer.setInterval(10);
    // The call blocks in the modal window's own event loop, and the timer fires inside that loop.
    // Closing the window is what lets the call return. If no modal window opens, nothing is
    // inspected and the result stays false.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = true;
            inspect(*modal);
            modal->close();
        }
    });
    timer.start();
    call();
    return opened;
}

// Each test gets a fresh fixture, so files written to exeDir and registry values do not carry over
// from one test to the next.
class CalcAboutBox : public ::testing::Test
{
protected:
    CalcAboutBox()
    {
        // This key gets an owner but no organisation, unlike the other one, so a lookup that mixed
        // the two keys would show up in the results.
        registry.WriteString(kNTKey, QStringLiteral("RegisteredOwner"), QStringLiteral("NT Owner"));
        registry.WriteString(k9xKey, QStringLiteral("RegisteredOwner"), QStringLiteral("Иванов И. И."));
        registry.WriteString(k9xKey, QStringLiteral("RegisteredOrganization"), QStringLiteral("ООО «Охрана»"));
        // The sizes are in kB and 1 Gbyte is 1048576 of them: 3145728 gives exactly 3, and 614400
        // gives 0.586, shown as 0,59.
        meminfo = exeDir.write(QStringLiteral("meminfo"), "MemTotal: 3145728 kB\nMemAvailable: 614400 kB\n");
    }

    TempExeDir exeDir;
    RegistryStore registry;
    QString meminfo;
};

} // namespace

TEST_F(CalcAboutBox, FactsOfTheBox)
{
    AboutSystemFacts facts = CalcAboutSystemFacts(windows7(), registry, meminfo);
    EXPECT_EQ(facts.osName, QStringLiteral("Windows 7 Ultimate Edition (64-bit) Service Pack 1 (Build 7601)"));
    EXPECT_EQ(facts.totalMemory, QStringLiteral("3 Gbyte"));
    EXPECT_EQ(facts.freeMemory, QStringLiteral("0,59 Gbyte"));
    EXPECT_EQ(facts.owner, QStringLiteral("NT Owner"));
    // Empty although the other key has an organisation: owner and organisation come from one key,
    // with no fallback for a missing value.
    EXPECT_EQ(facts.organisation, QString());

    // Linux answers no version query: its own name, and the owner under the key the other programs read.
    facts = CalcAboutSystemFacts(linuxFacts(), registry, meminfo);
    EXPECT_EQ(facts.osName, QStringLiteral("Debian GNU/Linux 12 (bookworm) (linux 6.1.0)"));
    EXPECT_EQ(facts.owner, QStringLiteral("Иванов И. И."));
    EXPECT_EQ(facts.organisation, QStringLiteral("ООО «Охрана»"));

    OSFacts unknown = windows7();
    unknown.version.platformId = 7;
    // An unknown platform must throw rather than give a box with an empty or wrong system name.
    EXPECT_THROW(CalcAboutSystemFacts(unknown, registry, meminfo), ESysInfo);
}

TEST_F(CalcAboutBox, BoxWithFakeFacts)
{
    // The memory file is plain text, so it serves as an existing file without a version block.
    const TVersionInfo noBlock(exeDir.filePath(QStringLiteral("meminfo")));
    TfrmAboutBox box(noBlock, CalcAboutSystemFacts(windows7(), registry, meminfo));
    // Without a version block the four texts keep their design-time values.
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(labelText(box, "lblProductName"), QStringLiteral("ProductName"));
    EXPECT_EQ(labelText(box, "lblProductVersion"), QStringLiteral("Версия:"));
    EXPECT_EQ(labelText(box, "lblCopy"), QStringLiteral("LegalCopyright"));

    EXPECT_EQ(labelText(box, "lblOsVersion"),
              QStringLiteral("Система: Windows 7 Ultimate Edition (64-bit) Service Pack 1 (Build 7601)"));
    EXPECT_EQ(labelText(box, "lblMem"), QStringLiteral("Память всего: 3 Gbyte, свободно: 0,59 Gbyte"));
    EXPECT_EQ(labelText(box, "lblUser"), QStringLiteral("NT Owner"));
    EXPECT_EQ(labelText(box, "lblReadLicense"), QStringLiteral("Прочесть лицензионное соглашение"));
    EXPECT_EQ(labelText(box, "lblCompanySite"), QStringLiteral("Сайт компании:"));
    // The first letter is a Latin C and the rest is Cyrillic. The two alphabets' letters look
    // alike but compare unequal, so retyping the word in Cyrillic alone would make this check
    // fail.
    EXPECT_EQ(labelText(box, "lblProductSite"), QString(QLatin1Char('C')) + QStringLiteral("айт продукта:"));
    EXPECT_EQ(box.findChild<QPushButton *>(QStringLiteral("btnAboutSystem"))->text(), QStringLiteral("О системе..."));
    EXPECT_EQ(box.findChild<QPushButton *>(QStringLiteral("btbtnClose"))->text(), QStringLiteral("Закрыть"));
}

TEST_F(CalcAboutBox, TheProgramCarriesItsVersionBlock)
{
    const TVersionInfo version(QStringLiteral(CALC_PROGRAM));
    // Stops the test here, since the texts below all come from the version block.
    ASSERT_TRUE(version.Valid());
    EXPECT_EQ(version.GetProductName(), QStringLiteral("KestrolVane Видео Калькулятор"));
    TfrmAboutBox box(version, CalcAboutSystemFacts(linuxFacts(), registry, meminfo));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("О программе KestrolVane Видео Калькулятор"));
    EXPECT_EQ(labelText(box, "lblProductName"), QStringLiteral("KestrolVane Видео Калькулятор"));
    // The expected number is read from the same block, so a new program version needs no change
    // here.
    EXPECT_EQ(labelText(box, "lblProductVersion"),
              QStringLiteral("Версия: ") + VersionToText(version.GetProductVersion()));
    EXPECT_FALSE(labelText(box, "lblCopy").isEmpty());
}

TEST_F(CalcAboutBox, AboutActionShowsTheBoxOrTheError)
{
    TfrmMain window(BuiltInCpuTable());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QString caption, system;
    // The texts are copied out while the box is open, because it is closed before whileModal
    // returns and only the copies can be compared afterwards.
    const bool opened = whileModal([&] { window.findChild<QAction *>(QStringLiteral("actAbout"))->trigger(); },
                                   [&](QWidget &box) {
                                       caption = box.windowTitle();
                                       system = labelText(box, "lblOsVersion");
                                   });
    EXPECT_TRUE(opened);
    EXPECT_EQ(caption, QStringLiteral("About")); // the test program carries no version block
    // The action uses the real system's facts, so the expected text is worked out from them at run
    // time.
    EXPECT_EQ(system, QStringLiteral("Система: ") + TOSInfo::Description(RunningOSFacts()));

    // A platform the identification does not know keeps the box shut and shows the error.
    OSFacts unknown = windows7();
    unknown.version.platformId = 3;
    FakeMessageBox boxes;
    // The answer is queued before the call, so the error message gets its reply without anyone to
    // press the button.
    boxes.Answer(MessageBox::Answer::Ok);
    // False means that no modal window appeared; the message itself is checked through the fake's
    // requests.
    EXPECT_FALSE(whileModal([&] { ShowAboutForm(&window, unknown); }, [](QWidget &) {}));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Requests().front().text, QStringLiteral("Unrecognized operating system platform"));
    EXPECT_EQ(boxes.Requests().front().title, QStringLiteral("KestrolVane Видео Калькулятор"));
    EXPECT_EQ(boxes.Requests().front().icon, MessageBox::Icon::Error);
}

TEST_F(CalcAboutBox, SiteAndHelpGoThroughTheOpener)
{
    TfrmMain window(BuiltInCpuTable());
    // The window is not handed the opener, so it has to exist before the first action is triggered
    // and stay alive until the last check.
    RecordingOpener opener;
    // Written after the window was made, so the test also needs the address to be read when the
    // action runs.
    exeDir.write(QStringLiteral("installation.ini"), "[Links]\r\nSite=https://calc.example/\r\n");
    exeDir.write(QStringLiteral("calc.chm"), "help");

    window.findChild<QAction *>(QStringLiteral("actGoSite"))->trigger();
    QLabel *banner = window.findChild<QLabel *>(QStringLiteral("imgBanner"));
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->pixmap().isNull());
    // Clicking the banner must open the same address as the site action, which is why the address
    // is expected twice below.
    QTest::mouseClick(banner, Qt::LeftButton);
    window.findChild<QAction *>(QStringLiteral("actHelp"))->trigger();
    EXPECT_EQ(opener.calls, (QStringList{QStringLiteral("address https://calc.example/"),
                                         QStringLiteral("address https://calc.example/"),
                                         QStringLiteral("document ") + exeDir.filePath(QStringLiteral("calc.chm"))}));

    // An empty address opens nothing.
    exeDir.write(QStringLiteral("installation.ini"), "[Links]\r\nSite=\r\n");
    window.findChild<QAction *>(QStringLiteral("actGoSite"))->trigger();
    // Still the two addresses and one document from before. The window is the same one, so this
    // also shows that the changed file is read again and no earlier address is kept.
    EXPECT_EQ(opener.calls.size(), 3);
}
