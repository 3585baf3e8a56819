#pragma once

#include "button/CommandSenders.h"

#include <QtCore/qnamespace.h>

#include <functional>

// The repeat timer of a command button: started on a press, stopped on the release. Tests tick a
// fake one by hand.
class TRepeatTimer
{
public:
    virtual ~TRepeatTimer() = default;
    virtual void Start(int intervalMs) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;

    std::function<void()> onTick;
};

// Press, release and repetition of a command button, apart from the widget: every press sends command
// set 1, every release set 2, and while the button is held set 1 goes again at every tick of the repeat
// timer (when RepeatCommand is on and RepeatInterval above 0).
//
// A hold ends however it ends: when the button is hidden, disabled, loses the focus, its window is
// deactivated or it is destroyed while held, set 2 goes once and the repetition stops, because the
// release that would have sent it may never reach the button. A release that follows no press seen by
// the button (a key let go after the focus moved here, or after such an end) sends nothing. Keys repeat
// by themselves while held; those repeated presses and releases are no presses or releases of the button.
class TButtonHold
{
public:
    TButtonHold(TCommandSender &sender, TRepeatTimer &timer);

    void SetCommandSets(const TCommandSet &set1, const TCommandSet &set2);
    const TCommandSet &CommandSet1() const { return m_set1; }
    const TCommandSet &CommandSet2() const { return m_set2; }

    bool RepeatCommand() const { return m_repeatCommand; }
    void SetRepeatCommand(bool on) { m_repeatCommand = on; }
    int RepeatInterval() const { return m_repeatIntervalMs; }
    // A running repetition goes on at the new period; at 0 or less it stops.
    void SetRepeatInterval(int ms);

    // Set by every press and cleared by every release; a key press while it is set sends nothing.
    bool Pressed() const { return m_pressed; }
    bool IsHeld() const { return m_pressed || m_mouseButtons != Qt::NoButton; }

    void MousePressed(Qt::MouseButton button);
    void MouseReleased(Qt::MouseButton button);
    void KeyPressed(bool autoRepeat);
    void KeyReleased(bool autoRepeat);
    void RepeatTick();
    // Hidden, disabled, focus lost, window deactivated or destroyed.
    void HoldInterrupted();

    void SendCommand1(TSendAdmission admission = TSendAdmission::Always);
    void SendCommand2();

private:
    void press();
    void release();

    TCommandSender &m_sender;
    TRepeatTimer &m_timer;
    TCommandSet m_set1;
    TCommandSet m_set2;
    bool m_repeatCommand = false;
    int m_repeatIntervalMs = 1000;
    bool m_pressed = false;
    Qt::MouseButtons m_mouseButtons = Qt::NoButton;
    int m_keysDown = 0;
};
