// Media files written for tests: WAV files at the output's own format whose samples tell the frame they
// were taken from, and sound-less video files of a chosen length.
#pragma once

#include <cstdint>
#include <vector>

namespace testmedia {

// frames frames of 44.1 kHz stereo 16-bit: frame j holds left j % 32768, right j / 32768.
std::vector<uint8_t> RampWave(int32_t frames);
int16_t RampLeft(int64_t frame);

// A raw video (YUV4MPEG2) of `frames` 2 x 2 pictures at `fps` pictures a second, without sound.
std::vector<uint8_t> SilentVideo(int32_t frames, int32_t fps);

}  // namespace testmedia
