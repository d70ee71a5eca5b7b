// Particle drawing: the handlers that put one particle (and its trail) on the screen, one per draw
// type, and the table of them for the depth in use.
#pragma once

#include <array>
#include <cstdint>

#include "core/event_record.h"
#include "core/particle_store.h"

namespace Particle {

// (owner body, owner's arrays, particle index, style body): draws one particle; the owner holds the
// particle. The caller hands over the arrays it already holds, so no handler looks them up per particle.
using DrawFn = void (*)(Event::Emitter* owner, const Event::ParticleArrays& arrays, int32_t i, Event::Emitter* style);

inline constexpr int32_t kDrawCount = 30;

extern std::array<DrawFn, kDrawCount> ParticleDrawTable;

void BuildDrawTable16();
void BuildDrawTable32();
void ClearDrawTable();

// Sprite draw types, one handler for both depths.
void Sprite(Event::Emitter* owner, const Event::ParticleArrays& arrays, int32_t i, Event::Emitter* style);
void SpriteTrail(Event::Emitter* owner, const Event::ParticleArrays& arrays, int32_t i, Event::Emitter* style);
void SpriteLife(Event::Emitter* owner, const Event::ParticleArrays& arrays, int32_t i, Event::Emitter* style);
void SpriteTrailLife(Event::Emitter* owner, const Event::ParticleArrays& arrays, int32_t i, Event::Emitter* style);

}  // namespace Particle
