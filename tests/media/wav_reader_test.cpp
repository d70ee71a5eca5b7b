/*
 * Builds small RIFF files in memory, passes them to DecodeWave and checks the format, extra bytes
 * and samples that come back, or that nothing comes back for a malformed file. PcmFormatOf is then
 * asked whether the decoded format can be played, a separate question, since a file may decode and
 * still have no playable format. Malformed input is mostly made by patching bytes of a file
 * already shown to decode. The last test takes installed sound files through decoding, buffer
 * creation and mixing.
 */
#include "media/sound/wav_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "support/fake_audio.h"
#include "support/sound_files.h"

namespace {

using platform::PcmFormat;
using testsound::Chunk;

// Takes ints so that literals need no casts; the iterator-pair constructor narrows each one to a
// byte.
std::vector<uint8_t> Bytes(std::initializer_list<int> v) { return std::vector<uint8_t>(v.begin(), v.end()); }

// Overwrites two bytes in place, low byte first as RIFF stores numbers. The index is unchecked, so
// at + 1 must lie inside the vector.
void Put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = static_cast<uint8_t>(x);
  v[at + 1] = static_cast<uint8_t>(x >> 8);
}
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

// Copies the viewed bytes into a vector, because std::span has no operator== to compare with.
std::vector<uint8_t> Span(std::span<const uint8_t> s) { return {s.begin(), s.end()}; }

TEST(WavReader, ReadsEveryPcmLayoutInBothFormTypes) {
  // Eight bytes make whole frames in every layout below (frames of 1, 2, 2 and 4 bytes), and the
  // even length needs no pad byte.
  const std::vector<uint8_t> samples = Bytes({1, 2, 3, 4, 5, 6, 7, 8});
  for (const char* form : {"WAVE", "TAVE"}) {
    for (const PcmFormat& f : {PcmFormat{1, 8000, 8}, PcmFormat{2, 11025, 8}, PcmFormat{1, 22050, 16},
                               PcmFormat{2, 44100, 16}}) {
      SCOPED_TRACE(testing::Message() << form << " " << f.channels << " x " << f.bits << " at " << f.rate);
      const std::vector<uint8_t> file = testsound::Wave(f, samples, form);
      const auto w = elSound::DecodeWave(file);
      ASSERT_TRUE(w);
      EXPECT_EQ(w->format.formatTag, elSound::kFormatPcm);
      EXPECT_EQ(w->format.channels, f.channels);
      EXPECT_EQ(w->format.samplesPerSec, static_cast<uint32_t>(f.rate));
      // For example, 44100 Hz stereo at 16 bits gives 44100 * 4 = 176400 bytes per second.
      EXPECT_EQ(w->format.avgBytesPerSec, static_cast<uint32_t>(f.rate * f.frameBytes()));
      EXPECT_EQ(w->format.blockAlign, f.frameBytes());
      EXPECT_EQ(w->format.bitsPerSample, f.bits);
      EXPECT_TRUE(w->extra.empty());
      EXPECT_EQ(Span(w->samples), samples);
      EXPECT_EQ(elSound::PcmFormatOf(w->format), f);
    }
  }
}

