/*
 * Generates audio and video test files in memory; in the audio, the two channels of a frame
 * together give its index.
 */
#include "support/media_files.h"

#include <string>

#include "support/sound_files.h"

namespace testmedia {

int16_t RampLeft(int64_t frame) { return static_cast<int16_t>(frame % 32768); }

std::vector<uint8_t> RampWave(int32_t frames) {
  std::vector<int16_t> samples;
  samples.reserve(static_cast<size_t>(frames) * 2);
  for (int32_t j = 0; j < frames; ++j) {
    samples.push_back(RampLeft(j));
    // The right channel counts full runs of the left: frame 40000 holds left 7232 and right 1, and
    // 1 * 32768 + 7232 = 40000.
    samples.push_back(static_cast<int16_t>(j / 32768));
  }
  return testsound::Wave({2, 44100, 16}, testsound::Pcm16(samples));
}

std::vector<uint8_t> SilentVideo(int32_t frames, int32_t fps) {
  const std::string header = "YUV4MPEG2 W2 H2 F" + std::to_string(fps) + ":1 Ip A1:1 C420jpeg\n";
  std::vector<uint8_t> out(header.begin(), header.end());
  for (int32_t i = 0; i < frames; ++i) {
    const std::string frame = "FRAME\n";
    out.insert(out.end(), frame.begin(), frame.end());
    // With 4:2:0 sampling, a 2 x 2 picture has one sample for each chroma plane.
    out.insert(out.end(), 6, uint8_t{16});  // 4 luma, 2 chroma samples
  }
  return out;
}

}  // namespace testmedia
