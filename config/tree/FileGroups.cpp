/*
 * Holds one constant table tying each file group to its node kinds, folder, extension and texts,
 * and answers lookups by id or by node kind with a linear search of it. The references and
 * pointers handed out lead into that table, which is built on first use and never changes, so
 * callers may keep them. Folder paths are not part of it: they are looked up below the program's
 * folder on each call.
 */
#include "tree/FileGroups.h"

#include "ExeDir.h"
#include "FolderListing.h"

namespace FileGroups {

namespace {

QString deleteError(const QString &what)
{
    // The %1 is filled while the table is being built, so this text is stored complete;
    // countCaption and deleteQuestion keep theirs until they are used.
    return QStringLiteral("Не удалось удалить %1!\n\rВозможно диск защищен от записи или недостаточно прав для удаления").arg(what);
}

} // namespace

const std::array<FileGroup, 5> &All()
{
    // Each row is filled by position in FileGroup's field order, so two swapped strings would
    // still compile.
    static const std::array<FileGroup, 5> groups{{
        {FileGroupId::Cameras, nkCameraGroup, nkCameraFile, QStringLiteral("cfg/IPCams"), QStringLiteral(".cam"),
         QStringLiteral("Новая камера"), QStringLiteral("IP-Камеры"), QStringLiteral("Камеры (%1 шт)"),
         QStringLiteral("Удалить камеру \"%1\"?"), deleteError(QStringLiteral("камеру")),
         QStringLiteral("Ошибка удаления камеры")},
        {FileGroupId::Buttons, nkButtonGroup, nkButtonFile, QStringLiteral("cfg/CommandButtons"), QStringLiteral(".btn"),
         QStringLiteral("Новая кнопка"), QStringLiteral("Командные кнопки"), QStringLiteral("Командные кнопки (%1 шт)"),
         QStringLiteral("Удалить командную кнопку \"%1\"?"), deleteError(QStringLiteral("командную кнопку")),
         QStringLiteral("Ошибка удаления кнопки")},
        {FileGroupId::DorvantClients, nkDorvantClientGroup, nkDorvantClientFile, QStringLiteral("cfg/Dorvant"),
         QStringLiteral(".id"), QStringLiteral("Новый клиент Dorvant"), QStringLiteral("Клиенты Dorvant"),
         QStringLiteral("Клиенты Dorvant (%1 шт)"), QStringLiteral("Удалить клиента Dorvant \"%1\"?"),
         deleteError(QStringLiteral("клиента Dorvant")), QStringLiteral("Ошибка удаления клиента Dorvant")},
        {FileGroupId::Views, nkViewGroup, nkViewFile, QStringLiteral("cfg/Views"), QStringLiteral(".vw"),
         QStringLiteral("Новый вид"), QStringLiteral("Виды"), QStringLiteral("Виды (%1 шт)"),
         QStringLiteral("Удалить вид \"%1\"?"), deleteError(QStringLiteral("вид")), QStringLiteral("Ошибка удаления вида")},
        {FileGroupId::Screens, nkScreenGroup, nkScreenFile, QStringLiteral("cfg/Screens"), QStringLiteral(".sc"),
         QStringLiteral("Новый экран"), QStringLiteral("Экраны"), QStringLiteral("Экраны (%1 шт)"),
         QStringLiteral("Удалить экран \"%1\"?"), deleteError(QStringLiteral("экран")),
         QStringLiteral("Ошибка удаления экрана")},
    }};
    return groups;
}

const std::array<FileGroupId, 5> &ScanOrder()
{
    // Ids rather than records: Get turns each into its row, whatever the order of All().
    static const std::array<FileGroupId, 5> order{FileGroupId::Cameras, FileGroupId::Buttons, FileGroupId::Views,
                                                  FileGroupId::Screens, FileGroupId::DorvantClients};
    return order;
}

const FileGroup &Get(FileGroupId id)
{
    for (const FileGroup &group : All()) {
        if (group.id == id)
            return group;
    }
    // An id without a row would make this undefined behaviour, so a new FileGroupId needs its row
    // in All().
    Q_UNREACHABLE();
}

const FileGroup *OfKind(TNodeKind kind)
{
    for (const FileGroup &group : All()) {
        // Either kind leads to the same row: nkViewGroup (13) and nkViewFile (14) both give Views.
        if (group.groupKind == kind || group.fileKind == kind)
            return &group;
    }
    return nullptr;
}

bool IsFileKind(TNodeKind kind)
{
    const FileGroup *group = OfKind(kind);
    // OfKind answers for group nodes too, hence the second test: nkCameraFile gives true,
    // nkCameraGroup and nkRoot give false.
    return group && group->fileKind == kind;
}

QString ExeFolderNoCase(const QString &relative)
{
    const QString found = FolderListing::FindPathNoCase(ExeDir(), relative);
    // An empty result means no match, so the path is built from the given spelling and the caller
    // still gets a usable name.
    return found.isEmpty() ? ExePath(relative) : found;
}

QString Folder(const FileGroup &group)
{
    return ExeFolderNoCase(group.folder);
}

bool MatchesMask(const FileGroup &group, const QString &fileName)
{
    // The name must be longer than the extension: "a.CAM" passes, but a bare ".cam" has nothing
    // left to serve as a caption.
    return fileName.size() > group.extension.size() && fileName.endsWith(group.extension, Qt::CaseInsensitive);
}

QString CountCaption(const FileGroup &group, int count)
{
    return group.countCaption.arg(count);
}

} // namespace FileGroups
