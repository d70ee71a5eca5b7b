// A game's whole music load at once: one MIDI tune looping through the real synthesizer (elMusic
// filling its output buffer in the main loop's passes) and eight media-file instances decoded into the
// mixer (the media worker's passes), all mixed into the 44.1 kHz output in the device's periods. One
// thread does all of it, each iteration one second of sound; core_percent is that second's cost as a
// share of one core. The demo's own tune is the typical case, the busy tune of the music benchmark the
// stress case.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "audio_loads.h"
#include "platform/machine_clock.h"
#include "platform/media_streams.h"
#include "platform/mixer.h"
#include "sound_seconds.h"
#include "support/sound_files.h"

namespace {

void PlayTuneAndMedia(benchmark::State& state, const std::vector<uint8_t>& tune) {
  platform::Mixer mixer;
  bench::MidiPlaying music(state, mixer, tune);
  if (!music.ok()) return;
  music.files().put("bgm.ogg", testsound::Ogg(2, 44100, 44100 * 3, testsound::Sine(440, 44100)));
  platform::MachineClock clock;
  platform::MediaStreams streams;
  bench::StartMediaInstances(streams, mixer, clock, music.files().hostPath("bgm.ogg"));
  int64_t frames = 0;
  bench::RenderSeconds(state, mixer, [&](int32_t period) {
    streams.service();
    frames += period;
    elMusic::Update(static_cast<uint32_t>(frames * 1000 / platform::kOutputRate));
  });
  if (streams.eventsWaiting()) state.SkipWithError("a looping instance ended");
  if (!elMusic::SegmentPlaying()) state.SkipWithError("the tune stopped");
  streams.stopAll();
}

void TuneAndMedia(benchmark::State& state) { PlayTuneAndMedia(state, bench::DemoTune()); }
BENCHMARK(TuneAndMedia)->Unit(benchmark::kMillisecond);

void BusyTuneAndMedia(benchmark::State& state) { PlayTuneAndMedia(state, bench::BusyTune()); }
BENCHMARK(BusyTuneAndMedia)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
