/*
 * Asks for one file name, through a replaceable answerer if one is set and otherwise through a
 * modal QFileDialog. Show passes the request on or sets up the dialog from it, using NameFilters
 * to turn the filter list into Qt's form. The answerer is shared by the whole process.
 */
#include "FileDialog.h"

#include <QFileDialog>

#include <utility>

namespace FileDialog {

namespace {

Answerer &answerer()
{
    // Empty at first, which makes Show use the real dialog.
    static Answerer current;
    return current;
}

} // namespace

QStringList NameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are taken in pairs, and a last one without a partner is dropped. "Texts
    // (*.txt)|*.txt;*.log" becomes "Texts (*.txt *.log)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // "*.*" names every file, also one without an extension.
        if (patterns.trimmed() == QLatin1String("*.*"))
            patterns = QStringLiteral("*");
        QString description = parts.at(i);
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        // A description that is nothing but a bracket is kept, as cutting it would leave no text.
        if (open > 0 && description.endsWith(QLatin1Char(')')))
            description = description.left(open).trimmed();
        filters << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters;
}

Result Show(const Request &request)
{
    if (answerer())
        return answerer()(request);
    QFileDialog dialog(request.owner, request.title);
    dialog.setAcceptMode(request.kind == Kind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.kind == Kind::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = NameFilters(request.filter);
    dialog.setNameFilters(filters);
    // An index outside the list is ignored, leaving the dialog's own choice.
    if (request.filterIndex >= 0 && request.filterIndex < filters.size())
        dialog.selectNameFilter(filters.at(request.filterIndex));
    if (!request.defaultExtension.isEmpty())
        dialog.setDefaultSuffix(request.defaultExtension);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    Result result;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return result;
    result.accepted = true;
    result.fileName = dialog.selectedFiles().constFirst();
    // A filter that is not found gives -1, reported as 0.
    result.filterIndex = int(qMax<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter())));
    return result;
}

Answerer SetAnswerer(Answerer next)
{
    // The caller gets the previous answerer back and can restore it later.
    return std::exchange(answerer(), std::move(next));
}

} // namespace FileDialog
