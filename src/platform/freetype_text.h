// Fonts through fontconfig and FreeType: the real form of platform::Text.
//
// Faces: this engine's two built-in names and the Japanese face names of the other desktop system come
// first, then every scalable family fontconfig knows, in byte order of their names; a family that
// covers Japanese is listed as Shift-JIS, a symbol font as symbol, any other as ANSI. The Japanese
// names map to Debian's IPA fonts (fixed Gothic and Mincho, and their proportional P forms); other names
// are matched by fontconfig, and a name whose match is not that family gives IPA Gothic.
//
// Weight and slant come from a bold or italic face when fontconfig finds one; otherwise a glyph is made
// bold by setting it twice one pixel apart (one pixel more advance), and italic by slanting it.
// Glyphs are rendered monochrome and kept as pixel runs, per font; at most kCachedFonts fonts are
// kept, the one used longest ago going first.
#pragma once

#include <memory>

#include "platform/text.h"

namespace platform {

class FreetypeText final : public Text {
 public:
  static constexpr size_t kCachedFonts = 32;

  FreetypeText();
  ~FreetypeText() override;
  FreetypeText(const FreetypeText&) = delete;
  FreetypeText& operator=(const FreetypeText&) = delete;

  std::span<const FontFace> faces() override;
  FontId openFont(const FontSpec& spec) override;
  bool metrics(FontId font, FontMetrics& out) override;
  bool glyph(FontId font, char32_t code, Glyph& out) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The program's one instance (FreeType and fontconfig start on its first use).
FreetypeText& freetypeText();

}  // namespace platform
