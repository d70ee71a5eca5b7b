// The shared empty handler of the run-time dispatch tables, and how a layer fills its entries in the
// import table of a layer below it.
//
// Every slot of a dispatch table that has no behaviour holds NoOp, so a number from data always
// finds a callable entry. One name serves every table; the table's pointer type picks the form.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

struct EventEntry;

namespace Event {
struct Emitter;
struct Particle;
struct ParticleArrays;
}  // namespace Event

namespace Dispatch {

// The form of the command table and of the other per-event tables (motion, kind, draw).
inline void NoOp(int32_t /*eventIndex*/) {}
inline void NoOp(int32_t /*eventIndex*/, int32_t /*a1*/, int32_t /*a2*/, int32_t /*a3*/,
                 int32_t /*a4*/) {}
// The form of the motion modes: event index and its entry.
inline void NoOp(int32_t /*eventIndex*/, EventEntry& /*entry*/) {}
// The form of the tile-map draw modes: event index and the eight words of the map's view.
inline void NoOp(int32_t /*eventIndex*/, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                 int32_t) {}

// The forms of the particle tables: (emitter body, particle) for motion, (owner, owner's arrays,
// particle index, style) for drawing.
inline void NoOp(Event::Emitter* /*body*/, Event::Particle* /*particle*/) {}
inline void NoOp(Event::Emitter* /*owner*/, const Event::ParticleArrays& /*arrays*/, int32_t /*particle*/,
                 Event::Emitter* /*style*/) {}

// A dispatch table of N slots of the pointer type Fn, every slot NoOp (the type picks the form).
template <typename Fn, size_t N>
constexpr std::array<Fn, N> NoOpTable() {
  std::array<Fn, N> t{};
  t.fill(static_cast<Fn>(NoOp));
  return t;
}

// An import-table entry gets fn unless it is set already, so an entry that a test put in first stays.
template <typename Fn>
void SetIfEmpty(Fn*& entry, std::type_identity_t<Fn>* fn) {
  if (entry == nullptr) entry = fn;
}

}  // namespace Dispatch
