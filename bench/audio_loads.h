// The music and media loads the sound benchmarks play: MIDI tunes through the real synthesizer, driven
// by elMusic into its output buffer as the main loop's passes do, and looping media-file instances
// decoded into the mixer.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gamedata/demo_music.h"
#include "gamedata/midi_writer.h"
#include "media/music/music.h"
#include "media/sound/sounds.h"
#include "platform/clock.h"
#include "platform/ffmpeg_media.h"
#include "platform/media_streams.h"
#include "platform/services.h"
#include "support/fake_midi.h"
#include "support/fakes.h"

namespace bench {

// A busy tune: eight instruments, each playing a four-note chord on every eighth (32 voices at a time,
// more with their releases), looping.
inline std::vector<uint8_t> BusyTune() {
  gamedata::MidiTune t;
  constexpr uint32_t kEighth = 240;
  for (uint8_t c = 0; c < 8; ++c) t.programs.push_back({c, uint8_t(c * 8)});
  for (uint32_t e = 0; e < 16; ++e)
    for (uint8_t c = 0; c < 8; ++c)
      for (uint8_t k = 0; k < 4; ++k)
        t.notes.push_back({e * kEighth, kEighth - 10, c, uint8_t(48 + 4 * c + 3 * k + e % 5), 90});
  return gamedata::MidiFile(t);
}

// The demo's own background music: what a game's tune typically asks of the synthesizer.
inline std::vector<uint8_t> DemoTune() { return gamedata::DemoMusic(); }

// A tune looping through elMusic into `out` (the sound layer's output) for as long as this lives;
// update(now) is the main loop's pass that keeps the output filled. Skips the benchmark without a
// SoundFont (ok() false then).
class MidiPlaying {
 public:
  MidiPlaying(benchmark::State& state, platform::AudioOutput& out, const std::vector<uint8_t>& tune) {
    if (!platform::SharedFluidMidi::loaded()) {
      state.SkipWithError("no General MIDI SoundFont installed");
      return;
    }
    platform::services().audio = &out;
    platform::services().midi = &midi_;
    services_.files.put("music1.mid", tune);
    elSound::Init();
    elMusic::Init();
    elMusic::PlayMidi("music1.mid", 1);
    ok_ = true;
  }
  ~MidiPlaying() {
    if (!ok_) return;
    elMusic::Release();
    elSound::Release();
  }
  MidiPlaying(const MidiPlaying&) = delete;
  MidiPlaying& operator=(const MidiPlaying&) = delete;

  bool ok() const { return ok_; }
  platform::FakeFiles& files() { return services_.files; }

 private:
  platform::ScopedServices services_;
  platform::SharedFluidMidi midi_;
  bool ok_ = false;
};

inline constexpr int32_t kMediaInstances = 8;

// kMediaInstances looping instances of the file at hostPath through out, each at its own volume, pan
// and place; the first pass of the (unthreaded) streams opens them and fills their rings.
inline void StartMediaInstances(platform::MediaStreams& streams, platform::AudioOutput& out, platform::Clock& clock,
                                const std::string& hostPath) {
  streams.setThreaded(false);
  for (int32_t i = 0; i < kMediaInstances; ++i) {
    platform::MediaStreams::Settings s;
    s.loop = true;
    s.volume = -300 * i;
    s.pan = (i % 3 - 1) * 2000;
    s.position = i * 1'000'000;  // each a tenth of a second further on
    streams.start(platform::ffmpegMedia(), &out, clock, hostPath, s);
  }
  streams.service();
}

}  // namespace bench
