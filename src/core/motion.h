// Behaviour modes: MotionTable and its handlers, among them the program runner.
//
// Once per frame the kind handler of a sprite, layer or tile-map event runs the mode its
// `motionMode` selects. Modes 1 and 3 run the event's 50-line program; the others follow the
// mouse, play an animation, follow a parent, only reset the event, or (the paused forms) do
// nothing at all.
#pragma once

#include <array>
#include <cstdint>

#include "core/event_record.h"

namespace Event {

// A mode runs for event n, whose entry e the caller has found in the table already.
using MotionFn = void (*)(int32_t n, EventEntry& e);

inline constexpr int32_t kMotionModeCount = 11;

// Filled once at start-up; every slot is callable from the start.
extern std::array<MotionFn, kMotionModeCount> MotionTable;

void BuildMotionTable();

// The program runner, which lives with the commands; `Script::Connect` fills it.
struct ProgramRunner {
  // Starts a run's line budget and runs the program in `holder` for event n, whose record is `self`.
  // Null: modes 1 and 3 run no lines.
  void (*run)(int32_t n, ObjectRecord& self, const EventEntry& holder) = nullptr;
};
inline ProgramRunner programRunner;

// Runs the behaviour mode of event n. The mode comes from data: an event outside the table or a
// `motionMode` outside 0..10 does nothing.
void RunMotion(int32_t n);

}  // namespace Event

namespace Motion {

void ResetOnly(int32_t n, EventEntry& e);        // 0
void RunProgram(int32_t n, EventEntry& e);       // 1: the program runner with velocity integration
void FollowMouse(int32_t n, EventEntry& e);      // 2
void RunProgramStill(int32_t n, EventEntry& e);  // 3: the program runner without velocity integration
void AnimateOnce(int32_t n, EventEntry& e);      // 6
void AnimateLoop(int32_t n, EventEntry& e);      // 8
void AttachToParent(int32_t n, EventEntry& e);   // 10
// 4, 5, 7 and 9 are the paused forms of 1, 3, 6 and 8: Dispatch::NoOp.

}  // namespace Motion
