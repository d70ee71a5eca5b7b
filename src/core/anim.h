// Animation stepping: one step of an event's current frame within its current animation.
//
// The frames of an animation are a run of frame numbers defined in the animation-definition entry
// that `animDef` names; a step waits `cAnimSp` calls between moves, then moves the frame, sets
// the source rectangle on the image sheet and reports 1 (goes on) or 0 (wrapped or at its end),
// also into `cRetVal`.
#pragma once

#include <cstdint>

#include "core/event_record.h"

namespace Anim {

int32_t StepLoop(ObjectRecord& r);      // forward, wraps to the first frame
int32_t StepLoopBack(ObjectRecord& r);  // backward, wraps to the last frame
int32_t StepOnce(ObjectRecord& r);      // forward, stays on the last frame
int32_t StepOnceBack(ObjectRecord& r);  // backward, stays on the first frame

}  // namespace Anim
