/*
 * Turns mouse and key events into sends of two command sets through one sender. Both kinds of
 * input meet in press() and release(), which also start and stop the repeat timer; its ticks come
 * back through RepeatTick(). HoldInterrupted() ends a hold whose release may not arrive.
 */
#include "button/ButtonHold.h"

TButtonHold::TButtonHold(TCommandSender &sender, TRepeatTimer &timer)
    : m_sender(sender), m_timer(timer)
{
    // The callback captures this, so the timer must not tick once this object is gone.
    m_timer.onTick = [this] { RepeatTick(); };
}

void TButtonHold::SetCommandSets(const TCommandSet &set1, const TCommandSet &set2)
{
    m_set1 = set1;
    m_set2 = set2;
}

void TButtonHold::SetRepeatInterval(int ms)
{
    m_repeatIntervalMs = ms;
    if (!m_timer.IsActive())
        return;
    if (ms > 0)
        m_timer.Start(ms);
    else
        m_timer.Stop();
}

void TButtonHold::SendCommand1(TSendAdmission admission)
{
    m_sender.Send(m_set1, admission);
}

void TButtonHold::SendCommand2()
{
    m_sender.Send(m_set2, TSendAdmission::Always);
}

void TButtonHold::press()
{
    m_pressed = true;
    SendCommand1();
    // Qt's timer would fire continuously at 0, so no period means no repetition.
    if (m_repeatCommand && m_repeatIntervalMs > 0)
        m_timer.Start(m_repeatIntervalMs);
}

void TButtonHold::release()
{
    m_pressed = false;
    SendCommand2();
    m_timer.Stop();
}

void TButtonHold::MousePressed(Qt::MouseButton button)
{
    m_mouseButtons |= button;
    press();
}

void TButtonHold::MouseReleased(Qt::MouseButton button)
{
    if (!m_mouseButtons.testFlag(button))
        return;
    // With left and right both down, letting go of left sends set 2 and stops the repetition,
    // though IsHeld() stays true for right.
    m_mouseButtons &= ~Qt::MouseButtons(button);
    release();
}

void TButtonHold::KeyPressed(bool autoRepeat)
{
    if (autoRepeat)
        return;
    ++m_keysDown;
    if (!m_pressed)
        press();
}

void TButtonHold::KeyReleased(bool autoRepeat)
{
    if (autoRepeat)
        return;
    if (m_keysDown == 0 && !IsHeld())
        return;
    m_keysDown = qMax(0, m_keysDown - 1);
    release();
}

void TButtonHold::RepeatTick()
{
    if (!IsHeld()) {
        m_timer.Stop();
        return;
    }
    SendCommand1(TSendAdmission::WithinBound);
}

void TButtonHold::HoldInterrupted()
{
    // Read before the state is cleared; a second interruption then finds nothing held and does not
    // send set 2 again.
    const bool held = IsHeld();
    m_pressed = false;
    m_mouseButtons = Qt::NoButton;
    m_keysDown = 0;
    m_timer.Stop();
    if (held)
        SendCommand2();
}
