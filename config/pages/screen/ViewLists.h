#pragma once

#include <QList>
#include <QString>

// The two view lists of the screen page ("Все виды:" and "Виды для этого экрана:") and how views move
// between them. A name is one view file, so names are compared without regard to letter case.
namespace ViewLists {

struct Entry
{
    QString name;
    // An assigned view whose file is not there (renamed or deleted meanwhile): kept and saved as it is,
    // and gone, not listed among all views, once it is moved out.
    bool missing = false;

    bool operator==(const Entry &) const = default;
};
using Entries = QList<Entry>;

bool Holds(const Entries &list, const QString &name);

// Moves the selected entries (rows of `source`) to `target`: the source is walked from its last entry to
// its first, and each selected one is appended to the target unless the target holds its name already
// (or it is missing), and deleted from the source in any case; several moved views therefore arrive in
// reverse order. Answers the row to select in the source afterwards: the first row that was selected,
// the last row when the list is now shorter, row 0 when nothing was selected; -1 for an empty list.
int MoveSelected(Entries &source, const QList<int> &selected, Entries &target);

// Every entry of the source that the target does not hold yet is appended to it, in order; the source
// is emptied.
void MoveAll(Entries &source, Entries &target);

// A drop: each selected entry of the source, first to last, is inserted at `row` of the target (the end
// when `row` is past it or negative) unless the target holds the name already (or it is missing), and
// deleted from the source; several dropped views therefore arrive in reverse order.
void Drop(Entries &source, const QList<int> &selected, Entries &target, int row);

} // namespace ViewLists
