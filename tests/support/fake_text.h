// Fonts of fixed metrics for layout tests: every glyph is a known box, so a drawn text shows exactly
// where each character landed.
//
// A font of height h (the cell height asked; the em height for a negative one; 16 for 0) has ascent
// h - h / 4 and descent h / 4, its underline one row thick on the row below the base line. Single-byte
// characters (below 0x80, and the half-width katakana U+FF61..U+FF9F) advance h / 2, all others h. A
// glyph is the box of its cell minus the last column and the last row: columns 0 .. advance - 2 from
// its origin and rows -ascent .. descent - 2 around the base line; blanks and control characters
// (below U+0020) have no pixels. Weight, slant and angle are recorded and change nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text.h"
#include "platform/text_layout.h"

namespace platform {

// Characters as decoding Shift-JIS gives them: two bytes for all but ASCII and half-width katakana.
inline std::vector<TextChar> charsOf(std::u32string_view text) {
  std::vector<TextChar> out;
  for (char32_t c : text) out.push_back(TextChar{c, uint8_t(c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F) ? 1 : 2)});
  return out;
}

class FakeText final : public Text {
 public:
  FakeText();

  std::span<const FontFace> faces() override;
  FontId openFont(const FontSpec& spec) override;
  bool metrics(FontId font, FontMetrics& out) override;
  bool glyph(FontId font, char32_t code, Glyph& out) override;

  struct Opened {
    std::string face;
    int32_t height = 0;
    int32_t weight = 0;
    bool italic = false;
    int32_t escapement = 0;
  };

  std::vector<FontFace> faceList;  // what faces() lists; starts with a few Japanese and Latin faces
  std::vector<Opened> opened;      // every openFont request, in order
  int facesCalls = 0;

 private:
  std::vector<Opened> fonts_;  // distinct requests; id = index + 1
  std::vector<GlyphRun> runs_;
};

}  // namespace platform
