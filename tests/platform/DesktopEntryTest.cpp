// The user's base folders and the desktop-entry rules: string escapes, the quoting of Exec arguments
// and the reading of an entry's keys.
#include "DesktopEntry.h"
#include "Printers.h"
#include "ScopedEnv.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(DesktopEntry, BaseFoldersFollowTheVariablesAndFallBackToHome)
{
    // A variable counts only if it holds an absolute path; otherwise the folder under HOME is
    // taken, and a trailing slash is dropped. If HOME is not absolute either, the result is empty
    // and not a relative folder, so callers have to check for that.
    const struct {
        QByteArray config, data, home;
        const char *configHome, *dataHome;
    } cases[] = {
        {"/x/config", "/x/data", "/home/u", "/x/config", "/x/data"},
        {"/x/config/", "/x/data/", "/home/u", "/x/config", "/x/data"},
        {"relative/config", "relative/data", "/home/u", "/home/u/.config", "/home/u/.local/share"},
        {QByteArray(), QByteArray(), "/home/u", "/home/u/.config", "/home/u/.local/share"},
        {"", "", "/home/u/", "/home/u/.config", "/home/u/.local/share"},
        {QByteArray(), QByteArray(), "relative-home", "", ""},
        {QByteArray(), QByteArray(), QByteArray(), "", ""},
    };
    for (const auto &c : cases) {
        // The guards must be named objects: a temporary would be destroyed at the end of its own
        // statement, before the functions below read the environment.
        const ScopedEnv config("XDG_CONFIG_HOME", c.config);
        const ScopedEnv data("XDG_DATA_HOME", c.data);
        const ScopedEnv home("HOME", c.home);
        EXPECT_EQ(XdgConfigHome(), QString::fromUtf8(c.configHome)) << c.config.constData() << " " << c.home.constData();
        EXPECT_EQ(XdgDataHome(), QString::fromUtf8(c.dataHome)) << c.data.constData() << " " << c.home.constData();
    }
}

TEST(DesktopEntry, ExecArgumentsAreQuotedAndEscapedTwice)
{
    // Quoting puts a backslash before a double quote, dollar sign, backtick or backslash; the
    // string escape then doubles every backslash. One backslash in the path thus becomes four. A
    // percent sign is doubled because it would otherwise start a field code. Paths with control
    // characters have no valid form and give an empty text.
    const struct { const char *path; const char *exec; } table[] = {
        {"/usr/bin/player", R"("/usr/bin/player")"},
        {"/opt/My Player/100%/player", R"("/opt/My Player/100%%/player")"},
        {"/a\"b$c`d\\e", R"("/a\\"b\\$c\\`d\\\\e")"},
        {"/opt/Наблюдение/орбсен", "\"/opt/Наблюдение/орбсен\""},
        {"/line\nbreak", ""},
        {"/tab\there", ""},
        {"/bell\x07", ""},
    };
    for (const auto &row : table)
        EXPECT_EQ(DesktopExecArgument(QString::fromUtf8(row.path)), QString::fromUtf8(row.exec)) << row.path;
}

TEST(DesktopEntry, EveryQuotedPathReadsBackAsOneArgument)
{
    const char *paths[] = {
        "/opt/suite/orbsen",
        "/opt/My Suite/orbsen",
        "/opt/a\"b/orbsen",
        "/opt/$HOME/`id`/orbsen",
        "/opt/back\\slash/\\\\two/orbsen",
        "/opt/100%/%f/%%/orbsen",
        "/opt/Наблюдение/орбсен",
        "/opt/it's (1) & <2>; ~|*?#/orbsen",
        " /leading blank",
        "/trailing blank ",
        "=/=",
    };
    for (const char *path : paths) {
        const QString text = QString::fromUtf8(path);
        const QString exec = DesktopExecArgument(text);
        // Empty text means the path was refused, and then there is nothing to read back.
        ASSERT_FALSE(exec.isEmpty()) << path;
        // Reading undoes the writing in reverse: string escapes first, then the quoting and the
        // doubled percent signs. A list of exactly one item shows that blanks inside the quotes
        // did not split the path.
        EXPECT_EQ(DesktopExecArguments(exec), QStringList{text}) << path << " as " << exec.toStdString();
        // Also after another argument, as an Exec line holds it.
        EXPECT_EQ(DesktopExecArguments(QStringLiteral("run ") + exec), (QStringList{QStringLiteral("run"), text})) << path;
    }
}

