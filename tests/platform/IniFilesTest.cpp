/*
 * Checks INI handling at two levels: a document parsed from bytes and written back with toBytes(),
 * and file-backed classes, where IniFile reaches the disk with each write and MemIniFile holds its
 * changes until UpdateFile(). The document tests feed literal text through doc() and compare
 * lookups or the whole serialised result. The file tests work in temporary folders and compare raw
 * bytes fetched with readAll(). Edited documents are expected to come out in Windows-1251 with
 * CRLF line ends.
 */
#include "Cp1251.h"
#include "IniFiles.h"
#include "Printers.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The text goes in as a C string, so it ends at its first NUL; the bytes are not decoded here,
// which lets a case hold raw Windows-1251 codes.
IniDocument doc(const char *text)
{
    return IniDocument::fromBytes(QByteArray(text));
}

// A file that cannot be opened gives an empty array, just like an empty file, so callers compare
// with non-empty content, which also proves that the file exists.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(IniDocument, PrivateProfileReadRules)
{
    const IniDocument d = doc("top=ignored\r\n[General]\r\n  Name = Door cam  \r\nname=second\r\n; comment=x\r\n"
                              "Quoted=\" padded \"\r\nHalf=\"open\r\nEmpty=\r\n[general]\r\nOther=1\r\n");
    const QString def = QStringLiteral("def");
    // Lookup ignores case and the first match wins: GENERAL/name meets "Name = Door cam" before
    // "name=second", and the blanks round name and value are dropped.
    EXPECT_EQ(d.readString(QStringLiteral("GENERAL"), QStringLiteral("name"), def), QStringLiteral("Door cam"));
    // Only a complete pair of quotes is taken off, and it protects the blanks inside; the lone
    // quote of Half stays part of the value.
    EXPECT_EQ(d.readString(QStringLiteral("General"), QStringLiteral("Quoted"), def), QStringLiteral(" padded "));
    EXPECT_EQ(d.readString(QStringLiteral("General"), QStringLiteral("Half"), def), QStringLiteral("\"open"));
    // A key written without a value gives an empty string; the default is kept for a key or
    // section that is not found.
    EXPECT_EQ(d.readString(QStringLiteral("General"), QStringLiteral("Empty"), def), QString());
    EXPECT_EQ(d.readString(QStringLiteral("General"), QStringLiteral("; comment"), def), def);
    EXPECT_EQ(d.readString(QStringLiteral("General"), QStringLiteral("Other"), def), def) << "only the first section counts";
    EXPECT_EQ(d.readString(QStringLiteral("Missing"), QStringLiteral("Name"), def), def);
    // A repeated key is listed as often as it is written, in its own spelling, while the comment
    // line and the second section's Other stay out.
    EXPECT_EQ(d.keys(QStringLiteral("general")), (QStringList{"Name", "name", "Quoted", "Half", "Empty"}));
}

