// Fonts: the installed faces, fonts made by face name, cell height, weight, slant and angle, their
// metrics and their glyphs as monochrome pixel runs. Text is laid out and drawn from these by
// platform/text_layout.h, so every side of this interface (FreeType here, fixed boxes in tests) is
// measured and drawn by the same code.
//
// The contract the engine was written against, kept here on purpose:
// - A font is asked for by its cell height (ascent + descent, the distance between lines), not by its
//   em size; a negative height asks for the em size instead, 0 for a default of 16 pixels.
// - Glyphs are never antialiased: the engine composes text over a colour key, and a blended edge pixel
//   would show as a fringe of the background colour.
// - Face names that the engine's games were written with always give a font: the usual Japanese Gothic
//   and Mincho faces of the other desktop (and this engine's two built-in names) map to installed ones,
//   and a name that matches nothing gives the standard Gothic.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// Character sets that faces are listed with (the values the engine's data uses).
inline constexpr uint8_t kCharsetAnsi = 0;
inline constexpr uint8_t kCharsetSymbol = 2;
inline constexpr uint8_t kCharsetShiftJis = 128;

// One installed face as listed: its name (UTF-8) and the character set it covers.
struct FontFace {
  std::string name;
  uint8_t charset = kCharsetAnsi;
};

// Heights beyond this (in either sign) are taken as this; they come from scripts.
inline constexpr int32_t kMaxFontHeight = 1024;
inline constexpr int32_t kDefaultFontHeight = 16;

struct FontSpec {
  std::string_view face;   // UTF-8
  int32_t height = 0;      // > 0 cell height in pixels, < 0 em height, 0 the default
  int32_t weight = 0;      // 0 the face's normal weight; 1..1000, 600 and above bold
  bool italic = false;
  int32_t escapement = 0;  // angle of the base line in tenths of a degree, counter-clockwise
};

// A font that openFont made. Ids stay valid while the font is cached; a stale id draws nothing.
struct FontId {
  uint32_t value = 0;  // 0: none
  explicit operator bool() const { return value != 0; }
};

struct FontMetrics {
  int32_t height = 0;              // cell height: ascent + descent, the line height of wrapped text
  int32_t ascent = 0;              // from the top of the cell to the base line
  int32_t descent = 0;             // from the base line to the bottom of the cell
  int32_t underlinePosition = 0;   // first underline row below the base line
  int32_t underlineThickness = 1;  // rows of the underline
  int32_t escapement = 0;          // the font's angle, tenths of a degree in 0..3599
};

// One run of set pixels of a glyph, x0 <= x < x1 on row y, relative to the glyph's origin on the base
// line (y < 0 is above it). Rotated fonts give their runs already rotated.
struct GlyphRun {
  int16_t y = 0;
  int16_t x0 = 0;
  int16_t x1 = 0;
};

struct Glyph {
  int32_t advance = 0;             // along the base line, in whole pixels, as if the font were upright
  const GlyphRun* runs = nullptr;  // valid until the next call of the interface
  uint32_t runCount = 0;
};

class Text {
 public:
  virtual ~Text() = default;

  // The installed faces, in the order they are listed; made once, on the first call.
  virtual std::span<const FontFace> faces() = 0;

  // The font for a face name, height, weight, slant and angle (cached: the same request gives the same
  // id while it is cached); none when no face at all can be opened.
  virtual FontId openFont(const FontSpec& spec) = 0;

  // false for a stale or empty id.
  virtual bool metrics(FontId font, FontMetrics& out) = 0;

  // The glyph of a character (the font's own missing-glyph shape when it has none). false for a stale
  // or empty id. Glyphs are cached per font: asking again allocates nothing.
  virtual bool glyph(FontId font, char32_t code, Glyph& out) = 0;
};

}  // namespace platform
