// The object pass: once per game frame every processed event (state above 299) of the child range and
// of the top level runs the handler of its kind, the frame-skip decision is taken between the two, and
// the top-level sprites that belong to no layer are drawn right after their handler.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace Event {

using KindFn = void (*)(int32_t n);

inline constexpr int32_t kKindCount = 17;

// Filled once at start-up; every slot is callable from the start.
extern std::array<KindFn, kKindCount> KindTable;

// Fills KindTable: sprites, layers and tile maps get their handlers, every other kind and every
// waiting slot Dispatch::NoOp.
void BuildKindTable();

// The kinds whose handler is not in the engine yet (they run as no operation until it lands).
std::span<const int32_t> WaitingKinds();

// Runs the kind handler of event n; an event outside the table or a kind outside 0..16 does nothing.
void RunKind(int32_t n);

// Kind 1: the sprite's behaviour mode, nothing else.
void UpdateSprite(int32_t n);

// The pass itself.
void FramePass();

// Forgets the time of the previous skip decision (engine start-up, tests).
void ResetFramePass();

}  // namespace Event
