#include "core/motion.h"

#include "core/anim.h"
#include "core/dispatch.h"
#include "core/event_reset.h"
#include "core/event_table.h"
#include "core/globals.h"
#include "core/numeric.h"

namespace Event {

namespace {

constexpr std::array<MotionFn, kMotionModeCount> kModes = {
    Motion::ResetOnly,       // 0
    Motion::RunProgram,      // 1
    Motion::FollowMouse,     // 2
    Motion::RunProgramStill, // 3
    Dispatch::NoOp,          // 4: paused 1
    Dispatch::NoOp,          // 5: paused 3
    Motion::AnimateOnce,     // 6
    Dispatch::NoOp,          // 7: paused 6
    Motion::AnimateLoop,     // 8
    Dispatch::NoOp,          // 9: paused 8
    Motion::AttachToParent,  // 10
};

}  // namespace

std::array<MotionFn, kMotionModeCount> MotionTable = kModes;

void BuildMotionTable() { MotionTable = kModes; }

void RunMotion(int32_t n) {
  EventEntry* e = At(n);
  if (e == nullptr) return;
  const uint32_t mode = static_cast<uint32_t>(e->body.obj.motionMode);
  if (mode < static_cast<uint32_t>(kMotionModeCount)) MotionTable[mode](n, *e);
}

}  // namespace Event

namespace Motion {

namespace {

// The velocity step of an active event: the start-of-frame copy, then one single-precision
// addition per axis.
void ApplyVelocity(ObjectRecord& r) {
  r.cXaddcp = r.cXadd;
  r.cYaddcp = r.cYadd;
  r.cXnpos += r.cXadd;
  r.cYnpos += r.cYadd;
  r.cZnpos += r.cZadd;
}

// The program run of an event whose record needs no reset (any more).
template <bool move>
void RunProgramLines(int32_t n, EventEntry& e, const EventEntry& program) {
  ObjectRecord& r = e.body.obj;
  if (move && e.EventState == Event::State::Active) ApplyVelocity(r);
  if (Event::programRunner.run != nullptr) Event::programRunner.run(n, r, program);
  // Read after the run: a program that stops its own event does not count this frame.
  if (e.EventState == Event::State::Active) r.cScrCnt = Num::WrapAdd(r.cScrCnt, 1);
}

// An event's first frame (cScrCnt 0) resets its record before the run. Kept apart from the other
// frames, so that those keep nothing but the entry in saved registers around the runner's call.
template <bool move>
[[gnu::noinline]] void ResetAndRun(int32_t n, EventEntry& e, const EventEntry& program) {
  Event::ResetRecord(e.body.obj);
  RunProgramLines<move>(n, e, program);
}

template <bool move>
void Run(int32_t n, EventEntry& e) {
  // The program is taken once: a command that changes programEvent takes effect next frame.
  const EventEntry* program = Event::At(e.body.obj.programEvent);
  if (program == nullptr) return;
  if (e.body.obj.cScrCnt == 0) return ResetAndRun<move>(n, e, *program);
  RunProgramLines<move>(n, e, *program);
}

// Modes 6 and 8: move, then one forward step of the animation.
template <bool once>
void Animate(EventEntry& e) {
  ObjectRecord& r = e.body.obj;
  if (r.animDef == 0) return;
  if (r.cScrCnt == 0) {
    Event::ResetRecord(r);
    r.cAnmCnt = r.cAnimSp;
  }
  if (e.EventState == Event::State::Stopped) return;
  ApplyVelocity(r);
  if (Anim::StepLoop(r) == 0 && once) e.EventState = Event::State::Stopped;
}

}  // namespace

void RunProgram(int32_t n, EventEntry& e) { Run<true>(n, e); }

void RunProgramStill(int32_t n, EventEntry& e) { Run<false>(n, e); }

void ResetOnly(int32_t, EventEntry& e) {
  if (e.body.obj.cScrCnt == 0) Event::ResetRecord(e.body.obj);
}

void FollowMouse(int32_t, EventEntry& e) {
  ObjectRecord& r = e.body.obj;
  if (r.cScrCnt == 0) {
    Event::ResetRecord(r);
    // Start at the event's initial point: the hook places the system cursor there and tells an
    // input layer that reads absolute positions about the move.
    if (Engine::moveCursor != nullptr) Engine::moveCursor(r.cInitX, r.cInitY);
  }
  r.cScrCnt = 1;
  r.cXnpos = static_cast<float>(Engine::sMse_X);
  r.cYnpos = static_cast<float>(Engine::sMse_Y);
  if (r.animDef != 0 && e.EventState != Event::State::Stopped) Anim::StepLoop(r);
}

void AnimateOnce(int32_t, EventEntry& e) { Animate<true>(e); }

void AnimateLoop(int32_t, EventEntry& e) { Animate<false>(e); }

void AttachToParent(int32_t n, EventEntry& e) {
  ObjectRecord& r = e.body.obj;
  if (r.cParent == 0) return;
  if (r.cScrCnt == 0) Event::ResetRecord(r);
  const EventEntry* parent = Event::At(int64_t{n} + r.cParent);
  if (parent == nullptr) {
    // A parent outside the table never shows a frame.
    e.EventState = Event::State::Stopped;
    return;
  }
  const ObjectRecord& p = parent->body.obj;
  r.cXnpos = static_cast<float>(r.cInitX) + p.cXnpos;
  r.cYnpos = static_cast<float>(r.cInitY) + p.cYnpos;
  r.cXpos = static_cast<float>(r.cInitX) + p.cXpos;
  r.cYpos = static_cast<float>(r.cInitY) + p.cYpos;
  const bool shown = parent->EventState == Event::State::Active && r.attachFrame == p.cNowFrm;
  e.EventState = shown ? Event::State::Active : Event::State::Stopped;
}

}  // namespace Motion
