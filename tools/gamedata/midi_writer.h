// Standard MIDI files written from notes (format 0, one track): the demo's background music and the
// music tests' tunes.
#pragma once

#include <cstdint>
#include <vector>

namespace gamedata {

struct MidiNote {
  uint32_t start = 0;   // ticks from the tune's start
  uint32_t length = 0;  // ticks
  uint8_t channel = 0;  // 0..15
  uint8_t key = 60;     // 60 is middle C
  uint8_t velocity = 100;
};

struct MidiProgram {
  uint8_t channel = 0;
  uint8_t program = 0;  // General MIDI program 0..127 (0 the acoustic grand piano)
};

struct MidiTune {
  uint16_t ticksPerQuarter = 480;
  uint32_t microsecondsPerQuarter = 500000;  // 120 beats a minute
  std::vector<MidiProgram> programs;         // set at tick 0
  std::vector<MidiNote> notes;
  uint32_t length = 0;                       // the end of the track: here, or after the last note off
};

std::vector<uint8_t> MidiFile(const MidiTune& tune);

}  // namespace gamedata
