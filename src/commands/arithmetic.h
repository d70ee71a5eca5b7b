// Variable and arithmetic commands: assignment within and across events, the four operations and
// their limited and decaying forms, bits and shifts, decimal digits, random numbers, sines, the
// local date and time, and the float arrays kept in data holders.
#pragma once

#include <cstdint>

namespace Cmd {

void SetVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);             // 6
void GetEventVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);        // 7
void AddVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);             // 14
void MulVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);             // 15
void RandomVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);          // 18
// The 32-bit result is converted to float on storing, so one needing more than 24 significant bits
// is rounded.
void AndVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);             // 22
void XorVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);             // 23
// With V[A1] = 9, A2 = 0, A3 = 250 and A4 = 1000, the sum 11.5 is cut to 10.
void AddVarLimited(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);      // 26
void SubVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);             // 32
void SubVarLimited(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);      // 33
// A value already inside the band is moved out to its edge: 0.5 with step 1 and limit 2 becomes 2.
void DecayVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);           // 45
void AddRandomVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);       // 47
// For 305, place 3 gives digit 3 and cRetVal 1; place 4 gives 0 and cRetVal 0, marking a leading
// zero.
void GetDigit(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);           // 68
void ShiftRightVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);      // 69
void ShiftLeftVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);       // 70
void OrVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);              // 73
// A4 names the running event's variable that holds the target's index; A1 is the slot in the
// target.
void SetEventVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);        // 74
void DivVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);             // 98
void ClampVarMagnitude(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);  // 109
void MulAddVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);          // 114
void AbsVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);             // 141
// Address 300 from base 10 lands in entry 11, element 44.
void SetArrayItem(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);       // 184
void SetArrayItemAt(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);     // 185
// On a bad address V[A1] keeps its value and cRetVal is 0.
void GetArrayItem(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);       // 186
// Fills eight consecutive variables from A1, year through milliseconds, then weekday.
void GetDateTime(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);        // 187
// The remainder takes the dividend's sign: -7 by 3 gives -1.
void ModVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);             // 193
void GetSin256(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);          // 194
// Reads the sine table 64 entries on, a quarter turn, so the table must reach index 319.
void GetCos256(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);          // 195
void GetSin4096(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);         // 204
void GetCos4096(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);         // 205
void RandomBetween(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);      // 213

}  // namespace Cmd
