// Particle drawing: the handlers that put one particle (and its trail) on the screen, one per draw
// type, and the table of them for the depth in use.
#pragma once

#include <array>
#include <cstdint>

#include "core/event_record.h"

namespace Particle {

// (owner body, particle index, style body): draws one particle; the owner holds the particle.
using DrawFn = void (*)(Event::Emitter* owner, int32_t i, Event::Emitter* style);

inline constexpr int32_t kDrawCount = 30;

extern std::array<DrawFn, kDrawCount> ParticleDrawTable;

void BuildDrawTable16();
void BuildDrawTable32();
void ClearDrawTable();

// Sprite draw types, one handler for both depths.
void Sprite(Event::Emitter* owner, int32_t i, Event::Emitter* style);
void SpriteTrail(Event::Emitter* owner, int32_t i, Event::Emitter* style);
void SpriteLife(Event::Emitter* owner, int32_t i, Event::Emitter* style);
void SpriteTrailLife(Event::Emitter* owner, int32_t i, Event::Emitter* style);

}  // namespace Particle
