#pragma once

#include "stream/CamStreamThread.h"
#include "stream/HTTPInputThread.h"

#include <functional>
#include <memory>

// The real stream thread of a camera control: the HTTP stream reader with the frame image's decoder,
// started one step below normal priority. Tests give the reader its options (a shorter wait, say), and
// may wrap the decoder to watch it.
using CamFrameDecoderFactory = std::function<std::unique_ptr<TCamFrameDecoder>()>;
CamStreamFactory HttpCamStreamFactory();
CamStreamFactory HttpCamStreamFactory(const THTTPInputThread::Options &options,
                                      CamFrameDecoderFactory makeDecoder = {});
