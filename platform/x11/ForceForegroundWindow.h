#pragma once

class QWindow;

// How long ForceForegroundWindow waits for the window system to answer, by default.
constexpr int kForegroundWaitMs = 1000;

// Brings a window to the front and asks for it to become the active window: a minimised window is
// restored first, then raised and activated (_NET_ACTIVE_WINDOW on X11). True when the window is active
// once the request has been answered, within waitMs; a hidden window is never made active.
bool ForceForegroundWindow(QWindow *window, int waitMs = kForegroundWaitMs);
