/*
 * Keeps the process's table of hot key registrations and leaves the window system's part to a
 * subclass. Register records a combination only after Grab accepts it, and Unregister removes the
 * entry before calling Ungrab. A subclass reports a press through Pressed, which looks up the
 * holder in the same table and emits Activated.
 */
#include "GlobalHotKeys.h"

#include "X11HotKeys.h"

#include <QGuiApplication>
#include <QPointer>

#include <algorithm>

namespace {

// Off the xcb platform no other program can be kept from a key, so nothing is promised.
class RefusingHotKeys : public GlobalHotKeys
{
protected:
    bool Grab(int, int) override { return false; }
    void Ungrab(int, int) override {}
};

} // namespace

GlobalHotKeys &GlobalHotKeys::System()
{
    // Becomes null when the application deletes its child, so a later call builds a new service.
    static QPointer<GlobalHotKeys> instance;
    if (!instance) {
        GlobalHotKeys *made = X11HotKeys::Create();
        if (!made)
            made = new RefusingHotKeys;
        // Parented to the application so that it goes before the window system connection does.
        made->setParent(QCoreApplication::instance());
        instance = made;
    }
    return *instance;
}

GlobalHotKeys::~GlobalHotKeys() = default;

bool GlobalHotKeys::Register(const QObject *owner, int id, int key, int modifiers)
{
    Unregister(owner, id);
    // Alt, Ctrl and Shift together make 7; a modifiers value of 8 has a bit outside that and is
    // refused.
    if (key < kKeyF1 || key > kKeyF12 || (modifiers & ~kAllModifiers) != 0)
        return false;
    const bool taken = std::any_of(m_registrations.begin(), m_registrations.end(),
                                   [&](const Registration &r) { return r.key == key && r.modifiers == modifiers; });
    // The table is asked first, so Grab is not called for a combination already held here, even by
    // the same owner under another id.
    if (taken || !Grab(key, modifiers))
        return false;
    m_registrations.push_back({owner, id, key, modifiers});
    return true;
}

void GlobalHotKeys::Unregister(const QObject *owner, int id)
{
    const auto held = std::find_if(m_registrations.begin(), m_registrations.end(),
                                   [&](const Registration &r) { return r.owner == owner && r.id == id; });
    if (held == m_registrations.end())
        return;
    // A copy, since erase invalidates the iterator before Ungrab needs the values.
    const Registration dropped = *held;
    m_registrations.erase(held);
    Ungrab(dropped.key, dropped.modifiers);
}

void GlobalHotKeys::Pressed(int key, int modifiers)
{
    const auto held = std::find_if(m_registrations.begin(), m_registrations.end(),
                                   [&](const Registration &r) { return r.key == key && r.modifiers == modifiers; });
    if (held == m_registrations.end())
        return;
    // A copy: the receiver may change the table.
    const Registration holder = *held;
    emit Activated(holder.owner, holder.id);
}
