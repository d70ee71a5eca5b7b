// Sound output: buffers of PCM that play once or looping at their own frequency, volume and pan, mixed
// into one 44.1 kHz stereo 16-bit stream. The mixing runs wherever the output runs it (a device's own
// thread, a test), and what it has to tell the engine (a buffer played to its end) waits in a queue that
// the engine reads in its main loop.
//
// Threads: every call of this interface may come from any thread; calls are taken one at a time, so a
// call sees each other call whole. The engine makes its calls from its own thread; the media streams'
// worker (platform/media_streams.h) fills and steers the stream buffers it made from its own. A buffer
// belongs to whoever made it: nobody else touches its handle.
//
// The rules the engine's sound code was written against:
// - A buffer is stopped at position 0 when made. play() starts it from where it stands (a buffer that is
//   already playing only takes the new loop setting), stop() halts it where it is, setPosition() moves
//   it; a buffer played once stops by itself at its end, back at position 0, and leaves an ended notice.
// - Positions and sizes are in bytes of the buffer's own format and always whole sample frames.
// - Volume V is in hundredths of a decibel, -10000..0: the gain 10^(V / 2000); -10000 is silence. Pan P,
//   -10000 (left) .. 10000 (right), lowers only the opposite side, by |P| hundredths of a decibel. A mono
//   buffer plays on both sides. Values beyond the ranges are taken as their ends.
// - Frequency is the buffer's playing rate in Hz, 100..100000 (0 gives back the rate it was made with);
//   the mixer resamples it to the output rate.
// - A buffer's bytes can be rewritten while it plays (the streaming double buffer: write one half while
//   the other plays); a duplicate shares the bytes of its original and has its own play state.
// - Handles are checked: a stale or unknown handle does nothing, reads as nothing and answers false.
#pragma once

#include <cstdint>
#include <span>

namespace platform {

inline constexpr int32_t kOutputRate = 44100;  // frames per second of the output
inline constexpr int32_t kOutputChannels = 2;  // interleaved left, right; signed 16 bits

inline constexpr int32_t kVolumeSilent = -10000;
inline constexpr int32_t kVolumeFull = 0;
inline constexpr int32_t kPanLeft = -10000;
inline constexpr int32_t kPanRight = 10000;
inline constexpr int32_t kFrequencyMin = 100;
inline constexpr int32_t kFrequencyMax = 100000;
inline constexpr int32_t kFrequencyOriginal = 0;

// The largest buffer an output takes: 25 minutes of 44.1 kHz stereo 16-bit.
inline constexpr uint32_t kMaxBufferBytes = 256u << 20;

// Uncompressed PCM: 8 bits unsigned or 16 bits signed little-endian, 1 or 2 channels interleaved, any
// rate from kFrequencyMin to kFrequencyMax.
struct PcmFormat {
  int32_t channels = 0;
  int32_t rate = 0;
  int32_t bits = 0;

  int32_t frameBytes() const { return channels * (bits / 8); }
  bool operator==(const PcmFormat&) const = default;
};

// A buffer's handle; 0 is no buffer.
using SoundBuffer = uint32_t;

struct BufferStatus {
  bool playing = false;
  bool looping = false;
  uint32_t playPosition = 0;   // the next frame the mixer takes
  uint32_t writePosition = 0;  // the first byte that is safe to rewrite: the mixer has taken nothing from
                               // here on (ahead of playPosition by what the device has in hand)
  uint32_t bytes = 0;
  int32_t frequency = 0;
  int32_t volume = 0;
  int32_t pan = 0;
  PcmFormat format;
};

struct AudioNotice {
  enum class Kind : uint8_t { ended };
  Kind kind = Kind::ended;
  SoundBuffer buffer = 0;  // may have been released since
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  // Starts the output. true when it runs, heard or not (see audible()); every buffer made before is gone.
  virtual bool open() = 0;
  // Stops the output and releases every buffer.
  virtual void close() = 0;
  // true when a device plays what is mixed; false for an output that only keeps time.
  virtual bool audible() const = 0;

  // A buffer holding a copy of pcm (a trailing part frame left out), or 0 when the format is not one of
  // PcmFormat's, pcm holds no whole frame, it is larger than the output takes, or no buffer is free.
  virtual SoundBuffer createBuffer(const PcmFormat& format, std::span<const uint8_t> pcm) = 0;
  // A silent buffer of the size (rounded down to whole frames) to be filled with write(); 0 as above.
  virtual SoundBuffer createStream(const PcmFormat& format, uint32_t bytes) = 0;
  // A second buffer over the same bytes, with the original's frequency, volume and pan, stopped at 0.
  virtual SoundBuffer duplicate(SoundBuffer original) = 0;
  // Stops and forgets the buffer; its bytes go when no duplicate holds them.
  virtual void release(SoundBuffer buffer) = 0;

  // Copies bytes into the buffer from offset on; false (nothing written) when they do not fit inside.
  virtual bool write(SoundBuffer buffer, uint32_t offset, std::span<const uint8_t> bytes) = 0;

  virtual bool play(SoundBuffer buffer, bool loop) = 0;
  virtual bool stop(SoundBuffer buffer) = 0;
  // Moves the play position to offset (rounded down to a whole frame); false when it is not inside.
  virtual bool setPosition(SoundBuffer buffer, uint32_t offset) = 0;

  virtual bool setFrequency(SoundBuffer buffer, int32_t hz) = 0;  // false outside the range, nothing set
  virtual bool setVolume(SoundBuffer buffer, int32_t hundredthsOfDecibel) = 0;
  virtual bool setPan(SoundBuffer buffer, int32_t pan) = 0;

  // The buffer's state now; false (out left as it was) for no buffer.
  virtual bool status(SoundBuffer buffer, BufferStatus& out) = 0;

  // The oldest notice not yet read; false when there is none.
  virtual bool pollNotice(AudioNotice& out) = 0;

  // Silences the whole output while buffers go on playing (the game window lost the focus).
  virtual void setMuted(bool muted) = 0;
};

}  // namespace platform
