// The sound output over SDL2: the mixer runs in the audio device's callback, 44.1 kHz stereo 16-bit
// (SDL converts for a device that wants something else). When no device opens, or SDL's audio driver is
// "dummy", the output keeps time from the clock instead, as SilentAudio does, so the game runs the same.
#pragma once

#include <cstdint>

#include "platform/mixer.h"

namespace platform {

class SdlAudio final : public Mixer {
 public:
  // clock must outlive this object; it keeps the time when no device plays.
  explicit SdlAudio(Clock& clock) : clock_(clock) {}
  ~SdlAudio() override;

  // Opens the default device and starts it (SDL's audio subsystem is started here and stopped by close()).
  // Always true: without a device the output is silent.
  bool open() override;
  void close() override;
  bool audible() const override { return device_ != 0; }

  // Output frames in one callback: the device's lead over what is heard.
  static constexpr int32_t kPeriodFrames = 1024;

 private:
  void closeDevice();

  Clock& clock_;
  uint32_t device_ = 0;
  bool subsystem_ = false;
};

}  // namespace platform
