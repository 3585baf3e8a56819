#pragma once

class QWidget;

// The message of an editor page whose file could not be written: "Не удалось сохранить изменения!..." with
// the title "Ошибка сохранения параметров" and the error icon, over the page.
void ShowSaveFailure(QWidget *owner);
