#include "platform/headless_audio.h"

namespace platform {

bool HeadlessAudio::open(int32_t sampleRate, int32_t channels) {
  if (sampleRate <= 0 || channels <= 0) {
    close();
    return false;
  }
  rate_ = sampleRate;
  channels_ = channels;
  lastReading_ = clock_.milliseconds();
  elapsedMs_ = 0;
  return true;
}

void HeadlessAudio::close() {
  rate_ = channels_ = 0;
  elapsedMs_ = 0;
}

uint64_t HeadlessAudio::framesPlayed() {
  if (rate_ <= 0) return 0;
  // Differences of the wrapping counter, added up in 64 bits, so the clock survives the wrap.
  const uint32_t now = clock_.milliseconds();
  elapsedMs_ += now - lastReading_;
  lastReading_ = now;
  return elapsedMs_ * static_cast<uint64_t>(rate_) / 1000u;
}

}  // namespace platform
