#include "media/draw/soft_primitives.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "media/draw/display.h"

namespace elDraw {

platform::SurfaceLock lockDesc;
platform::SurfaceResult lockResult = platform::SurfaceResult::ok;
int32_t lockPitch = 0;
uint16_t* lockPixels16 = nullptr;
uint32_t* lockPixels32 = nullptr;

namespace {

platform::Surface* lockedSurface = nullptr;
// Whether the target locked at 32 bits has the 8-8-8 layout (red at 16, green at 8, blue at 0).
bool locked888 = false;

template <typename P>
P* pixels();
template <>
uint16_t* pixels<uint16_t>() {
  return lockPixels16;
}
template <>
uint32_t* pixels<uint32_t>() {
  return lockPixels32;
}

// Exclusive right and bottom; 64-bit so that script coordinates never overflow against it.
struct Box {
  int64_t left, top, right, bottom;
  bool contains(int64_t x, int64_t y) const { return x >= left && x < right && y >= top && y < bottom; }
};

Box clipBox() { return Box{clipRect.left, clipRect.top, clipRect.right, clipRect.bottom}; }

// Where writes may land: the clip rectangle cut to the locked surface, or the surface alone. No write
// ever leaves the surface, even when the clip rectangle was set for a larger one.
Box surfaceBox() { return Box{0, 0, lockDesc.width, lockDesc.height}; }
Box clippedBox() {
  const Box c = clipBox(), s = surfaceBox();
  return Box{std::max(c.left, s.left), std::max(c.top, s.top), std::min(c.right, s.right),
             std::min(c.bottom, s.bottom)};
}

template <typename P>
int lockAs() {
  lockPixels16 = nullptr;
  lockPixels32 = nullptr;
  if (drawTarget == nullptr) {
    lockResult = platform::SurfaceResult::lost;
    return 0;
  }
  if (drawTarget->format().bytesPerPixel != sizeof(P)) {
    lockResult = platform::SurfaceResult::wrongFormat;
    return 0;
  }
  lockResult = drawTarget->lock(lockDesc);
  if (lockResult != platform::SurfaceResult::ok) return 0;
  lockedSurface = drawTarget;
  lockPitch = lockDesc.pitch / static_cast<int32_t>(sizeof(P));
  locked888 = sizeof(P) == 4 && channelShift[0] == 16 && channelShift[1] == 8 && channelShift[2] == 0 &&
              channelMax[0] == 255 && channelMax[1] == 255 && channelMax[2] == 255;
  if constexpr (sizeof(P) == 2)
    lockPixels16 = reinterpret_cast<uint16_t*>(lockDesc.bits);
  else
    lockPixels32 = reinterpret_cast<uint32_t*>(lockDesc.bits);
  return 1;
}

// A colour's converted components, for the saturating adds.
struct AddColor {
  uint32_t comp[3];
};

AddColor addColor(uint32_t colorref) {
  AddColor a;
  for (int c = 0; c < 3; ++c) a.comp[c] = (((colorref >> (8 * c)) & 0xFF) * (channelMax[c] + 1)) >> 8;
  return a;
}

inline uint32_t addSaturated(uint32_t pixel, const AddColor& a) {
  uint32_t out = 0;
  for (int c = 0; c < 3; ++c) {
    uint32_t v = ((pixel >> channelShift[c]) & channelMax[c]) + a.comp[c];
    if (v > channelMax[c]) v = channelMax[c];
    out |= v << channelShift[c];
  }
  return out;
}

template <typename P>
int putPixel(int32_t x, int32_t y, uint32_t color) {
  P* px = pixels<P>();
  if (px == nullptr || !clippedBox().contains(x, y)) return 0;
  px[static_cast<ptrdiff_t>(y) * lockPitch + x] = static_cast<P>(ColorToPixel(color));
  return 1;
}

template <typename P>
uint32_t addPixelValue(int32_t x, int32_t y, uint32_t color) {
  P* px = pixels<P>();
  // Callers test the position first; one outside the surface still reads nothing.
  if (px == nullptr || !surfaceBox().contains(x, y)) return 0;
  return addSaturated(px[static_cast<ptrdiff_t>(y) * lockPitch + x], addColor(color));
}

// The saturating sum on the 8-8-8 layout: each component of the COLORREF is the channel's own value
// there, so the sum is a byte-wise saturating add of the two with the top byte cleared.
inline uint32_t addSaturated888(uint32_t pixel, uint32_t colorref) {
  const uint32_t add = ((colorref & 0xFFu) << 16) | (colorref & 0xFF00u) | ((colorref >> 16) & 0xFFu);
#if defined(__SSE2__)
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_adds_epu8(
      _mm_cvtsi32_si128(static_cast<int>(pixel & 0x00FFFFFFu)), _mm_cvtsi32_si128(static_cast<int>(add)))));
#else
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t v = ((pixel >> shift) & 0xFFu) + ((add >> shift) & 0xFFu);
    out |= (v > 0xFFu ? 0xFFu : v) << shift;
  }
  return out;
