// Ogg Vorbis files encoded from samples (libvorbisenc): the demo's music and the sound tests' streams.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace gamedata {

// Sample of channel c at frame j, in -1..1.
using OggSampleFn = std::function<float(int c, int64_t j)>;

// An Ogg Vorbis file (variable bit rate at the quality, 0..1) of frames frames, its logical stream
// numbered serial; 0 frames gives a stream of headers only. Files of different serials chain when
// appended. Empty when the encoder refuses the channel count or rate.
std::vector<uint8_t> OggVorbis(int channels, int rate, int64_t frames, const OggSampleFn& sample, float quality,
                               int serial);

}  // namespace gamedata
