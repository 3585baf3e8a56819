/*
 * Builds labelled edits for the camera tabs and can give an edit an event filter, owned by that
 * edit, that swallows keys pressed with Ctrl.
 */
#include "pages/camera/CamTabControls.h"

#include <QEvent>
#include <QKeyEvent>

namespace CamPageControls {

namespace {

class ControlShortcutFilter final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!(key->modifiers() & Qt::ControlModifier) || key->key() == Qt::Key_Control)
            return QObject::eventFilter(watched, event);
        // Taken over from the window's shortcuts, then dropped as a key press.
        if (event->type() == QEvent::ShortcutOverride) {
            // Accepting makes Qt deliver the combination to the field as a KeyPress instead of
            // triggering a shortcut; that second event then ends at the return true below.
            event->accept();
            return false;
        }
        return true;
    }
};

} // namespace

QLineEdit *LabeledEdit(QWidget *parent, const QString &label, QPoint labelAt, const char *name, const QRect &geometry,
                       TypedChars refused, int maxLength)
{
    Label(parent, label, labelAt.x(), labelAt.y());
    QLineEdit *edit = Edit(parent, name, geometry);
    // Any kind with length 0 restricts nothing, so no filter is set.
    if (refused != TypedChars::Any || maxLength > 0)
        SetTypingFilter(edit, refused, maxLength);
    return edit;
}

void DropControlShortcuts(QLineEdit *edit)
{
    edit->installEventFilter(new ControlShortcutFilter(edit));
}

} // namespace CamPageControls
