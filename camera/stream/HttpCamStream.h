#pragma once

#include "stream/CamStreamThread.h"

// The real stream thread of a camera control: the HTTP stream reader with the frame image's decoder,
// started one step below normal priority.
CamStreamFactory HttpCamStreamFactory();
