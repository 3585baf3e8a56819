#include "pages/camera/PageControls.h"

#include <QEvent>
#include <QKeyEvent>

#include <algorithm>

namespace CamPageControls {

namespace {

const char *const kTypingLimit = "typingLimit";

// Lets only the given characters into a field, whatever way they come; others are dropped and the cursor
// moves back by those before it.
class CharacterValidator final : public QValidator
{
public:
    CharacterValidator(QString allowed, QObject *parent) : QValidator(parent), m_allowed(std::move(allowed)) {}

    State validate(QString &input, int &pos) const override
    {
        QString kept;
        int newPos = pos;
        for (qsizetype i = 0; i < input.size(); ++i) {
            if (m_allowed.contains(input.at(i)))
                kept.append(input.at(i));
            else if (i < pos)
                --newPos;
        }
        input = kept;
        pos = std::max(0, newPos);
        return Acceptable;
    }

private:
    QString m_allowed;
};

// Drops the keys that type a control character other than Backspace and Enter, the clipboard and undo
// shortcuts among them; keys that type nothing (arrows, Delete, Home, End) get through.
class ControlKeyFilter final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if ((key->modifiers() & Qt::ControlModifier) && key->key() != Qt::Key_Control) {
                if (event->type() == QEvent::ShortcutOverride)
                    event->accept();
                return event->type() == QEvent::KeyPress;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

void setFilter(QLineEdit *edit, const QString &allowed)
{
    edit->setValidator(new CharacterValidator(allowed, edit));
    edit->installEventFilter(new ControlKeyFilter(edit));
}

} // namespace

void LimitTyping(QLineEdit *edit, int characters)
{
    edit->setProperty(kTypingLimit, characters);
    edit->setMaxLength(std::max(characters, int(edit->text().size())));
}

void ShowStored(QLineEdit *edit, const QString &text)
{
    const QVariant limit = edit->property(kTypingLimit);
    if (limit.isValid())
        edit->setMaxLength(std::max(limit.toInt(), int(text.size())));
    edit->setText(text);
}

void SetTitlesFilter(QLineEdit *edit)
{
    setFilter(edit, QStringLiteral("0123456789"));
}

void SetAddressFilter(QLineEdit *edit)
{
    setFilter(edit, QStringLiteral("0123456789."));
}

} // namespace CamPageControls
