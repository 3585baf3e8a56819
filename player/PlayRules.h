#pragma once

#include <optional>

// The playback thread's arithmetic, kept apart so that its cases can be checked one by one.
namespace PlayRules {

// Where playback goes after a turn at `position` among `count` playable frames, by the first rule that
// applies:
//   position > count and speed > 0: 1 with repeat, else count (an overshoot shows the last frame);
//   position < 1 and speed < 0: count with repeat, else 1;
//   position = 1 and speed < 0: count with repeat, else playback ends;
//   position = count and speed > 0: 1 with repeat, else playback ends;
//   otherwise: position + Sign(speed) x Trunc(|speed|) when |speed| >= 1, else + Sign(speed).
// Nothing (std::nullopt) when playback ends. The step is held to just past either end, which the
// next turn treats like any overshoot, so a huge speed cannot overflow the position.
std::optional<int> NextPosition(int position, int count, double speed, bool repeat);

// The pause after a frame with the given span: the span when |speed| >= 1, else span / |speed|
// rounded half to even. 0 (no pause) unless the result lies strictly between 0 and 10000.
int PauseMs(int spanMs, double speed);

// A speed the playback can use: finite and not 0 (a speed of 0 would show one frame forever).
bool IsPlayableSpeed(double speed);

} // namespace PlayRules
