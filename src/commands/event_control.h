// Event control: turning events on, stopping and deactivating them, pausing and resuming their
// behaviour, searching and counting the events of a range, following a parent's state, and
// switching an event by where it stands against a tile map's or another event's area.
#pragma once

#include <cstdint>

namespace Cmd {

void DeactivateEvent(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);           // 9
void StopEvent(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);                 // 10
void ActivateEvent(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);             // 11
void FindInactiveEvent(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);         // 24
void FindFreeEvent(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);             // 25
void ActivateInMapArea(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);         // 30
void StopOutsideMapArea(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);        // 31
void DeactivateOutsideMapArea(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);  // 38
void FindNearestEvent(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);          // 50
void PauseEvents(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);               // 78
void ResumeEvents(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);              // 79
void StopEventsInRange(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);         // 82
void CountActiveEvents(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);         // 89
void FindNearestInLayer(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);        // 116
void ActivateInEventArea(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);       // 177
void StopOutsideEventArea(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);      // 178
void CopyParentState(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);           // 232
void ShowWithParentFrame(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);       // 236

}  // namespace Cmd
