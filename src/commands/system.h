// System commands: changing the scene and ending the program. Both only raise a request; the frame
// loop acts on it at its fixed points.
#pragma once

#include <cstdint>

namespace Cmd {

void ChangeScene(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);  // 36
void Quit(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);         // 37

}  // namespace Cmd
