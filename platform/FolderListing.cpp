/*
 * Turns the raw entries of ConfinedTree into a sorted listing with hidden entries marked, and
 * finds names in it. One upper-casing comparison serves both the order and the lookup, so names
 * equal in a lookup stand next to each other in the listing. A path lookup repeats the folder
 * lookup for each part.
 */
#include "FolderListing.h"

#include <QStringList>

#include <algorithm>

namespace FolderListing {

namespace {

// NTFS upper-cases with a table of simple one-to-one mappings over UTF-16 code units; QChar's simple
// mapping is the same kind (no "ß" to "SS" expansion), and surrogate halves stay as they are.
char16_t upper(char16_t unit)
{
    return QChar::isSurrogate(unit) ? unit : char16_t(QChar::toUpper(unit));
}

// Negative, zero or positive, as a before b, equal or after. When one name begins the other the
// shorter is first: "ab" against "ABC" gives -1.
int compareUpper(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = upper(a.at(i).unicode());
        const char16_t y = upper(b.at(i).unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

QString joinPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

bool IsHidden(const QString &name)
{
    return name.startsWith(QLatin1Char('.'));
}

bool NtfsLess(const QString &a, const QString &b)
{
    // "Log" and "log" tie here; the plain comparison then puts "Log" first, since L is 0x4C and l
    // is 0x6C.
    const int byUpper = compareUpper(a, b);
    if (byUpper != 0)
        return byUpper < 0;
    return QStringView(a).compare(QStringView(b), Qt::CaseSensitive) < 0;
}

bool List(const QString &root, const QString &relative, std::vector<Entry> *entries)
{
    // Cleared before the attempt, so a failed listing leaves no old entries behind.
    entries->clear();
    std::vector<ConfinedTree::Entry> raw;
    if (!ConfinedTree::ListFolder(root, relative, &raw))
        return false;
    entries->reserve(raw.size());
    for (ConfinedTree::Entry &entry : raw)
        entries->push_back({std::move(entry.name), entry.isFolder, false, entry.size});
    for (Entry &entry : *entries)
        entry.hidden = IsHidden(entry.name);
    std::sort(entries->begin(), entries->end(), [](const Entry &a, const Entry &b) { return NtfsLess(a.name, b.name); });
    return true;
}

bool List(const QString &folder, std::vector<Entry> *entries)
{
    return List(folder, QString(), entries);
}

QString FindEntryNoCase(const QString &folder, const QString &name)
{
    if (!ConfinedTree::IsPlainName(name))
        return {};
    std::vector<Entry> entries;
    if (!List(folder, &entries))
        return {};
    // A folder here can hold both "Log" and "log", so the whole listing is searched for the exact
    // spelling before a match in other case is accepted.
    const auto exact = std::find_if(entries.begin(), entries.end(), [&](const Entry &e) { return e.name == name; });
    if (exact != entries.end())
        return joinPath(folder, exact->name);
    const auto other = std::find_if(entries.begin(), entries.end(),
                                    [&](const Entry &e) { return compareUpper(e.name, name) == 0; });
    return other != entries.end() ? joinPath(folder, other->name) : QString();
}

QString FindPathNoCase(const QString &root, const QString &relative)
{
    QString path = root;
    for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // The path grows with the spelling found on disk, not the one asked for. A ".." part is
        // refused by the lookup and makes the whole result empty; an empty relative path returns
        // root unchecked.
        path = FindEntryNoCase(path, part);
        if (path.isEmpty())
            return {};
    }
    return path;
}

} // namespace FolderListing
