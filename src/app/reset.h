// One reset of the whole engine: every value the engine keeps goes back to where a fresh process has
// it, layer by layer, each module through its own reset, and every import table is emptied. The tests'
// whole-engine fixtures start and end with it.
//
// What it leaves: the dispatch and angle tables and the rotation sine table, which every start-up
// builds again and fixtures build as they need them; the embedded font sheet and icon, decoded once;
// the game folder and the platform services, which the executable (or the fixture) sets before the
// engine starts; the machine's vector capability; the display's last drawable size, which every
// display set-up takes anew; scratch that is valid only within one call (the lock of a draw, the zoom
// tables of a blit, a sort buffer, the burst depth of an emitter).
#pragma once

namespace App {

// Releases what the engine holds (the scene through the loader's table as it is connected, the scene
// file, the particle arrays, the display and its sprites), then puts every value and every import
// table back to its start. The devices of the platform are not touched.
void ResetAll();

}  // namespace App
