// The particles of the emitter entries: one array of particles per emitter and one trail of past
// positions per particle. Particles and trail points are stored records (save files carry the
// arrays as they stand); the arrays themselves sit here, in a table keyed by the entry's index, so
// no pointer ever lives in an event record and the stored bytes stay as the file gave them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/event_record.h"

// In Event:: with the emitter record: the particle routines themselves are the namespace Particle::.
namespace Event {

// One particle of an emitter's array.
struct Particle {
  int32_t age;        // 0 free; 1.. alive and counting; below 0 dying while its trail drains
  float x;
  float y;
  int32_t homeStepX;  // the emitter's homing steps, copied at spawn and never read back
  int32_t homeStepY;
  float vx;           // pixels per frame, before the emitter's time scale
  float vy;
  float direction;    // angle units
  float speed;        // pixels per frame
  uint32_t trail;     // the place of the trail's reference in save files; the trail is in the store
};
static_assert(sizeof(Particle) == 40);
static_assert(offsetof(Particle, age) == 0);
static_assert(offsetof(Particle, x) == 4);
static_assert(offsetof(Particle, y) == 8);
static_assert(offsetof(Particle, homeStepX) == 12);
static_assert(offsetof(Particle, homeStepY) == 16);
static_assert(offsetof(Particle, vx) == 20);
static_assert(offsetof(Particle, vy) == 24);
static_assert(offsetof(Particle, direction) == 28);
static_assert(offsetof(Particle, speed) == 32);
static_assert(offsetof(Particle, trail) == 36);

// One past head position; a trail holds trailLength + 1 of them, newest first.
struct TrailPoint {
  float x;
  float y;
};
static_assert(sizeof(TrailPoint) == 8);
static_assert(offsetof(TrailPoint, x) == 0);
static_assert(offsetof(TrailPoint, y) == 4);

// The arrays of one emitter entry, with the sizes they were made with. The record's capacity and
// trailLength are only data (a script can write them through another view of the body), so every
// loop over particles or trail points is bounded by these two numbers instead.
struct ParticleArrays {
  std::unique_ptr<Particle[]> particles;
  std::unique_ptr<TrailPoint[]> trails;  // particle k's trail: trailPoints points from k x trailPoints
  int32_t capacity = 0;                  // particles in the array; 0 = no storage
  int32_t trailPoints = 1;               // points per trail, at least 1

  Particle* Slot(int32_t k) const { return &particles[k]; }
  TrailPoint* Trail(int32_t k) const {
    return &trails[static_cast<size_t>(k) * static_cast<size_t>(trailPoints)];
  }
};

// The most particle and trail storage one scene may hold, all emitters together. Capacities and
// trail lengths come from the event data; an emitter whose arrays would not fit gets none.
inline constexpr int64_t kParticleBudgetBytes = int64_t{256} << 20;

// The arrays of entry i; an entry without them (not an emitter when they were made, capacity 0,
// sizes refused, outside the table) answers an empty set whose capacity is 0.
const ParticleArrays& ParticlesOf(int64_t i);
// The same for an emitter body inside the event table.
const ParticleArrays& ParticlesOf(const Emitter& body);

// Gives every emitter entry below eventCount (kinds 15 and 16; the scratch entry is not one of
// them) an array of `capacity` particles, each with a trail of `trailLength` + 1 points, all zero,
// so every particle is free. Arrays made before are released first. A capacity below 0 makes no
// array, a trail length below 0 a one-point trail.
void AllocParticles();
// Releases every array and trail.
void FreeParticles();
// Counts the times the arrays were freed: a frame that holds an emitter's arrays across a script (a
// particle's scripted motion may copy an emitter in from a save, which makes every array anew) sees
// from it that what it holds is gone.
inline uint32_t particleStoreGeneration = 0;
// The bytes of every array and trail made by the last AllocParticles (0 after FreeParticles).
int64_t ParticleStorageBytes();

// Gives the scene loader the two above (Scene::engineHooks), where those entries are empty: the arrays
// come with the event data and go with the event table.
void ConnectParticles();

}  // namespace Event
