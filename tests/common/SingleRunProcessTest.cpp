/*
 * Checks the single-instance hand-over between real processes. Each test starts one child, waits
 * for its "first" line, starts more children with an argument or a message number, and compares
 * what the first child then prints. The child prints "first" only after it has registered its
 * form, so waiting for that line fixes which process is the first instance.
 */
#include "Printers.h"
#include "ShellProgram.h"
#include "WaitFor.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>

// Real processes of a program with its own single-instance guard; each test has its own runtime folder.

TEST(SingleRunProcess, SecondStartHandsItsArgumentToTheFirst)
{
    ShellPrograms programs;
    ShellPrograms::Program &first = programs.start({});
    ASSERT_TRUE(first.waitForLine(QStringLiteral("first")));

    // Spaces, brackets and Cyrillic letters in the path must come through the hand-over unchanged.
    ShellPrograms::Program &second = programs.start({QStringLiteral("/архив/Камера 1/10-00-00 (000).dat")});
    EXPECT_EQ(second.firstLine(), QStringLiteral("second"));
    EXPECT_TRUE(second.waitForExit());
    EXPECT_EQ(second.process().exitCode(), 0);
    ASSERT_TRUE(first.waitForLine(QStringLiteral("drop /архив/Камера 1/10-00-00 (000).dat")));
    ASSERT_TRUE(first.waitForLine(QStringLiteral("activate")));
    // The window system reports the activation in its own time, before or after the posted drop.
    QStringList lines = first.lines();
    // Sorting makes the comparison independent of that order, and comparing the whole list also
    // shows that nothing was printed twice or in addition.
    lines.sort();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("activate"), QStringLiteral("drop /архив/Камера 1/10-00-00 (000).dat"),
                                  QStringLiteral("first")}));
}

TEST(SingleRunProcess, WithoutArgumentTheFirstIsOnlyRaised)
{
    ShellPrograms programs;
    ShellPrograms::Program &first = programs.start({});
    ASSERT_TRUE(first.waitForLine(QStringLiteral("first")));

    EXPECT_EQ(programs.start({}).firstLine(), QStringLiteral("second"));
    ASSERT_TRUE(first.waitForLine(QStringLiteral("activate")));
    // Hand-overs arrive in order: once this message is in, nothing else came from the start before.
    EXPECT_EQ(programs.start({}, {QStringLiteral("SHELL_TEST_MESSAGE=77")}).firstLine(), QStringLiteral("second"));
    ASSERT_TRUE(first.waitForLine(QStringLiteral("message 77")));
    QStringList lines = first.lines();
    lines.sort();
    // There is no "drop" line, because the second start had no argument to hand over.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("activate"), QStringLiteral("first"), QStringLiteral("message 77")}));
}

TEST(SingleRunProcess, OtherMessageArrivesUnchangedWithNothingHandedOver)
{
    ShellPrograms programs;
    ShellPrograms::Program &first = programs.start({});
    ASSERT_TRUE(first.waitForLine(QStringLiteral("first")));

    // The child gets both a file and message 1125. With a message other than 0 the file is left
    // out.
    ShellPrograms::Program &second =
        programs.start({QStringLiteral("/tmp/ignored.dat")}, {QStringLiteral("SHELL_TEST_MESSAGE=1125")});
    EXPECT_EQ(second.firstLine(), QStringLiteral("second"));
    ASSERT_TRUE(first.waitForLine(QStringLiteral("message 1125")));
    // The list is compared unsorted and has no "activate", so such a message does not raise the
    // window either.
    EXPECT_EQ(first.lines(), (QStringList{QStringLiteral("first"), QStringLiteral("message 1125")}));
}

TEST(SingleRunProcess, AfterTheFirstIsKilledANewStartIsTheFirst)
{
    ShellPrograms programs;
    ShellPrograms::Program &first = programs.start({});
    ASSERT_TRUE(first.waitForLine(QStringLiteral("first")));
    first.process().kill(); // SIGKILL: no chance to remove its socket
    ASSERT_TRUE(first.waitForExit());
    // The socket file is still there, so the next start has to tell a dead owner from a living
    // one.
    EXPECT_TRUE(QFileInfo::exists(programs.runtimeFolder() + QStringLiteral("/ShellTestProgram.instance")));

    ShellPrograms::Program &next = programs.start({});
    EXPECT_EQ(next.firstLine(), QStringLiteral("first"));
    // A further start proves that the new first instance really listens and did not merely print
    // "first".
    EXPECT_EQ(programs.start({QStringLiteral("/x.dat")}).firstLine(), QStringLiteral("second"));
    EXPECT_TRUE(next.waitForLine(QStringLiteral("drop /x.dat")));
}

TEST(SingleRunProcess, EightAtOnceGiveExactlyOneFirst)
{
    ShellPrograms programs;
    // The pointers stay valid while more programs start, because each Program has its own heap
    // allocation.
    std::vector<ShellPrograms::Program *> started;
    // All eight are started before any output is read, so they compete for the name. Each has its
    // own file name, from /scene-0.dat to /scene-7.dat.
    for (int i = 0; i < 8; ++i)
        started.push_back(&programs.start({QStringLiteral("/scene-%1.dat").arg(i)}));
    // A child that prints nothing in time is counted under the empty string, and then the two sums
    // below no longer reach 1 and 7.
    std::map<QString, int> outcomes;
    ShellPrograms::Program *first = nullptr;
    for (ShellPrograms::Program *program : started) {
        const QString outcome = program->firstLine();
        ++outcomes[outcome];
        if (outcome == QLatin1String("first"))
            first = program;
    }
    EXPECT_EQ(outcomes[QStringLiteral("first")], 1);
    EXPECT_EQ(outcomes[QStringLiteral("second")], 7);
    // The wait below reads through this pointer, so the test must stop here when no child was
    // first.
    ASSERT_NE(first, nullptr);
    // The seven hand-overs all reach the one first instance, whether before or after it registered.
    EXPECT_TRUE(waitFor([&] { return first->lines().filter(QStringLiteral("drop /scene-")).size() == 7; }, 60000))
        << first->lines().join(QLatin1Char('\n')).toStdString();
}
