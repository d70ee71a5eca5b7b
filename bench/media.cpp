// Eight media-file instances playing at once, looping: their decoding (FFmpeg: demultiplex, decode,
// resample to the output's form), the worker's refills of their rings and the mixing of the eight rings
// into the 44.1 kHz output, in the device's periods. The worker's passes run here, between the periods,
// so one thread does all of it; each iteration is one second of sound and core_percent its cost as a
// share of one core. The files are Ogg Vorbis at the output's rate and, for the resampled load, mono at
// 22.05 kHz; a WAV load shows the cost without decoding.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "audio_loads.h"
#include "platform/machine_clock.h"
#include "platform/media_streams.h"
#include "platform/mixer.h"
#include "sound_seconds.h"
#include "support/fakes.h"
#include "support/media_files.h"
#include "support/sound_files.h"

namespace {

void PlayOneSecond(benchmark::State& state, const std::vector<uint8_t>& file) {
  platform::FakeFiles files;
  files.put("bgm", file);
  platform::Mixer mixer;
  mixer.open();
  platform::MachineClock clock;
  platform::MediaStreams streams;
  bench::StartMediaInstances(streams, mixer, clock, files.hostPath("bgm"));
  bench::RenderSeconds(state, mixer, [&](int32_t) { streams.service(); });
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