#endif
}

template <typename P>
int addPixel(int32_t x, int32_t y, uint32_t color) {
  P* px = pixels<P>();
  if (px == nullptr || !clippedBox().contains(x, y)) return 0;
  P& d = px[static_cast<ptrdiff_t>(y) * lockPitch + x];
  if constexpr (sizeof(P) == 4) {
    if (locked888) {
      d = addSaturated888(d, color);
      return 1;
    }
  }
  d = static_cast<P>(addSaturated(d, addColor(color)));
  return 1;
}

template <typename P>
int addPixelFromLeft(int32_t x, int32_t y, uint32_t color) {
  P* px = pixels<P>();
  if (px == nullptr) return 0;
  const Box b = clippedBox();
  // Strictly right of the left edge, so that the left neighbour is inside too.
  if (!(x > b.left && x < b.right && y >= b.top && y < b.bottom)) return 0;
  const ptrdiff_t at = static_cast<ptrdiff_t>(y) * lockPitch + x;
  px[at] = static_cast<P>(addSaturated(px[at - 1], addColor(color)));
  return 1;
}

// One pixel of a line or an ellipse: the plain colour, or the saturating sum with it.
template <typename P, bool Add>
struct Writer {
  P* px;
  int32_t pitch;
  Box box;
  P value;
  AddColor add;
  void operator()(int64_t x, int64_t y) const {
    if (!box.contains(x, y)) return;
    P& d = px[y * pitch + x];
    if constexpr (Add)
      d = static_cast<P>(addSaturated(d, add));
    else
      d = value;
  }
};

// Number of minor-axis steps after k major steps of the line walk (error starts at e0, loses `minor`
// per step and gains `major` per minor step, staying in 0..major-1).
int64_t minorStepsAfter(int64_t k, int64_t minor, int64_t major, int64_t e0) {
  const unsigned __int128 lost = static_cast<unsigned __int128>(k) * static_cast<uint64_t>(minor);
  if (lost <= static_cast<unsigned __int128>(e0)) return 0;
  return static_cast<int64_t>((lost - static_cast<uint64_t>(e0) + static_cast<uint64_t>(major) - 1) /
                              static_cast<uint64_t>(major));
}

