/*
 * Checks Ogg Vorbis decoding, mostly by encoding known signals in memory, opening them with
 * OpenOgg and examining the PCM that ReadOggData delivers. The decoder works as a cursor: a read
 * goes on where the last one stopped, so the order of reads within a test matters, and RewindOgg
 * goes back to the start. A read reports its byte count and an ended flag, which comes up when the
 * stream could not fill the request. Vorbis is lossy, so levels are compared with margins, while
 * byte counts and repeated passes are compared exactly.
 */
#include "media/sound/ogg_decoder.h"

#include <gtest/gtest.h>

#include <ogg/ogg.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/sound_files.h"

namespace {

using elSound::OpenOgg;
using elSound::ReadOggData;
using platform::PcmFormat;

// The count is in bytes, not samples, and must not exceed the size of the vector; an odd last byte
// is dropped. memcpy avoids reading the bytes through a pointer of another type.
std::vector<int16_t> Samples(const std::vector<uint8_t>& bytes, size_t count) {
  std::vector<int16_t> out(count / 2);
  std::memcpy(out.data(), bytes.data(), out.size() * 2);
  return out;
}

// The loudest sample of one channel of interleaved PCM.
int32_t Peak(const std::vector<int16_t>& s, int channels, int channel) {
  int32_t peak = 0;
  for (size_t j = static_cast<size_t>(channel); j < s.size(); j += static_cast<size_t>(channels))
    peak = std::max<int32_t>(peak, std::abs(s[j]));
  return peak;
}

// Reads the stream to its end in pieces of `piece` bytes; every piece holds whole frames and silence
// after them.
std::vector<int16_t> ReadAll(elSound::OggDecoder& d, int32_t piece, int frameBytes) {
  std::vector<int16_t> all;
  std::vector<uint8_t> buffer(static_cast<size_t>(piece));
  // The limit turns a decoder that never reports its end into a test failure instead of a hang.
  for (int reads = 0; reads < 10000; ++reads) {
    // The filler is not zero, so the zeros found after the returned bytes must have been written
    // by ReadOggData itself.
    std::fill(buffer.begin(), buffer.end(), 0xAA);
    bool ended = false;
    const int32_t n = ReadOggData(d, buffer.data(), piece, false, ended);
    EXPECT_EQ(n % frameBytes, 0);
    EXPECT_TRUE(std::all_of(buffer.begin() + n, buffer.end(), [](uint8_t b) { return b == 0; }));
    const std::vector<int16_t> got = Samples(buffer, static_cast<size_t>(n));
    all.insert(all.end(), got.begin(), got.end());
    if (ended) return all;
  }
  ADD_FAILURE() << "the stream never ended";
  return all;
}

// Walks the pages by their own lengths: a 27-byte header whose last byte counts the segments, one
// length byte per segment, then the body. A page with one segment of 30 bytes takes 27 + 1 + 30 =
// 58 bytes.
std::vector<size_t> PageStarts(const std::vector<uint8_t>& ogg) {
  std::vector<size_t> starts;
  for (size_t at = 0; at + 27 <= ogg.size();) {
    EXPECT_EQ(std::memcmp(ogg.data() + at, "OggS", 4), 0);
    starts.push_back(at);
    const size_t segments = ogg[at + 26];
    size_t body = 0;
    for (size_t s = 0; s < segments; ++s) body += ogg[at + 27 + s];
    at += 27 + segments + body;
  }
  return starts;
}

TEST(OggDecoder, DecodesAWholeStreamAtItsOwnRate) {
  const auto file = testsound::Ogg(1, 44100, 44100, testsound::Sine(440, 44100));
  auto d = OpenOgg(file);
  ASSERT_TRUE(d);
  EXPECT_EQ(elSound::OggFormat(*d), (PcmFormat{1, 44100, 16}));
  ASSERT_EQ(elSound::OggTotalFrames(*d), 44100);

  std::vector<uint8_t> pcm(44100 * 2);
  // Set to the opposite of what is expected, so the check shows that the read writes the flag even
  // when it does not end.
  bool ended = true;
  // 44100 mono frames of 2 bytes fill the buffer exactly. That read does not report the end; only
  // the next one, which finds nothing left, does.
  EXPECT_EQ(ReadOggData(*d, pcm.data(), static_cast<int32_t>(pcm.size()), false, ended), 88200);
  EXPECT_FALSE(ended);
  const std::vector<int16_t> s = Samples(pcm, pcm.size());
  EXPECT_NEAR(Peak(s, 1, 0), 16384, 1200);
  // The sine's own shape: a quarter period after a rising zero crossing comes a crest.
  size_t zero = 1000;
  while (!(s[zero - 1] < 0 && s[zero] >= 0)) ++zero;
  // At 440 Hz a period is about 100.2 samples, so the crest lies some 25 samples after the
  // crossing.
  EXPECT_GT(s[zero + 25], 15000);

  EXPECT_EQ(ReadOggData(*d, pcm.data(), 100, false, ended), 0);
  EXPECT_TRUE(ended);
  EXPECT_TRUE(std::all_of(pcm.begin(), pcm.begin() + 100, [](uint8_t b) { return b == 0; }));
  // With the stream at its end, a null buffer is accepted and gives the same answer.
  EXPECT_EQ(ReadOggData(*d, nullptr, 100, false, ended), 0);
  EXPECT_TRUE(ended);
}

TEST(OggDecoder, ThreeChannelsAtAnOddRateFillHalvesWithWholeStereoFrames) {
  constexpr int kRate = 11025;
  constexpr int64_t kFrames = 14000;
  const testsound::SampleFn sine = testsound::Sine(300, kRate);
  struct Case {
    int channel;  // the one that carries the sine: front left, centre, front right
    bool left, right;
  };
  for (const Case& c : {Case{0, true, false}, Case{1, true, true}, Case{2, false, true}}) {
    SCOPED_TRACE(c.channel);
    const auto file = testsound::Ogg(3, kRate, kFrames, [&](int ch, int64_t j) { return ch == c.channel ? sine(ch, j) : 0.0f; });
    auto d = OpenOgg(file);
    ASSERT_TRUE(d);
    EXPECT_EQ(elSound::OggFormat(*d), (PcmFormat{2, kRate, 16}));
    ASSERT_EQ(elSound::OggTotalFrames(*d), kFrames);
    // Half of a one-second stream buffer: 22050 bytes, five thousand and a half frames.
    const std::vector<int16_t> all = ReadAll(*d, kRate * 4 / 2, 4);
    EXPECT_EQ(static_cast<int64_t>(all.size()), kFrames * 2);
    const int32_t left = Peak(all, 2, 0), right = Peak(all, 2, 1);
    // The gap between 4000 and 800 leaves room for coding noise that leaks into the silent side.
    EXPECT_EQ(left > 4000, c.left) << left;
    EXPECT_EQ(right > 4000, c.right) << right;
    if (!c.left) {
      EXPECT_LT(left, 800);
    }
    if (!c.right) {
      EXPECT_LT(right, 800);
    }
    if (c.left && c.right) {
      EXPECT_NEAR(left, right, 400);
    }
  }
}

TEST(OggDecoder, ALoopingStreamStartsOverSeamlessly) {
  constexpr int64_t kFrames = 66150;  // 1.5 s
  const auto file = testsound::Ogg(1, 44100, kFrames, testsound::Sine(441, 44100));
  auto d = OpenOgg(file);
  ASSERT_TRUE(d);
  std::vector<int16_t> played;
  // Holds 22050 frames, so three reads use up the 66150 frames exactly and the fourth has to start
  // over with nothing left to deliver first.
  std::vector<uint8_t> half(22050 * 2);
  for (int i = 0; i < 5; ++i) {
    bool ended = true;
    ASSERT_EQ(ReadOggData(*d, half.data(), static_cast<int32_t>(half.size()), true, ended), 44100);
    EXPECT_FALSE(ended);
    const std::vector<int16_t> s = Samples(half, half.size());
    played.insert(played.end(), s.begin(), s.end());
  }
  // 2.5 s played: the second time round is the first, sample for sample.
  for (int64_t j = kFrames; j < static_cast<int64_t>(played.size()); ++j)
    ASSERT_EQ(played[static_cast<size_t>(j)], played[static_cast<size_t>(j - kFrames)]) << j;

  ASSERT_TRUE(elSound::RewindOgg(*d));
  bool ended = true;
  ReadOggData(*d, half.data(), 200, true, ended);
  EXPECT_EQ(Samples(half, 200), std::vector<int16_t>(played.begin(), played.begin() + 100));
}

TEST(OggDecoder, LoopingStreamsThatCannotStartOverEnd) {
  std::vector<uint8_t> buffer(88200);
  {
    // With no frames at all, starting over would never yield data, so the loop request must give
    // way to the end.
    const auto empty = testsound::Ogg(2, 22050, 0, testsound::Sine(100, 22050));
    auto d = OpenOgg(empty);
    ASSERT_TRUE(d);
    EXPECT_EQ(elSound::OggTotalFrames(*d), 0);
    bool ended = false;
    EXPECT_EQ(ReadOggData(*d, buffer.data(), static_cast<int32_t>(buffer.size()), true, ended), 0);
    EXPECT_TRUE(ended);
  }
  {
    const auto file = testsound::Ogg(1, 44100, 10000, testsound::Sine(441, 44100));
    // The second argument opens the stream without seeking: its length is then unknown (-1) and it
    // cannot be rewound, so even a looping read delivers the 10000 frames once and ends in the
    // same call.
    auto d = OpenOgg(file, false);
    ASSERT_TRUE(d);
    EXPECT_EQ(elSound::OggTotalFrames(*d), -1);
    bool ended = false;
    EXPECT_EQ(ReadOggData(*d, buffer.data(), static_cast<int32_t>(buffer.size()), true, ended), 20000);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(elSound::RewindOgg(*d));
  }
}

TEST(OggDecoder, HolesAreReadPast) {
  constexpr int64_t kFrames = 88200;
  // Noise over the tone, so that the stream spreads over many pages.
  const testsound::SampleFn tone = testsound::Sine(441, 44100);
  auto file = testsound::Ogg(1, 44100, kFrames, [&](int c, int64_t j) {
    // The product wraps at 32 bits, giving the same noise on every run; its top 24 bits are scaled
    // to a range from -0.1 up to just under 0.1.
    const uint32_t r = static_cast<uint32_t>(j) * 2654435761u;
    return tone(c, j) + static_cast<float>(r >> 8) / 16777216.0f * 0.2f - 0.1f;
  });
  const std::vector<size_t> pages = PageStarts(file);
  // With six pages or more, the middle one is neither among the first three nor the last.
  ASSERT_GT(pages.size(), 5u);
  // A page in the middle whose checksum no longer fits: its packets are lost.
  const size_t broken = pages[pages.size() / 2];
  // Skips the page header and the length bytes to change the eleventh byte of the body, which the
  // page checksum covers.
  file[broken + 27 + file[broken + 26] + 10] ^= 0x5A;
  auto d = OpenOgg(file);
  ASSERT_TRUE(d);
  const std::vector<int16_t> all = ReadAll(*d, 8192, 2);
  EXPECT_GT(static_cast<int64_t>(all.size()), kFrames * 3 / 4);
  EXPECT_LT(static_cast<int64_t>(all.size()), kFrames);
  // The tone is still there in the last tenth of a second, so decoding picked up again after the
  // gap.
  EXPECT_GT(Peak(std::vector<int16_t>(all.end() - 4410, all.end()), 1, 0), 10000);
}

TEST(OggDecoder, ADecoderErrorEndsTheStream) {
  const auto first = testsound::Ogg(1, 44100, 22050, testsound::Sine(441, 44100), 1);
  auto second = testsound::Ogg(1, 44100, 22050, testsound::Sine(441, 44100), 2);
  // A chained stream read straight through: the second link's identification header reads well as a
  // page (its checksum is set again) but names a Vorbis version that does not exist.
  std::vector<uint8_t> good = first;
  // Copied before the header is altered below, so this chain keeps a valid second link.
  good.insert(good.end(), second.begin(), second.end());
  // Past the 27-byte page header and its single length byte, the packet starts with a type byte
  // and the six letters "vorbis"; the version follows at offset 7.
  second[27 + 1 + 7] = 1;
  // The page points into the vector, so the new checksum is written there in place; the bad chain
  // must be put together after that. The body length is the single length byte at offset 27.
  ogg_page page{second.data(), 27 + second[26], second.data() + 27 + second[26], second[27]};
  ogg_page_checksum_set(&page);
  std::vector<uint8_t> bad = first;
  bad.insert(bad.end(), second.begin(), second.end());

  std::vector<uint8_t> buffer(44100 * 2 * 2);
  {
    auto d = OpenOgg(good, false);
    ASSERT_TRUE(d);
    bool ended = false;
    // Both links are delivered by one read: 22050 + 22050 frames of 2 bytes, half of the buffer.
    EXPECT_EQ(ReadOggData(*d, buffer.data(), static_cast<int32_t>(buffer.size()), false, ended), 44100 * 2);
    EXPECT_TRUE(ended);
  }
  {
    auto d = OpenOgg(bad, false);
    ASSERT_TRUE(d);
    bool ended = false;
    // Looping was asked for, yet the error ends the stream; the first link's 44100 bytes are still
    // returned and the rest of the buffer is silenced.
    EXPECT_EQ(ReadOggData(*d, buffer.data(), static_cast<int32_t>(buffer.size()), true, ended), 22050 * 2);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(std::all_of(buffer.begin() + 22050 * 2, buffer.end(), [](uint8_t b) { return b == 0; }));
  }
}

TEST(OggDecoder, RefusesWhatIsNotOggVorbis) {
  EXPECT_FALSE(OpenOgg({}));
  EXPECT_FALSE(OpenOgg(testsound::Wave(PcmFormat{1, 44100, 16}, testsound::Pcm16(std::vector<int16_t>(100, 5)))));
  const auto file = testsound::Ogg(1, 44100, 1000, testsound::Sine(441, 44100));
  // The first 200 bytes begin as a proper Ogg stream but stop before the Vorbis headers are
  // complete.
  EXPECT_FALSE(OpenOgg(std::vector<uint8_t>(file.begin(), file.begin() + 200)));
  // A rate the buffers do not take.
  EXPECT_FALSE(OpenOgg(testsound::Ogg(1, 192000, 1000, testsound::Sine(441, 192000))));
}

// Debian's desktop sounds (sound-theme-freedesktop): Ogg Vorbis from another encoder.
TEST(OggDecoder, DecodesTheDesktopsSounds) {
  const auto files = testsound::FilesIn("/usr/share/sounds/freedesktop/stereo", ".oga");
  if (files.empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
  for (const auto& [path, file] : files) {
    SCOPED_TRACE(path);
    auto d = OpenOgg(file);
    ASSERT_TRUE(d);
    const PcmFormat f = elSound::OggFormat(*d);
    // Two files have known formats to compare with; the others only need to decode in full and be
    // audible.
    if (path.ends_with("/bell.oga")) {
      EXPECT_EQ(f, (PcmFormat{2, 44100, 16}));
    }
    if (path.ends_with("/audio-test-signal.oga")) {
      EXPECT_EQ(f, (PcmFormat{1, 48000, 16}));
    }
    const int64_t total = elSound::OggTotalFrames(*d);
    ASSERT_GT(total, 0);
    std::vector<uint8_t> pcm(static_cast<size_t>(total * f.frameBytes()));
    bool ended = true;
    EXPECT_EQ(ReadOggData(*d, pcm.data(), static_cast<int32_t>(pcm.size()), false, ended),
              static_cast<int32_t>(pcm.size()));
    EXPECT_FALSE(ended);
    EXPECT_GT(Peak(Samples(pcm, pcm.size()), f.channels, 0), 500);
    EXPECT_EQ(ReadOggData(*d, pcm.data(), 64, false, ended), 0);
    EXPECT_TRUE(ended);
  }
}

}  // namespace
