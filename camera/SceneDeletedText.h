#pragma once

#include <QString>

// Why the retention thread deleted a scene file.
enum class SceneDeleteReason { UsedSpaceLimit = 0, LowFreeSpace = 1, TooOld = 2 };

// The camera log's line for a deletion report: "Сцена <file> [не ]удалена. Причина удаления: <reason>";
// a reason the log does not know leaves its text empty.
QString SceneDeletedLogText(const QString &fileName, int reason, bool success);
