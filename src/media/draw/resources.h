// Pictures built into the program: the bitmap resource "SYSFONT" (the 8 x 8 glyph sheet of the debug
// print) and the icon "MAIN" of the window.
#pragma once

#include <string_view>

#include "media/draw/bitmap.h"

namespace elDraw {

// The bitmap resource of that name (names compare without regard to ASCII case, as resource names
// do), or nullptr.
const Bitmap* FindBitmapResource(std::string_view name);

// The window icon "MAIN": 32 x 32 at 32 bits, alpha 0 outside the disc.
const Bitmap& MainIcon();

}  // namespace elDraw
