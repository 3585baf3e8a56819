/*
 * Builds a guard-post panel inside a container, loads its post from the given file and connects
 * it, while an event filter keeps the panel at the container's size.
 */
#include "DorvantClientControl.h"

#include "ProtectionPostControl.h"

#include <QEvent>

namespace {

// Keeps a control as large as its parent: the panel fills its container.
class FillParent : public QObject
{
public:
    explicit FillParent(QWidget *child)
        : QObject(child)
        , m_child(child)
    {
        child->parentWidget()->installEventFilter(this);
        child->setGeometry(child->parentWidget()->rect());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && watched == m_child->parentWidget())
            m_child->setGeometry(m_child->parentWidget()->rect());
        // False lets the parent go on to handle its own resize.
        return false;
    }

private:
    QWidget *m_child;
};

} // namespace

TProtectionPostControl *CreateDorvantClientControl(QWidget *container, const QString &idFile)
{
    auto *panel = new TProtectionPostControl(container);
    // The filter dereferences the parent, so none is made without a container; the panel owns it.
    if (container)
        new FillParent(panel);
    panel->Post().LoadFromFile(idFile);
    panel->Post().Connect();
    panel->show();
    return panel;
}
