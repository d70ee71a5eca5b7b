// Particle emitters: the kind handlers of emitter entries (bursts, ageing, wind, drawing), the motion
// handlers that move one particle a frame and the draw handlers that put one particle on the screen.
#pragma once

#include <array>
#include <cstdint>

#include "core/event_record.h"
#include "core/particle_store.h"

namespace Particle {

// (emitter body, particle index): moves one alive particle.
using MoveFn = void (*)(Event::Emitter* b, int32_t i);
// (owner body, particle index, style body): draws one particle; the owner holds the particle.
using DrawFn = void (*)(Event::Emitter* owner, int32_t i, Event::Emitter* style);

inline constexpr int32_t kMoveCount = 13;
inline constexpr int32_t kDrawCount = 30;

extern std::array<MoveFn, kMoveCount> ParticleMoveTable;
extern std::array<DrawFn, kDrawCount> ParticleDrawTable;

void BuildMoveTable();
void BuildDrawTable16();
void BuildDrawTable32();
void ClearDrawTable();

void MoveLinear(Event::Emitter* b, int32_t i);
void MoveAccel(Event::Emitter* b, int32_t i);
void MoveAccelCollide(Event::Emitter* b, int32_t i);
void MoveSteer(Event::Emitter* b, int32_t i);
void MoveJitter(Event::Emitter* b, int32_t i);
void MoveJitterCollide(Event::Emitter* b, int32_t i);
void MoveHomeY(Event::Emitter* b, int32_t i);
void MoveHomeX(Event::Emitter* b, int32_t i);
void MoveHomeXY(Event::Emitter* b, int32_t i);
void MoveTurnToward(Event::Emitter* b, int32_t i);
void MoveScript(Event::Emitter* b, int32_t i);

// Sprite draw types, one handler for both depths.
void Sprite(Event::Emitter* owner, int32_t i, Event::Emitter* style);
void SpriteTrail(Event::Emitter* owner, int32_t i, Event::Emitter* style);
void SpriteLife(Event::Emitter* owner, int32_t i, Event::Emitter* style);
void SpriteTrailLife(Event::Emitter* owner, int32_t i, Event::Emitter* style);

}  // namespace Particle

namespace Emitter {

// Kind 15: one frame of a running emitter. Kind 16: drawing only.
void Update(int32_t n);
void UpdatePaused(int32_t n);
// One burst of the emitter at entry n, whatever its kind and state; an entry that is not an emitter
// does nothing.
void Burst(int32_t n);
// Starts particle i of body b (a free slot of its array).
void Spawn(Event::Emitter* b, int32_t i);

}  // namespace Emitter
