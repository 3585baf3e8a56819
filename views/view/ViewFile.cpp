/*
 * Converts between a view file's INI text and a Content. Reading takes the number of containers
 * from the number of sections, then looks each one up by its number and clamps its sizes and
 * positions. Writing builds all the bytes in memory before a single file write, using the same
 * section names and keys that reading looks for.
 */
#include "view/ViewFile.h"

#include "DelphiFormat.h"
#include "IniDocument.h"
#include "util/FilesUtils.h"

#include <algorithm>

namespace ViewFile {

namespace {

const QString kGeneral = QStringLiteral("general");

int readInt(const IniDocument &ini, const QString &section, const QString &key, int defaultValue)
{
    return StrToIntDef(ini.readString(section, key, QString()), defaultValue);
}

int readSize(const IniDocument &ini, const QString &section, const QString &key, int defaultValue)
{
    // The clamp also covers numbers that convert properly: a width of -5 becomes 0 and 40000
    // becomes 32767.
    return std::clamp(readInt(ini, section, key, defaultValue), 0, kMaxCoordinate);
}

int readPosition(const IniDocument &ini, const QString &section, const QString &key)
{
    // Negative positions are allowed, so a container may start left of or above the view; -40000
    // becomes -32767.
    return std::clamp(readInt(ini, section, key, 0), -kMaxCoordinate, kMaxCoordinate);
}

} // namespace

bool Read(const QString &path, Content *content)
{
    const std::optional<IniDocument> file = ReadIniDocument(path);
    if (!file)
        return false;
    const IniDocument &ini = *file;
    const qsizetype sections = ini.sections().size();
    *content = Content();
    // Also a view saved without containers keeps its size and background.
    content->hasGeneral = ini.hasSection(kGeneral) || sections >= 2;
    if (content->hasGeneral) {
        content->width = readSize(ini, kGeneral, QStringLiteral("width"), 320);
        content->height = readSize(ini, kGeneral, QStringLiteral("height"), 240);
        content->bitmapPath = ini.readString(kGeneral, QStringLiteral("BitmapPath"), QString());
    }
    // One section is taken to be the general one: four sections give three containers. An empty
    // file would give -1, which is raised to 0, and 1500 sections are cut to 1000.
    const int count = int(std::min<qsizetype>(std::max<qsizetype>(sections - 1, 0), kMaxContainers));
    content->items.reserve(size_t(count));
    for (int i = 1; i <= count; ++i) {
        // The lookup is by name, so the order of the sections in the file does not matter.
        const QString section = QString::number(i);
        Item item;
        item.itemName = ini.readString(section, QStringLiteral("ItemName"), QString());
        item.itemType = ini.readString(section, QStringLiteral("ItemType"), QStringLiteral("Camera"));
        item.left = readPosition(ini, section, QStringLiteral("left"));
        item.top = readPosition(ini, section, QStringLiteral("top"));
        item.width = readSize(ini, section, QStringLiteral("width"), 320);
        item.height = readSize(ini, section, QStringLiteral("height"), 240);
        content->items.push_back(item);
    }
    return true;
}

QByteArray Bytes(const Content &content)
{
    IniDocument ini;
    ini.writeString(kGeneral, QStringLiteral("width"), QString::number(content.width));
    ini.writeString(kGeneral, QStringLiteral("height"), QString::number(content.height));
    ini.writeString(kGeneral, QStringLiteral("BitmapPath"), content.bitmapPath);
    int number = 0;
    for (const Item &item : content.items) {
        // Incremented before use, so the first container gets section "1", where Read starts.
        const QString section = QString::number(++number);
        ini.writeString(section, QStringLiteral("ItemName"), item.itemName);
        ini.writeString(section, QStringLiteral("ItemType"), item.itemType);
        ini.writeString(section, QStringLiteral("left"), QString::number(item.left));
        ini.writeString(section, QStringLiteral("top"), QString::number(item.top));
        ini.writeString(section, QStringLiteral("width"), QString::number(item.width));
        ini.writeString(section, QStringLiteral("height"), QString::number(item.height));
    }
    return ini.toBytes();
}

bool Write(const QString &path, const Content &content)
{
    return WriteFileCreatingFolders(path, Bytes(content));
}

} // namespace ViewFile
