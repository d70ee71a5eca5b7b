// The MIDI synthesizer over FluidSynth: its MIDI file player driving its synthesizer, with a General
// MIDI SoundFont found at the usual Debian places. FluidSynth opens no audio device of its own here:
// render() pulls its samples. Its own log stays quiet.
//
// FluidSynth's library is not linked: with the libraries it brings (glib, libinstpatch, libsndfile,
// the sound servers' clients) it would cost every start its dynamic loading. open() starts a worker
// that opens the library by its soname (the system's library folders only, never the game folder),
// makes the synthesizer and loads the SoundFont, so that opening returns at once. The worker owns what
// it makes until it hands it over; the engine's thread does not touch the synthesizer before that.
// close() (and the program's exit) does not wait for a load still running: the load is left to finish
// on its own and frees what it made. (The exit still waits while the worker is inside the dynamic
// loader opening the library, some milliseconds: the loader lets no exit run beside a load.) One load
// runs at a time in the process. Samples are read from the
// SoundFont as its instruments are first used, which keeps even a large one quick to load. Without a
// SoundFont the synthesizer stays silent; without the library nothing plays (a tune played while the
// load ran ends with it). Either way one line on standard error says why, once per process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/midi.h"

typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_player_t fluid_player_t;

namespace platform {

// Where the SoundFont is looked for, in order: default-GM.sf2, FluidR3_GM.sf2 and TimGM6mb.sf2 in
// /usr/share/sounds/sf2, then the same in /usr/share/soundfonts.
std::vector<std::string> soundFontPlaces();

class FluidMidi final : public MidiSynth {
 public:
  // library: the soname FluidSynth is opened by; empty, the one the engine was built against (another
  // is for tests).
  explicit FluidMidi(std::vector<std::string> soundFonts = soundFontPlaces(), std::string library = {});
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

  struct Load;  // what one open()'s worker makes, shared by the worker and this until handed over
  struct Api;   // FluidSynth's functions

 private:
  bool loaded();      // the load has finished (and has been handed over); never waits
  void finishLoad();  // joins the worker, takes what it made, then applies what waited for it
  void start();   // the pending tune from its start
  void dropPlayer();
  void discardRenderedRest();  // the part of the synthesizer's last block that render() has not taken

  std::vector<std::string> soundFonts_;
  std::string library_;
  std::shared_ptr<Load> load_;  // from open() to close()
  std::thread loader_;
  bool joined_ = false;         // the load has been handed over: what follows is set
  const Api* api_ = nullptr;    // null when the library did not open
  fluid_synth_t* synth_ = nullptr;  // null when it could not be made
  fluid_player_t* player_ = nullptr;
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
