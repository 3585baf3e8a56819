/*
 * Assembles Russian log lines from fixed text around the given file or folder name, keeping no
 * state.
 */
#include "archive/SceneDeletedText.h"

#include "archive/SceneRemover.h"

QString SceneDeletedLogText(const QString &fileName, int reason, bool success)
{
    QString why;
    switch (reason) {
    case TSceneRemover::UsedSpaceLimit: why = QStringLiteral("Лимит использованного дискового пространства исчерпан."); break;
    case TSceneRemover::LowFreeSpace: why = QStringLiteral("На диске не осталось свободного места."); break;
    case TSceneRemover::SceneAge: why = QStringLiteral("Файл устарел."); break;
    default: break;
    }
    // Success and failure differ by one word: a failed deletion of a.dat starts "Сцена a.dat не
    // удалена.", a successful one "Сцена a.dat удалена."
    return QStringLiteral("Сцена ") + fileName + QLatin1Char(' ') + (success ? QString() : QStringLiteral("не "))
        + QStringLiteral("удалена. Причина удаления: ") + why;
}

QString FreeSpaceUnknownLogText(const QString &folder)
{
    return QStringLiteral("Не удалось определить свободное место на диске: ") + folder;
}
