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

// The characters a typing filter drops.
enum class TypedChars {
    Any,     // none
    Name,    // those IsForbiddenNameChar refuses
    Number,  // those NumberFilterValidator refuses
    Digits,  // all but the digits 0 to 9
    Address, // all but the digits and the full stop (an IPv4 address)
};

// Filters only what the operator types, pastes or drops into a field: characters of the kind are
// dropped, and the text grows no longer than maxLength (0: no limit). What the program puts in with
// SetFieldText is shown whole, however long and whatever it holds, and the characters of it that the
// operator leaves alone stay, so that a stored value the field could not take from the keyboard (a
// password longer than the field's limit, a negative offset) is written back unchanged.
void SetTypingFilter(QLineEdit *edit, TypedChars refused, int maxLength = 0);
// Sets a field's text past its filter.
void SetFieldText(QLineEdit *edit, const QString &text);
