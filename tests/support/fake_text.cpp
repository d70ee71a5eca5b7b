/*
 * Answers font requests with computed boxes instead of real glyphs. openFont() turns a request
 * into an id, metrics() derives the sizes from the height kept under that id, and glyph() builds
 * its box from those metrics, so the two agree. An id that openFont() has not given out makes both
 * return false.
 */
#include "support/fake_text.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

int32_t cellHeight(int32_t asked) {
  if (asked == 0) return kDefaultFontHeight;
  return std::min(std::abs(asked), kMaxFontHeight);
}

bool singleByte(char32_t c) { return c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F); }

}  // namespace

FakeText::FakeText()
    : faceList{{"標準ゴシック", kCharsetShiftJis}, {"標準明朝", kCharsetShiftJis},
               {"Fake Sans", kCharsetAnsi},       {"Fake Symbol", kCharsetSymbol}} {}

std::span<const FontFace> FakeText::faces() {
  ++facesCalls;
  return faceList;
}

FontId FakeText::openFont(const FontSpec& spec) {
  Opened o{std::string(spec.face), spec.height, spec.weight, spec.italic, spec.escapement};
  opened.push_back(o);
  // An equal request gets the id it got before; ids start at 1, so 0 is no font.
  for (size_t i = 0; i < fonts_.size(); ++i) {
    const Opened& f = fonts_[i];
    if (f.face == o.face && f.height == o.height && f.weight == o.weight && f.italic == o.italic &&
        f.escapement == o.escapement)
      return FontId{static_cast<uint32_t>(i + 1)};
  }
  fonts_.push_back(o);
  return FontId{static_cast<uint32_t>(fonts_.size())};
}

bool FakeText::metrics(FontId font, FontMetrics& out) {
  if (font.value == 0 || font.value > fonts_.size()) return false;
  const Opened& f = fonts_[font.value - 1];
  const int32_t h = cellHeight(f.height);
  out = FontMetrics{};
  out.height = h;
  out.descent = h / 4;
  out.ascent = h - out.descent;
  out.underlinePosition = 1;
  out.underlineThickness = 1;
  // Brought into 0 .. 3599, also for negative angles: -900 gives 2700.
  out.escapement = ((f.escapement % 3600) + 3600) % 3600;
  return true;
}

bool FakeText::glyph(FontId font, char32_t code, Glyph& out) {
  FontMetrics m;
  if (!metrics(font, m)) return false;
  out = Glyph{};
  out.advance = singleByte(code) ? m.height / 2 : m.height;
  // The runs live in this object, so the pointer handed out holds only until the next glyph()
  // call.
  runs_.clear();
  if (code > U' ') {
    // At height 16 the ascent is 12 and the descent 4, giving rows -12 .. 2.
    for (int32_t y = -m.ascent; y <= m.descent - 2; ++y)
      runs_.push_back(GlyphRun{static_cast<int16_t>(y), 0, static_cast<int16_t>(out.advance - 1)});
  }
  out.runs = runs_.data();
  out.runCount = static_cast<uint32_t>(runs_.size());
  return true;
}

}  // namespace platform
