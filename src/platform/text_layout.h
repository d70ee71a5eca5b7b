// Text laid out from a font's glyphs and drawn into a surface in one colour: one line at a point, and
// text wrapped in a box. Measuring a box runs the same layout as drawing it, so what is measured is
// what is drawn.
//
// Wrapping, as the engine's text windows expect it:
// - CR, LF and the pair CR LF end a line. A break at the very end of the text adds no empty line.
// - A line may break after a run of blanks (the blanks are then neither drawn nor counted) and before
//   and after a double-byte character. A word that alone is wider than the box is not cut: it takes a
//   line of its own and is clipped where it leaves the box.
// - Lines are the font's cell height apart, the first at the top of the box; alignment moves each line
//   within the width of the box by its own width.
// - Nothing is drawn outside the box (nor outside the surface).
// A rotated font (an escapement) turns each line about the top-left corner of its first cell; lines
// are placed as for an upright font.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/surface.h"
#include "platform/text.h"

namespace platform {

// One character of a decoded string.
struct TextChar {
  char32_t code = 0;
  uint8_t bytes = 1;  // bytes it took in the source string; 2 marks a double-byte character
};

enum class TextAlign : int { left = 0, center = 1, right = 2 };

// Characters [first, end) of the text make the line; width excludes the blanks of a soft break.
struct TextLine {
  uint32_t first = 0;
  uint32_t end = 0;
  int32_t width = 0;
};

// A layout, kept by its caller and reused so that laying out again allocates nothing.
struct TextLayout {
  std::vector<TextLine> lines;
  int32_t width = 0;       // of the widest line
  int32_t lineHeight = 0;  // the font's cell height
  int32_t height = 0;      // lines x lineHeight
};

// How glyphs are put down: their colour and, in opaque mode, the background under each line's cells.
struct TextPen {
  FontId font;
  uint32_t color = 0;       // raw pixel value of the target's format
  uint32_t background = 0;  // raw pixel value
  bool opaque = false;
  bool underline = false;
};

// Wraps text for a box `width` pixels wide. An empty or unknown font gives no lines.
void layoutText(Text& fonts, FontId font, std::span<const TextChar> text, int32_t width, TextLayout& out);

// The rectangle the wrapped text takes in box: left and top of the box, the widest line's width and
// every line's height (zero for no text).
Rect measureTextBox(Text& fonts, FontId font, std::span<const TextChar> text, const Rect& box,
                    TextLayout& scratch);

// Draws the text as one line, (x, y) being the top-left corner of its first cell; every character is a
// glyph of the font, line breaks included. Clipped to clip and to the target.
void drawTextLine(const SurfaceLock& target, Text& fonts, const TextPen& pen, int32_t x, int32_t y,
                  std::span<const TextChar> text, const Rect& clip);

// Draws the text wrapped in box (right and bottom exclusive), clipped to it.
void drawTextBox(const SurfaceLock& target, Text& fonts, const TextPen& pen, const Rect& box, TextAlign align,
                 std::span<const TextChar> text, TextLayout& scratch);

}  // namespace platform
