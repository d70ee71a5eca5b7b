#include "commands/event_control.h"

#include <cmath>
#include <limits>

#include "commands/kernel.h"
#include "core/event_reset.h"
#include "core/scene_tables.h"

namespace Cmd {

namespace {

using Event::State::Active;
using Event::State::Inactive;
using Event::State::Stopped;

// Sprites, layers and tile maps share the object record and its first-run state.
bool HasObjectRecord(int32_t kind) {
  return kind == Event::Kind::Sprite || (kind >= Event::Kind::Layer && kind <= Event::Kind::LayerY);
}
bool IsEmitter(int32_t kind) { return kind == Event::Kind::Emitter || kind == Event::Kind::EmitterPaused; }
bool IsActiveSprite(const EventEntry& e) { return e.EventKind == Event::Kind::Sprite && e.EventState == Active; }

// 9, 10, 11: event (A3 ? int V[A3] : A1), 0 = self; flag A2. An event already in the target state
// is left entirely alone, so a second activation does not reset it again.
template <int32_t state>
void SetEventState(int32_t n, int32_t a1, int32_t a2, int32_t a3) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  int32_t e = Script::PlainOperand(*self, a1, a3);
  if (e == 0) e = n;
  EventEntry* target = Script::Entry(e);
  if (target == nullptr || target->EventState == state) return;
  target->EventState = state;
  if (HasObjectRecord(target->EventKind)) {
    ObjectRecord& r = target->body.obj;
    if constexpr (state == Inactive) r.cNowFlg = 2;  // a later activation skips the first-run branch
    if constexpr (state == Active) {
      if (e != n) r.cActEvt = n;
      if (a2 != 0) Event::ResetRecord(r);
    } else {
      if (a2 != 0) r.cScrCnt = 0;  // the runner resets it on its next run
    }
  } else if (IsEmitter(target->EventKind)) {
    if (a2 != 0) target->body.emitter.prepared = 0;  // redo the first-use set-up at the next burst
  }
}

// The first entry of range A1..A2 of kind 1 in the given state, into cRetVal (0 for none).
template <int32_t state>
void FindFirst(int32_t n, int32_t a1, int32_t a2) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  self->cRetVal = 0;
  const Event::IndexRange range = Script::EventRange(a1, a2);
  for (int32_t i = range.begin; i < range.end; ++i) {
    const EventEntry& e = Event::EventTable[i];
    if (e.EventKind == Event::Kind::Sprite && e.EventState == state) {
      self->cRetVal = i;
      return;
    }
  }
}

// 50, 116: the active sprite of A1..A2 whose centre is nearest to self's. Of equal distances the
// lowest index wins, and the best distance is kept in single precision as it was.
template <typename Accept>
void FindNearest(int32_t n, int32_t a1, int32_t a2, Accept accept) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  self->cRetVal = 0;
  const float sx = self->cXnpos + static_cast<float>(self->centerX);
  const float sy = self->cYnpos + static_cast<float>(self->centerY);
  float best = std::numeric_limits<float>::max();
  int32_t found = 0;
  const Event::IndexRange range = Script::EventRange(a1, a2);
  for (int32_t i = range.begin; i < range.end; ++i) {
    const EventEntry& e = Event::EventTable[i];
    if (!IsActiveSprite(e) || !accept(i, e.body.obj)) continue;
    const double dx = (e.body.obj.cXnpos + static_cast<float>(e.body.obj.centerX)) - sx;
    const double dy = (e.body.obj.cYnpos + static_cast<float>(e.body.obj.centerY)) - sy;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d < best) {
      best = static_cast<float>(d);
      found = i;
    }
  }
  self->cRetVal = found;
}

// 78, 79: one event's switch between a behaviour and its paused form. Only events that are
// visited (state 300 or more) switch; modes without a paused form and other kinds stay.
template <bool pause>
void SwitchPaused(EventEntry& e) {
  if (e.EventState < Stopped) return;
  if (HasObjectRecord(e.EventKind)) {
    int32_t& mode = e.body.obj.motionMode;
    constexpr int32_t kRunning[] = {1, 3, 6, 8};
    constexpr int32_t kPaused[] = {4, 5, 7, 9};
    for (int k = 0; k < 4; ++k) {
      if (mode == (pause ? kRunning[k] : kPaused[k])) {
        mode = pause ? kPaused[k] : kRunning[k];
        return;
      }
    }
  } else if (e.EventKind == (pause ? Event::Kind::Emitter : Event::Kind::EmitterPaused)) {
    e.EventKind = pause ? Event::Kind::EmitterPaused : Event::Kind::Emitter;
  }
}

