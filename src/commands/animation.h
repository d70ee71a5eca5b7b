// Animation commands: choosing and playing the running event's animations, showing a frame the
// script chose itself, switching animations in step, and the parts of the record that decide what
// is drawn (the drawn size and the characters of the text draw types).
#pragma once

#include <cstdint>

namespace Cmd {

void SetAnimation(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);         // 54
void AnimateLoop(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);          // 80
void AnimateOnce(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);          // 81
void SetSizePercent(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);       // 112
void ApplyFrame(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);           // 179
void AnimateLoopBackward(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);  // 225
void AnimateOnceBackward(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);  // 226
void SetSourceRect(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);        // 197
void SetDrawTextChar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);      // 237
void SwitchAnimation(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);      // 238

}  // namespace Cmd