TEST(WavReader, FindsChunksInAnyOrderPastPaddingAndOtherChunks) {
  const PcmFormat f{1, 22050, 8};
  const std::vector<uint8_t> odd = Bytes({10, 20, 30, 40, 50});
  // The data chunk comes before the format chunk, and the odd-sized chunks ahead of them are found
  // past only if the reader steps over each pad byte.
  const auto file = testsound::Riff("WAVE", {
                                                Chunk{"LIST", Bytes({1, 2, 3})},
                                                Chunk{"data", odd},
                                                Chunk{"junk", Bytes({9})},
                                                testsound::PcmFormatChunk(f),
                                                Chunk{"data", Bytes({99, 99})},  // the first one counts
                                                Chunk{"fact", Bytes({5})},
                                            });
  const auto w = elSound::DecodeWave(file);
  ASSERT_TRUE(w);
  EXPECT_EQ(Span(w->samples), odd);
  EXPECT_EQ(elSound::PcmFormatOf(w->format), f);

  // The pad byte of a last odd chunk may be missing at the end of the file; bytes past the form and
  // a few stray bytes too short for a chunk header inside it are passed over.
  auto cut = testsound::Riff("WAVE", {testsound::PcmFormatChunk(f), Chunk{"data", odd}});
  cut.pop_back();
  // The RIFF size counts everything after its own 8-byte header, so it has to shrink with the
  // file; otherwise the size check would refuse the file first.
  Put32(cut, 4, static_cast<uint32_t>(cut.size() - 8));
  ASSERT_TRUE(elSound::DecodeWave(cut));
  EXPECT_EQ(Span(elSound::DecodeWave(cut)->samples), odd);
  auto tail = testsound::Wave(f, odd);
  tail.insert(tail.end(), {'x', 'y', 'z'});
  // Patched between the two inserts: the three stray bytes fall inside the form, the nine 0xFF
  // bytes after it.
  Put32(tail, 4, static_cast<uint32_t>(tail.size() - 8));
  tail.insert(tail.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  ASSERT_TRUE(elSound::DecodeWave(tail));
}

TEST(WavReader, KeepsTheExtraBytesOfOtherFormats) {
  // Format tag 2, one channel, 44100 Hz (0xAC44), block align 36, 4 bits, then an extra size of 4
  // and the four extra bytes.
  Chunk adpcm{"fmt ", Bytes({2, 0, 1, 0, 0x44, 0xAC, 0, 0, 0, 0, 0, 0, 36, 0, 4, 0, 4, 0, 0xA1, 0xA2, 0xA3, 0xA4})};
  const std::vector<uint8_t> file = testsound::Riff("WAVE", {adpcm, Chunk{"data", Bytes({1, 2})}});
  const auto w = elSound::DecodeWave(file);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->format.formatTag, 2);
  EXPECT_EQ(Span(w->extra), Bytes({0xA1, 0xA2, 0xA3, 0xA4}));
  EXPECT_FALSE(elSound::PcmFormatOf(w->format));
}

