#include "platform/text_layout.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr char32_t kBlank = U' ';

bool endsLine(char32_t c) { return c == U'\r' || c == U'\n'; }

int32_t advanceOf(Text& fonts, FontId font, char32_t code) {
  Glyph g;
  return fonts.glyph(font, code, g) ? g.advance : 0;
}

int32_t clampToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The part of the target that may be drawn: clip within the surface.
struct Bounds {
  int64_t left, top, right, bottom;
};

Bounds boundsOf(const SurfaceLock& target, const Rect& clip) {
  return Bounds{std::max<int64_t>(clip.left, 0), std::max<int64_t>(clip.top, 0),
                std::min<int64_t>(clip.right, target.width), std::min<int64_t>(clip.bottom, target.height)};
}

template <typename Pixel>
void fillSpan(const SurfaceLock& target, const Bounds& b, int64_t y, int64_t x0, int64_t x1, uint32_t raw) {
  if (y < b.top || y >= b.bottom) return;
  x0 = std::max(x0, b.left);
  x1 = std::min(x1, b.right);
  if (x0 >= x1) return;
  Pixel* row = reinterpret_cast<Pixel*>(target.bits + y * target.pitch);
  std::fill(row + x0, row + x1, static_cast<Pixel>(raw));
}

template <typename Pixel>
void fillBox(const SurfaceLock& target, const Bounds& b, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
             uint32_t raw) {
  for (int64_t y = std::max(y0, b.top); y < std::min(y1, b.bottom); ++y) fillSpan<Pixel>(target, b, y, x0, x1, raw);
}

template <typename Pixel>
void putGlyph(const SurfaceLock& target, const Bounds& b, const Glyph& g, int64_t ox, int64_t oy, uint32_t raw) {
  for (uint32_t i = 0; i < g.runCount; ++i) {
    const GlyphRun& r = g.runs[i];
    fillSpan<Pixel>(target, b, oy + r.y, ox + r.x0, ox + r.x1, raw);
  }
}

int64_t roundToInt64(double v) { return static_cast<int64_t>(std::floor(v + 0.5)); }

// One line of characters, (x, y) the top-left corner of its first cell. The width of the line is
// only needed for the background of opaque text; the caller passes it when it knows it, else -1.
template <typename Pixel>
void drawRun(const SurfaceLock& target, Text& fonts, const TextPen& pen, const FontMetrics& m, int64_t x,
             int64_t y, std::span<const TextChar> text, int64_t width, const Bounds& b) {
  Glyph g;
  if (m.escapement == 0) {
    if (pen.opaque) {
      if (width < 0) {
        width = 0;
        for (const TextChar& c : text) width += advanceOf(fonts, pen.font, c.code);
      }
      fillBox<Pixel>(target, b, x, y, x + width, y + m.height, pen.background);
    }
    const int64_t baseline = y + m.ascent;
    int64_t penX = x;
    for (const TextChar& c : text) {
      if (!fonts.glyph(pen.font, c.code, g)) return;
      putGlyph<Pixel>(target, b, g, penX, baseline, pen.color);
      penX += g.advance;
    }
    if (pen.underline) {
      const int64_t top = baseline + m.underlinePosition;
      fillBox<Pixel>(target, b, x, top, penX, top + m.underlineThickness, pen.color);
    }
    return;
  }

  // Turned text: every glyph's origin is its upright place turned about (x, y); the glyphs' runs come
  // turned from the font. The underline is set pixel by pixel along the turned base line; opaque
  // text gets no background, as a turned box would not fill without gaps.
  const double angle = m.escapement * (3.14159265358979323846 / 1800.0);
  const double c = std::cos(angle), s = std::sin(angle);
  auto at = [&](double along, double down, int64_t& px, int64_t& py) {
    px = x + roundToInt64(along * c + down * s);
    py = y + roundToInt64(-along * s + down * c);
  };
  int64_t along = 0;
  for (const TextChar& ch : text) {
    if (!fonts.glyph(pen.font, ch.code, g)) return;
    int64_t ox, oy;
    at(static_cast<double>(along), m.ascent, ox, oy);
    putGlyph<Pixel>(target, b, g, ox, oy, pen.color);
    along += g.advance;
  }
  if (pen.underline) {
    for (int64_t t = 0; t < along; ++t)
      for (int32_t k = 0; k < m.underlineThickness; ++k) {
        int64_t px, py;
        at(static_cast<double>(t), m.ascent + m.underlinePosition + k, px, py);
        fillSpan<Pixel>(target, b, py, px, px + 1, pen.color);
      }
  }
}

template <typename Pixel>
void drawLineAs(const SurfaceLock& target, Text& fonts, const TextPen& pen, int32_t x, int32_t y,
                std::span<const TextChar> text, const Rect& clip) {
  FontMetrics m;
  if (!fonts.metrics(pen.font, m)) return;
  drawRun<Pixel>(target, fonts, pen, m, x, y, text, -1, boundsOf(target, clip));
}

