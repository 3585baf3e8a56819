/*
 * Works out what the tree offers and what an edit means, without touching a widget. Node kinds
 * lead through FileGroups to actions, and names are tested against a folder through FileOps.
 * DecideRename only returns a verdict and a target path; the move itself is left to the caller.
 * The action functions depend on ConfigAction and kActions keeping the same order.
 */
#include "tree/TreeRules.h"

#include "FileOps.h"
#include "tree/FileGroups.h"
#include "util/FilesUtils.h"

#include <QFileInfo>

namespace TreeRules {

const char *const kRenameEmptyText = "Имя не может быть пустым!";
const char *const kRenameFailedText =
    "Не удалось сохранить изменения!\n\rВозможно диск защищен от записи или недостаточно прав для изменения файла";
const char *const kRenameFailedTitle = "Ошибка сохранения параметров";

namespace {

struct ActionInfo
{
    const char *name;
    const char *text;
};

// In ConfigAction's order.
const ActionInfo kActions[kConfigActionCount] = {
    {"AAddView", "Новый вид"},
    {"ADeleteView", "Удалить вид"},
    {"ARenameView", "Переименовать вид"},
    {"AAddScreen", "Новый экран"},
    {"ADeleteScreen", "Удалить экран"},
    {"ARenameScreen", "Переименовать экран"},
    {"AAddCam", "Новая камера"},
    {"ADeleteCam", "Удалить камеру"},
    {"ARenameCam", "Переименовать камеру"},
    {"AAddButton", "Новая кнопка"},
    {"ADeleteButton", "Удалить кнопку"},
    {"ARenameButton", "Переименовать кнопку"},
    {"AAddDorvantClient", "Новый клиент Dorvant"},
    {"ADeleteDorvantClient", "Удалить клиента Dorvant"},
    {"ARenameDorvantClient", "Переименовать клиента Dorvant"},
};

// The group's add action; its delete and rename actions follow it.
ConfigAction firstAction(const FileGroup &group)
{
    switch (group.id) {
    case FileGroupId::Views: return ConfigAction::AddView;
    case FileGroupId::Screens: return ConfigAction::AddScreen;
    case FileGroupId::Cameras: return ConfigAction::AddCam;
    case FileGroupId::Buttons: return ConfigAction::AddButton;
    case FileGroupId::DorvantClients: return ConfigAction::AddDorvantClient;
    }
    Q_UNREACHABLE();
}

ConfigAction after(ConfigAction action, int steps)
{
    // Relies on every group's actions standing in the enum as add, delete, rename: AddCam is 6, so
    // one step gives DeleteCam (7) and two give RenameCam (8).
    return ConfigAction(int(action) + steps);
}

} // namespace

QString StatusBarText(const QString &caption, const QStringList &ancestorsNearestFirst)
{
    const QString separator = QStringLiteral(" \\ ");
    QString text = caption + separator;
    // Each ancestor goes in front of the text so far, which turns the nearest-first list round and
    // leaves the root leftmost.
    for (const QString &ancestor : ancestorsNearestFirst)
        text = ancestor + separator + text;
    return text;
}

QString ActionName(ConfigAction action)
{
    return QString::fromLatin1(kActions[int(action)].name);
}

QString ActionText(ConfigAction action)
{
    // The texts are Cyrillic, so they need UTF-8 decoding; Latin-1 is enough for the ASCII object
    // names.
    return QString::fromUtf8(kActions[int(action)].text);
}

ConfigAction AddAction(const FileGroup &group)
{
    return firstAction(group);
}

ConfigAction DeleteAction(const FileGroup &group)
{
    return after(firstAction(group), 1);
}

ConfigAction RenameAction(const FileGroup &group)
{
    return after(firstAction(group), 2);
}

std::optional<QList<ConfigAction>> VisibleActions(TNodeKind kind)
{
    // These kinds belong to no group, so without this test they would end as nullopt and leave the
    // previous node's actions showing.
    if (kind == nkRoot || kind == nkSettings)
        return QList<ConfigAction>{};
    const FileGroup *group = FileGroups::OfKind(kind);
    if (!group)
        return std::nullopt;
    if (kind == group->groupKind)
        return QList<ConfigAction>{AddAction(*group)};
    return QList<ConfigAction>{DeleteAction(*group), RenameAction(*group)};
}

QString ProposedName(const FileGroup &group, const QString &folder, FileOps &ops)
{
    const QString wanted = folder + QLatin1Char('/') + group.defaultName + group.extension;
    const auto exists = [&](const QString &path) {
        // The candidate arrives as a full path, while ExistsNoCase takes folder and name apart.
        const QFileInfo info(path);
        return ops.ExistsNoCase(info.path(), info.fileName());
    };
    // The extension takes part in the clash test and is dropped only here: with "Новый вид.vw"
    // taken, the offer is "Новый вид (1)".
    return ExtractFileNameNoExt(MakeUniqueFileName(wanted, exists));
}

RenameDecision DecideRename(const QString &typed, const QString &caption, const QString &path,
                            const QString &extension, FileOps &ops)
{
    RenameDecision decision;
    decision.name = MakeValidFileName(typed);
    // Tested after the clean-up, on a trimmed copy: blanks alone are refused, while blanks around
    // a real name stay in decision.name.
    if (decision.name.trimmed().isEmpty()) {
        decision.kind = RenameDecision::RefuseEmpty;
        return decision;
    }
    // Must precede the existence test, which would find the file itself and report its own name as
    // taken.
    if (decision.name == caption) {
        decision.kind = RenameDecision::Unchanged;
        return decision;
    }
    // The folder is taken from the old path, so a rename keeps the file in its folder: "Вход.cam"
    // with "Двор" typed becomes "Двор.cam" beside it.
    const QString folder = QFileInfo(path).path();
    const QString fileName = decision.name + extension;
    if (ops.ExistsNoCase(folder, fileName)) {
        decision.kind = RenameDecision::RefuseExists;
        return decision;
    }
    decision.kind = RenameDecision::Move;
    decision.newPath = folder + QLatin1Char('/') + fileName;
    return decision;
}

QString RenameExistsText(const QString &name)
{
    return QStringLiteral("Объект с именем \"%1\" уже существует!").arg(name);
}

} // namespace TreeRules
