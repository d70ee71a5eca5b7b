// Variable and arithmetic commands.
#pragma once

#include <cstdint>

namespace Cmd {

void SetVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);  // 6
void AddVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);  // 14
void MulVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);  // 15
void SubVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);  // 32

}  // namespace Cmd