template <typename P, bool Add>
int line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, int32_t clipEach) {
  P* px = pixels<P>();
  if (px == nullptr) return 0;
  if (clipEach == 0 && !(clipBox().contains(x1, y1) && clipBox().contains(x2, y2))) return 0;
  const Writer<P, Add> put{px, lockPitch, clipEach == 0 ? surfaceBox() : clippedBox(),
                           static_cast<P>(ColorToPixel(color)), addColor(color)};
  const Box& box = put.box;
  const int64_t dx = std::llabs(static_cast<int64_t>(x2) - x1);
  const int64_t dy = std::llabs(static_cast<int64_t>(y2) - y1);
  if (dx > dy) {
    const bool fromFirst = x1 <= x2;
    const int64_t sx = fromFirst ? x1 : x2, sy = fromFirst ? y1 : y2, ey = fromFirst ? y2 : y1;
    const int64_t step = ey > sy ? 1 : -1;
    // Only the columns inside the box are walked; the walk's state at the first of them follows from
    // the error term in closed form, so a line millions of pixels long costs no more than its visible part.
    const int64_t kFirst = std::max<int64_t>(0, box.left - sx);
    const int64_t kLast = std::min<int64_t>(dx, box.right - 1 - sx);
    if (kFirst > kLast) return 1;
    const int64_t e0 = dx >> 1;
    const int64_t m = minorStepsAfter(kFirst, dy, dx, e0);
    int64_t error = kFirst == 0 ? e0
                                : static_cast<int64_t>(static_cast<__int128>(e0) -
                                                       static_cast<__int128>(kFirst) * dy +
                                                       static_cast<__int128>(m) * dx);
    int64_t y = sy + step * m;
    put(sx + kFirst, y);
    for (int64_t k = kFirst + 1; k <= kLast; ++k) {
      error -= dy;
      if (error < 0) {
        error += dx;
        y += step;
      }
      put(sx + k, y);
    }
  } else {
    const bool fromFirst = y1 <= y2;
    const int64_t sx = fromFirst ? x1 : x2, sy = fromFirst ? y1 : y2, ex = fromFirst ? x2 : x1;
    const int64_t step = ex > sx ? 1 : -1;
    // The end with the larger y is not drawn, except that a line whose ends coincide is one pixel.
    const int64_t kFirst = std::max<int64_t>(0, box.top - sy);
    const int64_t kLast = std::min<int64_t>(dy == 0 ? 0 : dy - 1, box.bottom - 1 - sy);
    if (kFirst > kLast) return 1;
    const int64_t e0 = dy >> 1;
    const int64_t m = kFirst == 0 ? 0 : minorStepsAfter(kFirst, dx, dy, e0);
    int64_t error = kFirst == 0 ? e0
                                : static_cast<int64_t>(static_cast<__int128>(e0) -
                                                       static_cast<__int128>(kFirst) * dx +
                                                       static_cast<__int128>(m) * dy);
    int64_t x = sx + step * m;
    put(x, sy + kFirst);
    for (int64_t k = kFirst + 1; k <= kLast; ++k) {
      error -= dx;
      if (error < 0) {
        error += dy;
        x += step;
      }
      put(x, sy + k);
    }
  }
  return 1;
}


struct Interval {
  int64_t first, end;  // steps first..end-1
};

// The octant walk of a circle of radius R in closed form. Step a writes its points with b = B(a), the
// largest b with b * b - b <= R * R + 2a - a * a (for a >= 1; B(0) = R), and the walk's error term is
// then R * R + 2a - a * a - b * b + b. The walk runs while a <= B(a).
struct OctantWalk {
  int64_t R;
  int64_t last;  // the last step written
  explicit OctantWalk(int64_t radius) : R(radius) {
    int64_t lo = 0, hi = R;  // a <= B(a) holds at 0 and fails by R + 1
    while (lo < hi) {
      const int64_t mid = lo + (hi - lo + 1) / 2;
      if (mid <= b(mid)) lo = mid; else hi = mid - 1;
    }
    last = lo;
  }
  __int128 t(int64_t a) const {
    return static_cast<__int128>(R) * R + 2 * static_cast<__int128>(a) - static_cast<__int128>(a) * a;
  }
  int64_t b(int64_t a) const {
    if (a == 0) return R;
    const __int128 T = t(a);
    if (T < 0) return 0;
    int64_t v = static_cast<int64_t>((1.0L + std::sqrt(1.0L + 4.0L * static_cast<long double>(T))) / 2.0L);
    auto f = [](int64_t x) { return static_cast<__int128>(x) * x - x; };
    while (v > 0 && f(v) > T) --v;
    while (f(v + 1) <= T) ++v;
    return v;
  }
  int64_t error(int64_t a, int64_t bv) const {
    return static_cast<int64_t>(t(a) - static_cast<__int128>(bv) * bv + bv);
  }
  // The steps 0..last at which lo <= g(a) < hi, for g monotone in a.
  template <typename G>
  Interval where(const G& g, int64_t lo, int64_t hi) const {
    const bool rising = g(last) >= g(0);
    // First step at which pred holds, for pred monotone false -> true over 0..last (last + 1 if never).
    auto firstWhere = [&](auto pred) {
      int64_t l = 0, h = last + 1;
      while (l < h) {
        const int64_t m = l + (h - l) / 2;
        if (pred(m)) h = m; else l = m + 1;
      }
      return l;
    };
    if (rising)
      return Interval{firstWhere([&](int64_t a) { return g(a) >= lo; }),
                      firstWhere([&](int64_t a) { return g(a) >= hi; })};
    return Interval{firstWhere([&](int64_t a) { return g(a) < hi; }),
                    firstWhere([&](int64_t a) { return g(a) < lo; })};
  }
};

