/*
 * Decodes an Ogg Vorbis file held in memory into 16-bit mono or stereo PCM, using vorbisfile with
 * callbacks that read from a byte vector. OpenOgg moves the file into an OggDecoder, checks the
 * stream and fixes the output's channels and rate. ReadOggData then pulls float frames, has
 * convert mix them down and, when looping, rewinds at the end. The read position and the loop
 * guard live in the decoder, so each call goes on where the last one stopped.
 */
#include "media/sound/ogg_decoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace elSound {

// vorbisfile keeps this object's address as its data source, so the object must stay in place
// while the file is open.
struct OggDecoder {
  OggVorbis_File file{};
  bool opened = false;
  std::vector<uint8_t> bytes;
  size_t at = 0;
  int32_t channels = 0;  // of what reads produce
  int32_t rate = 0;
  int64_t framesSinceRewind = 0;
};

namespace {

constexpr int32_t kReadBytes = 4096;
constexpr int32_t kMaxChannels = 8;
// Holes in a row before a stream is taken as broken; each one has consumed data, so it is only a guard.
constexpr int32_t kMaxHoles = 256;

size_t readBytes(void* out, size_t size, size_t count, void* source) {
  OggDecoder& d = *static_cast<OggDecoder*>(source);
  if (size == 0) return 0;
  // Whole items only; dividing what remains avoids overflow in count * size.
  const size_t n = std::min(count, (d.bytes.size() - d.at) / size);
  if (n == 0) return 0;
  std::memcpy(out, d.bytes.data() + d.at, n * size);
  d.at += n * size;
  return n;
}

int seekBytes(void* source, ogg_int64_t offset, int whence) {
  OggDecoder& d = *static_cast<OggDecoder*>(source);
  const int64_t size = static_cast<int64_t>(d.bytes.size());
  const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(d.at) : size;
  // Compared without forming base + offset, which could overflow. With 100 bytes and at = 40,
  // SEEK_CUR accepts -40 to 60; landing on the very end is allowed.
  if (offset < -base || offset > size - base) return -1;
  d.at = static_cast<size_t>(base + offset);
  return 0;
}

long tellBytes(void* source) { return static_cast<long>(static_cast<OggDecoder*>(source)->at); }

// Where each channel goes on the way to stereo, in Vorbis' order for 3 to 8 channels: front left,
// centre, front right, then the surround and rear pairs, a rear centre, and the low-frequency channel
// (left out).
struct Side {
  float left, right;
};
constexpr float kH = 0.70710678f;
// Indexed by channel count, then channel. In each filled row the left and right weights have the
// same sum, which lets convert divide both sides by the left one.
constexpr Side kLayouts[kMaxChannels + 1][kMaxChannels] = {
    {}, {}, {},
    {{1, 0}, {kH, kH}, {0, 1}},
    {{1, 0}, {0, 1}, {kH, 0}, {0, kH}},
    {{1, 0}, {kH, kH}, {0, 1}, {kH, 0}, {0, kH}},
    {{1, 0}, {kH, kH}, {0, 1}, {kH, 0}, {0, kH}, {0, 0}},
    {{1, 0}, {kH, kH}, {0, 1}, {kH, 0}, {0, kH}, {0.5f, 0.5f}, {0, 0}},
    {{1, 0}, {kH, kH}, {0, 1}, {kH, 0}, {0, kH}, {kH, 0}, {0, kH}, {0, 0}},
};

// As vorbisfile's 16-bit reads convert: scaled by 32768, rounded to nearest, clipped.
int16_t toPcm16(float sample) {
  // 1.0 scales to 32768 and is clipped to 32767; -1.0 fits exactly.
  const long v = std::lrint(static_cast<double>(sample * 32768.0f));
  return static_cast<int16_t>(std::clamp<long>(v, -32768, 32767));
}

void put16(uint8_t* at, int16_t v) {
  at[0] = static_cast<uint8_t>(v & 0xFF);
  at[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

// n frames of the decoder's float channels (sourceChannels of them) as PCM of `channels` channels.
void convert(float** pcm, int32_t sourceChannels, int32_t channels, int64_t n, uint8_t* out) {
  for (int64_t j = 0; j < n; ++j) {
    float left = 0, right = 0;
    // Counts without a layout row use the first two channels; a later link of a chained stream can
    // differ from the one OpenOgg checked.
    if (sourceChannels <= 2 || sourceChannels > kMaxChannels) {
      left = pcm[0][j];
      right = sourceChannels >= 2 ? pcm[1][j] : left;
    } else {
      float sum = 0;
      for (int32_t c = 0; c < sourceChannels; ++c) {
        const Side& s = kLayouts[sourceChannels][c];
        left += pcm[c][j] * s.left;
        right += pcm[c][j] * s.right;
        sum += s.left;
      }
      // Keeps full scale in every channel at 1.0: six channels weigh about 2.414 a side.
      left /= sum;
      right /= sum;
    }
    if (channels == 1) {
      put16(out + 2 * j, toPcm16(sourceChannels == 1 ? left : (left + right) * 0.5f));
    } else {
      put16(out + 4 * j, toPcm16(left));
      put16(out + 4 * j + 2, toPcm16(right));
    }
  }
}

}  // namespace

void OggDecoderClose::operator()(OggDecoder* decoder) const {
  // ov_clear is only for a file that ov_open_callbacks opened successfully.
  if (decoder && decoder->opened) ov_clear(&decoder->file);
  delete decoder;
}

OggDecoderPtr OpenOgg(std::vector<uint8_t> file, bool seekable) {
  OggDecoderPtr d(new OggDecoder);
  d->bytes = std::move(file);
  // Without the seek callback vorbisfile treats the data as unseekable: no total length and no
  // rewind, so a loop ends at the first end. No close callback, as the vector owns the bytes.
  const ov_callbacks callbacks{readBytes, seekable ? seekBytes : nullptr, nullptr, seekable ? tellBytes : nullptr};
  if (ov_open_callbacks(d.get(), &d->file, nullptr, 0, callbacks) != 0) return nullptr;
  d->opened = true;
  const vorbis_info* info = ov_info(&d->file, -1);
  if (!info || info->channels < 1 || info->channels > kMaxChannels || info->rate < platform::kFrequencyMin ||
      info->rate > platform::kFrequencyMax)
    return nullptr;
  d->channels = std::min(info->channels, 2);
  d->rate = static_cast<int32_t>(info->rate);
  return d;
}

platform::PcmFormat OggFormat(const OggDecoder& decoder) { return {decoder.channels, decoder.rate, 16}; }

int64_t OggTotalFrames(OggDecoder& decoder) {
  const ogg_int64_t total = ov_pcm_total(&decoder.file, -1);
  return total < 0 ? -1 : total;
}

bool RewindOgg(OggDecoder& decoder) {
  if (!ov_seekable(&decoder.file) || ov_time_seek(&decoder.file, 0.0) != 0) return false;
  decoder.framesSinceRewind = 0;
  return true;
}

int32_t ReadOggData(OggDecoder& decoder, uint8_t* buffer, int32_t bytes, bool loop, bool& ended) {
  ended = false;
  if (!buffer) {
    ended = true;
    return 0;
  }
  if (bytes <= 0) return 0;
  // Whatever the decoder does not fill stays silence.
  std::memset(buffer, 0, static_cast<size_t>(bytes));
  const int32_t frameBytes = decoder.channels * 2;
  // Whole frames only: 10 bytes of stereo hold two 4-byte frames, so at most 8 are returned.
  const int64_t room = bytes / frameBytes;
  int64_t done = 0;
  int32_t holes = 0;
  while (done < room) {
    const int want = static_cast<int>(std::min<int64_t>(kReadBytes / frameBytes, room - done));
    float** pcm = nullptr;
    int link = 0;
    const long n = ov_read_float(&decoder.file, &pcm, want, &link);
    if (n == OV_HOLE) {
      if (++holes > kMaxHoles) {
        ended = true;
        break;
      }
      continue;
    }
    if (n < 0) {
      ended = true;
      break;
    }
    if (n == 0) {
      // No frames since the last rewind means a whole pass gave nothing; rewinding again would
      // never finish. The count carries over between calls, so a pass may span several buffers.
      if (!loop || decoder.framesSinceRewind == 0 || !RewindOgg(decoder)) {
        ended = true;
        break;
      }
      continue;
    }
    holes = 0;
    // Asked after each read, because a chained stream may change its channel count between links.
    const vorbis_info* info = ov_info(&decoder.file, -1);
    convert(pcm, info ? info->channels : decoder.channels, decoder.channels, n, buffer + done * frameBytes);
    done += n;
    decoder.framesSinceRewind += n;
  }
  // Counts decoded bytes only, without the silent tail; it can be above 0 even when ended is set.
  return static_cast<int32_t>(done * frameBytes);
}

}  // namespace elSound
