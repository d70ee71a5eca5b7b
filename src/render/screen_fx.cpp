#include "render/screen_fx.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/dispatch.h"
#include "core/globals.h"
#include "core/numeric.h"
#include "core/random.h"
#include "core/runtime.h"
#include "core/scene_loader.h"
#include "media/d3d/device.h"
#include "media/d3d/flats.h"
#include "media/draw/blit_fast.h"
#include "media/draw/display.h"
#include "media/draw/sprites.h"
#include "render/render_state.h"

namespace Fx {

namespace {

using Num::FitsInt32;

constexpr double kTwoPi = 6.283185307179586;

// The rows r of cell that can hold picture rows of `slot`: [first, last). Rows outside the picture
// draw nothing, so they need not be walked.
bool PictureRows(int32_t slot, const Cell& c, int64_t& first, int64_t& last) {
  const platform::Surface* s = elDraw::ObjectSurface(slot);
  if (s == nullptr) return false;
  first = std::max<int64_t>(c.sy1, 0);
  last = std::min<int64_t>(c.sy2, s->height());
  return first < last;
}

void Keyed(int64_t x, int64_t y, int32_t slot, int64_t sx1, int64_t sy1, int64_t sx2, int64_t sy2) {
  if (!FitsInt32(x) || !FitsInt32(y) || !FitsInt32(sx1) || !FitsInt32(sx2) || !FitsInt32(sy1) || !FitsInt32(sy2))
    return;
  elDraw::BltKeyed(static_cast<int32_t>(x), static_cast<int32_t>(y), slot, static_cast<int32_t>(sx1),
                   static_cast<int32_t>(sy1), static_cast<int32_t>(sx2), static_cast<int32_t>(sy2));
}

void Opaque(int64_t x, int64_t y, int32_t slot, int64_t sx1, int64_t sy1, int64_t sx2, int64_t sy2) {
  if (!FitsInt32(x) || !FitsInt32(y) || !FitsInt32(sx1) || !FitsInt32(sx2) || !FitsInt32(sy1) || !FitsInt32(sy2))
    return;
  elDraw::BltOpaque(static_cast<int32_t>(x), static_cast<int32_t>(y), slot, static_cast<int32_t>(sx1),
                    static_cast<int32_t>(sy1), static_cast<int32_t>(sx2), static_cast<int32_t>(sy2));
}

// The wave's shift of sheet row r, before the alternating sign.
int64_t WaveOffset(int64_t r, int32_t amplitude, int32_t period, float phase) {
  const int64_t step = period == 0 ? r : r / period;  // r >= 0 here, so no overflow
  const int64_t a = step + Num::TruncToInt(phase);
  return Num::TruncToInt(static_cast<double>(amplitude) * std::cos(static_cast<double>(a) * kTwoPi / 360.0));
}

void AdvancePhase(ObjectRecord& e, float speed) {
  e.fxPhase += Engine::frameSeconds * speed;
  if (e.fxPhase >= 360.0f) e.fxPhase -= 360.0f;
}

// One row three times: whole at x + offset, its head re-entering at the right, its tail at the left.
// A source rectangle that is empty draws nothing, so one of the two wrap copies always drops out.
void WrappedRow(int64_t x, int64_t y, int64_t offset, int32_t slot, const Cell& c, int64_t r) {
  const int64_t w = static_cast<int64_t>(c.sx2) - c.sx1;
  Keyed(x + offset, y, slot, c.sx1, r, c.sx2, r + 1);
  if (c.sx1 < c.sx1 - offset) Keyed(x + w + offset, y, slot, c.sx1, r, c.sx1 - offset, r + 1);
  if (c.sx2 - offset < c.sx2) Keyed(x, y, slot, c.sx2 - offset, r, c.sx2, r + 1);
}

template <bool wrap>
void WaveRows(int32_t x, int32_t y, int32_t amplitude, int32_t period, float speed, int32_t image, Cell c,
              ObjectRecord& e, int32_t mode) {
  int64_t first = 0, last = 0;
  const int64_t rows = std::max<int64_t>(static_cast<int64_t>(c.sy2) - c.sy1, 0);
  const int32_t startSign = e.waveSign;
  if (PictureRows(image, c, first, last)) {
    for (int64_t r = first; r < last; ++r) {
      int64_t offset = WaveOffset(r, amplitude, period, e.fxPhase);
      // The sign alternates from the cell's first row on, whether that row is in the picture or not.
      if (mode != 0) offset *= ((r - c.sy1) & 1) ? -startSign : startSign;
      const int64_t dy = static_cast<int64_t>(y) + r - c.sy1;
      if constexpr (wrap)
        WrappedRow(x, dy, offset, image, c, r);
      else
        Keyed(static_cast<int64_t>(x) + offset, dy, image, c.sx1, r, c.sx2, r + 1);
    }
  }
  if (mode != 0 && (rows & 1)) e.waveSign = -startSign;
  AdvancePhase(e, speed);
}

struct Block {
  int64_t w, h, bw, bh, cx, cy;
};

// Step 2: a tile narrower or lower than 32 pixels is repeated into a block of at least 32.
Block MakeBlock(int64_t w, int64_t h) {
  Block b{w, h, w, h, 1, 1};
  while (b.bw < 32) b.bw += w, ++b.cx;
  while (b.bh < 32) b.bh += h, ++b.cy;
  return b;
}

int64_t TileStart(float pos, float scroll, int64_t size) {
  return static_cast<int64_t>(Num::TruncToInt(pos + scroll)) % size - size;
}

void AdvanceScroll(ObjectRecord& e, float speedX, float speedY, int64_t w, int64_t h) {
  e.tileScrollX += Engine::frameSeconds * speedX;
  e.tileScrollY += Engine::frameSeconds * speedY;
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  if (e.tileScrollX < -fw) e.tileScrollX += fw;
  if (e.tileScrollX > 0.0f) e.tileScrollX -= fw;
  if (e.tileScrollY < -fh) e.tileScrollY += fh;
  if (e.tileScrollY > 0.0f) e.tileScrollY -= fh;
}

// Tiles of bw x bh from (sx, sy) over the screen.
template <typename F>
void EachTile(int64_t sx, int64_t sy, int64_t bw, int64_t bh, F&& put) {
  const int64_t cols = elDraw::screenWidth / bw + 3, rows = elDraw::screenHeight / bh + 3;
  for (int64_t j = 0; j < rows; ++j)
    for (int64_t i = 0; i < cols; ++i) put(sx + i * bw, sy + j * bh);
}

// The opaque tiling builds its block in the bottom 64 rows of the work sprite, its draw target. That
// holds only where the block can be built whole inside the clip rectangle (its bottom moved to the
// work sprite's) and lies below every row being tiled: a tile of more than 64 rows beside a narrow one,
// a clip rectangle starting right of the block's left edge, or a screen nearly as high as it is wide
// would tile a cut or overwritten block.
bool OpaqueBlockFits(const Block& b, int64_t side, const platform::Rect& clip) {
  const platform::Surface* work = elDraw::ObjectSurface(Engine::workSprite);
  const int64_t top = side - 64;
  return work != nullptr && work == elDraw::drawTarget && top >= clip.bottom && b.bh <= 64 && side <= work->height() && b.bw <= work->width() &&
         clip.left <= 0 && clip.right >= b.bw;
}

// The same picture without the block: one row of tiles where it lies wholly inside the clip
// rectangle, copied from there to every other row, so the copies stay one per column plus one per row.
void OpaqueBands(int64_t sx, int64_t sy, int64_t w, int64_t h, int32_t image, const Cell& c) {
  auto cell = [&](int64_t tx, int64_t ty) { Opaque(tx, ty, image, c.sx1, c.sy1, c.sx2, c.sy2); };
  const platform::Rect clip = elDraw::clipRect;
  const int64_t cols = elDraw::screenWidth / w + 3, rows = elDraw::screenHeight / h + 3;
  const int64_t j0 = clip.top > sy ? (clip.top - sy + h - 1) / h : 0;
  const int64_t y0 = sy + j0 * h;
  const platform::Surface* work = elDraw::ObjectSurface(Engine::workSprite);
  if (work == nullptr || work != elDraw::drawTarget || j0 >= rows || y0 + h > clip.bottom) {
    EachTile(sx, sy, w, h, cell);
    return;
  }
  for (int64_t i = 0; i < cols; ++i) cell(sx + i * w, y0);
  const int64_t left = std::max<int64_t>(clip.left, 0), right = std::min<int64_t>(clip.right, work->width());
  for (int64_t j = 0; j < rows; ++j)
    if (j != j0) Opaque(left, sy + j * h, Engine::workSprite, left, y0, right, y0 + h);
}

template <bool opaque>
void Tiles(float speedX, float speedY, float x, float y, int32_t image, Cell c, ObjectRecord& e) {
  const int64_t w = static_cast<int64_t>(c.sx2) - c.sx1, h = static_cast<int64_t>(c.sy2) - c.sy1;
  if (w < 1 || h < 1) return;
  const int64_t sx = TileStart(x, e.tileScrollX, w), sy = TileStart(y, e.tileScrollY, h);
  const Block b = MakeBlock(w, h);
  if constexpr (opaque) {
    if ((b.cx != 1 || b.cy != 1) && !OpaqueBlockFits(b, elDraw::WorkSpriteSize(), elDraw::clipRect)) {
      OpaqueBands(sx, sy, w, h, image, c);
      AdvanceScroll(e, speedX, speedY, w, h);
      return;
    }
  }
  if (b.cx == 1 && b.cy == 1) {
    EachTile(sx, sy, w, h, [&](int64_t tx, int64_t ty) {
      if constexpr (opaque)
        Opaque(tx, ty, image, c.sx1, c.sy1, c.sx2, c.sy2);
      else
        Keyed(tx, ty, image, c.sx1, c.sy1, c.sx2, c.sy2);
    });
  } else if (Engine::workSprite != 0) {
    const int32_t work = Engine::workSprite;
    if constexpr (opaque) {
      const int32_t side = elDraw::WorkSpriteSize();
      const int32_t savedBottom = elDraw::clipRect.bottom;
      elDraw::clipRect.bottom = side;
      const int64_t top = static_cast<int64_t>(side) - 64;
      for (int64_t j = 0; j < b.cy; ++j)
        for (int64_t i = 0; i < b.cx; ++i) Opaque(i * w, top + j * h, image, c.sx1, c.sy1, c.sx2, c.sy2);
      // Tiles go only where the caller's clip rectangle lets them, so none lands on the block it reads.
      elDraw::clipRect.bottom = savedBottom;
      EachTile(sx, sy, b.bw, b.bh,
               [&](int64_t tx, int64_t ty) { Opaque(tx, ty, work, 0, top, b.bw, top + b.bh); });
    } else {
      platform::Surface* target = elDraw::ObjectSurface(work);
      if (target != nullptr) {
        {
          elDraw::TargetScope into(target);
          for (int64_t j = 0; j < b.cy; ++j)
            for (int64_t i = 0; i < b.cx; ++i) Opaque(i * w, j * h, image, c.sx1, c.sy1, c.sx2, c.sy2);
        }
        EachTile(sx, sy, b.bw, b.bh, [&](int64_t tx, int64_t ty) { Keyed(tx, ty, work, 0, 0, b.bw, b.bh); });
      }
    }
  }
  AdvanceScroll(e, speedX, speedY, w, h);
}

}  // namespace

void Wave(int32_t x, int32_t y, int32_t amplitude, int32_t period, float speed, int32_t image, Cell cell,
          ObjectRecord& event, int32_t mode) {
  WaveRows<false>(x, y, amplitude, period, speed, image, cell, event, mode);
}

void WaveWrap(int32_t x, int32_t y, int32_t amplitude, int32_t period, float speed, int32_t image, Cell cell,
              ObjectRecord& event, int32_t mode) {
  WaveRows<true>(x, y, amplitude, period, speed, image, cell, event, mode);
}

void Jitter(int32_t x, int32_t y, int32_t amount, int32_t image, Cell c) {
  if (amount <= 0) {
    elDraw::BltKeyed(x, y, image, c.sx1, c.sy1, c.sx2, c.sy2);
    return;
  }
  int64_t first = 0, last = 0;
  if (!PictureRows(image, c, first, last)) return;
  const int64_t span = 2 * static_cast<int64_t>(amount);
  for (int64_t r = first; r < last; ++r) {
    const int64_t offset = Random::Next() % span - amount;
    WrappedRow(x, static_cast<int64_t>(y) + r - c.sy1, offset, image, c, r);
  }
}

void TileScroll(float speedX, float speedY, float x, float y, int32_t image, Cell cell, ObjectRecord& event) {
  Tiles<false>(speedX, speedY, x, y, image, cell, event);
}

void TileScrollOpaque(float speedX, float speedY, float x, float y, int32_t image, Cell cell, ObjectRecord& event) {
  Tiles<true>(speedX, speedY, x, y, image, cell, event);
}

void TileScrollFlat(float speedX, float speedY, float x, float y, int32_t flat, Cell c, ObjectRecord& e) {
  const int64_t w = static_cast<int64_t>(c.sx2) - c.sx1, h = static_cast<int64_t>(c.sy2) - c.sy1;
  if (w < 1 || h < 1) return;
  int32_t pw = 0, ph = 0;
  if (el4D::Flat::TexturePicture(flat, pw, ph) && ObjDraw::SourceInPicture(c.sx1, c.sy1, c.sx2, c.sy2, pw, ph)) {
    const float sx1 = static_cast<float>(c.sx1), sy1 = static_cast<float>(c.sy1);
    const float sx2 = static_cast<float>(c.sx2), sy2 = static_cast<float>(c.sy2);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    EachTile(TileStart(x, e.tileScrollX, w), TileStart(y, e.tileScrollY, h), w, h, [&](int64_t tx, int64_t ty) {
      el4D::Flat::PutRotated(static_cast<float>(tx), static_cast<float>(ty), 0.0f, flat, sx1, sy1, sx2, sy2, fw, fh);
    });
  }
  AdvanceScroll(e, speedX, speedY, w, h);
}

void Roll(int32_t x, int32_t y, int32_t direction, float speed, int32_t image, Cell c, ObjectRecord& e) {
  const int64_t H = static_cast<int64_t>(c.sy2) - c.sy1;
  const double half = static_cast<double>(H / 2);
  // The destination row sheet row r reaches down to; H - 1 = 0 gives no row at all.
  auto reach = [&](int64_t r) -> int64_t {
    const float a = static_cast<float>(r) + e.fxPhase;
    return Num::TruncToInt(half * (std::cos(static_cast<double>(a) * kTwoPi / static_cast<double>(H - 1)) + 1.0));
  };
  int64_t first = 0, last = 0;
  if (PictureRows(image, c, first, last)) {
    // d depends only on the previous row's reach, so rows above the picture need not be walked.
    int64_t d = first > c.sy1 ? reach(first - 1) + 1 : 0;
    const int64_t clipTop = static_cast<int64_t>(elDraw::clipRect.top) - y;
    const int64_t clipBottom = static_cast<int64_t>(elDraw::clipRect.bottom) - 1 - y;
    for (int64_t r = first; r < last; ++r) {
      const int64_t l = reach(r);
      for (int64_t row = std::max(d, clipTop), end = std::min(l, clipBottom); row <= end; ++row)
        Opaque(x, static_cast<int64_t>(y) + row, image, c.sx1, r, c.sx2, r + 1);
      d = l + 1;
    }
  }
  const float fh = static_cast<float>(H);
  if (direction != 0) {
    e.fxPhase += Engine::frameSeconds * speed;
    if (e.fxPhase >= fh) e.fxPhase -= fh;
  } else {
    e.fxPhase -= Engine::frameSeconds * speed;
    if (e.fxPhase < 0.0f) e.fxPhase += fh;
  }
}

int32_t FadeFlat(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t level) {
  const platform::Rect& clip = elDraw::clipRect;
  x2 = std::min(x2, clip.right);
  y2 = std::min(y2, clip.bottom);
  x1 = std::max(x1, clip.left);
  y1 = std::max(y1, clip.top);
  level = std::clamp(level, -100, 100);
  const int32_t flat = Engine::fadeFlat;
  if (x2 < x1 || y2 < y1 || flat == 0 || flat == -1 || Engine::s3DFlg == 0) return 1;
  const float left = static_cast<float>(x1), top = static_cast<float>(y1);
  const float right = static_cast<float>(x2), bottom = static_cast<float>(y2);
  el4D::Flat::SetPositions(flat, left, top, right, top, left, bottom, right, bottom);
  if (level > 0) {
    // Toward white: the quad added at level %.
    el4D::Flat::SetColor(flat, 1, 1, 1);
    el4D::Flat::SetAlpha(flat, ObjDraw::BlendFactor(level));
    el4D::Flat::DrawBlended(flat, el4D::kBlendAdd);
  } else {
    // Toward black: the screen kept at 100 - (-level) %.
    el4D::Flat::SetColor(flat, 0, 0, 0);
    el4D::Flat::SetAlpha(flat, ObjDraw::BlendFactor(-level));
    el4D::Flat::DrawBlended(flat, el4D::kBlendDarken);
  }
  return 1;
}

void DebugPrintText(int32_t x, int32_t y, const char* text) {
  char buffer[256];
  buffer[0] = 127;
  std::snprintf(buffer + 1, sizeof buffer - 1, "%s", text != nullptr ? text : "");
  const int32_t font = Engine::sysFontSprite;
  int64_t at = x;
  for (const char* p = buffer; *p != 0 && FitsInt32(at); ++p, at += 8) {
    const int32_t code = static_cast<unsigned char>(*p) - 32;
    const int32_t col = code % 16, row = code / 16;
    if (code < 0) continue;  // below the sheet: nothing
    elDraw::BltOpaque(static_cast<int32_t>(at), y, font, 8 * col, 8 * row, 8 * col + 8, 8 * row + 8);
  }
}

void DebugPrint(int32_t x, int32_t y, const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  DebugPrintText(x, y, text);
}

void FontPrintText(int32_t x, int32_t y, int32_t image, int32_t columns, int32_t cellW, int32_t cellH,
                   int32_t spacing, const char* text) {
  if (text == nullptr || columns == 0) return;  // no columns: no glyph can be found on the sheet
  int64_t at = x;
  const int64_t w = cellW, h = cellH, advance = w + spacing;
  for (size_t i = 0; i < 255 && text[i] != 0; ++i, at += advance) {
    const int64_t code = static_cast<int64_t>(static_cast<unsigned char>(text[i])) - 32;
    const int64_t col = code % columns, row = code / columns;
    Keyed(at, y, image, col * w, row * h, col * w + w, row * h + h);
  }
}

void FontPrintFlatText(int32_t x, int32_t y, int32_t flat, int32_t columns, int32_t cellW, int32_t cellH,
                       int32_t spacing, const char* text) {
  int32_t pw = 0, ph = 0;
  if (text == nullptr || columns == 0 || !el4D::Flat::TexturePicture(flat, pw, ph)) return;
  int64_t at = x;
  const int64_t w = cellW, h = cellH, advance = w + spacing;
  for (size_t i = 0; i < 255 && text[i] != 0; ++i, at += advance) {
    const int64_t code = static_cast<int64_t>(static_cast<unsigned char>(text[i])) - 32;
    const int64_t sx = (code % columns) * w, sy = (code / columns) * h;
    if (!ObjDraw::SourceInPicture(sx, sy, sx + w, sy + h, pw, ph)) continue;
    el4D::Flat::Put(static_cast<float>(at), static_cast<float>(y), flat, static_cast<float>(sx),
                    static_cast<float>(sy), static_cast<float>(sx + w), static_cast<float>(sy + h));
  }
}

namespace {

// One integer conversion of a data format can show little of itself in the 255 characters of a text:
// an int32 takes at most 11 digits (octal) behind a sign or "0x", so the zeros of a precision past
// kMaxPrecision and the padding of a width past kMaxWidth all land past the 255th character. The C
// formatter still spends time on every one of them (seconds for a width of a billion), so a data
// format's numbers are cut to these before formatting; what shows stays the same.
constexpr int64_t kTextRoom = 255;
constexpr int64_t kMaxPrecision = kTextRoom + 11;
constexpr int64_t kMaxWidth = kTextRoom + kMaxPrecision + 2;
// Digits beyond this no longer matter; the number stops growing so that it cannot overflow.
constexpr int64_t kCountCeiling = int64_t{1} << 40;

int64_t ReadCount(const char*& p) {
  int64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) v = std::min(v * 10 + (*p - '0'), kCountCeiling);
  return v;
}

// The conversion spec for the C formatter: each flag once, the cut width and precision, no length
// modifier (the value is an int). A precision cut by k characters cuts the width by k as well, so the
// padding in front of the digits keeps its length.
void IntConversionSpec(char (&spec)[32], const char* flags, size_t flagCount, int64_t width, int64_t precision,
                       char letter) {
  if (letter == 'c') precision = -1;  // a precision means nothing to a character
  if (precision > kMaxPrecision) {
    width -= precision - kMaxPrecision;
    precision = kMaxPrecision;
  }
  width = std::min(width, kMaxWidth);
  char* at = spec;
  *at++ = '%';
  for (const char* f = "-+ #0"; *f != 0; ++f)
    if (std::memchr(flags, *f, flagCount) != nullptr) *at++ = *f;
  char* const end = spec + sizeof spec - 2;  // room for the letter and the terminator
  if (width > 0) at = std::to_chars(at, end, width).ptr;
  if (precision >= 0) {
    *at++ = '.';
    at = std::to_chars(at, end, precision).ptr;
  }
  *at++ = letter;
  *at = 0;
}

}  // namespace

