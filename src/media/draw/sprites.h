// The sprite table: 1024 slots, each a surface in the back buffer's format with its name, colour key
// and size. Slots 0 to 3 are the work sprites of the display; pictures and empty sprites take the
// lowest free slot from 4 up. Slot numbers come from game data and scripts, so every access is checked:
// an out-of-range slot, or one without surface, reads as "nothing" and draws nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "media/draw/bitmap.h"
#include "platform/surface.h"

namespace elDraw {

inline constexpr int32_t kSpriteSlots = 1024;
inline constexpr int32_t kWorkSprites = 4;       // slots 0..3
inline constexpr size_t kSpriteNameMax = 30;      // characters of a picture name

struct SpriteSlot {
  std::unique_ptr<platform::Surface> surface;  // none = null
  char name[32] = {};   // empty: free; "*": an empty sprite of CreateObject; else the picture's name
  int32_t fromPack = 0;    // 0: from a picture file or resource (there is no other source)
  int32_t reloadKind = 2;  // the kind a surface restore reloads it with
  int32_t colorKey = 0;    // the key last given: 0x00BBGGRR, or -1 = the picture's top-left pixel
  uint16_t width = 0;      // surface size, after texture rounding
  uint16_t height = 0;
};

inline std::array<SpriteSlot, kSpriteSlots> SpriteTable;
inline int32_t SpriteImageWidth[kSpriteSlots] = {};   // picture size as read, before texture rounding
inline int32_t SpriteImageHeight[kSpriteSlots] = {};

// The key every newly loaded or created sprite gets: 0x00BBGGRR or -1.
inline int32_t loadColorKey = 0;

// Size limits and format of texture sprites (kind 3); the 3D device sets them. The defaults take any
// size in the display's format.
struct TextureRule {
  bool powerOfTwo = false;
  bool square = false;
  int32_t minWidth = 1, minHeight = 1;
  int32_t maxWidth = platform::Surface::kMaxSide, maxHeight = platform::Surface::kMaxSide;
  bool useFormat = false;       // kind-3 sprites are made in `format` (a format with alpha), not the display's
  platform::PixelFormat format{};
};
inline TextureRule textureRule;

// The surface size of a kind-3 sprite for a picture of w x h under the rule.
void TextureSize(const TextureRule& rule, int32_t& w, int32_t& h);

// Checked access. ObjectSurface: any slot 0..1023 with a surface. DrawSource: a slot that a caller
// took from game data or a load result, which excludes 0 (the failure value of every load) as well.
platform::Surface* ObjectSurface(int32_t slot);
platform::Surface* DrawSource(int32_t slot);
bool IsSlot(int32_t slot);

// Loads a picture (see ImageFile order in sprites.cpp) into the lowest free slot from 4: the slot, or
// 0 after the failure's message. outFlag, when given, is set to 1 for a 32-bit picture (a PNG with
// alpha) that came from a resource or a PNG file, else 0.
int32_t LoadObject(std::string_view name, int32_t kind, int32_t* outFlag = nullptr);
// An empty sprite named "*" of width x height (texture-rounded for kind 3): the slot, or 0.
int32_t CreateObject(int32_t width, int32_t height, int32_t kind);
// Gives a slot 4..1023 back: surface, name, key and size cleared. Work sprites and slots out of range
// are left alone.
void ReleaseObject(int32_t slot);
// Reloads the named picture into slot 4..1023 in place, as LoadObject would load it: 1, or 0 (the
// slot then keeps its name without surface until it is released).
int32_t SwapObject(std::string_view name, int32_t slot, int32_t kind);

void SetObjectColorKey(int32_t slot, int32_t colorref);
void SetObjectColorKeyFromPixel(int32_t slot);

void ClearTarget();
void ClearObject(int32_t slot);
void FillTargetWhite();
// Fill of (x1, y1)-(x2, y2), right and bottom exclusive, with a screen-format value: its low 16 bits on
// a 16-bit target, all of it on a 32-bit one.
void FillTargetRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value);

// The raw value of a colour in a surface's format; -1 gives the surface's top-left pixel (all ones
// when the surface cannot be locked).
uint32_t MatchColor(platform::Surface& surface, int32_t colorref);
void SetSurfaceColorKey(platform::Surface& surface, int32_t colorref);

// Stretches the bitmap's rectangle (sx, sy, w, h; w and h 0 = the whole bitmap) over the whole surface,
// nearest pixel, converting each colour as the display converts a COLORREF; a 32-bit picture's alpha
// goes into a surface format that has alpha. false when either is missing.
bool CopyBitmapToSurface(platform::Surface* surface, const Bitmap* bmp, int32_t sx, int32_t sy, int32_t w,
                         int32_t h);

// The full name of a media file: the program folder, then the name. When the program folder is the
// game folder that names resolve in (the usual case), the bare name means the same file.
std::string MediaName(std::string_view name);

// Empties every slot from `first` on (surfaces released).
void EmptySlots(int32_t first);

// Empties every slot and puts the picture sizes, the load key and the texture rule back to their start
// values.
void ResetSprites();

}  // namespace elDraw
