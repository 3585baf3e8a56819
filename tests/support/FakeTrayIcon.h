#pragma once

#include "TrayIcon.h"

// A notification area the test controls: there or not, and the operator's button releases on the icon.
class FakeTrayIcon : public TrayIcon
{
public:
    explicit FakeTrayIcon(bool available = true) : m_available(available) {}

    bool IsAvailable() const override { return m_available; }
    bool Add(const QIcon &icon, const QString &tip) override
    {
        if (!m_available)
            return false;
        m_added = true;
        m_icon = icon;
        m_tip = tip;
        return true;
    }
    void Remove() override { m_added = false; }
    bool IsAdded() const override { return m_added; }

    const QIcon &Icon() const { return m_icon; }
    const QString &Tip() const { return m_tip; }

    // The operator releases a mouse button over the icon; only an added icon reports it.
    void Release(Button button)
    {
        if (m_added)
            emit Released(button);
    }

private:
    bool m_available;
    bool m_added = false;
    QIcon m_icon;
    QString m_tip;
};
