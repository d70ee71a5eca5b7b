/*
 * Models a synthesizer with plain state: open(), play() and stop() note the request and set flags,
 * and render() turns those flags into counter samples or silence. The shared synthesizer is
 * created and opened on first use.
 */
#include "support/fake_midi.h"

namespace platform {

bool FakeMidi::open() {
  ++opens;
  isOpen = openResult;
  return openResult;
}

void FakeMidi::close() {
  ++closes;
  isOpen = false;
  isPlaying = false;
}

bool FakeMidi::play(std::span<const uint8_t> file, bool loop) {
  plays.push_back({std::vector<uint8_t>(file.begin(), file.end()), loop});
  // A refused play leaves isPlaying as it was, so a tune under way goes on.
  if (!isOpen || file.size() < 4 || file[0] != 'M' || file[1] != 'T' || file[2] != 'h' || file[3] != 'd') return false;
  isPlaying = true;
  return true;
}

void FakeMidi::stop() {
  ++stops;
  isPlaying = false;
}

void FakeMidi::render(int16_t* out, int32_t frames) {
  for (int32_t j = 0; j < frames; ++j) {
    int16_t v = 0;
    if (isPlaying && instruments) {
      v = static_cast<int16_t>(counter);
      // Neither stop() nor a new play resets the counter, so the next tune continues its
      // numbering.
      counter = (counter + 1) % kCounterWrap;
    }
    out[2 * j] = out[2 * j + 1] = v;
  }
  rendered += frames;
}

FluidMidi& SharedFluidMidi::synth() {
  static FluidMidi shared;
  shared.open();  // once: a synthesizer that is open stays as it is
  return shared;
}

bool SharedFluidMidi::loaded() { return synth().waitForInstruments(); }

}  // namespace platform
