// The mixer's full load for the benchmarks: 70 sounds with 10 copies each, all playing at once at their
// own volumes, pans and places, and 4 looping Ogg streams' buffers. MixerBeside mixes that load on a
// thread of its own, one device period at a time and paced by the clock, as the sound device's thread
// does while the engine's frames run.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/mixer.h"
#include "sound_seconds.h"

namespace bench {

inline constexpr int32_t kSounds = 70;
inline constexpr int32_t kCopies = 10;
inline constexpr int32_t kStreams = 4;
inline constexpr int32_t kPeriod = kSoundPeriod;  // output frames the device asks for at a time

inline std::vector<uint8_t> Noise(size_t bytes, uint32_t seed) {
  std::vector<uint8_t> out(bytes);
  for (uint8_t& b : out) {
    seed = seed * 214013u + 2531011u;
    b = static_cast<uint8_t>(seed >> 16);
  }
  return out;
}

// Every sound at the output rate (copied sample for sample), or at 22.05 and 11.025 kHz and pitched
// (every sample interpolated).
inline void BuildLoad(platform::Mixer& mixer, bool resampled) {
  using platform::PcmFormat;
  using platform::SoundBuffer;
  mixer.open();
  for (int32_t s = 0; s < kSounds; ++s) {
    const int32_t rate = !resampled ? 44100 : s % 2 ? 22050 : 11025;
    const PcmFormat f{s % 4 == 0 ? 2 : 1, rate, s % 7 == 0 ? 8 : 16};
    // Sounds of half a second to two seconds.
    const size_t frames = static_cast<size_t>(rate) * static_cast<size_t>(1 + s % 4) / 2;
    const SoundBuffer first = mixer.createBuffer(f, Noise(frames * static_cast<size_t>(f.frameBytes()), s));
    for (int32_t c = 0; c < kCopies; ++c) {
      const SoundBuffer b = c == 0 ? first : mixer.duplicate(first);
      mixer.setVolume(b, -100 * ((s + c) % 12));
      mixer.setPan(b, (c % 3 == 0) ? 0 : (c % 3 == 1 ? -2000 : 1500));
      if (resampled) mixer.setFrequency(b, rate + 37 * c);
      mixer.setPosition(b, static_cast<uint32_t>(frames * static_cast<size_t>(c) / kCopies) *
                               static_cast<uint32_t>(f.frameBytes()));
      mixer.play(b, true);
    }
  }
  for (int32_t s = 0; s < kStreams; ++s) {
    const PcmFormat f{2, 44100, 16};
    const SoundBuffer b = mixer.createStream(f, 44100 * 4);
    mixer.write(b, 0, Noise(44100 * 4, 1000 + s));
    mixer.play(b, true);
  }
}

// The resampled load mixed in real time on its own thread for as long as this lives.
class MixerBeside {
 public:
  MixerBeside() {
    BuildLoad(mixer_, true);
    thread_ = std::thread([this] { run(); });
  }
  ~MixerBeside() {
    stop_ = true;
    thread_.join();
  }
  MixerBeside(const MixerBeside&) = delete;
  MixerBeside& operator=(const MixerBeside&) = delete;

  int64_t periods() const { return periods_.load(); }

 private:
  void run() {
    std::vector<int16_t> out(kPeriod * 2);
    const auto period = std::chrono::duration<double>(static_cast<double>(kPeriod) / platform::kOutputRate);
    auto next = std::chrono::steady_clock::now();
    while (!stop_) {
      mixer_.render(out.data(), kPeriod);
      periods_.fetch_add(1);
      next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
      std::this_thread::sleep_until(next);
    }
  }

  platform::Mixer mixer_;
  std::atomic<bool> stop_{false};
  std::atomic<int64_t> periods_{0};
  std::thread thread_;
};

}  // namespace bench
