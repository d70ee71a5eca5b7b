// Engine start-up: the display set-up just before the message loop, then the two start-up frames. The
// first probes the 3D device and runs InitEngine, which resets the game state, builds every run-time
// dispatch table and the angle tables, makes the engine's own sprites, selects scene 1, names the window
// and readies the tune library; the second takes the scene of a state file after a restart, turns
// vertical sync off in a window, and switches the loop to game frames.
#pragma once

#include <cstdint>

#include "render/particle_draw.h"
#include "render/particle_motion.h"

namespace App {

// Builders of the particle tables, which live in the particle module; called in the start-up's order
// among the others. A null entry leaves that table as its module filled it statically.
struct TableBuilders {
  void (*particleDrawTable16)() = Particle::BuildDrawTable16;  // the particle draws of a 16-bit screen
  void (*particleDrawTable32)() = Particle::BuildDrawTable32;  // the particle draws of a 32-bit screen
  void (*particleMoveTable)() = Particle::BuildMoveTable;      // the particle motions
};
inline TableBuilders tableBuilders;

// The 3D device as the start-up reaches it. Null entries: no such device.
struct StartupHooks {
  bool (*probe3D)() = nullptr;            // opens and closes one scene, clearing the viewport; false = refused
  int32_t (*createFadeFlat)() = nullptr;  // the quad of the 3D screen fade; 0 = none
};
inline StartupHooks startupHooks;

// Sets up the display for the game size; a failure shows its message and sets screenInitFailed.
void InitScreen();

// The frame of run mode 1: the first call runs the engine start-up, the second finishes it.
void StartupFrame();

// Resets the game state and builds the engine's tables (the first start-up frame).
void InitEngine();

}  // namespace App
