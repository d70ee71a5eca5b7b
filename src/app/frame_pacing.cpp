/*
 * Sets how long each game frame lasts and measures the rate that results. ChooseFramePeriod has to
 * store the period before PaceAndPresent waits for it; PaceAndPresent then stamps the end of the
 * frame, from which the next wait is counted.
 */
#include "app/frame_pacing.h"

#include <algorithm>

#include "core/globals.h"
#include "core/runtime.h"
#include "platform/clock.h"
#include "platform/services.h"

namespace App {

namespace {
platform::Clock& clock() { return *platform::services().clock; }

constexpr int32_t kPeriods[3] = {17, 16, 17};
constexpr int32_t kMaxFrameCount = 999;
constexpr uint32_t kFpsWindowMs = 2000;
constexpr float kVsyncOffAbove = 65.0f;
}  // namespace

void StartClocks() {
  const uint32_t now = clock().milliseconds();
  loopClock = now;
  // The window ends at once, so the first counted frame closes an empty one, sets the rate to 0
  // and opens the first full window.
  pacing.fpsWindowEnd = now;
  musicPollTime = now + 1000;
}

void MeasureLoopPass() {
  const uint32_t now = clock().milliseconds();
  // The unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32 ms,
  // or 0.032 s.
  Engine::frameSeconds = static_cast<float>(now - loopClock) * 0.001f;
  loopClock = now;
}

int32_t ChooseFramePeriod() {
  if (Engine::sRfMode) {
    Engine::sSleepT = 14;
  } else {
    Engine::sSleepT = kPeriods[pacing.periodIndex];
    pacing.periodIndex = (pacing.periodIndex + 1) % 3;
  }
  return Engine::sSleepT;
}

void WaitFramePeriod(int32_t periodMs) {
  if (!pacing.frameStarted || periodMs <= 0) return;
  const uint32_t period = static_cast<uint32_t>(periodMs);
  platform::Clock& c = clock();
  switch (Engine::sSleepW) {
    case -1:
      while (c.milliseconds() - pacing.frameStart < period) {
      }
      break;
    case 0:
      while (c.milliseconds() - pacing.frameStart < period) c.sleep(0);
      break;
    default: {
      const uint32_t elapsed = c.milliseconds() - pacing.frameStart;
      c.sleep(elapsed < period ? period - elapsed : 0);
      break;
    }
  }
}

void CountFrame(uint32_t now) {
  if (Reached(now, pacing.fpsWindowEnd)) {
    // Halved because the window lasts 2 s: 120 frames give 60.0.
    Engine::sFpsDat = static_cast<float>(pacing.frameCount) * 0.5f;
    pacing.fpsWindowEnd = now + kFpsWindowMs;
    pacing.frameCount = 0;
  }
  pacing.frameCount = std::min(pacing.frameCount + 1, kMaxFrameCount);
  if (Engine::sFpsDat > kVsyncOffAbove && !Engine::noVsyncSwitch) Engine::sRfMode = 0;
}

void PaceAndPresent(bool skipDraw, PresentFn present) {
  if (!Engine::sRefrsh) return;
  if (!skipDraw) {
    WaitFramePeriod(Engine::sSleepT);
    if (present) present(Engine::sRfMode != 0);
  }
  const uint32_t now = clock().milliseconds();
  // Stamped after the present, and for skipped frames too, so the next wait never counts from an
  // older frame.
  pacing.frameStart = now;
  pacing.frameStarted = true;
  CountFrame(now);
}

void ResetPacing() {
  loopClock = musicPollTime = 0;
  pacing = PacingState{};
}

}  // namespace App
