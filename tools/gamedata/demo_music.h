// The bundled demo's background music (music1.mid), composed here as notes: the demo's build writes it,
// and the music benchmarks play it as the load of a typical game's tune.
#pragma once

#include <cstdint>
#include <vector>

namespace gamedata {

// An eight-second loop of four chords, a standard MIDI file.
std::vector<uint8_t> DemoMusic();

}  // namespace gamedata
