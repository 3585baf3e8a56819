#include "services/FieldFilters.h"

#include <QLineEdit>

namespace {

// Drops the characters the test refuses, moving the cursor back by those before it.
QValidator::State dropping(QString &input, int &pos, bool (*refused)(QChar))
{
    QString kept;
    kept.reserve(input.size());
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
    return QValidator::Acceptable;
}

bool refusedInNumber(QChar c)
{
    return c.unicode() > 32 && !(c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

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
    edit->setValidator(new NameFilterValidator(edit));
}

void SetNumberFilter(QLineEdit *edit)
{
    edit->setValidator(new NumberFilterValidator(edit));
}
