#pragma once

class QWidget;

// Flags of a window animation, with the values the suite's callers pass.
enum AnimateWindowFlags : unsigned {
    AW_HOR_POSITIVE = 0x00000001,
    AW_HOR_NEGATIVE = 0x00000002,
    AW_VER_POSITIVE = 0x00000004,
    AW_VER_NEGATIVE = 0x00000008,
    AW_CENTER = 0x00000010,
    AW_HIDE = 0x00010000,
    AW_ACTIVATE = 0x00020000,
    AW_SLIDE = 0x00040000,
    AW_BLEND = 0x00080000,
};

// Shows (or, with AW_HIDE, hides) a window with an animation where the desktop can draw one. Only the
// fade (AW_BLEND) is animated, through the window's opacity; without a compositor the opacity has no
// visible effect and the window simply appears or goes. Slides and the centre growth show or hide the
// window at once. The call returns at once; the fade runs on the event loop.
void AnimateWindowIfAvailable(QWidget *window, int milliseconds, unsigned flags);