void FormatDataText(char (&out)[256], const char* format, int32_t value) {
  size_t n = 0;
  auto put = [&](const char* s, size_t len) {
    len = std::min(len, sizeof out - 1 - n);
    std::memcpy(out + n, s, len);
    n += len;
  };
  const char* p = format != nullptr ? format : "";
  while (*p != 0 && n < sizeof out - 1) {
    if (*p != '%') {
      put(p++, 1);
      continue;
    }
    // One conversion: flags, width, precision, length, then the letter.
    const char* start = p++;
    const char* flags = p;
    p += std::strspn(p, "-+ #0");
    const size_t flagCount = static_cast<size_t>(p - flags);
    const int64_t width = ReadCount(p);
    int64_t precision = -1;
    if (*p == '.') precision = ReadCount(++p);
    p += std::strspn(p, "hlLqjzt");
    const char letter = *p;
    if (letter == 0) {
      put(start, static_cast<size_t>(p - start));
      break;
    }
    ++p;
    if (letter == '%') {
      put("%", 1);
    } else if (std::strchr("diouxXc", letter) != nullptr) {
      char spec[32];
      IntConversionSpec(spec, flags, flagCount, width, precision, letter);
      char piece[256];
      const int written = std::snprintf(piece, sizeof piece, spec, value);
      // A failed conversion shows nothing. A %c of 0 puts its 0 into the text, which ends the text
      // there, as it does for the C formatter.
      if (written > 0) put(piece, std::min(static_cast<size_t>(written), sizeof piece - 1));
    } else {
      put(start, static_cast<size_t>(p - start));
    }
  }
  out[n] = 0;
}

void Connect() { Dispatch::SetIfEmpty(Scene::loaders.debugPrint, DebugPrintText); }

}  // namespace Fx
