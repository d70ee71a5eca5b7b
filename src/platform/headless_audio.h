// A sound output without a device: it plays nothing, but its sample clock runs at the rate asked, on
// the engine's millisecond clock, so what is paced by sound positions runs as with a device.
#pragma once

#include "platform/audio_output.h"
#include "platform/clock.h"

namespace platform {

class HeadlessAudio final : public AudioOutput {
 public:
  // The clock must outlive this object.
  explicit HeadlessAudio(Clock& clock) : clock_(clock) {}

  bool open(int32_t sampleRate, int32_t channels) override;
  void close() override;
  bool isOpen() const override { return rate_ > 0; }
  int32_t sampleRate() const override { return rate_; }
  int32_t channels() const override { return channels_; }
  uint64_t framesPlayed() override;

 private:
  Clock& clock_;
  int32_t rate_ = 0;
  int32_t channels_ = 0;
  uint32_t lastReading_ = 0;  // the clock when last read; the millisecond counter wraps at 32 bits
  uint64_t elapsedMs_ = 0;    // since open()
};

}  // namespace platform
