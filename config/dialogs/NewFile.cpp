/*
 * Claims a new file's name on disk before anything is written to it, and keeps the result only if
 * it is a non-empty regular file; around that stand the name test and the two message helpers the
 * dialogs use.
 */
#include "dialogs/NewFile.h"

#include "FileOps.h"
#include "services/UiServices.h"
#include "util/FilesUtils.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace NewFile {

Result Create(const QString &path, const std::function<bool(const QString &path)> &write)
{
    FileOps &ops = FileOps::current();
    const QFileInfo target(path);
    if (!target.dir().exists() && !CreateDirectoryTree(target.path()))
        return Result::Failed;
    int error = 0;
    // Both results return before Remove below is reached, so a file that was already there is
    // never deleted.
    if (!ops.CreateExclusive(path, QByteArray(), &error))
        return error == EEXIST ? Result::Exists : Result::Failed;
    bool written = false;
    try {
        written = write(path);
    } catch (...) {
        written = false;
    }
    // A fresh look at the disk: a writer that answers true but leaves 0 bytes still counts as
    // failed.
    const QFileInfo made(path);
    if (written && made.isFile() && !made.isSymLink() && made.size() > 0)
        return Result::Written;
    ops.Remove(path);
    return Result::Failed;
}

bool Exists(const QString &path)
{
    const QFileInfo info(path);
    return FileOps::current().ExistsNoCase(info.path(), info.fileName());
}

void ShowWriteFailure(QWidget *owner, const QString &failed, const QString &title)
{
    UiServices::current().Message(
        owner, failed + QStringLiteral("\n\rВозможно на диске нет свободного места или диск защищен от записи"), title,
        MessageBox::Icon::Error);
}

void ShowRefusal(QWidget *owner, const QString &text)
{
    UiServices::current().Message(owner, text, QStringLiteral("Ошибка"), MessageBox::Icon::Error);
}

} // namespace NewFile
