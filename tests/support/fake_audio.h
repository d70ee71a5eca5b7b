// A sound output for tests: the real mixer without a device or a clock, so nothing moves until the test
// renders (render(), or frames() for the samples as a vector), with every call that changes something
// recorded in order, and creations that can be made to fail. The record is kept from one thread: tests
// run the media streams' worker by hand (MediaStreams::setThreaded(false)) over it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/mixer.h"

namespace platform {

class FakeAudio final : public Mixer {
 public:
  enum class Op {
    open, close, createBuffer, createStream, duplicate, release, write, play, stop, setPosition,
    setFrequency, setVolume, setPan, setMuted
  };
  // value: the loop flag, offset, frequency, volume, pan, muted flag, the byte count of a creation or a
  // write (with the offset in offset); the buffer is the one made for creations (0 when refused).
  struct Call {
    Op op;
    SoundBuffer buffer = 0;
    int64_t value = 0;
    uint32_t offset = 0;
    bool operator==(const Call&) const = default;
  };

  bool open() override;
  void close() override;
  SoundBuffer createBuffer(const PcmFormat& format, std::span<const uint8_t> pcm) override;
  SoundBuffer createStream(const PcmFormat& format, uint32_t bytes) override;
  SoundBuffer duplicate(SoundBuffer original) override;
  void release(SoundBuffer buffer) override;
  bool write(SoundBuffer buffer, uint32_t offset, std::span<const uint8_t> bytes) override;
  bool play(SoundBuffer buffer, bool loop) override;
  bool stop(SoundBuffer buffer) override;
  bool setPosition(SoundBuffer buffer, uint32_t offset) override;
  bool setFrequency(SoundBuffer buffer, int32_t hz) override;
  bool setVolume(SoundBuffer buffer, int32_t hundredthsOfDecibel) override;
  bool setPan(SoundBuffer buffer, int32_t pan) override;
  void setMuted(bool muted) override;

  // The next frames of the output, interleaved left, right.
  std::vector<int16_t> frames(int32_t count);
  // The calls of one kind, in order.
  std::vector<Call> callsOf(Op op) const;

  std::vector<Call> calls;
  bool openResult = true;
  int failCreations = 0;  // the next n creations and duplicates give 0

 private:
  SoundBuffer creation(Op op, int64_t value, const std::function<SoundBuffer()>& create);
};

}  // namespace platform