TEST(IniDocument, OnlyBlanksAndTabsAreTrimmed)
{
    // 0xA0 is the no-break space in Windows-1251; \x0B a vertical tab.
    const IniDocument d = doc("[S]\r\nNbsp=value\xA0\r\nLead=\xA0value\r\nTabs=\t padded \t\r\nVt=\x0Bv\x0B\r\n"
                              " \tKey\xA0 \t= x\r\n\t[ Tabbed\t]\r\nA=1\r\n");
    // QString::trimmed() would fail these rows, as it also strips no-break spaces and vertical
    // tabs.
    const struct { const char *section; const char *key; QString value; } cases[] = {
        {"S", "Nbsp", QStringLiteral("value\u00A0")},
        {"S", "Lead", QStringLiteral("\u00A0value")},
        {"S", "Tabs", QStringLiteral("padded")},
        {"S", "Vt", QStringLiteral("\vv\v")},
        {"S", "Key\u00A0", QStringLiteral("x")},
        {"Tabbed", "A", QStringLiteral("1")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(d.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QStringLiteral("<missing>")), c.value) << c.key;
    // The no-break space belongs to the key's name; the tab and blanks round it do not.
    EXPECT_EQ(d.keys(QStringLiteral("S")).last(), QStringLiteral("Key\u00A0"));
}

TEST(IniDocument, HeaderLinesStandAsTheyWereWritten)
{
    const QByteArray text = "; top\r\n  [Main]   ; the main section\r\nA=1\r\n\r\n\t[Other]\t;x\r\nB=2\r\n[Last]garbage\r\nC=3\r\n";
    IniDocument d = doc(text.constData());
    EXPECT_EQ(d.toBytes(), text) << "read and written back unchanged";
    EXPECT_EQ(d.sections(), (QStringList{"Main", "Other", "Last"}));
    // Edits may change just the lines they name: the section is found as "main", yet its header
    // keeps its indent, spelling and trailing comment.
    d.writeString(QStringLiteral("main"), QStringLiteral("A"), QStringLiteral("10"));
    // A new key goes after the section's last key and before the blank line that sets off the next
    // section.
    d.writeString(QStringLiteral("Main"), QStringLiteral("New"), QStringLiteral("n"));
    d.deleteKey(QStringLiteral("Other"), QStringLiteral("B"));
    // Section names are trimmed on writing too, so " Added\t" becomes [Added].
    d.writeString(QStringLiteral(" Added\t"), QStringLiteral("D"), QStringLiteral("4"));
    d.eraseSection(QStringLiteral("Last"));
    EXPECT_EQ(d.toBytes(), QByteArray("; top\r\n  [Main]   ; the main section\r\nA=10\r\nNew=n\r\n\r\n\t[Other]\t;x\r\n"
                                      "[Added]\r\nD=4\r\n"));
}

TEST(IniDocument, ReadsAreCappedAtTheProfileLimit)
{
    IniDocument d;
    // The value must be longer than kMaxValueLength for the cap to show; a limit raised past 70000
    // would need a longer one here.
    d.writeString(QStringLiteral("S"), QStringLiteral("K"), QString(70000, QLatin1Char('x')));
    EXPECT_EQ(d.readString(QStringLiteral("S"), QStringLiteral("K"), {}).size(), IniDocument::kMaxValueLength);
}

TEST(IniDocument, WritesKeepOrderAndOtherLines)
{
    IniDocument d = doc("; header\n[A]\nx=1\n\n[B]\ny=2\n");
    // The section keeps its header [A], but the key line takes the spelling of the write: x=1
    // becomes X=10.
    d.writeString(QStringLiteral("a"), QStringLiteral("X"), QStringLiteral("10"));
    d.writeString(QStringLiteral("A"), QStringLiteral("z"), QStringLiteral("3"));
    d.writeString(QStringLiteral("C"), QStringLiteral("w"), QStringLiteral("Привет"));
    // A raw line feed would split the value into two lines of the file, so it is stored as a
    // blank.
    d.writeString(QStringLiteral("B"), QStringLiteral("v"), QStringLiteral("line\nbreak"));
    EXPECT_EQ(fromCp1251(d.toBytes()),
              QStringLiteral("; header\r\n[A]\r\nX=10\r\nz=3\r\n\r\n[B]\r\ny=2\r\nv=line break\r\n[C]\r\nw=Привет\r\n"));
    EXPECT_TRUE(d.deleteKey(QStringLiteral("A"), QStringLiteral("x")));
    // The first call matched x to the stored X and removed it; false tells that nothing was left
    // to delete.
    EXPECT_FALSE(d.deleteKey(QStringLiteral("A"), QStringLiteral("x")));
    EXPECT_TRUE(d.eraseSection(QStringLiteral("b")));
    EXPECT_EQ(d.sections(), (QStringList{"A", "C"}));
}

TEST(IniFile, TypedValuesFollowTheClassLibrary)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("t.ini")));
    const QString s = QStringLiteral("S");
    ini.WriteBool(s, QStringLiteral("On"), true);
    ini.WriteInteger(s, QStringLiteral("Two"), 2);
    ini.WriteString(s, QStringLiteral("Hex"), QStringLiteral("0x1F"));
    ini.WriteFloat(s, QStringLiteral("F"), 2.5);
    ini.WriteDate(s, QStringLiteral("D"), QDate(2011, 12, 31));
    EXPECT_TRUE(ini.ReadBool(s, QStringLiteral("On"), false));
    EXPECT_TRUE(ini.ReadBool(s, QStringLiteral("Two"), false)) << "any non-zero integer is on";
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("Hex"), 0), 31);
    // "2,5" is no integer, so the default comes back instead of a truncated 2.
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("F"), -1), -1);
    EXPECT_DOUBLE_EQ(ini.ReadFloat(s, QStringLiteral("F"), 0), 2.5);
    // Floats are stored with a decimal comma, which ReadFloat must accept in turn.
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("F"), {}), QStringLiteral("2,5"));
    EXPECT_EQ(ini.ReadDate(s, QStringLiteral("D"), {}), QDate(2011, 12, 31));
    EXPECT_EQ(readAll(ini.FileName()), QByteArray("[S]\r\nOn=1\r\nTwo=2\r\nHex=0x1F\r\nF=2,5\r\nD=31.12.2011\r\n"));
}

