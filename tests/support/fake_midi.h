// MIDI synthesizers for tests. FakeMidi records what it is asked and renders a counter (frame n of its
// output holds n on both sides, wrapping at 30000) while a tune plays, silence otherwise; a test ends its
// tune with end(). sharedFluidMidi() is the real FluidSynth synthesizer, opened once per process so its
// SoundFont loads once; its close() only stops it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/fluid_midi.h"
#include "platform/midi.h"

namespace platform {

class FakeMidi final : public MidiSynth {
 public:
  struct Play {
    std::vector<uint8_t> file;
    bool loop = false;
  };

  bool open() override;
  void close() override;
  bool ready() override { return isOpen && instruments; }
  bool play(std::span<const uint8_t> file, bool loop) override;
  void stop() override;
  bool playing() override { return isPlaying; }
  void setReverb(bool on) override { reverb = on; }
  void render(int16_t* out, int32_t frames) override;

  // The tune reached its end (a looping one starts again by itself, so this is for one played once).
  void end() { isPlaying = false; }

  static constexpr int32_t kCounterWrap = 30000;

  bool openResult = true;
  bool isOpen = false;
  bool instruments = true;  // false: still loading, render() gives silence and the tune waits
  bool isPlaying = false;
  bool reverb = false;
  int opens = 0, closes = 0, stops = 0;
  int64_t rendered = 0;     // frames rendered so far
  int32_t counter = 0;      // the value of the next frame while playing
  std::vector<Play> plays;  // every play asked for, refused or not
};

// The real synthesizer of the process, behind a stand-in whose close() stops it and leaves it open.
class SharedFluidMidi final : public MidiSynth {
 public:
  bool open() override { return synth().open(); }
  void close() override { synth().stop(); }
  bool ready() override { return synth().ready(); }
  bool play(std::span<const uint8_t> file, bool loop) override { return synth().play(file, loop); }
  void stop() override { synth().stop(); }
  bool playing() override { return synth().playing(); }
  void setReverb(bool on) override { synth().setReverb(on); }
  void render(int16_t* out, int32_t frames) override { synth().render(out, frames); }

  // Waits for the process's synthesizer to load its instruments; true when it has them.
  static bool loaded();
  static FluidMidi& synth();
};

}  // namespace platform
