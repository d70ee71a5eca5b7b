/*
 * Parses a WAVE file held in memory. DecodeWave walks the chunk list, keeps the first format and
 * data chunks and returns views into the caller's bytes, so those must outlive the Wave.
 * PcmFormatOf then decides whether sound buffers take the format, so a compressed file can pass
 * the first step and fail the second.
 */
#include "media/sound/wav_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace elSound {

namespace {

// No bounds checks here: callers first make sure that the bytes exist.
uint16_t u16(std::span<const uint8_t> b, uint64_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
uint32_t u32(std::span<const uint8_t> b, uint64_t at) {
  return uint32_t{b[at]} | (uint32_t{b[at + 1]} << 8) | (uint32_t{b[at + 2]} << 16) | (uint32_t{b[at + 3]} << 24);
}
bool tagAt(std::span<const uint8_t> b, uint64_t at, const char (&tag)[5]) {
  return std::memcmp(b.data() + at, tag, 4) == 0;
}

constexpr uint64_t kChunkHeader = 8;
constexpr uint64_t kFormatBytes = 16;

}  // namespace

std::optional<Wave> DecodeWave(std::span<const uint8_t> file) {
  if (file.size() < 12 || !tagAt(file, 0, "RIFF")) return std::nullopt;
  // The stored size leaves out the first 8 bytes: 36 means a form of 44. The 64-bit sum cannot
  // wrap, and bytes beyond the form are ignored.
  const uint64_t formEnd = kChunkHeader + u32(file, 4);
  if (formEnd > file.size() || formEnd < 12) return std::nullopt;
  if (!tagAt(file, 8, "WAVE") && !tagAt(file, 8, "TAVE")) return std::nullopt;

  std::optional<std::span<const uint8_t>> format, data;
  uint64_t at = 12;
  while (at + kChunkHeader <= formEnd) {
    const uint64_t size = u32(file, at + 4);
    const uint64_t body = at + kChunkHeader;
    if (body + size > formEnd) return std::nullopt;
    const std::span<const uint8_t> chunk = file.subspan(body, size);
    if (!format && tagAt(file, at, "fmt ")) format = chunk;
    if (!data && tagAt(file, at, "data")) data = chunk;
    // Chunks start on even offsets, so an odd size is followed by a pad byte: 5 bytes at 20 put
    // the next header at 26.
    at = body + size + (size & 1);
  }
  if (!format || !data || format->size() < kFormatBytes) return std::nullopt;

  Wave w;
  const std::span<const uint8_t> f = *format;
  w.format.formatTag = u16(f, 0);
  w.format.channels = u16(f, 2);
  w.format.samplesPerSec = u32(f, 4);
  w.format.avgBytesPerSec = u32(f, 8);
  w.format.blockAlign = u16(f, 12);
  w.format.bitsPerSample = u16(f, 14);
  if (w.format.channels == 0 || w.format.blockAlign == 0 || w.format.bitsPerSample == 0) return std::nullopt;
  if (w.format.formatTag != kFormatPcm) {
    if (f.size() < kFormatBytes + 2) return std::nullopt;
    const uint64_t extra = u16(f, kFormatBytes);
    if (kFormatBytes + 2 + extra > f.size()) return std::nullopt;
    w.extra = f.subspan(kFormatBytes + 2, extra);
  }
  if (data->size() > platform::kMaxBufferBytes) return std::nullopt;
  w.samples = *data;
  return w;
}

std::optional<platform::PcmFormat> PcmFormatOf(const WaveFormat& format) {
  // The rate is capped before the cast so that a huge value cannot turn negative; the range check
  // below then refuses it.
  const platform::PcmFormat pcm{format.channels, static_cast<int32_t>(std::min<uint32_t>(format.samplesPerSec, INT32_MAX)),
                                format.bitsPerSample};
  if (format.formatTag != kFormatPcm || (pcm.channels != 1 && pcm.channels != 2) || (pcm.bits != 8 && pcm.bits != 16))
    return std::nullopt;
  if (format.blockAlign != pcm.frameBytes()) return std::nullopt;
  if (pcm.rate < platform::kFrequencyMin || pcm.rate > platform::kFrequencyMax) return std::nullopt;
  return pcm;
}

}  // namespace elSound
