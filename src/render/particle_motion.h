// Particle motion: the handlers that move one alive particle of an emitter a frame, one per motion
// type, and the table the emitter's frame reaches them through.
#pragma once

#include <array>
#include <cstdint>

#include "core/event_record.h"

namespace Particle {

// (emitter body, particle index): moves one alive particle.
using MoveFn = void (*)(Event::Emitter* b, int32_t i);

inline constexpr int32_t kMoveCount = 13;

extern std::array<MoveFn, kMoveCount> ParticleMoveTable;

void BuildMoveTable();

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

}  // namespace Particle