template <typename P>
int ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, int32_t clipEach) {
  P* px = pixels<P>();
  if (px == nullptr) return 0;
  const Box clip = clipBox();
  if (clipEach == 0) {
    // Right and bottom taken inclusively for this test.
    auto inX = [&](int64_t x) { return x >= clip.left && x <= clip.right; };
    auto inY = [&](int64_t y) { return y >= clip.top && y <= clip.bottom; };
    if (!(inX(x1) && inX(x2) && inY(y1) && inY(y2))) return 0;
  }
  const int64_t cx = (static_cast<int64_t>(x1) + x2) / 2, cy = (static_cast<int64_t>(y1) + y2) / 2;
  int64_t rx = std::llabs(static_cast<int64_t>(x2) - x1) / 2;
  int64_t ry = std::llabs(static_cast<int64_t>(y2) - y1) / 2;
  if (cx + rx >= clip.right) --rx;
  if (rx <= 0) return 0;
  if (cy + ry >= clip.bottom) --ry;
  if (ry <= 0) return 0;
  const Writer<P, false> put{px, lockPitch, clipEach == 0 ? surfaceBox() : clippedBox(),
                             static_cast<P>(ColorToPixel(color)), AddColor{}};
  const bool wide = rx > ry;
  const int64_t R = wide ? rx : ry, r = wide ? ry : rx;
  auto plot = [&](int64_t a, int64_t b) {
    const int64_t p = (r * a) / R, q = (r * b) / R;
    if (wide) {
      put(cx + b, cy + p), put(cx - b, cy + p), put(cx + b, cy - p), put(cx - b, cy - p);
      put(cx + a, cy + q), put(cx - a, cy + q), put(cx + a, cy - q), put(cx - a, cy - q);
    } else {
      put(cx + q, cy + a), put(cx - q, cy + a), put(cx + q, cy - a), put(cx - q, cy - a);
      put(cx + p, cy + b), put(cx - p, cy + b), put(cx + p, cy - b), put(cx - p, cy - b);
    }
  };
  if (R <= kEllipseWholeWalkRadius) {
    int64_t a = 0, b = R, error = R;
    do {
      plot(a, b);
      error += 1 - 2 * a;
      ++a;
      if (error < 0) {
        error += 2 * b - 2;
        --b;
      }
    } while (a <= b);
    return 1;
  }
  // A radius from a script can be two thousand million pixels: walk only the steps whose points can
  // land in the box, starting each stretch from the walk's state in closed form.
  const OctantWalk walk(R);
  Interval spans[8];
  int count = 0;
  const int64_t sgn[2] = {1, -1};
  for (int family = 0; family < 2; ++family)
    for (int sx = 0; sx < 2; ++sx)
      for (int sy = 0; sy < 2; ++sy) {
        // The point's x and y as functions of the step: one follows a (or r a / R), the other b.
        auto xOf = [&](int64_t a) {
          const int64_t b = walk.b(a);
          const int64_t off = wide ? (family == 0 ? b : a) : (family == 0 ? (r * b) / R : (r * a) / R);
          return cx + sgn[sx] * off;
        };
        auto yOf = [&](int64_t a) {
          const int64_t b = walk.b(a);
          const int64_t off = wide ? (family == 0 ? (r * a) / R : (r * b) / R) : (family == 0 ? a : b);
          return cy + sgn[sy] * off;
        };
        const Interval ix = walk.where(xOf, put.box.left, put.box.right);
        const Interval iy = walk.where(yOf, put.box.top, put.box.bottom);
        const Interval both{std::max(ix.first, iy.first), std::min(ix.end, iy.end)};
        if (both.first < both.end) spans[count++] = both;
      }
  // At most eight stretches: a plain insertion sort by first step.
  for (int i = 1; i < count; ++i)
    for (int j = i; j > 0 && spans[j].first < spans[j - 1].first; --j) std::swap(spans[j], spans[j - 1]);
  int64_t next = 0;  // steps below this are done
  for (int i = 0; i < count; ++i) {
    int64_t a = std::max(spans[i].first, next);
    const int64_t end = spans[i].end;
    if (a >= end) continue;
    int64_t b = walk.b(a);
    int64_t error = walk.error(a, b);
    for (; a < end; ++a) {
      plot(a, b);
      error += 1 - 2 * a;
      if (error < 0) {
        error += 2 * b - 2;
        --b;
      }
    }
    next = end;
  }
  return 1;
}

}  // namespace

