#include "commands/spawn.h"

#include "commands/kernel.h"
#include "core/angles.h"
#include "core/event_reset.h"

namespace Cmd {

namespace {

using Num::TruncToInt;

enum class Scan { Forward, Backward };

// The free events of A1..A2 (kind-1 entries in the stopped state, and with unlinkedOnly only those
// without a parent) in scan order: each is placed, then turned on as the spawner's. `enough` says
// from the count taken so far whether to stop.
template <Scan scan, bool unlinkedOnly, typename Place, typename Enough>
void TakeFree(int32_t n, int32_t first, int32_t last, Place place, Enough enough) {
  const Event::IndexRange range = Script::EventRange(first, last);
  int32_t count = 0;
  for (int32_t k = 0; k < range.size(); ++k) {
    const int32_t i = scan == Scan::Forward ? range.begin + k : range.end - 1 - k;
    EventEntry& e = Event::EventTable[i];
    if (e.EventKind != Event::Kind::Sprite || e.EventState != Event::State::Stopped) continue;
    ObjectRecord& c = e.body.obj;
    if (unlinkedOnly && c.cParent != 0) continue;
    place(i, c);
    e.EventState = Event::State::Active;
    c.cActEvt = n;
    if (enough(++count)) break;
  }
}

// "Up to A3": stops at the A3-th event; 0, a negative count or one never reached takes them all.
auto UpTo(int32_t limit) {
  return [limit](int32_t count) { return count == limit; };
}

// 34, 87, 144, placement mode p. Self is read afresh for every event, and may be one of them.
template <bool withZ>
void PlaceByMode(ObjectRecord& self, ObjectRecord& c, int32_t p) {
  if (p < 1 || p > 4) return;  // only turned on, where it stands
  if (p <= 2) {
    c.cInitX = TruncToInt(self.cXnpos);
    c.cInitY = TruncToInt(self.cYnpos);
  } else {
    // The hot spots lined up.
    c.cInitX = Num::WrapSub(Num::WrapAdd(TruncToInt(self.cXnpos), self.centerX), c.centerX);
    c.cInitY = Num::WrapSub(Num::WrapAdd(TruncToInt(self.cYnpos), self.centerY), c.centerY);
  }
  if constexpr (withZ) c.initZ = TruncToInt(self.cZnpos);
  Event::ResetRecord(c);
  // Drawn where the spawner was last drawn, not at the truncated start.
  c.cXpos = self.cXpos;
  c.cYpos = self.cYpos;
  if constexpr (withZ) c.cZpos = self.cZpos;
  if (p == 2 || p == 4) {
    c.cXadd = self.cXadd;
    c.cYadd = self.cYadd;
    if constexpr (withZ) c.cZadd = self.cZadd;
  }
}

template <Scan scan, bool unlinked>
void SpawnByMode(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  TakeFree<scan, unlinked>(
      n, a1, a2, [self, a4](int32_t, ObjectRecord& c) { PlaceByMode<!unlinked>(*self, c, a4); }, UpTo(a3));
}

// At self + (dx, dy), the offset taken once, in single precision, before the first event.
void PlaceAtOffset(const ObjectRecord& self, ObjectRecord& c, float dx, float dy) {
  c.cInitX = TruncToInt(dx + self.cXnpos);
  c.cInitY = TruncToInt(dy + self.cYnpos);
  c.initZ = TruncToInt(self.cZnpos);
  Event::ResetRecord(c);
}

template <Scan scan>
void SpawnAtOffset(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const float dx = static_cast<float>(Script::Get(*self, a4));
  const float dy = static_cast<float>(Script::Get(*self, Num::WrapAdd(a4, 1)));
  TakeFree<scan, false>(
      n, a1, a2, [self, dx, dy](int32_t, ObjectRecord& c) { PlaceAtOffset(*self, c, dx, dy); }, UpTo(a3));
}

template <Scan scan>
void SpawnChild(int32_t n, int32_t a1, int32_t a2, int32_t a3) {
  if (Script::Record(n) == nullptr) return;
  TakeFree<scan, false>(
      n, a1, a2,
      [n](int32_t i, ObjectRecord& c) {
        Event::ResetRecord(c);
        c.cParent = Num::WrapSub(n, i);  // so that the child's index + cParent is the spawner
      },
      UpTo(a3));
}

}  // namespace

void SpawnEvent(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  SpawnByMode<Scan::Forward, false>(n, a1, a2, a3, a4);
}
void SpawnEventBackward(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  SpawnByMode<Scan::Backward, false>(n, a1, a2, a3, a4);
}
void SpawnUnlinkedEvent(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  SpawnByMode<Scan::Forward, true>(n, a1, a2, a3, a4);
}

void SpawnEventAtOffset(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  SpawnAtOffset<Scan::Forward>(n, a1, a2, a3, a4);
}
void SpawnEventAtOffsetBackward(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  SpawnAtOffset<Scan::Backward>(n, a1, a2, a3, a4);
}

void SpawnEventRing(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  // Parameter block A3: count, first angle, speed, angle step; offset block A4: x, y.
  const int32_t count = Script::GetInt(*self, a3);
  int32_t angle = Script::GetInt(*self, Num::WrapAdd(a3, 1));
  const float speed = static_cast<float>(Script::Get(*self, Num::WrapAdd(a3, 2)));
  const int32_t step = Script::GetInt(*self, Num::WrapAdd(a3, 3));
  const float dx = static_cast<float>(Script::Get(*self, a4));
  const float dy = static_cast<float>(Script::Get(*self, Num::WrapAdd(a4, 1)));
  TakeFree<Scan::Forward, false>(
      n, a1, a2,
      [&](int32_t, ObjectRecord& c) {
        PlaceAtOffset(*self, c, dx, dy);
        angle &= Angle::angleMask;
        c.cXadd = static_cast<float>(speed * Angle::Sin(angle));
        c.cYadd = static_cast<float>(speed * Angle::NegCos(angle));
        c.cMSpeed = speed;
        c.cMAngle = angle;
        angle = Num::WrapAdd(angle, step);
      },
      // At least one event, whatever the count says.
      [count](int32_t taken) { return taken >= count; });
}

void SpawnChildEvent(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  SpawnChild<Scan::Forward>(n, a1, a2, a3);
}
void SpawnChildEventBackward(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  SpawnChild<Scan::Backward>(n, a1, a2, a3);
}

}  // namespace Cmd
