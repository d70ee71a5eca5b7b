// MIDI music at a busy load (bench::BusyTune), through the real synthesizer into the music's output in
// the main loop's passes. Each iteration is one second of passes of 16.7 ms: the output taking its
// frames, then elMusic::Update filling them again; core_percent is that second's cost as a share of one
// core.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "audio_loads.h"
#include "sound_seconds.h"
#include "support/fake_audio.h"

namespace {

void BM_MusicPasses(benchmark::State& state) {
  platform::FakeAudio audio;
  bench::MidiPlaying music(state, audio, bench::BusyTune());
  if (!music.ok()) return;
  std::vector<int16_t> out(2 * 736);
  uint32_t now = 0;
  const bench::Stopwatch start = bench::Stopwatch::Now();
  for (auto _ : state) {
    for (int pass = 0; pass < 60; ++pass) {
      audio.render(out.data(), pass % 3 == 1 ? 734 : 736);
      now += 17;
      elMusic::Update(now);
    }
    benchmark::DoNotOptimize(out.data());
  }
  bench::ReportCoreShare(state, start);
}
BENCHMARK(BM_MusicPasses)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
