#pragma once

#include <QString>

// The camera log's line for a deletion report of the retention thread: "Сцена <file> [не ]удалена.
// Причина удаления: <reason>", the reason being one of TSceneRemover::DeletionReason; a reason the log
// does not know leaves its text empty.
QString SceneDeletedLogText(const QString &fileName, int reason, bool success);

// The camera log's line when the retention thread cannot read the free space of the record folder's
// drive: "Не удалось определить свободное место на диске: <folder>".
QString FreeSpaceUnknownLogText(const QString &folder);
