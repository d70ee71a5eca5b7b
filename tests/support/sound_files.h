// Sound files written for tests: WAV files chunk by chunk (so a test can reorder, pad, cut or break
// them) and Ogg Vorbis files of any channel count and rate, encoded from samples the test chooses.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace testsound {

struct Chunk {
  std::string id;  // four characters
  std::vector<uint8_t> body;
};

// A RIFF file of the form type with the chunks in order, each of odd size followed by its pad byte.
std::vector<uint8_t> Riff(const std::string& form, const std::vector<Chunk>& chunks);

// The 16-byte "fmt " chunk of PCM in the format (block align and bytes per second from it).
Chunk PcmFormatChunk(const platform::PcmFormat& format);

// A plain WAV file: "fmt " then "data".
std::vector<uint8_t> Wave(const platform::PcmFormat& format, std::span<const uint8_t> samples,
                          const std::string& form = "WAVE");

// 16-bit little-endian bytes of the samples.
std::vector<uint8_t> Pcm16(std::span<const int16_t> samples);

// Sample of channel c at frame j, in -1..1.
using SampleFn = std::function<float(int c, int64_t j)>;

// An Ogg Vorbis file (variable bit rate, quality 0.4) of frames frames, its logical stream numbered
// serial; 0 frames gives a stream of headers only. Files of different serials chain when appended.
std::vector<uint8_t> Ogg(int channels, int rate, int64_t frames, const SampleFn& sample, int serial = 0x70766B);

// A sine of the frequency, at 0.5 of full scale.
SampleFn Sine(double hz, int rate);

// The files of a folder with the extension (".wav"), in name order, with their bytes; none when the
// folder is missing (the machine lacks the package that brings them).
struct FileBytes {
  std::string path;
  std::vector<uint8_t> bytes;
};
std::vector<FileBytes> FilesIn(const std::string& folder, const std::string& extension);

}  // namespace testsound