TEST(DesktopEntry, ExecValuesAreSplitByTheRulesOrRefused)
{
    // No value means the text is refused as a whole. That differs from an empty list, which is a
    // valid text without arguments, and from a pair of quotes, which is one empty argument.
    const struct {
        const char *value;
        std::optional<QStringList> arguments;
    } table[] = {
        {"/opt/orbsen", QStringList{"/opt/orbsen"}},
        {"  /opt/orbsen  ", QStringList{"/opt/orbsen"}},
        {"\"/opt/orbsen\" --min", QStringList{"/opt/orbsen", "--min"}},
        {"/opt/my orbsen", QStringList{"/opt/my", "orbsen"}},
        {"\"\"", QStringList{""}},
        {"", QStringList{}},
        {"\\s\"/opt/orbsen\"", QStringList{"/opt/orbsen"}},
        {"/opt/100%%", QStringList{"/opt/100%"}},
        {"/opt/orbsen %u", std::nullopt},          // a field code: arguments the desktop adds
        {"\"/opt/%f\"", std::nullopt},             // a field code inside quotes
        {"/opt/100%", std::nullopt},
        {"\"/opt/orbsen", std::nullopt},           // no closing quote
        {"\"/opt/\"orbsen", std::nullopt},         // quoted only in part
        {"/opt/\"orbsen\"", std::nullopt},
        {"/opt/a$b", std::nullopt},                // a reserved character outside quotes
        {"/opt/a\\sb", QStringList{"/opt/a", "b"}},  // string escapes come before the splitting
        {"/opt/x\\y", std::nullopt},               // an escape the string rules do not know
        {"\"/opt/a\\\\q\"", std::nullopt},          // an escape the quoting rules do not know
        {"/opt/orbsen\\", std::nullopt},
    };
    for (const auto &row : table)
        EXPECT_EQ(DesktopExecArguments(QString::fromUtf8(row.value)), row.arguments) << row.value;
}

TEST(DesktopEntry, StringValuesEscapeWhatALineCannotHold)
{
    EXPECT_EQ(DesktopStringValue(QStringLiteral("KestrolVane Orbisentry")), QStringLiteral("KestrolVane Orbisentry"));
    // Only a blank at the start needs an escape, since reading drops blanks around the equals
    // sign; the blank inside the name above stays as it is. A backslash is doubled so that it
    // cannot be taken for the start of an escape.
    EXPECT_EQ(DesktopStringValue(QStringLiteral(" a\\b\nc\rd\te")), QStringLiteral("\\sa\\\\b\\nc\\rd\\te"));
}

TEST(DesktopEntry, KeysOfTheDesktopEntryGroup)
{
    // The value starts after the first equals sign, so a=b stays whole, and blanks around that
    // sign are dropped. The comment, the empty lines and the second group must leave no trace.
    const QByteArray good = "# made by hand\n"
                            "\n"
                            "[Desktop Entry]\n"
                            "Type=Application\n"
                            "Name[ru_RU]=Станция\n"
                            "Exec = \"/opt/orbsen\"\n"
                            "X-Extra-1=a=b\n"
                            "\n"
                            "[Desktop Action Other]\n"
                            "Exec=/bin/false\n";
    const auto keys = DesktopEntryKeys(good);
    // The test must stop here without a value, because the lines below dereference the optional.
    ASSERT_TRUE(keys.has_value());
    EXPECT_EQ(keys->value(QStringLiteral("Exec")), QStringLiteral("\"/opt/orbsen\""));
    EXPECT_EQ(keys->value(QStringLiteral("Name[ru_RU]")), QStringLiteral("Станция"));
    EXPECT_EQ(keys->value(QStringLiteral("X-Extra-1")), QStringLiteral("a=b"));
    // Type, Name[ru_RU], Exec and X-Extra-1. The Exec of the second group neither replaces the
    // first one nor counts as a key given twice.
    EXPECT_EQ(keys->size(), 4);

    // One bad line refuses the whole entry, even after a usable Exec has been read. Keys given
    // twice are refused too, instead of letting the first or the last one win.
    const struct { const char *why; QByteArray bytes; } refused[] = {
        {"empty", ""},
        {"another group first", "[Other]\nA=1\n[Desktop Entry]\nExec=/opt/orbsen\n"},
        {"a key before any group", "Exec=/opt/orbsen\n[Desktop Entry]\n"},
        {"a key twice", "[Desktop Entry]\nExec=/opt/orbsen\nExec=/opt/other\n"},
        {"a group twice", "[Desktop Entry]\nExec=/opt/orbsen\n[Desktop Entry]\nName=x\n"},
        {"a line of nothing known", "[Desktop Entry]\nExec=/opt/orbsen\njust words\n"},
        {"a bad key name", "[Desktop Entry]\nEx ec=/opt/orbsen\n"},
        {"an open group header", "[Desktop Entry\nExec=/opt/orbsen\n"},
        {"not UTF-8", "[Desktop Entry]\nName=\xcd\xe0\xe1\xeb\xfe\xe4\xe5\xed\xe8\xe5\nExec=/opt/orbsen\n"},
    };
    for (const auto &r : refused)
        EXPECT_FALSE(DesktopEntryKeys(r.bytes).has_value()) << r.why;
}

} // namespace
