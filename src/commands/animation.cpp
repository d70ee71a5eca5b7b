#include "commands/animation.h"

#include "commands/kernel.h"
#include "core/anim.h"
#include "core/numeric.h"

namespace Cmd {

namespace {

// The first and last frame of animation a in the definition that `animDef` names. The definition
// and the number come from data: a definition outside the table or a number outside its animEnd
// array has no frames, and the command that asked does nothing with them.
bool Frames(const ObjectRecord& r, int32_t a, int32_t& first, int32_t& last) {
  const EventEntry* def = Event::At(r.animDef);
  if (def == nullptr || a < 0 || a >= kAnimEndCount) return false;
  const int32_t* animEnd = def->body.anim.animEnd;
  first = a == 0 ? 0 : Num::WrapAdd(animEnd[a - 1], 1);
  last = animEnd[a];
  return true;
}

// The source rectangle of frame f: frames lie row by row from the sheet's left edge, from the row
// at initSrcY1 down. A sheet without columns has no rectangles: the old one stays.
void FrameRect(ObjectRecord& r, int32_t f) {
  const int32_t cols = r.sheetCols;
  if (cols == 0) return;
  // In 64 bits, so that -2^31 by -1 has a quotient; the machine's words wrap it back.
  const auto column = static_cast<int32_t>(int64_t{f} % cols);
  const auto row = static_cast<int32_t>(int64_t{f} / cols);
  r.dDrawX1 = Num::WrapMul(column, r.cellW);
  r.dDrawX2 = Num::WrapAdd(r.dDrawX1, r.cellW);
  r.dDrawY1 = Num::WrapAdd(r.initSrcY1, Num::WrapMul(row, r.cellH));
  r.dDrawY2 = Num::WrapAdd(r.dDrawY1, r.cellH);
}

// 80, 81, 225, 226: one step of the event's animation; a stopped event is not animated.
template <int32_t (*step)(ObjectRecord&)>
void Animate(int32_t n) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  self->cRetVal = 0;
  if (self->animDef != 0 && Script::StateOf(n) != Event::State::Stopped) step(*self);
}

}  // namespace

void SetAnimation(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr || self->animDef == 0) return;
  const int32_t a = Script::PlainOperand(*self, a1, a2);
  int32_t first, last;
  if (!Frames(*self, a, first, last)) return;
  self->cNowAnm = a;
  self->cNowFrm = first;
  self->prevAnim = a;
  FrameRect(*self, first);
  self->cAnmCnt = self->cAnimSp;
}

void AnimateLoop(int32_t n, int32_t, int32_t, int32_t, int32_t) { Animate<Anim::StepLoop>(n); }
void AnimateOnce(int32_t n, int32_t, int32_t, int32_t, int32_t) { Animate<Anim::StepOnce>(n); }
void AnimateLoopBackward(int32_t n, int32_t, int32_t, int32_t, int32_t) {
  Animate<Anim::StepLoopBack>(n);
}
void AnimateOnceBackward(int32_t n, int32_t, int32_t, int32_t, int32_t) {
  Animate<Anim::StepOnceBack>(n);
}

// Shows the frame the script put into cNowFrm, at the animation's pace, kept within the current
// animation. V[A1] reports 0 (waiting), 1 (shown), 2 (held at the first frame) or 3 (held at the
// last); the frame itself is never advanced.
void ApplyFrame(int32_t n, int32_t a1, int32_t, int32_t, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  Script::Set(*self, a1, 0.0f);
  if (self->animDef == 0 || Script::StateOf(n) == Event::State::Stopped) return;
  if (self->cAnmCnt != 0 && self->prevAnim == self->cNowAnm) {
    self->cAnmCnt = Num::WrapSub(self->cAnmCnt, 1);
    return;
  }
  const int32_t a = self->cNowAnm;
  int32_t first, last;
  if (!Frames(*self, a, first, last)) return;
  int32_t report = 1;
  if (self->cNowFrm <= first) {
    self->cNowFrm = first;
    report = 2;
  }
  if (self->cNowFrm >= last) {
    self->cNowFrm = last;
    report = 3;
  }
  Script::Set(*self, a1, static_cast<float>(report));
  FrameRect(*self, self->cNowFrm);
  self->prevAnim = a;
  self->cAnmCnt = self->cAnimSp;
}

// Changes the animation and keeps the frame's offset within it, so that (say) a walk continues
// in step when the event turns; the wait in progress keeps its timing.
void SwitchAnimation(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr || self->animDef == 0) return;
  const int32_t next = Script::PlainOperand(*self, a1, a2);
  const int32_t old = self->cNowAnm;
  self->cNowAnm = next;
  if (next == self->prevAnim) return;
  int32_t oldFirst, oldLast, first, last;
  if (!Frames(*self, old, oldFirst, oldLast) || !Frames(*self, next, first, last)) return;
  int32_t offset = Num::WrapSub(self->cNowFrm, oldFirst);
  if (offset < 0) offset = 0;
  int32_t f = Num::WrapAdd(first, offset);
  // An offset that does not fit starts the new animation from its first frame.
  if (f > last) f = first;
  self->cNowFrm = f;
  self->prevAnim = next;
  FrameRect(*self, f);
}

void SetSizePercent(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  // The literal is a plain percent, not hundredths.
  double p = a2 != 0 ? Script::Get(*self, a2) : static_cast<double>(a1);
  if (p < 0) p = 0;
  self->dSXsiz = Num::TruncToInt(p * self->cellW * 0.01);
  self->dSYsiz = Num::TruncToInt(p * self->cellH * 0.01);
}

void SetDrawTextChar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  if (a1 < 0 || a1 >= static_cast<int32_t>(sizeof self->drawText)) return;
  const int32_t value = Script::PlainOperand(*self, a3, a2);
  ObjectRecord* target = Script::Record(a4 != 0 ? a4 : n);
  if (target != nullptr) target->drawText[a1] = static_cast<char>(static_cast<uint8_t>(value & 0xFF));
}

void SetSourceRect(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  EventEntry* target = Script::Entry(a1 != 0 ? a1 : n);
  if (self == nullptr || target == nullptr) return;
  // An emitter takes its defaults from its clip and writes its working clip; every other kind its
  // initial and drawn source rectangles.
  const bool emitter =
      target->EventKind == Event::Kind::Emitter || target->EventKind == Event::Kind::EmitterPaused;
  Event::Emitter& em = target->body.emitter;
  ObjectRecord& obj = target->body.obj;
  const int32_t x = a2 != 0 ? Script::GetInt(*self, a2) : emitter ? em.clipX1 : obj.initSrcX1;
  const int32_t y = a2 != 0 ? Script::GetInt(*self, Num::WrapAdd(a2, 1)) : emitter ? em.clipY1 : obj.initSrcY1;
  const int32_t w = a3 != 0 ? Script::GetInt(*self, a3) : emitter ? em.clipX2 : obj.initSrcX2;
  const int32_t h = a4 != 0 ? Script::GetInt(*self, a4) : emitter ? em.clipY2 : obj.initSrcY2;
  if (emitter) {
    em.workClipX1 = x;
    em.workClipY1 = y;
    em.workClipX2 = Num::WrapAdd(x, w);
    em.workClipY2 = Num::WrapAdd(y, h);
  } else {
    obj.dDrawX1 = x;
    obj.dDrawY1 = y;
    obj.dDrawX2 = Num::WrapAdd(x, w);
    obj.dDrawY2 = Num::WrapAdd(y, h);
  }
}

}  // namespace Cmd