// Event (A2 ? int V[A2] : A1); 0 = every entry of the table but self and the scratch entry.
template <bool pause>
void PauseOrResume(int32_t n, int32_t a1, int32_t a2) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const int32_t e = Script::PlainOperand(*self, a1, a2);
  if (e != 0) {
    if (EventEntry* target = Script::Entry(e)) SwitchPaused<pause>(*target);
    return;
  }
  Script::Charge(Event::eventCount);
  for (int32_t i = 0; i < Event::eventCount; ++i)
    if (i != n) SwitchPaused<pause>(Event::EventTable[i]);
}

// ---- Areas. An area is kept in floats, as the tests against it are made.

struct Area {
  float x1, y1, x2, y2;
};

// The area of tile-map event e's map. False when e or its map is not there: then there is no area.
bool MapArea(int32_t e, Area& area) {
  const EventEntry* entry = Script::Entry(e);
  if (entry == nullptr) return false;
  const ObjectRecord& r = entry->body.obj;
  const TileMap* map = Scene::MapAt(r.b[0]);
  if (map == nullptr) return false;
  const int32_t ox = r.dDwType != 0 ? r.dDrawX1 : 0;
  const int32_t oy = r.dDwType != 0 ? r.dDrawY1 : 0;
  area.x1 = r.cXnpos + static_cast<float>(ox);
  area.y1 = r.cYnpos + static_cast<float>(oy);
  area.x2 = area.x1 + static_cast<float>(Num::WrapMul(map->cellSize, map->areaWidth));
  area.y2 = area.y1 + static_cast<float>(Num::WrapMul(map->cellSize, map->areaHeight));
  return true;
}

// The area of event e: its draw rectangle when it has a draw type, else the scene's view, about
// its position.
bool EventArea(int32_t e, Area& area) {
  const EventEntry* entry = Script::Entry(e);
  if (entry == nullptr) return false;
  const ObjectRecord& r = entry->body.obj;
  const bool own = r.dDwType != 0;
  const SceneViewRecord& v = Event::SceneView;
  area.x1 = r.cXnpos + static_cast<float>(own ? r.dDrawX1 : v.viewX1);
  area.y1 = r.cYnpos + static_cast<float>(own ? r.dDrawY1 : v.viewY1);
  area.x2 = r.cXnpos + static_cast<float>(own ? r.dDrawX2 : v.viewX2);
  area.y2 = r.cYnpos + static_cast<float>(own ? r.dDrawY2 : v.viewY2);
  return true;
}

// Self's box against an area grown by g: inside when they overlap; the side bits (1 above, 2 right,
// 4 below, 8 left) where it lies wholly beyond a bound. All strict, so a box exactly on a bound is
// neither.
struct Placement {
  bool inside;
  int32_t sides;
};
Placement Against(const ObjectRecord& self, const Area& a, int32_t grow) {
  const float x = self.cXnpos;
  const float y = self.cYnpos;
  const float w = static_cast<float>(self.dSXsiz);
  const float h = static_cast<float>(self.dSYsiz);
  const float g = static_cast<float>(grow);
  const float left = a.x1 - w - g;
  const float top = a.y1 - h - g;
  const float right = a.x2 + g;
  const float bottom = a.y2 + g;
  Placement p;
  p.inside = left < x && x < right && top < y && y < bottom;
  p.sides = (y < top ? 1 : 0) | (x > right ? 2 : 0) | (y > bottom ? 4 : 0) | (x < left ? 8 : 0);
  return p;
}
int32_t SideMask(int32_t mask) { return mask != 0 ? mask : 15; }

// 30, 177: inside turns self on; outside on a masked side, an active self is acted on by A3.
void ActivateInArea(int32_t n, bool (*areaOf)(int32_t, Area&), int32_t e, int32_t grow, int32_t action,
                    int32_t mask) {
  ObjectRecord* self = Script::Record(n);
  EventEntry* entry = Script::Entry(n);
  if (self == nullptr || entry == nullptr) return;
  Area area;
  if (!areaOf(e, area)) {
    self->cRetVal = 0;
    return;
  }
  const Placement p = Against(*self, area, grow);
  if (p.inside) {
    entry->EventState = Active;
    self->cRetVal = 1;
    return;
  }
  self->cRetVal = 0;
  if (entry->EventState != Active || action <= 0 || (p.sides & SideMask(mask)) == 0) return;
  switch (action) {
    case 1: entry->EventState = Inactive; break;
    case 2: entry->EventState = Stopped; break;
    case 3:
      entry->EventState = Stopped;
      Event::ResetRecord(*self);
      break;
    default: break;
  }
}

