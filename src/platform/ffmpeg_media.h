// Media files through FFmpeg: libavformat opens and demultiplexes, libavcodec decodes the best audio
// stream, libswresample turns it into the output's 44.1 kHz stereo 16-bit. The library's own log is
// kept silent: a file it cannot read is simply a file that does not open.
#pragma once

#include "platform/media_decoder.h"

namespace platform {

MediaFiles& ffmpegMedia();

}  // namespace platform
