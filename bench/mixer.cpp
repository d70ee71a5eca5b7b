// The mixer at the engine's full load: 70 sounds with 10 copies each, all playing at once at their own
// volumes, pans and places, and 4 looping Ogg streams, mixed into the 44.1 kHz output in the device's
// periods. Each iteration mixes one second of sound; core_percent is that second's cost as a share of
// one core. The load runs with every sound at the output rate (copied sample for sample) and with the
// sounds at 22.05 and 11.025 kHz and pitched (every sample interpolated). Refilling the streams' halves
// is the engine's work, not the mixer's: it is measured on its own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "mixer_load.h"

#include "media/sound/ogg_decoder.h"
#include "platform/mixer.h"
#include "sound_seconds.h"
#include "support/fake_audio.h"
#include "support/sound_files.h"

namespace {

using bench::BuildLoad;
using bench::kStreams;

void MixOneSecond(benchmark::State& state, bool resampled, bool wide = true) {
  platform::FakeAudio mixer;
  mixer.setWideMixing(wide);
  BuildLoad(mixer, resampled);
  bench::RenderSeconds(state, mixer, [](int32_t) {});
  platform::BufferStatus s;
  if (!mixer.status(mixer.calls.back().buffer, s) || !s.playing) state.SkipWithError("the load is not playing");
}

void MixAtTheOutputRate(benchmark::State& state) { MixOneSecond(state, false); }
BENCHMARK(MixAtTheOutputRate)->Unit(benchmark::kMillisecond);

void MixResampled(benchmark::State& state) { MixOneSecond(state, true); }
BENCHMARK(MixResampled)->Unit(benchmark::kMillisecond);

// The same on the instructions every x86-64 has, as on a machine without AVX2.
void MixAtTheOutputRateNarrow(benchmark::State& state) { MixOneSecond(state, false, false); }
BENCHMARK(MixAtTheOutputRateNarrow)->Unit(benchmark::kMillisecond);

void MixResampledNarrow(benchmark::State& state) { MixOneSecond(state, true, false); }
BENCHMARK(MixResampledNarrow)->Unit(benchmark::kMillisecond);

// One second of the four streams' refills: two halves of half a second each per stream.
void RefillStreams(benchmark::State& state) {
  const auto file = testsound::Ogg(2, 44100, 44100 * 3, testsound::Sine(440, 44100));
  std::vector<elSound::OggDecoderPtr> streams;
  for (int32_t s = 0; s < kStreams; ++s) streams.push_back(elSound::OpenOgg(file));
  std::vector<uint8_t> half(44100 * 2);
  const bench::Stopwatch start = bench::Stopwatch::Now();
  for (auto _ : state) {
    for (auto& d : streams) {
      for (int h = 0; h < 2; ++h) {
        bool ended = false;
        benchmark::DoNotOptimize(elSound::ReadOggData(*d, half.data(), static_cast<int32_t>(half.size()), true, ended));
      }
    }
  }
  bench::ReportCoreShare(state, start);
}
BENCHMARK(RefillStreams)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
