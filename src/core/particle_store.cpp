#include "core/particle_store.h"

#include <new>
#include <vector>

#include "core/dispatch.h"
#include "core/event_table.h"
#include "core/scene_loader.h"

namespace Event {

namespace {

std::vector<ParticleArrays> store;  // by entry index; empty while no arrays exist
int64_t storedBytes = 0;
const ParticleArrays kNone{};

bool IsEmitterKind(int32_t kind) { return kind == Kind::Emitter || kind == Kind::EmitterPaused; }

// The arrays for one emitter within what is left of the budget; empty when the sizes do not fit
// or the memory cannot be had.
ParticleArrays Make(const Emitter& e, int64_t& budgetLeft) {
  ParticleArrays a;
  const int64_t capacity = e.capacity;
  const int64_t points = (e.trailLength > 0 ? int64_t{e.trailLength} : 0) + 1;
  if (capacity <= 0) return a;
  // Both products are checked by division first, so nothing here can overflow.
  constexpr int64_t kPerParticle = static_cast<int64_t>(sizeof(Particle));
  constexpr int64_t kPerPoint = static_cast<int64_t>(sizeof(TrailPoint));
  if (capacity > budgetLeft / kPerParticle) return a;
  const int64_t left = budgetLeft - capacity * kPerParticle;
  if (points > left / kPerPoint / capacity) return a;
  const int64_t trailBytes = capacity * points * kPerPoint;
  a.particles.reset(new (std::nothrow) Particle[static_cast<size_t>(capacity)]());
  a.trails.reset(new (std::nothrow) TrailPoint[static_cast<size_t>(capacity * points)]());
  if (!a.particles || !a.trails) return ParticleArrays{};
  a.capacity = static_cast<int32_t>(capacity);
  a.trailPoints = static_cast<int32_t>(points);
  budgetLeft = left - trailBytes;
  return a;
}

}  // namespace

const ParticleArrays& ParticlesOf(int64_t i) {
  return (i >= 0 && i < static_cast<int64_t>(store.size())) ? store[static_cast<size_t>(i)] : kNone;
}

const ParticleArrays& ParticlesOf(const Emitter& body) {
  if (EventTable == nullptr) return kNone;
  // Addresses compared as numbers: a body outside the table gives no index at all.
  const uintptr_t first = reinterpret_cast<uintptr_t>(&EventTable[0].body);
  const uintptr_t at = reinterpret_cast<uintptr_t>(&body);
  if (at < first) return kNone;
  const uintptr_t offset = at - first;
  if (offset % sizeof(EventEntry) != 0) return kNone;
  return ParticlesOf(static_cast<int64_t>(offset / sizeof(EventEntry)));
}

void AllocParticles() {
  FreeParticles();
  if (EventTable == nullptr || eventCount <= 0) return;
  store.resize(static_cast<size_t>(eventCount));
  int64_t budgetLeft = kParticleBudgetBytes;
  for (int32_t i = 0; i < eventCount; ++i) {
    const EventEntry& entry = EventTable[i];
    if (IsEmitterKind(entry.EventKind)) store[static_cast<size_t>(i)] = Make(entry.body.emitter, budgetLeft);
  }
  storedBytes = kParticleBudgetBytes - budgetLeft;
}

void FreeParticles() {
  ++particleStoreGeneration;
  store.clear();
  store.shrink_to_fit();
  storedBytes = 0;
}

int64_t ParticleStorageBytes() { return storedBytes; }

void ConnectParticles() {
  Dispatch::SetIfEmpty(Scene::engineHooks.allocParticles, AllocParticles);
  Dispatch::SetIfEmpty(Scene::engineHooks.freeParticles, FreeParticles);
}

}  // namespace Event
