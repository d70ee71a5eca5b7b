#include "app/object_pass.h"

#include "core/dispatch.h"
#include "core/event_table.h"
#include "core/globals.h"
#include "core/motion.h"
#include "platform/clock.h"
#include "platform/services.h"
#include "render/draw_types.h"
#include "render/emitter.h"
#include "render/layers.h"
#include "render/render_state.h"
#include "render/tile_map.h"

namespace Event {

namespace {

struct KindSlot {
  int32_t kind;
  KindFn handler;
};

constexpr KindSlot kKinds[] = {
    {Kind::Sprite, UpdateSprite},
    {Kind::Layer, Layer::Update},
    {Kind::TileMap, TileMaps::Update},
    {Kind::LayerZ, Layer::UpdateZSorted},
    {Kind::LayerY, Layer::UpdateYSorted},
    {Kind::Emitter, ::Emitter::Update},
    {Kind::EmitterPaused, ::Emitter::UpdatePaused},
};

constexpr std::array<KindFn, kKindCount> EmptyTable() {
  std::array<KindFn, kKindCount> t{};
  for (KindFn& f : t) f = Dispatch::NoOp;
  return t;
}

// The time of the previous skip decision; none until frame skipping first decides.

// Skipped when the frame came later than the display could have shown it: 18 ms with vertical sync
// (one 60 Hz refresh plus slack), 32 ms without.
void DecideSkip() {
  ObjDraw::skipDraw = 0;
  if (Engine::sFrmSkp != 0) {
    const uint32_t now = platform::services().clock->milliseconds();
    const uint32_t elapsed = ObjDraw::haveSkipDecision ? now - ObjDraw::lastSkipDecision : 0;
    ObjDraw::lastSkipDecision = now;
    ObjDraw::haveSkipDecision = true;
    const uint32_t limit = Engine::sRfMode != 0 ? 18 : 32;
    if (elapsed > limit) {
      ObjDraw::skipDraw = 1;
      return;
    }
  }
  Engine::dHalfAB = 1 - Engine::dHalfAB;
}

// A top-level sprite of no layer is placed where it now stands and drawn.
void DrawTopLevel(EventEntry& e) {
  ObjectRecord& r = e.body.obj;
  if (Engine::s3DFlg != 0) {
    ObjDraw::texMinFilter = 1;
    ObjDraw::texMagFilter = 1;
    if (ObjDraw::device3D.setTextureFilter != nullptr) ObjDraw::device3D.setTextureFilter(1, 1);
  }
  r.cXpos = r.cXnpos;
  r.cYpos = r.cYnpos;
  r.cZpos = r.cZnpos;
  r.dXdwpos = ObjDraw::LowerNegative(r.cXnpos);
  r.dYdwpos = ObjDraw::LowerNegative(r.cYnpos);
  ObjDraw::Draw(Engine::cEvtID);
}

}  // namespace

std::array<KindFn, kKindCount> KindTable = EmptyTable();

void BuildKindTable() {
  KindTable = EmptyTable();
  for (const KindSlot& s : kKinds) KindTable[s.kind] = s.handler;
}

std::span<const int32_t> WaitingKinds() { return {}; }

void RunKind(int32_t n) {
  const EventEntry* e = At(n);
  if (e == nullptr) return;
  const uint32_t kind = static_cast<uint32_t>(e->EventKind);
  if (kind < static_cast<uint32_t>(kKindCount)) KindTable[kind](n);
}

void UpdateSprite(int32_t n) { RunMotion(n); }

void FramePass() {
  int32_t& id = Engine::cEvtID;

  // Child range: moved, never drawn here (the layers draw its sprites).
  const IndexRange children = ChildRange();
  for (id = children.begin; id < children.end; id = Num::WrapAdd(id, 1)) {
    const EventEntry* e = At(id);
    if (e != nullptr && e->EventState > State::ProcessedAbove) RunKind(id);
  }

  DecideSkip();

  // Top level; its end is read anew for every index, since a handler may change the table.
  for (id = 0; id < TopRange().end; id = Num::WrapAdd(id, 1)) {
    const EventEntry* e = At(id);
    if (e == nullptr || e->EventState <= State::ProcessedAbove) continue;
    RunKind(id);
    // The handler may have moved the running index: the drawing concerns the entry it names now.
    EventEntry* now = At(id);
    if (now != nullptr && now->EventKind == Kind::Sprite && now->EventState == State::Active &&
        now->body.obj.dLayer == -1)
      DrawTopLevel(*now);
  }
}

void ResetFramePass() {
  ObjDraw::haveSkipDecision = false;
  ObjDraw::lastSkipDecision = 0;
}

}  // namespace Event
