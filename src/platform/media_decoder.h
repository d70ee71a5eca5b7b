// Media files: any file the decoding library can open, played by its audio stream. A decoder hands out
// that stream as the sound output's own PCM (44.1 kHz, stereo, signed 16 bits), from any position. A
// file that opens but has no audio stream (a video without sound) still has a duration, and is played
// as silence of that length.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// Media time runs in 100 ns units.
inline constexpr int64_t kMediaUnitsPerSecond = 10'000'000;

// One open file. Used by one thread at a time.
class MediaDecoder {
 public:
  virtual ~MediaDecoder() = default;

  virtual bool hasAudio() const = 0;
  // The file's length in media time; 0 when the file does not say.
  virtual int64_t duration() const = 0;
  // The next decode() starts at position (media time from the start; beyond the end gives the end).
  // false when the file cannot go there (it stays where it was).
  virtual bool seek(int64_t position) = 0;
  // Up to `frames` interleaved stereo frames into out; fewer only at the end of the stream (or at a
  // fault in it), 0 once it is over. Nothing for a file without audio.
  virtual int32_t decode(int16_t* out, int32_t frames) = 0;
};

class MediaFiles {
 public:
  virtual ~MediaFiles() = default;
  // The file at a host path (one the files service resolved); null when it cannot be opened as media,
  // or its audio stream cannot be decoded.
  virtual std::unique_ptr<MediaDecoder> open(const std::string& hostPath) = 0;
};

}  // namespace platform
