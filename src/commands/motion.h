// Motion commands: velocities and positions, polar velocities at every direction resolution,
// angles and distances to other events, aiming, keeping inside an area, thrust and steering,
// and the perspective zoom by depth.
#pragma once

#include <cstdint>

namespace Cmd {

// All declarations here take the same five integers and return nothing, so a result such as an
// angle or a distance reaches the script only through stored state. The signature does not show
// which operands a command reads.
void ApplyVelocity(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);            // 28
void ApplyVelocityWithParent(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);  // 29
void KeepInsideArea(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);           // 35
void AimAtEvent(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);               // 46
// With 256 directions to the turn one step is 360/256 = 1.40625 degrees, and a quarter turn is 64
// steps.
void SetPolar256(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);              // 48
void AddPolar256(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);              // 49
// A2 of 0 selects the constant, so variable 0 cannot name the target: A1 = 5, A2 = 0 gives target
// 5, while A2 = 3 takes it from V[3] and ignores A1.
void GetAngleTo256(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);            // 55
// One step is 2.8125 degrees, so a heading has half the number it has at 256 directions.
void SetPolar128(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);              // 56
void AddPolar128(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);              // 57
// A quarter turn is 32 here but 64 at 256 directions, so a stored angle only fits commands of the
// same resolution unless it is rescaled.
void GetAngleTo128(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);            // 58
// One step is 5.625 degrees; a quarter turn is 16.
void SetPolar64(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);               // 59
void AddPolar64(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);               // 60
void GetAngleTo64(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);             // 61
// One step is 11.25 degrees; a quarter turn is 8.
void SetPolar32(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);               // 62
void AddPolar32(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);               // 63
void GetAngleTo32(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);             // 64
// One step is 22.5 degrees; a quarter turn is 4.
void SetPolar16(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);               // 65
void AddPolar16(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);               // 66
void GetAngleTo16(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);             // 67
void GetDistanceTo(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);            // 71
void MoveToMouse(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);              // 84
void MovePolar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);                // 85
void MoveAlongAngle256(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);        // 90
void PlaceNextOnCircle(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);        // 106
void GetMoveDir16(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);             // 110
void AddPolarVector(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);           // 111
void Thrust(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);                   // 113
void GetMoveDir32(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);             // 115
void TurnAndAccelerate(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);        // 125
void SetPosition(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);              // 134
void SetVelocity(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);              // 135
// Eight directions are 45 degrees apart, so two steps make a quarter turn.
void GetMoveDir8(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);              // 143
void SetPerspectiveZoom(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);       // 201
// Sixteen steps here equal one at 256 directions: a quarter turn is 1024 instead of 64.
void SetPolar4096(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);             // 207
void AddPolar4096(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);             // 208
// Shares its operand layout with GetAngleTo256, so a caller can switch between them, but must then
// scale the angles it compares by 16.
void GetAngleTo4096(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);           // 209
void MoveAlongAngle4096(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);       // 224

// GetAngleTo256 and GetAngleTo4096 are also called directly by the circle hit commands, with the
// command's own operands: target (A2 ? int V[A2] : A1), result into variable A3 of self.

}  // namespace Cmd
