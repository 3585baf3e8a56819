#pragma once

#include <QString>

#include <functional>

class QWidget;

// How the new-file dialogs make their file: never over an existing one, and never leaving half a file.
namespace NewFile {

enum class Result {
    Written,  // the writer wrote the file
    Exists,   // a file of that name was there (or came meanwhile); nothing was touched
    Failed,   // nothing could be written; whatever was made is removed again
};

// Makes the folder, claims the name by creating the file exclusively (empty), lets `write` fill it with
// the kind's own writer, and checks the writer's answer and that a non-empty regular file stands there.
// A writer that raises counts as failed.
Result Create(const QString &path, const std::function<bool(const QString &path)> &write);

// Whether the folder holds a file of that name, letter case ignored.
bool Exists(const QString &path);

// The failure message of a dialog: "<failed>\n\rВозможно на диске нет свободного места или диск защищен
// от записи" with the title, error icon, over the dialog.
void ShowWriteFailure(QWidget *owner, const QString &failed, const QString &title);

// A refusal: the text with the title "Ошибка" and the error icon, over the dialog.
void ShowRefusal(QWidget *owner, const QString &text);

} // namespace NewFile
