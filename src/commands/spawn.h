// Spawning: taking the free events of a range (kind-1 entries in the stopped state), placing them
// by the spawning event and turning them on, forwards or backwards through the range.
#pragma once

#include <cstdint>

namespace Cmd {

void SpawnEvent(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);                  // 34
void SpawnEventAtOffset(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);          // 77
void SpawnEventBackward(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);          // 87
void SpawnEventAtOffsetBackward(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);  // 88
void SpawnEventRing(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);              // 123
void SpawnUnlinkedEvent(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);          // 144
void SpawnChildEvent(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);             // 180
void SpawnChildEventBackward(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);     // 181

}  // namespace Cmd
