/*
 * Drives the SDL audio output through its public calls: first on SDL's dummy driver with a clock
 * the test moves by hand, then on SDL's disk driver, where a device thread mixes into a file in
 * the temporary directory. The driver has to be chosen through the environment before open(),
 * since SDL reads it when audio starts. One disk test compares the written samples with those it
 * played; the other runs the engine's calls against the callback for 300 ms.
 */
#include "platform/sdl_audio.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine_clock.h"
#include "support/fakes.h"
#include "support/sound_files.h"

namespace platform {
namespace {

// Sets SDL's audio driver (and the file of its disk driver) for one test and puts them back after.
class DriverScope {
 public:
  DriverScope(const char* driver, const std::string& diskFile = {}) {
    save("SDL_AUDIODRIVER", driver_);
    save("SDL_DISKAUDIOFILE", file_);
    setenv("SDL_AUDIODRIVER", driver, 1);
    if (!diskFile.empty()) setenv("SDL_DISKAUDIOFILE", diskFile.c_str(), 1);
  }
  ~DriverScope() {
    restore("SDL_AUDIODRIVER", driver_);
    restore("SDL_DISKAUDIOFILE", file_);
  }

 private:
  // The value is copied because a later setenv may invalidate getenv's pointer. An unset variable
  // leaves the optional empty, which restore() turns into unsetenv rather than an empty string.
  static void save(const char* name, std::optional<std::string>& to) {
    if (const char* v = std::getenv(name)) to = v;
  }
  static void restore(const char* name, const std::optional<std::string>& from) {
    if (from) setenv(name, from->c_str(), 1);
    else unsetenv(name);
  }
  std::optional<std::string> driver_, file_;
};

TEST(SdlAudio, TheDummyDriverGivesASilentOutputThatKeepsTime) {
  DriverScope driver("dummy");
  FakeClock clock;
  SdlAudio audio(clock);
  ASSERT_TRUE(audio.open());
  EXPECT_FALSE(audio.audible());
  const SoundBuffer b = audio.createStream(PcmFormat{2, 44100, 16}, 44100 * 4);
  audio.play(b, false);
  clock.advance(500);
  BufferStatus s;
  ASSERT_TRUE(audio.status(b, s));
  // Positions count bytes: 500 ms at 44100 Hz is 22050 frames of 4 bytes, or 88200.
  EXPECT_EQ(s.playPosition, 22050u * 4);
  audio.close();
  EXPECT_FALSE(audio.status(b, s));
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

// SDL's disk driver runs a real device thread that writes what the callback mixes into a file.
TEST(SdlAudio, TheDeviceCallbackPlaysTheMix) {
  const std::string file =
      (std::filesystem::temp_directory_path() / ("tovek-audio-" + std::to_string(getpid()) + ".raw")).string();
  std::vector<int16_t> samples;
  // Values run from 1 to 20000 and are never zero, so the first non-zero value in the file marks
  // the start of the sound.
  for (int j = 0; j < 4410; ++j) samples.push_back(static_cast<int16_t>(1 + (j * 37) % 20000));
  {
    // This block ends before the file is read, so the device is closed and the environment
    // restored by then.
    DriverScope driver("disk", file);
    MachineClock clock;
    SdlAudio audio(clock);
    ASSERT_TRUE(audio.open());
    if (!audio.audible()) GTEST_SKIP() << "SDL has no disk audio driver here";
    const SoundBuffer b = audio.createBuffer(PcmFormat{1, 44100, 16}, testsound::Pcm16(samples));
    ASSERT_TRUE(audio.play(b, false));
    // The notice comes back through the queue once the callback has mixed the whole buffer.
    AudioNotice n;
    bool ended = false;
    const uint32_t start = clock.milliseconds();
    while (!(ended = audio.pollNotice(n)) && clock.milliseconds() - start < 5000) clock.sleep(5);
    ASSERT_TRUE(ended);
    EXPECT_EQ(n.buffer, b);
    BufferStatus s;
    ASSERT_TRUE(audio.status(b, s));
    EXPECT_FALSE(s.playing);
    audio.close();
    EXPECT_FALSE(audio.audible());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  }
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(file);
  std::vector<int16_t> out(raw.size() / 2);
  std::memcpy(out.data(), raw.data(), out.size() * 2);
  size_t first = 0;
  while (first < out.size() && out[first] == 0) ++first;
  // Each mono sample goes to left and right, so 4410 samples take 8820 values after the leading
  // silence. The check also keeps the loop's indexes in range.
  ASSERT_LE(first + samples.size() * 2, out.size());
  for (size_t j = 0; j < samples.size(); ++j) {
    ASSERT_EQ(out[first + 2 * j], samples[j]) << j;
    ASSERT_EQ(out[first + 2 * j + 1], samples[j]) << j;
  }
}

// The engine's calls and the device's callback at once: buffers made, rewritten, reshaped and released
// while the callback mixes them (the sanitizer build catches a buffer freed under the mix).
TEST(SdlAudio, EngineCallsAndTheCallbackShareTheStateSafely) {
  const std::string file =
      (std::filesystem::temp_directory_path() / ("tovek-race-" + std::to_string(getpid()) + ".raw")).string();
  DriverScope driver("disk", file);
  MachineClock clock;
  SdlAudio audio(clock);
  ASSERT_TRUE(audio.open());
  if (!audio.audible()) GTEST_SKIP() << "SDL has no disk audio driver here";
  const std::vector<uint8_t> pcm = testsound::Pcm16(std::vector<int16_t>(2000, 1000));
  const SoundBuffer stream = audio.createStream(PcmFormat{2, 44100, 16}, 8000);
  audio.play(stream, true);
  const uint32_t start = clock.milliseconds();
  for (int round = 0; clock.milliseconds() - start < 300; ++round) {
    const SoundBuffer b = audio.createBuffer(PcmFormat{1, 22050 + round % 1000, 16}, pcm);
    const SoundBuffer copy = audio.duplicate(b);
    audio.play(b, round % 2 == 0);
    audio.play(copy, false);
    audio.setPan(copy, round % 3000 - 1500);
    // The offset alternates between 0 and 4000, so a 4000-byte write always ends inside the
    // 8000-byte stream.
    audio.write(stream, static_cast<uint32_t>(round % 2) * 4000, std::span(pcm).first(4000));
    clock.sleep(1);
    // At about 22050 Hz the 2000 samples last some 90 ms, so after 1 ms this releases a buffer in
    // mid-play. Copies from even rounds are not released here and outlive the original they were
    // made from.
    audio.release(b);
    if (round % 2) audio.release(copy);
  }
  AudioNotice n;
  while (audio.pollNotice(n)) {
  }
  audio.close();
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace platform
