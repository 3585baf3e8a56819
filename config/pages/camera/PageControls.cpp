#include "pages/camera/PageControls.h"

#include <QEvent>
#include <QKeyEvent>

#include <algorithm>

namespace CamPageControls {

namespace {

const char *const kTypingLimit = "typingLimit";

// Drops the keys that type a character outside the allowed ones, and every key pressed with Ctrl (the
// clipboard and undo shortcuts among them). Keys that type no printable character (Backspace, Enter,
// Delete, Tab, the arrows) get through. Values set by the page itself are shown as they are.
class TypedCharacterFilter final : public QObject
{
public:
    TypedCharacterFilter(QString allowed, QObject *parent) : QObject(parent), m_allowed(std::move(allowed)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        bool refused = (key->modifiers() & Qt::ControlModifier) && key->key() != Qt::Key_Control;
        for (const QChar c : key->text()) {
            if (c.isPrint() && !m_allowed.contains(c))
                refused = true;
        }
        if (!refused)
            return QObject::eventFilter(watched, event);
        // A shortcut taken over by the field is then dropped as its key press.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return false;
        }
        return true;
    }

private:
    QString m_allowed;
};

void setFilter(QLineEdit *edit, const QString &allowed)
{
    edit->installEventFilter(new TypedCharacterFilter(allowed, edit));
}

} // namespace

QLineEdit *LabeledEdit(QWidget *parent, const QString &label, QPoint labelAt, const char *name, const QRect &geometry,
                       int typingLimit)
{
    Label(parent, label, labelAt.x(), labelAt.y());
    QLineEdit *edit = Edit(parent, name, geometry);
    if (typingLimit > 0)
        LimitTyping(edit, typingLimit);
    return edit;
}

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
