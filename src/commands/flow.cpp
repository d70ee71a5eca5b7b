/*
 * Decides which program line an event runs next, by writing the line counter pc of its record.
 * Simple tests write it through LineTarget, while the jumps shared with Line:: get a counter back
 * and hand it to Leave, which ignores kStay. Calls work differently: CallEvent runs another
 * entry's lines inside the current command and then puts pc back. Both conditional calls go
 * through it. A command whose event has no record does nothing.
 */
#include "commands/flow.h"

#include <cmath>

#include "commands/kernel.h"
#include "commands/line_commands.h"

namespace Cmd {

using Script::LineTarget;

namespace {

// 72, 233, 234: the state of event (A4 ? int V[A4] : A3), 0 = self.
template <int32_t state>
void JumpIfState(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  int32_t e = Script::PlainOperand(*self, a3, a4);
  // 0 stands for the running event even when it was read from slot A4, so entry 0 can't be named
  // from another event.
  if (e == 0) e = n;
  if (Script::StateOf(e) == state) {
    LineTarget(*self, a1);
  } else if (a2 != 0) {
    LineTarget(*self, a2);
  }
}

// A2 <= int V[A1] < A3.
bool InRange(ObjectRecord& self, int32_t a1, int32_t a2, int32_t a3) {
  // The value is truncated before the test: with bounds 2 and 5, 4.9 reads as 4 and passes, while
  // 5.0 fails.
  const int32_t v = Script::GetInt(self, a1);
  return a2 <= v && v < a3;
}

}  // namespace

void BranchFirstRun(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  // Tested first, so a stopped event ends its run with cNowFlg untouched.
  if (Script::StateOf(n) == Event::State::Stopped) {
    Script::EndRun(*self);
  } else if (self->cNowFlg == 0) {
    if (a1 != 0) LineTarget(*self, a1);
    // Set even when A1 is 0, so the fall-through also counts as the first pass.
    self->cNowFlg = 1;
  } else if (a2 != 0) {
    LineTarget(*self, a2);
  }
}

void BranchIf(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  // The untruncated value is tested, so 0.5 takes the A2 branch.
  if (Script::Get(*self, a1) != 0.0) {  // NaN counts as nonzero
    LineTarget(*self, a2);
  } else if (a3 != 0) {
    LineTarget(*self, a3);
  }
}

void Jump(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) {
  if (ObjectRecord* self = Script::Record(n)) Script::Leave(*self, Line::Jump(*self, a1, a2));
}

void End(int32_t n, int32_t, int32_t, int32_t, int32_t) {
  if (ObjectRecord* self = Script::Record(n)) Script::EndRun(*self);
}

void LoopCount(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  if (ObjectRecord* self = Script::Record(n)) Script::Leave(*self, Line::LoopCount(*self, a1, a2, a3, a4));
}

// The called lines run with n and the caller's own record, so they read and write the caller's
// variables. An End among them finishes only the called program, since pc is restored afterwards.
void CallEvent(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const EventEntry* holder = Script::Entry(Script::PlainOperand(*self, a1, a2));
  if (holder == nullptr) return;
  const int32_t kept = self->pc;
  Script::RunLines(n, *self, *holder);
  self->pc = kept;
}

void JumpIfNotEqual(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  if (ObjectRecord* self = Script::Record(n)) {
    Script::Leave(*self, Line::CompareAndJump<Line::Compare::NotEqual, true>(*self, a1, a2, a3, a4));
  }
}
void JumpIfEqual(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  if (ObjectRecord* self = Script::Record(n)) {
    Script::Leave(*self, Line::CompareAndJump<Line::Compare::Equal, true>(*self, a1, a2, a3, a4));
  }
}
void JumpIfGreater(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  if (ObjectRecord* self = Script::Record(n)) {
    Script::Leave(*self, Line::CompareAndJump<Line::Compare::Greater, false>(*self, a1, a2, a3, a4));
  }
}
void JumpIfLess(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  if (ObjectRecord* self = Script::Record(n)) {
    Script::Leave(*self, Line::CompareAndJump<Line::Compare::Less, false>(*self, a1, a2, a3, a4));
  }
}
void JumpIfGreaterEqual(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  if (ObjectRecord* self = Script::Record(n)) {
    Script::Leave(*self, Line::CompareAndJump<Line::Compare::GreaterEqual, true>(*self, a1, a2, a3, a4));
  }
}
void JumpIfLessEqual(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  if (ObjectRecord* self = Script::Record(n)) {
    Script::Leave(*self, Line::CompareAndJump<Line::Compare::LessEqual, true>(*self, a1, a2, a3, a4));
  }
}

void JumpIfActive(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  JumpIfState<Event::State::Active>(n, a1, a2, a3, a4);
}
void JumpIfStopped(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  JumpIfState<Event::State::Stopped>(n, a1, a2, a3, a4);
}
void JumpIfInactive(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  JumpIfState<Event::State::Inactive>(n, a1, a2, a3, a4);
}

void JumpIfInRange(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self != nullptr && InRange(*self, a1, a2, a3)) LineTarget(*self, a4);
}

void CallIfInRange(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  // A4 goes in as a literal with slot 0, so it is the entry number itself; 0 calls entry 0.
  if (self != nullptr && InRange(*self, a1, a2, a3)) CallEvent(n, a4, 0, 0, 0);
}

void CallIfElse(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const int32_t holder = Script::Get(*self, a1) != 0.0 ? a2 : a3;  // NaN counts as nonzero
  // Here 0 means no call, unlike in CallIfInRange: with A2 = 12 and A3 = 0, a zero value in slot
  // A1 just moves on.
  if (holder != 0) CallEvent(n, holder, 0, 0, 0);
}

}  // namespace Cmd
