#include "TrayIcon.h"

#include <QSystemTrayIcon>

namespace {

class SystemTrayIcon final : public TrayIcon
{
public:
    explicit SystemTrayIcon(QObject *parent)
    {
        setParent(parent);
        connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // Qt reports a left click's release as Trigger and asks for the context menu on a right
            // click's release; double and middle clicks are other notifications, and are ignored.
            if (reason == QSystemTrayIcon::Trigger)
                emit Released(Button::Left);
            else if (reason == QSystemTrayIcon::Context)
                emit Released(Button::Right);
        });
    }

    bool IsAvailable() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }

    bool Add(const QIcon &icon, const QString &tip) override
    {
        if (!IsAvailable())
            return false;
        m_icon.setIcon(icon);
        m_icon.setToolTip(tip);
        m_icon.show();
        return true;
    }

    void Remove() override { m_icon.hide(); }
    bool IsAdded() const override { return m_icon.isVisible(); }

private:
    QSystemTrayIcon m_icon;
};

} // namespace

std::unique_ptr<TrayIcon> TrayIcon::CreateSystem(QObject *parent)
{
    return std::make_unique<SystemTrayIcon>(parent);
}
