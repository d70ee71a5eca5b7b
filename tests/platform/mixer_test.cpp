/*
 * Checks the software mixer sample by sample through FakeAudio, with no sound device. A test
 * creates buffers or streams, sets their state, plays them, and renders a number of output frames
 * at 44100 a second; rendering is what moves the play positions on. Results are read from the
 * rendered frames, from each buffer's status and from the queue of end notices. Since successive
 * renders continue where the last one stopped, the order of calls within a test matters.
 */
#include "platform/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "support/fake_audio.h"
#include "support/sound_files.h"

namespace platform {
namespace {

constexpr PcmFormat kMono16{1, 44100, 16};
constexpr PcmFormat kStereo16{2, 44100, 16};
constexpr PcmFormat kMono8{1, 44100, 8};
constexpr PcmFormat kStereo8{2, 44100, 8};

PcmFormat At(PcmFormat f, int32_t rate) {
  f.rate = rate;
  return f;
}

std::vector<uint8_t> Pcm(std::vector<int16_t> samples) { return testsound::Pcm16(samples); }

// Wider than a sample, so expected values can be written as plain int sums.
struct Frame {
  int32_t left, right;
  bool operator==(const Frame&) const = default;
};
// Lets a failed comparison print the frames as number pairs.
std::ostream& operator<<(std::ostream& os, const Frame& f) { return os << "(" << f.left << ", " << f.right << ")"; }

// Splits the interleaved samples into left and right pairs. Each call moves the playing buffers on
// by that many frames.
std::vector<Frame> Render(FakeAudio& audio, int32_t frames) {
  const std::vector<int16_t> out = audio.frames(frames);
  std::vector<Frame> f;
  for (size_t j = 0; j < out.size(); j += 2) f.push_back({out[j], out[j + 1]});
  return f;
}

std::vector<Frame> Both(std::vector<int32_t> samples) {
  std::vector<Frame> f;
  for (int32_t s : samples) f.push_back({s, s});
  return f;
}

// Empties the queue, so a later call returns only the notices that came after this one.
std::vector<AudioNotice> Notices(AudioOutput& audio) {
  std::vector<AudioNotice> out;
  AudioNotice n;
  while (audio.pollNotice(n)) out.push_back(n);
  return out;
}

// A refused handle fails the test here, and the caller then gets a status with its default values.
BufferStatus StatusOf(AudioOutput& audio, SoundBuffer b) {
  BufferStatus s;
  EXPECT_TRUE(audio.status(b, s));
  return s;
}

TEST(Mixer, EveryFormatPlaysSampleForSampleAndMonoOnBothSides) {
  struct Case {
    const char* name;
    PcmFormat format;
    std::vector<uint8_t> pcm;
    std::vector<Frame> expected;
  };
  // 8-bit samples are unsigned with silence at 128, and become (value - 128) * 256: 0 gives
  // -32768, 129 gives 256 and 255 gives 32512. 16-bit samples pass unchanged.
  const Case cases[] = {
      {"mono 16", kMono16, Pcm({100, -200, 300, 32767, -32768}),
       Both({100, -200, 300, 32767, -32768})},
      {"stereo 16", kStereo16, Pcm({100, -100, 200, -200, 300, -300}), {{100, -100}, {200, -200}, {300, -300}}},
      {"mono 8", kMono8, {0, 128, 255, 1}, Both({-32768, 0, 32512, -32512})},
      {"stereo 8", kStereo8, {128, 129, 0, 255}, {{0, 256}, {-32768, 32512}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAudio audio;
    const SoundBuffer b = audio.createBuffer(c.format, c.pcm);
    ASSERT_NE(b, 0u);
    EXPECT_FALSE(StatusOf(audio, b).playing);
    ASSERT_TRUE(audio.play(b, false));
    std::vector<Frame> expected = c.expected;
    // Three frames of silence past the end make sure the buffer stops instead of repeating or
    // holding its last sample.
    expected.insert(expected.end(), 3, Frame{0, 0});
    EXPECT_EQ(Render(audio, static_cast<int32_t>(expected.size())), expected);
    // Played to its end: stopped, back at the start, and the engine is told once.
    const BufferStatus s = StatusOf(audio, b);
    EXPECT_FALSE(s.playing);
    EXPECT_EQ(s.playPosition, 0u);
    const std::vector<AudioNotice> n = Notices(audio);
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].buffer, b);
    EXPECT_EQ(n[0].kind, AudioNotice::Kind::ended);
  }
}

// Volume and pan are in hundredths of a decibel, so the gain is 10^(value / 2000): -600 gives
// 0.50119. Pan weakens one side on top of the volume; with volume -600 and pan -1400 the right
// side is at -2000, a gain of 0.1. At -10000 the gain is exactly 0, not the tiny value of the
// formula.
TEST(Mixer, VolumeAndPanFollowTheDecibelLaw) {
  struct Case {
    int32_t volume, pan;
    double left, right;
    int32_t keptVolume, keptPan;
  };
  const Case cases[] = {
      {0, 0, 1.0, 1.0, 0, 0},
      {-600, 0, 0.50119, 0.50119, -600, 0},
      {-1001, 0, 0.31587, 0.31587, -1001, 0},
      {-2000, 0, 0.1, 0.1, -2000, 0},
      {-10000, 0, 0.0, 0.0, -10000, 0},
      {-15000, 0, 0.0, 0.0, -10000, 0},   // below the range: silence
      {500, 0, 1.0, 1.0, 0, 0},           // above: full
      {0, -600, 1.0, 0.50119, 0, -600},   // towards the left lowers the right only
      {0, 2000, 0.1, 1.0, 0, 2000},       // and the other way round
      {-600, -1400, 0.50119, 0.1, -600, -1400},
      {0, 10000, 0.0, 1.0, 0, 10000},
      {0, -12000, 1.0, 0.0, 0, -10000},
  };
  constexpr int32_t kLevel = 20000;
  for (const Case& c : cases) {
    // Both a mono and a stereo source, each at the output rate and resampled.
    for (const PcmFormat& f : {kMono16, kStereo16, At(kMono16, 22050), At(kStereo16, 11025)}) {
      SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan << ", " << f.channels
                                      << " channels at " << f.rate);
      FakeAudio audio;
      // With every sample equal, interpolation changes nothing and the output shows the gain
      // alone.
      const SoundBuffer b = audio.createBuffer(f, Pcm(std::vector<int16_t>(64 * f.channels, kLevel)));
      ASSERT_TRUE(audio.setVolume(b, c.volume));
      ASSERT_TRUE(audio.setPan(b, c.pan));
      ASSERT_TRUE(audio.play(b, true));
      for (const Frame& out : Render(audio, 40)) {
        EXPECT_NEAR(out.left, kLevel * c.left, 1.0);
        EXPECT_NEAR(out.right, kLevel * c.right, 1.0);
      }
      const BufferStatus s = StatusOf(audio, b);
      // The status reports the value after limiting to the range, so 500 reads back as 0 and
      // -15000 as -10000.
      EXPECT_EQ(s.volume, c.keptVolume);
      EXPECT_EQ(s.pan, c.keptPan);
    }
  }
  EXPECT_FLOAT_EQ(volumeGain(-600), 0.5011872f);
  EXPECT_FLOAT_EQ(volumeGain(-1001), 0.3158639f);
  EXPECT_FLOAT_EQ(volumeGain(-2000), 0.1f);
}

TEST(Mixer, LoopsWrapAndLeadIntoTheFirstFrameWhileOneShotsHoldTheLast) {
  {
    FakeAudio audio;
    const SoundBuffer b = audio.createBuffer(kMono16, Pcm({10, 20, 30, 40, 50}));
    audio.play(b, true);
    EXPECT_EQ(Render(audio, 12), Both({10, 20, 30, 40, 50, 10, 20, 30, 40, 50, 10, 20}));
    EXPECT_TRUE(StatusOf(audio, b).playing);
    // Twelve frames of a five-frame loop end on frame 2, which is byte 4 in mono 16-bit.
    EXPECT_EQ(StatusOf(audio, b).playPosition, 4u);
    EXPECT_TRUE(Notices(audio).empty());
  }
  // At half the output rate every second frame lies between two samples.
  const std::vector<uint8_t> ramp = Pcm({0, 1000, 2000, 3000});
  {
    FakeAudio audio;
    const SoundBuffer b = audio.createBuffer(At(kMono16, 22050), ramp);
    audio.play(b, true);
    // After 3000 the loop interpolates towards the first sample, 0, which gives 1500.
    EXPECT_EQ(Render(audio, 10), Both({0, 500, 1000, 1500, 2000, 2500, 3000, 1500, 0, 500}));
  }
  {
    FakeAudio audio;
    const SoundBuffer b = audio.createBuffer(At(kMono16, 22050), ramp);
    audio.play(b, false);
    // A one-shot has no next sample at its end, so the last half step repeats 3000. Four source
    // frames fill eight output frames, and silence follows.
    EXPECT_EQ(Render(audio, 10), Both({0, 500, 1000, 1500, 2000, 2500, 3000, 3000, 0, 0}));
    EXPECT_EQ(Notices(audio).size(), 1u);
  }
  // A loop shorter than one output step still wraps every frame.
  {
    FakeAudio audio;
    const SoundBuffer b = audio.createBuffer(At(kMono16, 88200), Pcm({7}));
    audio.play(b, true);
    EXPECT_EQ(Render(audio, 3), Both({7, 7, 7}));
  }
}

TEST(Mixer, FrequencyChangesTheStepFromTheNextFrameOn) {
  FakeAudio audio;
  std::vector<int16_t> ramp;
  for (int16_t s = 0; s < 1600; s += 100) ramp.push_back(s);
  const SoundBuffer b = audio.createBuffer(kMono16, Pcm(ramp));
  audio.play(b, false);
  EXPECT_EQ(Render(audio, 2), Both({0, 100}));
  ASSERT_TRUE(audio.setFrequency(b, 88200));
  // Two frames at step 1 left the position at frame 2. Step 2 plays 200, 400 and 600 and leaves it
  // at frame 8, from where step 0.25 starts at 800. A change of frequency must keep the position,
  // fraction included.
  EXPECT_EQ(Render(audio, 3), Both({200, 400, 600}));
  ASSERT_TRUE(audio.setFrequency(b, 11025));
  EXPECT_EQ(Render(audio, 5), Both({800, 825, 850, 875, 900}));
  EXPECT_EQ(StatusOf(audio, b).frequency, 11025);

  // A refused frequency leaves the current one in place; both limits themselves belong to the
  // range.
  EXPECT_FALSE(audio.setFrequency(b, kFrequencyMin - 1));
  EXPECT_FALSE(audio.setFrequency(b, kFrequencyMax + 1));
  EXPECT_EQ(StatusOf(audio, b).frequency, 11025);
  EXPECT_TRUE(audio.setFrequency(b, kFrequencyMin));
  EXPECT_TRUE(audio.setFrequency(b, kFrequencyOriginal));
  EXPECT_EQ(StatusOf(audio, b).frequency, 44100);

  // The original frequency is the rate the buffer was created with, here 22050, and not the
  // output's 44100.
  const SoundBuffer slow = audio.createBuffer(At(kMono16, 22050), Pcm({1, 2}));
  EXPECT_EQ(StatusOf(audio, slow).frequency, 22050);
  audio.setFrequency(slow, 30000);
  audio.setFrequency(slow, kFrequencyOriginal);
  EXPECT_EQ(StatusOf(audio, slow).frequency, 22050);
}

TEST(Mixer, PositionsAreWholeFramesOfTheBuffersFormat) {
  FakeAudio audio;
  const PcmFormat f = At(kStereo16, 22050);
  const SoundBuffer b = audio.createStream(f, 88200);  // one second
  BufferStatus s = StatusOf(audio, b);
  EXPECT_EQ(s.bytes, 88200u);
  EXPECT_EQ(s.format, f);
  EXPECT_EQ(s.writePosition, s.playPosition);

  audio.play(b, true);
  Render(audio, 1000);
  s = StatusOf(audio, b);
  EXPECT_EQ(s.playPosition, 2000u);  // 500 frames of 4 bytes
  EXPECT_EQ(s.writePosition, 2004u);  // the frame the interpolation reads next
  // A device that has taken a period ahead puts the safe place behind it.
  audio.setDeviceLead(1024);
  // At half the output rate the lead of 1024 output frames covers 512 source frames. One more is
  // added for the frame interpolation reads next, which makes 513.
  EXPECT_EQ(StatusOf(audio, b).writePosition, 2000u + 513u * 4u);

  // Byte 88199 lies inside the last frame and is rounded down to its start, 88196. That is frame
  // 22049 of 22050, so 513 frames on wraps to frame 512. A position equal to the size is refused.
  EXPECT_TRUE(audio.setPosition(b, 88199));
  EXPECT_EQ(StatusOf(audio, b).playPosition, 88196u);
  EXPECT_EQ(StatusOf(audio, b).writePosition, 512u * 4u);  // wraps round the end
  EXPECT_FALSE(audio.setPosition(b, 88200));

  audio.stop(b);
  s = StatusOf(audio, b);
  EXPECT_FALSE(s.playing);
  EXPECT_EQ(s.playPosition, 88196u);  // a stop leaves the position where it is
  EXPECT_EQ(s.writePosition, s.playPosition);
  Render(audio, 10);
  EXPECT_EQ(StatusOf(audio, b).playPosition, 88196u);
  // Playing resumes from the kept position. One source frame is left, which lasts two output
  // frames at this rate, so the buffer ends within the three rendered.
  audio.play(b, false);
  EXPECT_EQ(Render(audio, 3), (std::vector<Frame>{{0, 0}, {0, 0}, {0, 0}}));
  EXPECT_FALSE(StatusOf(audio, b).playing);
}

TEST(Mixer, StreamHalvesAreRewrittenWhileTheBufferPlays) {
  FakeAudio audio;
  // The odd last byte is dropped, since a buffer holds whole frames; a new stream is silent until
  // written.
  const SoundBuffer b = audio.createStream(kMono16, 17);  // 8 whole frames
  ASSERT_NE(b, 0u);
  EXPECT_EQ(StatusOf(audio, b).bytes, 16u);
  audio.play(b, true);
  EXPECT_EQ(Render(audio, 2), Both({0, 0}));
  audio.setPosition(b, 0);
  // Write offsets are in bytes, so each half of this stream is 8 bytes or four frames. Each write
  // here goes to the half that is about to be played.
  ASSERT_TRUE(audio.write(b, 0, Pcm({1, 2, 3, 4})));
  EXPECT_EQ(Render(audio, 4), Both({1, 2, 3, 4}));
  ASSERT_TRUE(audio.write(b, 8, Pcm({5, 6, 7, 8})));
  EXPECT_EQ(Render(audio, 4), Both({5, 6, 7, 8}));
  ASSERT_TRUE(audio.write(b, 0, Pcm({9, 10, 11, 12})));
  // The second half was not rewritten, so its old 5 and 6 are heard again after the new frames.
  EXPECT_EQ(Render(audio, 6), Both({9, 10, 11, 12, 5, 6}));

  // Four bytes at offset 14 would end at 18 in a buffer of 16, so the whole write is refused, not
  // cut to fit.
  EXPECT_FALSE(audio.write(b, 14, Pcm({1, 2})));
  EXPECT_FALSE(audio.write(b, 0xFFFFFFF0u, Pcm({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17})));
  // An empty write exactly at the end is accepted.
  EXPECT_TRUE(audio.write(b, 16, {}));
  // The last frame still holds 8, which shows that the refused write did not store even the part
  // that would have fitted.
  EXPECT_EQ(Render(audio, 2), Both({7, 8}));
}

TEST(Mixer, DuplicatesShareTheBytesAndKeepTheirOwnState) {
  FakeAudio audio;
  const SoundBuffer a = audio.createBuffer(kMono16, Pcm({1, 2, 3, 4}));
  audio.setVolume(a, -2000);
  audio.setPan(a, 300);
  audio.setFrequency(a, 22050);
  audio.play(a, true);
  // The duplicate takes over volume, pan and frequency as they are now, but starts out stopped at
  // position 0 although its source is playing.
  const SoundBuffer b = audio.duplicate(a);
  ASSERT_NE(b, 0u);
  ASSERT_NE(b, a);
  BufferStatus s = StatusOf(audio, b);
  EXPECT_FALSE(s.playing);
  EXPECT_EQ(s.playPosition, 0u);
  EXPECT_EQ(s.volume, -2000);
  EXPECT_EQ(s.pan, 300);
  EXPECT_EQ(s.frequency, 22050);

  audio.stop(a);
  audio.setPosition(a, 0);
  // Neutral settings on both, so the sums below are of plain sample values.
  for (SoundBuffer x : {a, b}) {
    audio.setVolume(x, 0);
    audio.setPan(x, 0);
    audio.setFrequency(x, kFrequencyOriginal);
  }
  // Byte 4 is frame 2, so b plays 3 and 4 over the 1 and 2 of a. Both then end and return to the
  // start, which is why b plays from its first frame further down.
  audio.setPosition(b, 4);
  audio.play(a, false);
  audio.play(b, false);
  EXPECT_EQ(Render(audio, 5), Both({1 + 3, 2 + 4, 3, 4, 0}));

  // Bytes written through one are heard through the other, also once the first is gone.
  audio.write(a, 0, Pcm({50, 60}));
  // The shared bytes must live until the last buffer using them is released.
  audio.release(a);
  audio.play(b, false);
  EXPECT_EQ(Render(audio, 5), Both({50, 60, 3, 4, 0}));
  EXPECT_EQ(audio.duplicate(a), 0u);
}

TEST(Mixer, HandlesAreCheckedAndSlotsRunOut) {
  FakeAudio audio;
  const std::vector<uint8_t> pcm = Pcm({1, 2});
  const SoundBuffer b = audio.createBuffer(kMono16, pcm);
  audio.release(b);
  BufferStatus s;
  // A marker value: a failed status call must leave the caller's struct untouched.
  s.bytes = 1234;
  // A released handle, the 0 that failed creations return, and a value that was not handed out
  // must all be refused alike.
  for (SoundBuffer gone : {b, SoundBuffer{0}, SoundBuffer{0xFFFFFFFFu}}) {
    EXPECT_FALSE(audio.play(gone, false));
    EXPECT_FALSE(audio.stop(gone));
    EXPECT_FALSE(audio.setPosition(gone, 0));
    EXPECT_FALSE(audio.setVolume(gone, 0));
    EXPECT_FALSE(audio.setPan(gone, 0));
    EXPECT_FALSE(audio.setFrequency(gone, 44100));
    EXPECT_FALSE(audio.write(gone, 0, pcm));
    EXPECT_FALSE(audio.status(gone, s));
    audio.release(gone);
  }
  EXPECT_EQ(s.bytes, 1234u);

  // Every slot in use: the next creation is refused; the old handle of a reused slot stays dead.
  std::vector<SoundBuffer> all;
  // The released b left its slot free, so exactly kMaxBuffers creations succeed, and one of them
  // reuses that slot.
  for (int32_t i = 0; i < Mixer::kMaxBuffers; ++i) all.push_back(audio.createBuffer(kMono16, pcm));
  EXPECT_EQ(std::count(all.begin(), all.end(), 0u), 0);
  EXPECT_EQ(audio.createBuffer(kMono16, pcm), 0u);
  EXPECT_EQ(audio.createStream(kMono16, 2), 0u);
  EXPECT_EQ(audio.duplicate(all[0]), 0u);
  EXPECT_FALSE(audio.play(b, false));
  // With all others in use, the new buffer can only take this slot. The old handle must still
  // fail, so a handle has to tell apart successive users of one slot.
  audio.release(all[5]);
  EXPECT_NE(audio.createBuffer(kMono16, pcm), 0u);
  EXPECT_FALSE(audio.play(all[5], false));

  // open() and close() start from nothing.
  audio.open();
  EXPECT_FALSE(audio.play(all[6], false));
  // The slots were full before open(), so a successful creation shows they were freed as well.
  EXPECT_NE(audio.createBuffer(kMono16, pcm), 0u);
}

TEST(Mixer, CreationRefusesWhatItCannotPlay) {
  FakeAudio audio;
  const std::vector<uint8_t> pcm = Pcm({1, 2, 3, 4});
  // Playable formats have one or two channels, 8 or 16 bits, and a rate within the limits; each
  // entry breaks one of these.
  const PcmFormat bad[] = {
      {3, 44100, 16}, {0, 44100, 16}, {1, 44100, 24}, {1, 44100, 0}, {1, kFrequencyMin - 1, 16},
      {1, kFrequencyMax + 1, 16},
  };
  for (const PcmFormat& f : bad) {
    SCOPED_TRACE(testing::Message() << f.channels << " channels, " << f.bits << " bits at " << f.rate);
    EXPECT_EQ(audio.createBuffer(f, pcm), 0u);
    EXPECT_EQ(audio.createStream(f, 8), 0u);
  }
  EXPECT_EQ(audio.createBuffer(kMono16, {}), 0u);
  EXPECT_EQ(audio.createBuffer(kStereo16, std::vector<uint8_t>{1, 2, 3}), 0u);  // no whole frame
  EXPECT_EQ(audio.createStream(kStereo16, 3), 0u);
  // Refused by its size, before anything is allocated.
  EXPECT_EQ(audio.createStream(kStereo16, kMaxBufferBytes + 4), 0u);
  // The limits themselves are valid rates, as the two just outside them above are not.
  EXPECT_NE(audio.createBuffer(At(kMono8, kFrequencyMin), pcm), 0u);
  EXPECT_NE(audio.createBuffer(At(kMono8, kFrequencyMax), pcm), 0u);

  // Five bytes hold two whole 16-bit frames; the odd byte is dropped.
  const SoundBuffer cut = audio.createBuffer(kMono16, std::vector<uint8_t>{1, 0, 2, 0, 3});
  EXPECT_EQ(StatusOf(audio, cut).bytes, 4u);
}

TEST(Mixer, LoudSumsClipAtFullScale) {
  FakeAudio audio;
  const SoundBuffer a = audio.createBuffer(kStereo16, Pcm({30000, -30000, 20000, 5}));
  const SoundBuffer b = audio.createBuffer(kStereo16, Pcm({30000, -30000, -25000, 7}));
  audio.play(a, false);
  audio.play(b, false);
  // Voices are summed wider than 16 bits and clipped afterwards: 60000 becomes 32767 and -60000
  // becomes -32768, where a 16-bit sum would wrap to the other sign.
  EXPECT_EQ(Render(audio, 2), (std::vector<Frame>{{32767, -32768}, {-5000, 12}}));
}

TEST(Mixer, MutedOutputIsSilentWhileBuffersPlayOn) {
  FakeAudio audio;
  const SoundBuffer b = audio.createBuffer(kMono16, Pcm({1, 2, 3, 4, 5, 6}));
  audio.play(b, false);
  audio.setMuted(true);
  EXPECT_EQ(Render(audio, 3), Both({0, 0, 0}));
  // Three muted frames still moved the position by three frames of two bytes, so the sound goes on
  // with 4 once unmuted.
  EXPECT_EQ(StatusOf(audio, b).playPosition, 6u);
  audio.setMuted(false);
  EXPECT_EQ(Render(audio, 4), Both({4, 5, 6, 0}));
  // A muted one-shot still ends and tells.
  audio.play(b, false);
  audio.setMuted(true);
  Render(audio, 7);
  // One notice is from the audible end above, the other from the muted one; none were taken in
  // between.
  EXPECT_EQ(Notices(audio).size(), 2u);
}

// Moving on without mixing (the silent output) and mixing come to the same positions, ends and notices,
// whatever the rates, loop lengths and the pieces the time comes in.
TEST(Mixer, AdvanceComesToWhereRenderComes) {
  struct Voice {
    PcmFormat format;
    int32_t frames;
    bool loop;
    int32_t volume;
  };
  // The mix covers steps below, at and above one, loops of two, three and seven frames, and a
  // silent voice, which must move on like the others.
  const Voice voices[] = {
      {kMono16, 3000, true, 0},        {At(kMono16, 22050), 1500, false, 0},
      {At(kStereo16, 11025), 7, true, 0}, {At(kStereo8, 48000), 4000, false, 0},
      {At(kMono8, 100), 2, true, 0},    {At(kMono16, 100000), 3, true, 0},
      {At(kMono16, 31999), 2500, false, -10000}, {At(kStereo16, 44101), 4409, true, -300},
  };
  FakeAudio mixed, skipped;
  std::vector<SoundBuffer> handles;
  for (FakeAudio* audio : {&mixed, &skipped}) {
    // Only the second mixer's handles are kept and then used for both, so the same creations in
    // the same order must give the same handles.
    handles.clear();
    for (const Voice& v : voices) {
      const SoundBuffer b = audio->createStream(v.format, static_cast<uint32_t>(v.frames * v.format.frameBytes()));
      audio->setVolume(b, v.volume);
      audio->play(b, v.loop);
      handles.push_back(b);
    }
  }
  // The pieces add up to 2317 frames and the rest is rendered in one go, so this mixer and the
  // advanced one both move exactly 6000 frames.
  int32_t left = 6000;
  for (int32_t piece : {1, 511, 512, 513, 777, 3}) {
    Render(mixed, piece);
    left -= piece;
  }
  Render(mixed, left);
  skipped.advance(2500);
  skipped.advance(1);
  skipped.advance(3499);
  for (size_t i = 0; i < handles.size(); ++i) {
    SCOPED_TRACE(i);
    const BufferStatus a = StatusOf(mixed, handles[i]), b = StatusOf(skipped, handles[i]);
    EXPECT_EQ(a.playing, b.playing);
    EXPECT_EQ(a.playPosition, b.playPosition);
  }
  std::vector<SoundBuffer> endedMixed, endedSkipped;
  for (const AudioNotice& n : Notices(mixed)) endedMixed.push_back(n.buffer);
  for (const AudioNotice& n : Notices(skipped)) endedSkipped.push_back(n.buffer);
  // The order of notices may depend on how the time was cut up, so only the set of ended buffers
  // is compared.
  std::sort(endedMixed.begin(), endedMixed.end());
  std::sort(endedSkipped.begin(), endedSkipped.end());
  // These are the one-shots. They last about 3000, 3675 and 3446 output frames, so all end within
  // the 6000.
  std::vector<SoundBuffer> ended{handles[1], handles[3], handles[6]};
  std::sort(ended.begin(), ended.end());
  EXPECT_EQ(endedMixed, ended);
  EXPECT_EQ(endedSkipped, endedMixed);
}

// The vector form of the runs (where the machine has it) gives the frame-by-frame mix to the bit: every
// layout, slow, straight and fast steps, centred and panned, up to the last frames and round loops.
TEST(Mixer, WideMixingGivesTheFrameByFrameSamples) {
  std::vector<int16_t> noise(2 * 1500);
  // A fixed seed gives the same noise on every run. The unsigned product wraps by definition, and
  // the upper 16 bits become the sample.
  uint32_t seed = 7;
  for (int16_t& s : noise) {
    seed = seed * 214013u + 2531011u;
    s = static_cast<int16_t>(seed >> 16);
  }
  const std::vector<uint8_t> bytes = Pcm(noise);
  struct Voice {
    PcmFormat format;
    size_t frames;
    int32_t frequency;
    int32_t pan;
    bool loop;
  };
  // The formats all say 44100; the frequency column sets the actual step, such as 22050 for half a
  // frame per output frame.
  const Voice voices[] = {
      {kMono16, 1000, 22050, 0, false},      {kMono16, 999, 30001, -700, true},
      {kStereo16, 700, 11025, 0, true},      {kStereo16, 650, 96000, 1200, false},
      {kMono8, 1500, 44000, 0, true},        {kMono8, 1499, 100000, 300, false},
      {kStereo8, 1203, 8000, -2500, true},   {kStereo8, 1100, 48000, 0, false},
      {kMono16, 9, 7000, 0, true},           {kStereo16, 17, 100, 0, false},
      {kMono16, 1000, 44100, 0, true},       {kStereo8, 777, 44100, 900, false},
  };
  std::vector<Frame> out[2];
  for (int wide = 0; wide < 2; ++wide) {
    FakeAudio audio;
    audio.setWideMixing(wide == 1);
    for (const Voice& v : voices) {
      const size_t n = v.frames * static_cast<size_t>(v.format.frameBytes());
      // All voices read the start of the same 6000 bytes of noise; n has to stay within them, and
      // the longest voice needs 2800.
      const SoundBuffer b = audio.createBuffer(v.format, std::span(bytes).first(n));
      audio.setFrequency(b, v.frequency);
      audio.setPan(b, v.pan);
      audio.setVolume(b, -300);
      audio.play(b, v.loop);
    }
    // Long enough for every one-shot to end; the slowest, 17 frames at 100 a second, lasts 7497
    // output frames.
    out[wide] = Render(audio, 9000);
  }
  // The sizes must match before frames are compared by index, and the loop stops at the first
  // frame that differs.
  ASSERT_EQ(out[0].size(), out[1].size());
  for (size_t j = 0; j < out[0].size(); ++j) ASSERT_EQ(out[0][j], out[1][j]) << "frame " << j;
}

TEST(FakeAudio, RecordsWhatChangesAndRefusesCreationsWhenTold) {
  FakeAudio audio;
  // Counts creations to refuse: the first one fails and the next works again.
  audio.failCreations = 1;
  EXPECT_EQ(audio.createBuffer(kMono16, Pcm({1, 2})), 0u);
  const SoundBuffer b = audio.createStream(kMono16, 8);
  ASSERT_NE(b, 0u);
  audio.setVolume(b, -1001);
  audio.write(b, 2, Pcm({5}));
  audio.play(b, true);
  BufferStatus s;
  audio.status(b, s);
  using Op = FakeAudio::Op;
  // The refused creation is listed too, with handle 0 and its size of 4 bytes. A write lists its
  // offset and then its size, and play lists the loop flag as 1. Reading the status leaves no
  // entry.
  EXPECT_EQ(audio.calls, (std::vector<FakeAudio::Call>{{Op::createBuffer, 0, 4},
                                                       {Op::createStream, b, 8},
                                                       {Op::setVolume, b, -1001},
                                                       {Op::write, b, 2, 2},
                                                       {Op::play, b, 1}}));
  EXPECT_EQ(audio.callsOf(Op::play).size(), 1u);
  // The 5 was written at byte 2, which is frame 1. Its gain of about 0.316 gives 1.58, which is
  // rounded to 2 and not cut to 1.
  EXPECT_EQ(audio.frames(2), (std::vector<int16_t>{0, 0, 2, 2}));  // 5 at -10.01 dB
}

}  // namespace
}  // namespace platform
