#pragma once

#include <QString>
#include <QValidator>

class QLineEdit;

// The characters a name for a configuration file may not hold: the nine that Windows forbids in file
// names (\ / : * ? " < > |), the full stop, and control characters (a tab or a line break would make a
// name that no one can type again).
bool IsForbiddenNameChar(QChar c);
QString WithoutForbiddenNameChars(const QString &text);

// The file a new name gives in the group's folder: folder + "/" + name + extension, only when that lies
// directly in the folder; empty for a name that is empty, "." or "..", or holds a forbidden character.
QString NewFilePath(const QString &folder, const QString &name, const QString &extension);

// Keeps forbidden characters out of a field whatever way they come: typed, pasted, dropped or set.
class NameFilterValidator final : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};

// Lets only digits and characters from the blank down (the blank, Backspace, the clipboard shortcuts)
// into a field.
class NumberFilterValidator final : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};

void SetNameFilter(QLineEdit *edit);
void SetNumberFilter(QLineEdit *edit);
