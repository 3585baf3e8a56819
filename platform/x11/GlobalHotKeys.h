#pragma once

#include <QObject>

#include <vector>

// System-wide hot keys: F1..F12 with any of Alt, Ctrl and Shift, each held by one owner under an
// identifier of its own, reported through Activated wherever the keyboard focus is. One object serves
// the whole process; a combination is held by at most one owner in it (the window system does not
// refuse a client the same combination twice, so this table does).
class GlobalHotKeys : public QObject
{
    Q_OBJECT

public:
    // Modifier flags as the screen file stores them.
    enum Modifier : int { Alt = 1, Ctrl = 2, Shift = 4 };
    static constexpr int kAllModifiers = Alt | Ctrl | Shift;
    // Virtual key codes of F1 and F12.
    static constexpr int kKeyF1 = 112;
    static constexpr int kKeyF12 = 123;

    struct Registration
    {
        const QObject *owner = nullptr;
        int id = 0;
        int key = 0;
        int modifiers = 0;
    };

    // The process's service: the X11 one on the xcb platform, one that refuses every registration on
    // any other (offscreen, Wayland). Needs the application object; it goes with it.
    static GlobalHotKeys &System();

    ~GlobalHotKeys() override;

    // Drops the owner's registration under id, then claims key (kKeyF1..kKeyF12) with the modifiers.
    // False, with nothing held, for another key or modifier bit, for a combination that another owner of
    // this process holds, or when the window system refuses it (another client holds it).
    bool Register(const QObject *owner, int id, int key, int modifiers);
    void Unregister(const QObject *owner, int id);

    const std::vector<Registration> &Registrations() const { return m_registrations; }

signals:
    // The combination held by owner under id was pressed.
    void Activated(const QObject *owner, int id);

protected:
    // The window system's side: claims or releases one combination for this process.
    virtual bool Grab(int key, int modifiers) = 0;
    virtual void Ungrab(int key, int modifiers) = 0;

    // A grabbed combination was pressed: Activated for its holder, if it still has one.
    void Pressed(int key, int modifiers);

private:
    std::vector<Registration> m_registrations;
};