TEST(IniFile, SeesWhatAnotherWriterLeft)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shared.ini"));
    // Both objects exist before the first write, so a copy loaded at construction would be stale;
    // reads must reflect the file as it is now.
    IniFile first(path), second(path);
    first.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("one"));
    EXPECT_EQ(second.ReadString(QStringLiteral("S"), QStringLiteral("K"), {}), QStringLiteral("one"));
    second.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("two"));
    EXPECT_EQ(first.ReadString(QStringLiteral("S"), QStringLiteral("K"), {}), QStringLiteral("two"));
}

TEST(IniFile, FailedWriteRaisesAndKeepsTheSystemError)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("missing/folder/x.ini")));
    try {
        ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
        FAIL() << "no exception";
    } catch (const EIniFileException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unable to write to ") + ini.FileName());
    }
    // The error number has to survive the throw, since the exception's message does not carry it.
    EXPECT_EQ(ini.LastError(), ENOENT);
}

TEST(MemIniFile, WritesOnlyOnUpdate)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.ini"));
    MemIniFile mem(path);
    mem.WriteString(QStringLiteral("Sheduler"), QStringLiteral("Count"), QStringLiteral("1"));
    EXPECT_FALSE(QFile::exists(path));
    mem.UpdateFile();
    EXPECT_EQ(readAll(path), QByteArray("[Sheduler]\r\nCount=1\r\n"));
    // SetStrings replaces the whole content, so the Sheduler section is gone from memory.
    mem.SetStrings({QStringLiteral("[X]"), QStringLiteral("a=1")});
    EXPECT_EQ(mem.GetStrings(), (QStringList{"[X]", "a=1"}));
}

TEST(MemIniFile, UpdateWritesThroughALinkAndRefusesAReadOnlyFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target.ini"));
    const QString link = dir.filePath(QStringLiteral("link.ini"));
    // The link's relative target resolves against the link's own folder. It does not exist yet, so
    // the update has to create it through the link.
    ASSERT_EQ(::symlink("target.ini", QFile::encodeName(link).constData()), 0);
    MemIniFile mem(link);
    mem.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    mem.UpdateFile();
    // Renaming a new file over the link's path would have turned the link into a plain file and
    // left the target missing.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readAll(target), QByteArray("[S]\r\nK=v\r\n"));

    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0444), 0);
    mem.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("changed"));
    // Replacing a file by rename needs write permission on the folder only, so the refusal has to
    // come from the target's own mode.
    EXPECT_THROW(mem.UpdateFile(), EIniFileException);
    IniFile plain(target);
    EXPECT_THROW(plain.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("changed")), EIniFileException);
    EXPECT_EQ(plain.LastError(), EACCES);
    // Neither refused write may leave the file emptied or partly written.
    EXPECT_EQ(readAll(target), QByteArray("[S]\r\nK=v\r\n"));
}
