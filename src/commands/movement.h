// Input-driven and parent-relative movement: the player's directions turned into self's velocity
// (four or eight directions, or a horizontal acceleration with braking), and the commands that tie
// an event to its parent, the event self + `cParent`.
#pragma once

#include <cstdint>

namespace Cmd {

void Move4Way(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);              // 21
// Opposite directions cancel per axis: up with left and right held moves straight up. With nothing
// held both velocity components become 0.
void Move8Way(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);              // 51
// Changes only cXadd. Above the top speed it sinks by the braking step: with top 5, A3 = 100 and
// A4 = 0, holding right takes 6 to 5.5, then 5. The key and pad variants clamp to 5 at once.
void AccelerateX(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);           // 83
void Move8WayFacing(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);        // 86
// Without a parent record the position stays as it was, yet cRetVal is still written.
void FollowParent(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);          // 120
void GetParentVelocity(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);     // 121
void GetCombinedVelocity(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);   // 122
void Move4WayKeys(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);          // 146
void Move4WayPad1(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);          // 147
void Move4WayPad2(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);          // 148
void Move8WayKeys(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);          // 149
void Move8WayPad1(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);          // 150
void Move8WayPad2(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);          // 151
void AccelerateXKeys(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);       // 152
void AccelerateXPad1(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);       // 153
void AccelerateXPad2(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);       // 154
// The pad number is A3; outside 1..6 the old velocity is kept, not zeroed.
void Move4WayPad(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);           // 158
void Move8WayPad(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);           // 159
// A1 holds the pad here, so the top speed can only come from a variable.
void AccelerateXPad(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);        // 160
// With A4 = 0 an offset length of 12.347 is cut to 12.34 before it is turned.
void FollowParentRotated(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);   // 202
void FollowParentCentred(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);   // 231

}  // namespace Cmd
