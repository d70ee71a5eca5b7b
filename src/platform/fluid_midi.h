// The MIDI synthesizer over FluidSynth: its MIDI file player driving its synthesizer, with a General
// MIDI SoundFont found at the usual Debian places. FluidSynth opens no audio device of its own here:
// render() pulls its samples. Its own log stays quiet.
//
// The SoundFont is loaded once per open() on a worker thread, so that opening returns at once; the
// engine's thread does not touch the synthesizer until that load has finished. Samples are read from
// the SoundFont as its instruments are first used, which keeps even a large one quick to open. With no
// SoundFont the synthesizer stays silent, and one line on standard error says why (once per process).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/midi.h"

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_player_t fluid_player_t;

namespace platform {

// Where the SoundFont is looked for, in order: default-GM.sf2, FluidR3_GM.sf2 and TimGM6mb.sf2 in
// /usr/share/sounds/sf2, then the same in /usr/share/soundfonts.
std::vector<std::string> soundFontPlaces();

class FluidMidi final : public MidiSynth {
 public:
  explicit FluidMidi(std::vector<std::string> soundFonts = soundFontPlaces());
  ~FluidMidi() override;
  FluidMidi(const FluidMidi&) = delete;
  FluidMidi& operator=(const FluidMidi&) = delete;

  bool open() override;
  void close() override;
  bool ready() override { return loaded(); }
  bool play(std::span<const uint8_t> file, bool loop) override;
  void stop() override;
  bool playing() override;
  void setReverb(bool on) override;
  void render(int16_t* out, int32_t frames) override;

  // Waits for the SoundFont's load; true when instruments were loaded. For tests and tools.
  bool waitForInstruments();

 private:
  bool loaded();      // the load has finished (its worker joined); never waits
  void finishLoad();  // joins the worker, then applies what waited for the instruments
  void start();   // the pending tune from its start
  void dropPlayer();
  void discardRenderedRest();  // the part of the synthesizer's last block that render() has not taken

  std::vector<std::string> soundFonts_;
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  fluid_player_t* player_ = nullptr;
  std::thread loader_;
  std::atomic<bool> loadDone_{false};
  bool joined_ = false;
  bool instruments_ = false;  // the worker loaded a SoundFont
  bool reverb_ = false;

  static constexpr int32_t kRenderFrames = 1024;
  float rendered_[2 * kRenderFrames] = {};  // render()'s floats before they become 16 bits
  uint64_t framesRendered_ = 0;             // since open()

  std::vector<uint8_t> tune_;  // the tune to start once the instruments are there
  bool tuneLoop_ = false;
  bool tuneWaiting_ = false;
};

}  // namespace platform
