// Collision commands: hit tests of the running event against other events, circles and a
// rectangle, and the ones that resolve a contact by moving self or the others.
#pragma once

#include <cstdint>

struct ObjectRecord;

namespace Cmd {

// Where B lay relative to self in the previous frame: 1 above, 2 right, 4 below, 8 left; 0 when
// the previous boxes already overlapped.
int32_t HitSides(const ObjectRecord& self, const ObjectRecord& b);

void HitTest(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);              // 19
void HitTestCircle(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);        // 53
void BounceOffCircles(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);     // 75
void PushOutOfEvents(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);      // 91
void PushEventsOut(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);        // 93
void HitTestDepth(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);         // 105
void KeepInsideCircles(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);    // 117
void SetHitBox(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);            // 136
void HitTestRect(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);          // 175
void HitTestZoomed(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);        // 210
void HitTestCircleZoomed(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);  // 211
void HitTestZoomedDepth(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);   // 212

}  // namespace Cmd
