// Flow-control commands: branches, jumps, the loop counter, the comparisons, the event-state
// tests and the calls that run another entry's program for the running event.
#pragma once

#include <cstdint>

namespace Cmd {

// A1 is the line for the first pass, A2 for later ones; 0 in either goes on to the next line.
void BranchFirstRun(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);      // 1
// A1 is the slot tested, A2 the line for nonzero, A3 the line for zero.
void BranchIf(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);            // 4
void Jump(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);                // 5
void End(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);                 // 8
void LoopCount(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);           // 16
// The entry is A1, or the value of slot A2 when A2 is nonzero.
void CallEvent(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);           // 20
void JumpIfNotEqual(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);      // 39
void JumpIfEqual(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);         // 40
void JumpIfGreater(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);       // 41
void JumpIfLess(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);          // 42
void JumpIfGreaterEqual(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);  // 43
void JumpIfLessEqual(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);     // 44
// A1 is the line on a match and A2 the line otherwise; 233 and 234 take the same operands.
void JumpIfActive(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);        // 72
// A1 is a slot, A2 the lowest value accepted, A3 the first one refused, A4 the line.
void JumpIfInRange(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);       // 126
void CallIfInRange(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);       // 127
// A1 is the slot tested, A2 the entry for nonzero, A3 for zero.
void CallIfElse(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);          // 206
void JumpIfStopped(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);       // 233
void JumpIfInactive(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);      // 234

}  // namespace Cmd