// 31, 178: outside on a masked side, whatever self's state: stopped, and reset with A2.
void StopOutsideArea(int32_t n, bool (*areaOf)(int32_t, Area&), int32_t e, int32_t reset, int32_t grow,
                     int32_t mask) {
  ObjectRecord* self = Script::Record(n);
  EventEntry* entry = Script::Entry(n);
  if (self == nullptr || entry == nullptr) return;
  self->cRetVal = 0;
  Area area;
  if (!areaOf(e, area)) return;
  if ((Against(*self, area, grow).sides & SideMask(mask)) == 0) return;
  entry->EventState = Stopped;
  if (reset != 0) Event::ResetRecord(*self);
  self->cRetVal = 1;
}

}  // namespace

void DeactivateEvent(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  SetEventState<Inactive>(n, a1, a2, a3);
}
void StopEvent(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) { SetEventState<Stopped>(n, a1, a2, a3); }
void ActivateEvent(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  SetEventState<Active>(n, a1, a2, a3);
}

void FindInactiveEvent(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) { FindFirst<Inactive>(n, a1, a2); }
void FindFreeEvent(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) { FindFirst<Stopped>(n, a1, a2); }

void FindNearestEvent(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const int32_t excluded = Script::GetInt(*self, a3);  // slot 0 reads 0: event 0 is excluded
  FindNearest(n, a1, a2, [excluded](int32_t i, const ObjectRecord&) { return i != excluded; });
}

void FindNearestInLayer(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const int32_t layer = Script::PlainOperand(*self, a3, a4);
  FindNearest(n, a1, a2, [layer](int32_t, const ObjectRecord& r) { return r.dLayer == layer; });
}

void CountActiveEvents(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  self->cRetVal = 0;
  int32_t count = 0;
  const Event::IndexRange range = Script::EventRange(a1, a2);
  for (int32_t i = range.begin; i < range.end; ++i) count += IsActiveSprite(Event::EventTable[i]) ? 1 : 0;
  if (a3 != 0) Script::Set(*self, a3, static_cast<float>(count));
  self->cRetVal = count;
}

void StopEventsInRange(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  self->cRetVal = 0;
  int32_t count = 0;
  const Event::IndexRange range = Script::EventRange(a1, a2);
  for (int32_t i = range.begin; i < range.end; ++i) {
    EventEntry& e = Event::EventTable[i];
    if (!IsActiveSprite(e)) continue;
    e.EventState = Stopped;
    if (a4 != 0) e.body.obj.cScrCnt = 0;
    if (++count == a3) break;  // 0 or a count never reached: the whole range
  }
}

void PauseEvents(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) { PauseOrResume<true>(n, a1, a2); }
void ResumeEvents(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) { PauseOrResume<false>(n, a1, a2); }

void CopyParentState(int32_t n, int32_t, int32_t, int32_t, int32_t) {
  ObjectRecord* self = Script::Record(n);
  EventEntry* entry = Script::Entry(n);
  if (self == nullptr || entry == nullptr) return;
  // A parent outside the table has no state to copy.
  if (const EventEntry* parent = Event::At(int64_t{n} + self->cParent)) entry->EventState = parent->EventState;
}

void ShowWithParentFrame(int32_t n, int32_t, int32_t, int32_t, int32_t) {
  ObjectRecord* self = Script::Record(n);
  EventEntry* entry = Script::Entry(n);
  if (self == nullptr || entry == nullptr || self->cParent == 0) return;
  const EventEntry* parent = Event::At(int64_t{n} + self->cParent);
  const bool shown =
      parent != nullptr && parent->EventState == Active && parent->body.obj.cNowFrm == self->attachFrame;
  entry->EventState = shown ? Active : Stopped;
}

void ActivateInMapArea(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ActivateInArea(n, MapArea, a1, a2, a3, a4);
}
void StopOutsideMapArea(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  StopOutsideArea(n, MapArea, a1, a2, a3, a4);
}
void DeactivateOutsideMapArea(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  ObjectRecord* self = Script::Record(n);
  EventEntry* entry = Script::Entry(n);
  if (self == nullptr || entry == nullptr) return;
  Area area;
  if (MapArea(a1, area) && (Against(*self, area, a2).sides & SideMask(a3)) != 0) entry->EventState = Inactive;
}
void ActivateInEventArea(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ActivateInArea(n, EventArea, a1, a2, a3, a4);
}
void StopOutsideEventArea(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  StopOutsideArea(n, EventArea, a1, a2, a3, a4);
}

}  // namespace Cmd
