/*
 * Storage for the shared sprite slots, every one free at start.
 */
#include "media/draw/sprite_table.h"

namespace elDraw {

SpriteSlot SpriteTable[kSpriteSlots];
int32_t SpriteImageWidth[kSpriteSlots];
int32_t SpriteImageHeight[kSpriteSlots];
int32_t loadColorKey = 0;

}  // namespace elDraw
