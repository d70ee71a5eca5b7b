// The engine's one random generator.
//
// Replays of input recordings reproduce a game only when the numbers repeat exactly, so the
// generator is our own linear congruential one and never the C library's: the state advances as
// state * 214013 + 2531011 (mod 2^32) and each number is bits 16 to 30 of the new state.
#pragma once

#include <cstdint>

namespace Random {

inline constexpr int32_t kMax = 32767;

inline constexpr int32_t kStartSeed = 1;

// The generator's state. Kept visible so that Next() inlines into the per-particle paths.
inline uint32_t state = kStartSeed;

// The seed that scene release and replays start from again (`randomSeed`); the engine start-up
// sets it to kStartSeed, the seed command and the reading of an input recording replace it.
inline int32_t randomSeed = kStartSeed;

// The start: seed kStartSeed, and the sequence from it.
void Reset();

// Starts the sequence again from a seed (the seed becomes the state).
void Seed(uint32_t seed);

// The wall clock in whole seconds since 1970 (UTC), low 32 bits; 0 without a clock.
uint32_t WallSeconds();

// Seeds from the wall clock in seconds, as the window creation does.
void SeedWithTime();

// The next number, 0..32767.
inline int32_t Next() {
  state = state * 214013u + 2531011u;
  return static_cast<int32_t>((state >> 16) & 0x7FFFu);
}

// A random fraction r = Next() / 32768, so 0 <= r < 1.
inline double Fraction() { return Next() / 32768.0; }

}  // namespace Random