TEST(WavReader, RefusesMalformedFilesWithoutReadingPastThem) {
  const PcmFormat f{2, 44100, 16};
  const std::vector<uint8_t> good = testsound::Wave(f, Bytes({1, 2, 3, 4, 5, 6, 7, 8}));
  // Shows that the unchanged file decodes, so each refusal below comes from the change made to it.
  ASSERT_TRUE(elSound::DecodeWave(good));
  constexpr size_t kFmt = 12, kFmtBody = 20, kData = 36;  // chunk offsets in `good`
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> change;
  };
  // Each entry spoils one thing. The sizes near 2^32 target wrapping sums: 0xFFFFFFF8 plus an
  // 8-byte chunk header is 0 in 32 bits, which a careless bounds check would accept.
  const Case cases[] = {
      {"empty", [](auto& v) { v.clear(); }},
      {"only the RIFF header", [](auto& v) { v.resize(8); }},
      {"not RIFF", [](auto& v) { v[3] = 'X'; }},
      {"another form", [](auto& v) { v[8] = 'A'; }},
      {"RIFF size past the file", [](auto& v) { v.pop_back(); }},
      {"RIFF size 0xFFFFFFFF", [](auto& v) { Put32(v, 4, 0xFFFFFFFFu); }},
      {"RIFF size without its form type", [](auto& v) { Put32(v, 4, 3); }},
      {"data past the form", [&](auto& v) { Put32(v, kData + 4, 9); }},
      {"data size 0xFFFFFFFF", [&](auto& v) { Put32(v, kData + 4, 0xFFFFFFFFu); }},
      {"fmt size 0xFFFFFFF8", [&](auto& v) { Put32(v, kFmt + 4, 0xFFFFFFF8u); }},
      {"fmt too short", [&](auto& v) {
         Put32(v, kFmt + 4, 14);
         // Removes the last two body bytes as well, so the data chunk still starts where the
         // 14-byte format chunk ends and only the short format is at fault.
         v.erase(v.begin() + kFmtBody + 14, v.begin() + kFmtBody + 16);
         Put32(v, 4, static_cast<uint32_t>(v.size() - 8));
       }},
      {"no fmt", [&](auto& v) { v[kFmt] = 'F'; }},
      {"no data", [&](auto& v) { v[kData] = 'D'; }},
      {"0 channels", [&](auto& v) { Put16(v, kFmtBody + 2, 0); }},
      {"0 block align", [&](auto& v) { Put16(v, kFmtBody + 12, 0); }},
      {"0 bits", [&](auto& v) { Put16(v, kFmtBody + 14, 0); }},
      {"other format without its extra size", [&](auto& v) { Put16(v, kFmtBody, 3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case keeps the changes from adding up.
    std::vector<uint8_t> bad = good;
    c.change(bad);
    // The reader sees exactly the file's bytes, so the sanitizer catches a read beyond them.
    const std::vector<uint8_t> exact(bad.begin(), bad.end());
    EXPECT_FALSE(elSound::DecodeWave(exact));
  }
  // Declares 5 extra bytes while the chunk body holds only 4.
  Chunk longExtra{"fmt ", Bytes({2, 0, 1, 0, 0x44, 0xAC, 0, 0, 0, 0, 0, 0, 36, 0, 4, 0, 5, 0, 1, 2, 3, 4})};
  EXPECT_FALSE(elSound::DecodeWave(testsound::Riff("WAVE", {longExtra, Chunk{"data", Bytes({1, 2})}})));

  // Every cut of a good file is refused.
  for (size_t n = 0; n < good.size(); ++n) {
    const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
    EXPECT_FALSE(elSound::DecodeWave(cut)) << n;
  }
}

TEST(WavReader, PlayableFormatsArePcmThatTheBuffersTake) {
  const auto fmt = [](uint16_t tag, uint16_t channels, uint32_t rate, uint16_t align, uint16_t bits) {
    // The byte rate is a 32-bit product and may wrap, as it does for the rate 0xFFFFFFFF below.
    return elSound::WaveFormat{tag, channels, rate, rate * align, align, bits};
  };
  EXPECT_TRUE(elSound::PcmFormatOf(fmt(1, 2, 48000, 4, 16)));
  // A rate of 100 is accepted here and 99 refused below, which pins the lower limit.
  EXPECT_TRUE(elSound::PcmFormatOf(fmt(1, 1, 100, 1, 8)));
  EXPECT_FALSE(elSound::PcmFormatOf(fmt(3, 2, 48000, 8, 32)));   // float
  EXPECT_FALSE(elSound::PcmFormatOf(fmt(1, 2, 48000, 3, 16)));   // block align of no whole frame
  // The block align of 3 fits mono 24-bit frames, so the refusal is about the sample width.
  EXPECT_FALSE(elSound::PcmFormatOf(fmt(1, 1, 48000, 3, 24)));
  EXPECT_FALSE(elSound::PcmFormatOf(fmt(1, 6, 48000, 12, 16)));
  EXPECT_FALSE(elSound::PcmFormatOf(fmt(1, 1, 99, 2, 16)));
  EXPECT_FALSE(elSound::PcmFormatOf(fmt(1, 1, 192000, 2, 16)));
  EXPECT_FALSE(elSound::PcmFormatOf(fmt(1, 1, 0xFFFFFFFFu, 2, 16)));
}

// Debian's test sounds (alsa-utils): real files from another writer, played through the mixer.
TEST(WavReader, ReadsAndPlaysTheSystemsTestSounds) {
  const auto files = testsound::FilesIn("/usr/share/sounds/alsa", ".wav");
  if (files.empty()) GTEST_SKIP() << "alsa-utils' sounds are not installed";
  for (const auto& [path, file] : files) {
    SCOPED_TRACE(path);
    const auto w = elSound::DecodeWave(file);
    ASSERT_TRUE(w);
    const auto f = elSound::PcmFormatOf(w->format);
    ASSERT_TRUE(f);
    EXPECT_EQ(*f, (PcmFormat{1, 48000, 16}));
    // Compares addresses, not contents: the samples are a view into the file's own bytes, so the
    // file must outlive them. The offset 44 is 12 bytes of RIFF header, 8 + 16 of format chunk and
    // 8 of data header.
    EXPECT_EQ(w->samples.data(), file.data() + 44);
    EXPECT_EQ(w->samples.size(), file.size() - 44);

    platform::FakeAudio audio;
    const platform::SoundBuffer b = audio.createBuffer(*f, w->samples);
    ASSERT_NE(b, 0u);
    audio.play(b, false);
    // Wider than a sample, since the magnitude of -32768 does not fit in 16 bits.
    int32_t peak = 0;
    for (int16_t s : audio.frames(44100)) peak = std::max<int32_t>(peak, std::abs(s));
    // A peak above 1000 shows that the mixer produced audible output and not silence.
    EXPECT_GT(peak, 1000);
  }
}

}  // namespace
