// Save-slot commands: a full save or load through the frame loop, and the commands that look into a
// slot's file or change its fixed part (the globals, one entry) without loading it.
#pragma once

#include <cstdint>

namespace Cmd {

void SaveGame(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);           // 137
void LoadGame(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);           // 138
void PeekSave(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);           // 139
void WriteSaveVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);       // 176
void LoadEventFromSave(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);  // 182
void StoreEventInSave(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);   // 183

}  // namespace Cmd
