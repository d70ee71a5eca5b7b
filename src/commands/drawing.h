// Drawing and screen commands: shapes drawn straight onto the back buffer during the event pass in
// one drawing colour, with coordinates relative to the running event (so an event can be the camera
// of what it draws); fills of the whole screen; the colour keys of the scene's images; and the
// present at once. A shape is drawn again in every frame its line runs.
#pragma once

#include <cstdint>

namespace Cmd {

// The shapes' colour, a COLORREF 0x00BBGGRR; black after start-up.
inline uint32_t drawColor = 0;

void ClearScreen(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);       // 12
void PresentNow(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);        // 142
void FillScreen(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);        // 145
void SetColorKeyMode(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);   // 214
void SetDrawColor(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);      // 218
void DrawLine(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);          // 219
void DrawRect(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);          // 220
void FillRect(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);          // 221
void DrawEllipse(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);       // 222
void GetLineDistance(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);   // 223
void DrawAdditiveLine(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);  // 241

// Charges a present of the back buffer against the run's budget: uploading, scaling and showing the
// picture go over its pixels several times.
void ChargePresent();

}  // namespace Cmd
