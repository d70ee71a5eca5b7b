// The sound device as the mixer drives it: opened at a sample rate and a channel count, it plays what
// the mixer gives it and tells how far it has played, the clock that sound positions and streaming
// are paced by.
#pragma once

#include <cstdint>

namespace platform {

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  // Opens the device for 16-bit signed interleaved samples; false when there is no device. Opening
  // again starts over.
  virtual bool open(int32_t sampleRate, int32_t channels) = 0;
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  virtual int32_t sampleRate() const = 0;  // 0 while closed
  virtual int32_t channels() const = 0;    // 0 while closed

  // Sample frames (one sample per channel) played since open(); 0 while closed.
  virtual uint64_t framesPlayed() = 0;
};

}  // namespace platform
