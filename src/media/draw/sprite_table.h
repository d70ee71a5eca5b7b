// The sprite table: every picture the runtime draws lives in one of its 1024 slots and is addressed
// everywhere by slot number. Slots 0 to 3 are the work sprites of the display set-up.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/surface.h"

namespace elDraw {

inline constexpr int kSpriteSlots = 1024;
inline constexpr int kFirstLoadSlot = 4;

struct SpriteSlot {
  std::unique_ptr<platform::Surface> surface;  // none = null
  char name[32] = {};      // empty = free; "*" = made by CreateObject
  int32_t fromPack = 0;
  int32_t reloadKind = 2;  // SpriteMemoryKind the restore reloads with
  int32_t colorKey = 0;    // COLORREF last given, or -1 = the picture's top-left pixel
  uint16_t width = 0;
  uint16_t height = 0;
};

extern SpriteSlot SpriteTable[kSpriteSlots];
extern int32_t SpriteImageWidth[kSpriteSlots];
extern int32_t SpriteImageHeight[kSpriteSlots];

// The colour key (COLORREF, or -1 = top-left pixel) every newly loaded or created sprite receives.
extern int32_t loadColorKey;

// The slot's surface, or null for a slot number out of range or a slot without surface.
inline platform::Surface* SpriteSurface(int32_t slot) {
  if (slot < 0 || slot >= kSpriteSlots) return nullptr;
  return SpriteTable[slot].surface.get();
}

}  // namespace elDraw