template <typename Pixel>
void drawBoxAs(const SurfaceLock& target, Text& fonts, const TextPen& pen, const Rect& box, TextAlign align,
               std::span<const TextChar> text, TextLayout& layout) {
  FontMetrics m;
  if (!fonts.metrics(pen.font, m)) return;
  const int64_t boxWidth = int64_t{box.right} - box.left;
  layoutText(fonts, pen.font, text, clampToInt32(boxWidth), layout);
  const Bounds b = boundsOf(target, box);
  int64_t y = box.top;
  for (const TextLine& line : layout.lines) {
    // Upright lines below the box are all clipped; turned ones may still reach into it.
    if (m.escapement == 0 && y >= b.bottom) break;
    int64_t x = box.left;
    if (align == TextAlign::center) x += (boxWidth - line.width) / 2;
    else if (align == TextAlign::right) x += boxWidth - line.width;
    if (y + m.height > b.top || m.escapement != 0)
      drawRun<Pixel>(target, fonts, pen, m, x, y, text.subspan(line.first, line.end - line.first), line.width, b);
    y += m.height;
  }
}

}  // namespace

void layoutText(Text& fonts, FontId font, std::span<const TextChar> text, int32_t width, TextLayout& out) {
  out.lines.clear();
  out.width = out.height = out.lineHeight = 0;
  FontMetrics m;
  if (!fonts.metrics(font, m)) return;
  out.lineHeight = m.height;

  const size_t n = text.size();
  int64_t widest = 0;
  auto endLine = [&](size_t first, size_t end, int64_t w) {
    out.lines.push_back(TextLine{static_cast<uint32_t>(first), static_cast<uint32_t>(end), clampToInt32(w)});
    widest = std::max(widest, w);
  };

  size_t i = 0;
  while (i < n) {
    const size_t lineStart = i;
    size_t placedEnd = i;     // characters committed to the line
    int64_t placedWidth = 0;
    int64_t blankWidth = 0;   // blanks after the committed ones, dropped if the line breaks there
    bool broken = false;
    while (i < n) {
      const char32_t c = text[i].code;
      if (endsLine(c)) {
        endLine(lineStart, i, placedWidth + blankWidth);
        i += (c == U'\r' && i + 1 < n && text[i + 1].code == U'\n') ? 2 : 1;
        broken = true;
        break;
      }
      if (c == kBlank) {
        int64_t w = 0;
        size_t j = i;
        for (; j < n && text[j].code == kBlank; ++j) w += advanceOf(fonts, font, kBlank);
        if (placedEnd == lineStart) {
          // Blanks that open a line are part of it; the line may break after them.
          placedEnd = j;
          placedWidth += w;
        } else {
          blankWidth += w;
        }
        i = j;
        continue;
      }
      // The next piece that is not broken inside: one double-byte character, or a word.
      size_t j = i;
      int64_t w = 0;
      if (text[i].bytes == 2) {
        w = advanceOf(fonts, font, c);
        j = i + 1;
      } else {
        for (; j < n && text[j].code != kBlank && !endsLine(text[j].code) && text[j].bytes != 2; ++j)
          w += advanceOf(fonts, font, text[j].code);
      }
      if (placedEnd != lineStart && placedWidth + blankWidth + w > width) {
        endLine(lineStart, placedEnd, placedWidth);
        broken = true;
        break;  // the piece starts the next line; the blanks before it are gone
      }
      placedWidth += blankWidth + w;
      blankWidth = 0;
      placedEnd = j;
      i = j;
    }
    if (!broken) endLine(lineStart, i, placedWidth + blankWidth);
  }
  out.width = clampToInt32(widest);
  out.height = clampToInt32(static_cast<int64_t>(out.lines.size()) * m.height);
}

Rect measureTextBox(Text& fonts, FontId font, std::span<const TextChar> text, const Rect& box,
                    TextLayout& scratch) {
  layoutText(fonts, font, text, clampToInt32(int64_t{box.right} - box.left), scratch);
  return Rect{box.left, box.top, clampToInt32(int64_t{box.left} + scratch.width),
              clampToInt32(int64_t{box.top} + scratch.height)};
}

void drawTextLine(const SurfaceLock& target, Text& fonts, const TextPen& pen, int32_t x, int32_t y,
                  std::span<const TextChar> text, const Rect& clip) {
  if (target.bits == nullptr || target.format == nullptr) return;
  if (target.format->bytesPerPixel == 2) drawLineAs<uint16_t>(target, fonts, pen, x, y, text, clip);
  else if (target.format->bytesPerPixel == 4) drawLineAs<uint32_t>(target, fonts, pen, x, y, text, clip);
}

void drawTextBox(const SurfaceLock& target, Text& fonts, const TextPen& pen, const Rect& box, TextAlign align,
                 std::span<const TextChar> text, TextLayout& scratch) {
  if (target.bits == nullptr || target.format == nullptr) return;
  if (target.format->bytesPerPixel == 2) drawBoxAs<uint16_t>(target, fonts, pen, box, align, text, scratch);
  else if (target.format->bytesPerPixel == 4) drawBoxAs<uint32_t>(target, fonts, pen, box, align, text, scratch);
}

}  // namespace platform
