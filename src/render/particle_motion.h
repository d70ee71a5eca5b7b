// Particle motion: the handlers that move one alive particle of an emitter a frame, one per motion
// type, and the table the emitter's frame reaches them through.
#pragma once

#include <array>
#include <cstdint>

#include "core/event_record.h"
#include "core/particle_store.h"

namespace Particle {

// (emitter body, one of its particles): moves one alive particle. The caller holds the emitter's
// arrays already, so it hands over the particle itself.
using MoveFn = void (*)(Event::Emitter* b, Event::Particle* p);

inline constexpr int32_t kMoveCount = 13;

extern std::array<MoveFn, kMoveCount> ParticleMoveTable;

void BuildMoveTable();

void MoveLinear(Event::Emitter* b, Event::Particle* p);
void MoveAccel(Event::Emitter* b, Event::Particle* p);
void MoveAccelCollide(Event::Emitter* b, Event::Particle* p);
void MoveSteer(Event::Emitter* b, Event::Particle* p);
void MoveJitter(Event::Emitter* b, Event::Particle* p);
void MoveJitterCollide(Event::Emitter* b, Event::Particle* p);
void MoveHomeY(Event::Emitter* b, Event::Particle* p);
void MoveHomeX(Event::Emitter* b, Event::Particle* p);
void MoveHomeXY(Event::Emitter* b, Event::Particle* p);
void MoveTurnToward(Event::Emitter* b, Event::Particle* p);
void MoveScript(Event::Emitter* b, Event::Particle* p);

}  // namespace Particle