uint32_t ColorToPixel(uint32_t colorref) {
  uint32_t out = 0;
  for (int c = 0; c < 3; ++c) out |= ((((colorref >> (8 * c)) & 0xFF) * (channelMax[c] + 1)) >> 8) << channelShift[c];
  return out;
}

int LockTarget16() { return lockAs<uint16_t>(); }
int LockTarget32() { return lockAs<uint32_t>(); }

void UnlockTarget() {
  if (lockedSurface != nullptr) lockedSurface->unlock();
  lockedSurface = nullptr;
  lockPixels16 = nullptr;
  lockPixels32 = nullptr;
}

int PutPixel16(int32_t x, int32_t y, uint32_t color) { return putPixel<uint16_t>(x, y, color); }
int PutPixel32(int32_t x, int32_t y, uint32_t color) { return putPixel<uint32_t>(x, y, color); }
uint32_t AddPixelValue16(int32_t x, int32_t y, uint32_t color) { return addPixelValue<uint16_t>(x, y, color); }
uint32_t AddPixelValue32(int32_t x, int32_t y, uint32_t color) { return addPixelValue<uint32_t>(x, y, color); }
int AddPixel16(int32_t x, int32_t y, uint32_t color) { return addPixel<uint16_t>(x, y, color); }
int AddPixel32(int32_t x, int32_t y, uint32_t color) { return addPixel<uint32_t>(x, y, color); }
int AddPixelFromLeft16(int32_t x, int32_t y, uint32_t color) { return addPixelFromLeft<uint16_t>(x, y, color); }
int AddPixelFromLeft32(int32_t x, int32_t y, uint32_t color) { return addPixelFromLeft<uint32_t>(x, y, color); }

int Line16(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, int32_t clipEach) {
  return line<uint16_t, false>(x1, y1, x2, y2, color, clipEach);
}
int Line32(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, int32_t clipEach) {
  return line<uint32_t, false>(x1, y1, x2, y2, color, clipEach);
}
int AddLine16(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, int32_t clipEach) {
  return line<uint16_t, true>(x1, y1, x2, y2, color, clipEach);
}
int AddLine32(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, int32_t clipEach) {
  return line<uint32_t, true>(x1, y1, x2, y2, color, clipEach);
}
int Ellipse16(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, int32_t clipEach) {
  return ellipse<uint16_t>(x1, y1, x2, y2, color, clipEach);
}
int Ellipse32(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, int32_t clipEach) {
  return ellipse<uint32_t>(x1, y1, x2, y2, color, clipEach);
}

int FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const int64_t left = std::max<int64_t>(x1, clipRect.left), top = std::max<int64_t>(y1, clipRect.top);
  const int64_t right = std::min<int64_t>(static_cast<int64_t>(x2) + 1, clipRect.right);
  const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(y2) + 1, clipRect.bottom);
  if (drawTarget != nullptr && left < right && top < bottom)
    platform::fill(*drawTarget,
                   platform::Rect{static_cast<int32_t>(left), static_cast<int32_t>(top),
                                  static_cast<int32_t>(right), static_cast<int32_t>(bottom)},
                   ColorToPixel(color));
  return 1;
}

void SetClipRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  clipRect.left = x1 < 0 ? 0 : x1;
  clipRect.top = y1 < 0 ? 0 : y1;
  clipRect.right = x2 > screenWidth ? screenWidth : x2;
  clipRect.bottom = y2 > screenHeight ? screenHeight : y2;
}

}  // namespace elDraw
