// Screen effects and text printers: the row effects (sine wave, wrapping wave, random jitter,
// rolling cylinder), the tiled and scrolled picture, the end-of-frame screen fade, and the two
// printers: the 8 x 8 system font of the debug print and the loading line, and bitmap fonts taken
// from any sprite.
//
// Every copy goes through the fast blitters, so the clip rectangle as it stands cuts everything.
// The effects keep their state in the calling event's record: `fxPhase`, `waveSign`,
// `tileScrollX`, `tileScrollY`. Rows or tiles that cannot lie in the picture are not walked, so a
// cell of a billion rows costs no more than the picture's own rows.
#pragma once

#include <cstdint>

#include "core/event_record.h"

namespace Fx {

// A source rectangle on a sprite (right and bottom exclusive).
struct Cell {
  int32_t sx1, sy1, sx2, sy2;
};

// Rows shifted by trunc(amplitude x cos(a degrees)), a the row (or the row's period step) plus the
// phase; mode nonzero alternates the sign from row to row. Colour-keyed.
void Wave(int32_t x, int32_t y, int32_t amplitude, int32_t period, float speed, int32_t image, Cell cell,
          ObjectRecord& event, int32_t mode);
// As Wave, the part of each row pushed out re-entering at the other side.
void WaveWrap(int32_t x, int32_t y, int32_t amplitude, int32_t period, float speed, int32_t image, Cell cell,
              ObjectRecord& event, int32_t mode);
// Rows shifted at random by -amount .. amount - 1, wrapping; amount <= 0 is one plain keyed blit.
void Jitter(int32_t x, int32_t y, int32_t amount, int32_t image, Cell cell);
// The cell tiled over the screen from (x, y) plus the scroll, colour-keyed; the scroll moves by
// speed pixels per second. Small tiles are first grouped into a block in the work sprite.
void TileScroll(float speedX, float speedY, float x, float y, int32_t image, Cell cell, ObjectRecord& event);
// The same with opaque copies, for callers that have made the work sprite the draw target: the block
// is built in the work sprite's bottom 64 rows. Where it cannot be built there whole and apart from
// the tiled rows, one row of tiles is copied down instead; the picture is the same.
void TileScrollOpaque(float speedX, float speedY, float x, float y, int32_t image, Cell cell, ObjectRecord& event);
// The same as quads of the 3D device's flat, each w x h (no block), drawn with whatever blending the
// caller set. A cell that does not lie in the flat's texture picture draws nothing, as a cell outside
// the picture does in the 2D forms; the scroll moves all the same.
void TileScrollFlat(float speedX, float speedY, float x, float y, int32_t flat, Cell cell, ObjectRecord& event);
// Rolling-cylinder row remap, opaque; direction nonzero rolls the phase up, 0 down.
void Roll(int32_t x, int32_t y, int32_t direction, float speed, int32_t image, Cell cell, ObjectRecord& event);
// The screen fade quad of the 3D device over the rectangle cut to the clip rectangle: level above 0
// adds white at level %, level 0 or below darkens toward black at -level % (clamped to -100 .. 100).
// Without 3D drawing or without the fade quad nothing is drawn. Returns 1.
int32_t FadeFlat(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t level);

// The 8 x 8 system font, opaque, 8 pixels per character, no line break: glyph 127 first, then the
// text (at most 255 bytes in all).
void DebugPrintText(int32_t x, int32_t y, const char* text);
// printf-style into the same.
void DebugPrint(int32_t x, int32_t y, const char* format, ...) __attribute__((format(printf, 3, 4)));

// A bitmap font: cells of cellW x cellH on `image`, `columns` per row from the top-left corner,
// starting with the space; x advances by cellW + spacing. Colour-keyed; at most 255 bytes.
void FontPrintText(int32_t x, int32_t y, int32_t image, int32_t columns, int32_t cellW, int32_t cellH,
                   int32_t spacing, const char* text);

// The same as quads of a 3D device's flat, its texture the font sheet, drawn with whatever blending
// the caller set; a glyph that does not lie in the texture's picture draws nothing.
void FontPrintFlatText(int32_t x, int32_t y, int32_t flat, int32_t columns, int32_t cellW, int32_t cellH,
                       int32_t spacing, const char* text);

// Formats a text whose format comes from game data (the label of a sprite event) with `value` for
// each of its conversions, into out (256 bytes). Only the integer conversions (d i u o x X c) take
// the value; any other conversion is copied as it stands, so a data format cannot read what is not
// there.
void FormatDataText(char (&out)[256], const char* format, int32_t value);

// Gives the scene loader its loading line in the system font (Scene::loaders.debugPrint) when that
// entry is empty.
void Connect();

}  // namespace Fx
