#include "gamedata/demo_music.h"

#include "gamedata/midi_writer.h"

namespace gamedata {

// C, A minor, F, G, a bar of two seconds each at 120 beats a minute: an eighth-note arpeggio on the
// vibraphone over the chord's root on the bass, a pad holding the chord, and a plain beat (bass drum on
// one and three, snare on two and four, closed hi-hat on every eighth). Every note ends inside the
// bar, so the tune starts again cleanly where it began.
std::vector<uint8_t> DemoMusic() {
  constexpr uint32_t kBeat = 480, kEighth = kBeat / 2, kBar = 4 * kBeat;
  constexpr int kChords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
  constexpr int kPattern[8] = {0, 1, 2, 1, 0, 1, 2, 1};
  constexpr uint8_t kArpeggio = 0, kBass = 1, kPad = 2, kDrums = 9;
  MidiTune t;
  t.ticksPerQuarter = kBeat;
  t.programs = {{kArpeggio, 11}, {kBass, 33}, {kPad, 89}};  // vibraphone, fingered bass, warm pad
  for (uint32_t bar = 0; bar < 4; ++bar) {
    const uint32_t at = bar * kBar;
    const int* chord = kChords[bar];
    for (uint32_t e = 0; e < 8; ++e) {
      t.notes.push_back({at + e * kEighth, kEighth - 20, kArpeggio, uint8_t(chord[kPattern[e]] + 12), 84});
      t.notes.push_back({at + e * kEighth, 60, kDrums, 42, uint8_t(e % 2 == 0 ? 70 : 50)});  // hi-hat
    }
    for (uint32_t beat = 0; beat < 4; ++beat)
      t.notes.push_back({at + beat * kBeat, 120, kDrums, uint8_t(beat % 2 == 0 ? 36 : 38), 96});
    t.notes.push_back({at, 2 * kBeat - 40, kBass, uint8_t(chord[0] - 24), 100});
    t.notes.push_back({at + 2 * kBeat, 2 * kBeat - 40, kBass, uint8_t(chord[0] - 24), 90});
    for (int k = 0; k < 3; ++k) t.notes.push_back({at, kBar - 60, kPad, uint8_t(chord[k]), 52});
  }
  t.length = 4 * kBar;
  return MidiFile(t);
}

}  // namespace gamedata
