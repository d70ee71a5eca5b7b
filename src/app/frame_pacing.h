// Frame pacing and the loop's clocks. A frame lasts 14 ms with vertical sync on; without it the periods
// run 17, 16, 17 ms, so three frames take 50 ms as at 60 frames a second. The period is measured from the
// end of the previous present, so the game's own work counts toward it. Every 2 s the frame rate is
// measured; a rate above 65 means the vertical blank is not pacing us (a fast display), and vertical sync
// is turned off for the rest of the run unless "-novsync" already holds it off.
//
// All times are 32-bit millisecond stamps from platform::services().clock; differences wrap.
#pragma once

#include <cstdint>

#include "media/music/music.h"

namespace App {

// The loop's clocks.
inline uint32_t loopClock = 0;       // time of the previous loop pass
inline uint32_t& musicPollTime = elMusic::musicPollTime;  // when the next end-of-tune check is due

struct PacingState {
  uint32_t frameStart = 0;     // end of the previous paced frame
  bool frameStarted = false;   // a paced frame has run (the first one has nothing to wait for)
  uint32_t fpsWindowEnd = 0;   // when the frame rate is next computed
  int32_t frameCount = 0;      // frames in the current window, at most 999
  int32_t periodIndex = 0;     // position in the 17, 16, 17 sequence
};
inline PacingState pacing;

// At program start: the loop clock and the frame-rate window start now, the first end-of-tune check is
// due a second later.
void StartClocks();

// The loop pass's time step: frameSeconds from the previous pass, loopClock := now.
void MeasureLoopPass();

// Whether a stamp has been reached by now (wrapping).
constexpr bool Reached(uint32_t now, uint32_t stamp) { return static_cast<int32_t>(now - stamp) >= 0; }

// The period of this frame into Engine::sSleepT: 14 with vertical sync (Engine::sRfMode), else the next
// of 17, 16, 17.
int32_t ChooseFramePeriod();

// Waits until periodMs have passed since the end of the previous paced frame, by Engine::sSleepW: -1
// polls the clock without pausing, 0 gives up the time slice between polls, any other value sleeps once
// for the rest (0 when nothing is left).
void WaitFramePeriod(int32_t periodMs);

// What presents the back buffer; vsync: wait for the vertical blank first (and show nothing when that
// wait fails).
using PresentFn = void (*)(bool vsync);

// The pacing and present of a game frame while Engine::sRefrsh is on: unless the frame was skipped, wait
// for the period and present; then the frame start, the frame-rate measure and the vertical-sync switch.
// Does nothing while Engine::sRefrsh is 0.
void PaceAndPresent(bool skipDraw, PresentFn present);

// The frame-rate measure of one paced frame at `now`: every 2 s Engine::sFpsDat := frames x 0.5; then
// the frame counts. A rate above 65 turns vertical sync off unless "-novsync" was given.
void CountFrame(uint32_t now);

// Timer resolution: the steady clock of this platform already has millisecond resolution and sleeps are
// not rounded to a scheduler tick, so there is nothing to raise.
inline void RaiseTimerResolution() {}

// The clocks and the pacing state above back to their start values.
void ResetPacing();

}  // namespace App
