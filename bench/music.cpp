// MIDI music at a busy load: a looping tune of eight instruments, each playing a four-note chord on
// every eighth (32 voices at a time, more with their releases), through the real synthesizer into the
// music's output in the main loop's passes. Each iteration is one second of passes of 16.7 ms: the
// output taking its frames, then elMusic::Update filling them again; core_percent is that second's cost
// as a share of one core.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "gamedata/midi_writer.h"
#include "media/music/music.h"
#include "media/sound/sounds.h"
#include "support/fake_audio.h"
#include "support/fake_midi.h"
#include "support/fakes.h"

namespace {

std::vector<uint8_t> BusyTune() {
  gamedata::MidiTune t;
  constexpr uint32_t kEighth = 240;
  for (uint8_t c = 0; c < 8; ++c) t.programs.push_back({c, uint8_t(c * 8)});
  for (uint32_t e = 0; e < 16; ++e)
    for (uint8_t c = 0; c < 8; ++c)
      for (uint8_t k = 0; k < 4; ++k)
        t.notes.push_back({e * kEighth, kEighth - 10, c, uint8_t(48 + 4 * c + 3 * k + e % 5), 90});
  return gamedata::MidiFile(t);
}

void BM_MusicPasses(benchmark::State& state) {
  if (!platform::SharedFluidMidi::loaded()) {
    state.SkipWithError("no General MIDI SoundFont installed");
    return;
  }
  platform::ScopedServices services;
  platform::FakeAudio audio;
  platform::SharedFluidMidi midi;
  platform::services().audio = &audio;
  platform::services().midi = &midi;
  services.files.put("music1.mid", BusyTune());
  elSound::Init();
  elMusic::Init();
  elMusic::PlayMidi("music1.mid", 1);
  std::vector<int16_t> out(2 * 736);
  uint32_t now = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int pass = 0; pass < 60; ++pass) {
      audio.render(out.data(), pass % 3 == 1 ? 734 : 736);
      now += 17;
      elMusic::Update(now);
    }
    benchmark::DoNotOptimize(out.data());
  }
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  state.counters["core_percent"] = 100.0 * spent.count() / static_cast<double>(state.iterations());
  elMusic::Release();
  elSound::Release();
}
BENCHMARK(BM_MusicPasses)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
