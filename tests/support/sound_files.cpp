/*
 * Puts sound files together in memory as byte vectors. Wave hands the chunk from PcmFormatChunk
 * and a data chunk to Riff, which wraps them in the outer RIFF header, and the small put helpers
 * write numbers low byte first whatever the machine's own byte order. Ogg leaves the encoding to
 * the game-data writer and turns an empty result into an exception, while FilesIn reads existing
 * files from disk.
 */
#include "support/sound_files.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "gamedata/ogg_writer.h"

namespace testsound {

namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void putTag(std::vector<uint8_t>& out, const std::string& tag) {
  // A tag of another length would shift the size field and the bytes after it.
  if (tag.size() != 4) throw std::invalid_argument("a RIFF tag has four characters");
  out.insert(out.end(), tag.begin(), tag.end());
}


}  // namespace

std::vector<uint8_t> Riff(const std::string& form, const std::vector<Chunk>& chunks) {
  std::vector<uint8_t> body;
  putTag(body, form);
  for (const Chunk& c : chunks) {
    putTag(body, c.id);
    put32(body, static_cast<uint32_t>(c.body.size()));
    body.insert(body.end(), c.body.begin(), c.body.end());
    // The pad byte is not in the chunk's own size, written above, but it does count in the outer
    // RIFF size, which is taken from the finished body.
    if (c.body.size() % 2) body.push_back(0);
  }
  std::vector<uint8_t> out;
  putTag(out, "RIFF");
  put32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Chunk PcmFormatChunk(const platform::PcmFormat& f) {
  Chunk c{"fmt ", {}};
  put16(c.body, 1);
  put16(c.body, static_cast<uint16_t>(f.channels));
  put32(c.body, static_cast<uint32_t>(f.rate));
  // Bytes per second: at 44100 frames a second and 4 bytes a frame this is 176400.
  put32(c.body, static_cast<uint32_t>(f.rate * f.frameBytes()));
  put16(c.body, static_cast<uint16_t>(f.frameBytes()));
  put16(c.body, static_cast<uint16_t>(f.bits));
  return c;
}

std::vector<uint8_t> Wave(const platform::PcmFormat& format, std::span<const uint8_t> samples,
                          const std::string& form) {
  return Riff(form, {PcmFormatChunk(format), Chunk{"data", {samples.begin(), samples.end()}}});
}

std::vector<uint8_t> Pcm16(std::span<const int16_t> samples) {
  std::vector<uint8_t> out;
  // The cast keeps the two's complement bits, so -2 is stored as FE FF.
  for (int16_t s : samples) put16(out, static_cast<uint16_t>(s));
  return out;
}

std::vector<uint8_t> Ogg(int channels, int rate, int64_t frames, const SampleFn& sample, int serial) {
  std::vector<uint8_t> out = gamedata::OggVorbis(channels, rate, frames, sample, 0.4f, serial);
  if (out.empty()) throw std::runtime_error("vorbisenc refuses the format");
  return out;
}

SampleFn Sine(double hz, int rate) {
  return [hz, rate](int, int64_t j) {
    return static_cast<float>(0.5 * std::sin(2.0 * 3.14159265358979 * hz * static_cast<double>(j) / rate));
  };
}

std::vector<FileBytes> FilesIn(const std::string& folder, const std::string& extension) {
  std::vector<FileBytes> out;
  // With an error code the iterator does not throw for a folder it cannot open; it starts at its
  // end and the result is empty.
  std::error_code missing;
  for (const auto& entry : std::filesystem::directory_iterator(folder, missing)) {
    if (entry.path().extension() != extension) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    out.push_back({entry.path().string(),
                   std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
  }
  // Directory iteration has no defined order, so sorting by path keeps the result the same from
  // run to run.
  std::sort(out.begin(), out.end(), [](const FileBytes& a, const FileBytes& b) { return a.path < b.path; });
  return out;
}

}  // namespace testsound
