// The emitter kind: the kind handlers of emitter entries (bursts, ageing, wind, the drawing pass over
// their particles) and the spawning of one particle.
#pragma once

#include <cstdint>

#include "core/event_record.h"

namespace Emitter {

// Whether the additive draw types draw straight onto the target where that gives the pixels of their
// round trip through the work sprite (on by default); tests turn it off to check the round trip.
extern bool drawAdditiveInPlace;

// Kind 15: one frame of a running emitter. Kind 16: drawing only.
void Update(int32_t n);
void UpdatePaused(int32_t n);
// One burst of the emitter at entry n, whatever its kind and state; an entry that is not an emitter
// does nothing.
void Burst(int32_t n);
// Starts particle i of body b (a free slot of its array).
void Spawn(Event::Emitter* b, int32_t i);

}  // namespace Emitter
