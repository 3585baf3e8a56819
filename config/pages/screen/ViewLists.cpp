/*
 * Transfers views between two in-memory lists: a chosen row leaves the source in any case, but
 * reaches the target only if it passes one shared test. The functions work on entries and row
 * numbers and touch no widgets.
 */
#include "pages/screen/ViewLists.h"

#include <algorithm>

namespace ViewLists {

namespace {

// Asked anew for each entry, so a name added earlier in the same move counts too: "Main" followed
// by "main" arrives once.
bool takes(const Entries &target, const Entry &entry)
{
    return !entry.missing && !Holds(target, entry.name);
}

} // namespace

bool Holds(const Entries &list, const QString &name)
{
    return std::any_of(list.begin(), list.end(),
                       [&](const Entry &entry) { return entry.name.compare(name, Qt::CaseInsensitive) == 0; });
}

int MoveSelected(Entries &source, const QList<int> &selected, Entries &target)
{
    const auto isSelected = [&](qsizetype row) { return selected.contains(int(row)); };
    int first = -1;
    for (qsizetype row = 0; row < source.size(); ++row) {
        if (isSelected(row)) {
            first = int(row);
            break;
        }
    }
    // Going backwards keeps the row numbers still to be visited valid, since takeAt shifts later
    // rows down.
    for (qsizetype row = source.size() - 1; row >= 0; --row) {
        if (!isSelected(row))
            continue;
        const Entry entry = source.takeAt(row);
        if (takes(target, entry))
            target.append(entry);
    }
    if (source.isEmpty())
        return -1;
    if (first < 0)
        return 0;
    // With rows 3 and 4 of five taken, first is 3 but three rows remain, so the answer is 2.
    return std::min(first, int(source.size()) - 1);
}

void MoveAll(Entries &source, Entries &target)
{
    for (const Entry &entry : std::as_const(source)) {
        if (takes(target, entry))
            target.append(entry);
    }
    source.clear();
}

void Drop(Entries &source, const QList<int> &selected, Entries &target, int row)
{
    const qsizetype at = row < 0 || row > target.size() ? target.size() : row;
    Entries moved;
    QList<int> rows = selected;
    std::sort(rows.begin(), rows.end());
    // A row listed twice would be copied twice and its second removal would hit a neighbour.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (const int r : rows) {
        if (r >= 0 && r < source.size())
            moved.append(source.at(r));
    }
    for (qsizetype r = rows.size() - 1; r >= 0; --r) {
        if (rows.at(r) >= 0 && rows.at(r) < source.size())
            source.removeAt(rows.at(r));
    }
    // The position stays fixed while the target grows: A and B dropped at row 1 end up as B, A.
    for (const Entry &entry : std::as_const(moved)) {
        if (takes(target, entry))
            target.insert(at, entry);
    }
}

} // namespace ViewLists
