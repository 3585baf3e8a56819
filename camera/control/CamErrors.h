#pragma once

#include <QString>

// Error codes of a camera control: 100 to 114 come from the stream thread, 115 is the control's own
// image time-out.
namespace CamError {
inline constexpr int BadCredentials = 100;
inline constexpr int FirstBadFrame = 112;
inline constexpr int LastBadFrame = 114;
inline constexpr int ImageTimeOut = 115;
} // namespace CamError

// The short text shown on the picture and by the {LASTERR} caption token; empty for any other code.
QString CamErrorText(int code);

// The text written to the camera log for a code; empty for any other code.
QString CamErrorLogText(int code);
