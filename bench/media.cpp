// Eight media-file instances playing at once, looping: their decoding (FFmpeg: demultiplex, decode,
// resample to the output's form), the worker's refills of their rings and the mixing of the eight rings
// into the 44.1 kHz output, in the device's periods. The worker's passes run here, between the periods,
// so one thread does all of it; each iteration is one second of sound and core_percent its cost as a
// share of one core. The files are Ogg Vorbis at the output's rate and, for the resampled load, mono at
// 22.05 kHz; a WAV load shows the cost without decoding.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ffmpeg_media.h"
#include "platform/machine_clock.h"
#include "platform/media_streams.h"
#include "platform/mixer.h"
#include "support/fakes.h"
#include "support/media_files.h"
#include "support/sound_files.h"

namespace {

constexpr int32_t kInstances = 8;
constexpr int32_t kPeriod = 1024;

void ReportShare(benchmark::State& state, std::chrono::steady_clock::time_point start) {
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  state.counters["core_percent"] = 100.0 * spent.count() / static_cast<double>(state.iterations());
}

void PlayOneSecond(benchmark::State& state, const std::vector<uint8_t>& file) {
  platform::FakeFiles files;
  files.put("bgm", file);
  platform::Mixer mixer;
  mixer.open();
  platform::MachineClock clock;
  platform::MediaStreams streams;
  streams.setThreaded(false);
  for (int32_t i = 0; i < kInstances; ++i) {
    platform::MediaStreams::Settings s;
    s.loop = true;
    s.volume = -300 * i;
    s.pan = (i % 3 - 1) * 2000;
    s.position = i * 1'000'000;  // each a tenth of a second further on
    streams.start(platform::ffmpegMedia(), &mixer, clock, files.hostPath("bgm"), s);
  }
  streams.service();  // the files open and the rings fill
  std::vector<int16_t> out(kPeriod * 2);
  int64_t sum = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int32_t done = 0; done < platform::kOutputRate; done += kPeriod) {
      mixer.render(out.data(), std::min(kPeriod, platform::kOutputRate - done));
      streams.service();
      sum += out[0];
    }
    benchmark::DoNotOptimize(sum);
  }
  ReportShare(state, start);
  if (streams.eventsWaiting()) state.SkipWithError("a looping instance ended");
  streams.stopAll();
  mixer.close();
}

void MediaOgg(benchmark::State& state) {
  PlayOneSecond(state, testsound::Ogg(2, 44100, 44100 * 3, testsound::Sine(440, 44100)));
}
BENCHMARK(MediaOgg)->Unit(benchmark::kMillisecond);

void MediaOggResampled(benchmark::State& state) {
  PlayOneSecond(state, testsound::Ogg(1, 22050, 22050 * 3, testsound::Sine(440, 22050)));
}
BENCHMARK(MediaOggResampled)->Unit(benchmark::kMillisecond);

void MediaWave(benchmark::State& state) { PlayOneSecond(state, testmedia::RampWave(44100 * 3)); }
BENCHMARK(MediaWave)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
