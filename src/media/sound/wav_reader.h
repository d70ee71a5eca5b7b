// WAV files: a RIFF form of type "WAVE" (or "TAVE", the same content) holding a "fmt " chunk and a
// "data" chunk, in either order and among any others; a chunk of odd size is followed by a pad byte.
// The reader takes every format tag the file may carry (a tag other than PCM brings its extra bytes);
// whether the samples can be played is PcmFormatOf's question. Every size is checked against the file
// in 64 bits before anything is read through it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/audio.h"

namespace elSound {

inline constexpr uint16_t kFormatPcm = 1;

// The "fmt " chunk's first 16 bytes.
struct WaveFormat {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
};

// Views into the file given to DecodeWave: they live as long as its bytes.
struct Wave {
  WaveFormat format;
  std::span<const uint8_t> extra;    // the bytes after the extra-size word; empty for PCM
  std::span<const uint8_t> samples;  // the "data" chunk's body
};

// The wave in a whole file; nullopt when it is not a RIFF WAVE/TAVE form, a chunk runs past the file
// (the RIFF chunk past its end, any other past the form), the "fmt " chunk is shorter than 16 bytes (or
// than its extra bytes), channels, block align or bits are 0, a chunk is missing, or the samples are
// more than a sound buffer takes. Of chunks that come twice the first counts.
std::optional<Wave> DecodeWave(std::span<const uint8_t> file);

// The sound buffer format for the samples: PCM of 8 or 16 bits, 1 or 2 channels, whole-frame block
// align and a rate the buffers take; nullopt for anything else.
std::optional<platform::PcmFormat> PcmFormatOf(const WaveFormat& format);

}  // namespace elSound
