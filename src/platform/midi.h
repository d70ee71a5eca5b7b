// The MIDI synthesizer: plays one standard MIDI file at a time through a General MIDI instrument set and
// renders what it plays as PCM on demand. It has no output of its own: its caller pulls the samples
// (render()) and puts them into a stream of the sound output, so the tune only moves on as far as it
// has been rendered. Every call comes from the engine's thread.
#pragma once

#include <cstdint>
#include <span>

#include "platform/audio.h"

namespace platform {

// What render() gives: 44.1 kHz, stereo interleaved left, right, signed 16 bits.
inline constexpr PcmFormat kMidiFormat{kOutputChannels, kOutputRate, 16};

class MidiSynth {
 public:
  virtual ~MidiSynth() = default;

  // Starts the synthesizer: true when it runs. Its instruments may still be loading then; until they
  // are, render() gives silence and a tune played waits for them (and counts as playing).
  virtual bool open() = 0;
  // Stops the tune and the synthesizer.
  virtual void close() = 0;
  // The instruments have loaded (or their load has ended without them): what render() gives from now
  // on is the tune's. false while closed.
  virtual bool ready() = 0;

  // Plays a standard MIDI file (its bytes; copied) from its start, in place of the tune before it;
  // loop: from the start again at its end, for ever. false when the synthesizer is not open or the
  // bytes are not a standard MIDI file (nothing plays then).
  virtual bool play(std::span<const uint8_t> file, bool loop) = 0;
  // Ends the tune; every note falls silent at once.
  virtual void stop() = 0;
  // A tune plays: false before the first play, after stop(), and once a tune played once has reached
  // its end.
  virtual bool playing() = 0;
  // The reverb of the whole output on or off (off when opened).
  virtual void setReverb(bool on) = 0;

  // The next `frames` frames of kMidiFormat into out; the tune moves on by them.
  virtual void render(int16_t* out, int32_t frames) = 0;
};

}  // namespace platform
