// System commands: changing the scene and ending the program, which only raise a request that the
// frame loop acts on at its fixed points; and the debug watches, which print a variable in the
// 8 x 8 system font on the frame being built.
#pragma once

#include <cstdint>

namespace Cmd {

void PrintVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);       // 27
void ChangeScene(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);    // 36
void Quit(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);           // 37
void WatchVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);       // 198
void WatchEventVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);  // 230
void WatchVarBits(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);   // 235

}  // namespace Cmd
