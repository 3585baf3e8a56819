/*
 * Cleans what goes into line edits with validators that rewrite the text and always answer
 * Acceptable. The name and number validators pass the whole text through dropping, while
 * TypingFilterValidator compares it with the text before and touches only the part that changed.
 * SetFieldText takes the validator off for a moment, so a stored value gets in unfiltered.
 */
#include "services/FieldFilters.h"

#include <QLineEdit>

#include <algorithm>

namespace {

// Drops the characters the test refuses, moving the cursor back by those before it.
QValidator::State dropping(QString &input, int &pos, bool (*refused)(QChar))
{
    QString kept;
    kept.reserve(input.size());
    // With "a:b" and the cursor at 2, dropping the colon gives "ab" and moves the cursor to 1, so
    // it stays before the "b".
    int newPos = pos;
    for (qsizetype i = 0; i < input.size(); ++i) {
        if (refused(input.at(i))) {
            if (i < pos)
                --newPos;
            continue;
        }
        kept.append(input.at(i));
    }
    input = kept;
    pos = std::max(0, newPos);
    // QLineEdit takes over the rewritten text and cursor on this answer; Invalid would make it
    // refuse the whole edit, including the good characters of a paste.
    return QValidator::Acceptable;
}

bool refusedInNumber(QChar c)
{
    // The minus sign and the decimal point lie above 32, so they are refused too.
    return c.unicode() > 32 && !(c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// As in the other tests, true means "drop", so this one lets everything through.
bool acceptedAny(QChar)
{
    return false;
}

bool refusedInDigits(QChar c)
{
    return !(c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

bool refusedInAddress(QChar c)
{
    return c != QLatin1Char('.') && refusedInDigits(c);
}

// Judges each change against the text before it, which it follows through textChanged: only the
// characters the change brings in are filtered and counted against the limit.
class TypingFilterValidator final : public QValidator
{
public:
    TypingFilterValidator(QLineEdit *edit, bool (*refused)(QChar), int maxLength)
        : QValidator(edit), m_refused(refused), m_maxLength(maxLength), m_before(edit->text())
    {
        // validate is const and never updates m_before itself. The signal also comes when the
        // program sets the text past the validator, so a stored value becomes the text that the
        // next edit is compared with.
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { m_before = edit->text(); });
    }

    State validate(QString &input, int &pos) const override
    {
        const qsizetype shorter = std::min(input.size(), m_before.size());
        qsizetype prefix = 0;
        while (prefix < shorter && input.at(prefix) == m_before.at(prefix))
            ++prefix;
        qsizetype suffix = 0;
        // The suffix may not reach into the prefix: when "aa" becomes "aaa", the prefix takes two
        // characters, the suffix none, and one "a" counts as new.
        while (suffix < shorter - prefix && input.at(input.size() - 1 - suffix) == m_before.at(m_before.size() - 1 - suffix))
            ++suffix;
        const qsizetype insertedEnd = input.size() - suffix;
        // A text the field already held beyond the limit may keep its length, never grow.
        const qsizetype room = m_maxLength > 0 ? std::max<qsizetype>(m_maxLength, m_before.size()) - (input.size() - (insertedEnd - prefix))
                                               : input.size();
        QString kept = input.left(prefix);
        int newPos = pos;
        qsizetype taken = 0;
        // With a limit of 5 and a stored "abcdefgh", pasting "wxyz" over "cd" leaves 6 characters
        // untouched and room for 8 - 6 = 2, giving "abwxefgh". Without a limit the room is the
        // whole input's length, which the new part cannot exceed.
        for (qsizetype i = prefix; i < insertedEnd; ++i) {
            if (m_refused(input.at(i)) || taken >= room) {
                if (i < pos)
                    --newPos;
                continue;
            }
            kept.append(input.at(i));
            ++taken;
        }
        kept.append(input.mid(insertedEnd));
        input = kept;
        pos = std::clamp(newPos, 0, int(input.size()));
        return Acceptable;
    }

private:
    bool (*const m_refused)(QChar);
    const int m_maxLength;
    QString m_before;
};

} // namespace

bool IsForbiddenNameChar(QChar c)
{
    switch (c.unicode()) {
    case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|': case '.':
        return true;
    default:
        return c.category() == QChar::Other_Control;
    }
}

QString WithoutForbiddenNameChars(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!IsForbiddenNameChar(c))
            out.append(c);
    }
    return out;
}

QString NewFilePath(const QString &folder, const QString &name, const QString &extension)
{
    // Without "/" and "." the name can be neither a path nor "." or "..".
    if (name.isEmpty() || WithoutForbiddenNameChars(name) != name)
        return {};
    return folder + QLatin1Char('/') + name + extension;
}

QValidator::State NameFilterValidator::validate(QString &input, int &pos) const
{
    return dropping(input, pos, IsForbiddenNameChar);
}

QValidator::State NumberFilterValidator::validate(QString &input, int &pos) const
{
    return dropping(input, pos, refusedInNumber);
}

void SetNameFilter(QLineEdit *edit)
{
    // setValidator takes no ownership; the field is made the validator's parent so that both are
    // deleted together.
    edit->setValidator(new NameFilterValidator(edit));
}

void SetNumberFilter(QLineEdit *edit)
{
    edit->setValidator(new NumberFilterValidator(edit));
}

void SetTypingFilter(QLineEdit *edit, TypedChars refused, int maxLength)
{
    // Stays in force for TypedChars::Any. The limit goes to the validator and not to
    // QLineEdit::setMaxLength, which would also cut texts the program sets.
    bool (*test)(QChar) = acceptedAny;
    if (refused == TypedChars::Name)
        test = IsForbiddenNameChar;
    else if (refused == TypedChars::Number)
        test = refusedInNumber;
    else if (refused == TypedChars::Digits)
        test = refusedInDigits;
    else if (refused == TypedChars::Address)
        test = refusedInAddress;
    edit->setValidator(new TypingFilterValidator(edit, test, maxLength));
}

void SetFieldText(QLineEdit *edit, const QString &text)
{
    // The validator is asked about a text that is set as well; this one is not the operator's.
    const QValidator *validator = edit->validator();
    // Taking the validator off does not delete it, so the same one can be put back. A name or
    // number filter will still clean the whole text at the next edit; only the typing filter
    // spares what was set here.
    edit->setValidator(nullptr);
    edit->setText(text);
    edit->setValidator(validator);
}
