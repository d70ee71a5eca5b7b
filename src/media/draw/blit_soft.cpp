#include "media/draw/blit_soft.h"

#include <algorithm>

#include "core/numeric.h"
#include "media/draw/display.h"
#include "media/draw/sprites.h"

namespace elDraw {

namespace {

inline int32_t truncX86(float f) { return Num::TruncToInt(f); }

// The display format's channels, copied into locals for a call so that pixel stores (which may alias
// anything under -fno-strict-aliasing) do not force them to be re-read per pixel.
struct Channels {
  uint32_t shift[3];
  uint32_t max[3];
  static Channels current() {
    Channels ch;
    for (int c = 0; c < 3; ++c) {
      ch.shift[c] = channelShift[c];
      ch.max[c] = channelMax[c];
    }
    return ch;
  }
  uint32_t get(uint32_t pixel, int c) const { return (pixel >> shift[c]) & max[c]; }
};

// Per-pixel operations. Each returns the new destination value for a non-zero source pixel.
template <typename P>
struct HalfOp {
  uint32_t mask;
  P operator()(P s, P d) const { return static_cast<P>(((s >> 1) & mask) + ((d >> 1) & mask)); }
};

template <typename P>
struct AddOp {
  Channels ch;
  P operator()(P s, P d) const {
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
      const uint32_t v = std::min(ch.get(d, c) + ch.get(s, c), ch.max[c]);
      out |= v << ch.shift[c];
    }
    return static_cast<P>(out);
  }
};

// Alpha blend: d * (1 - a) + s * a per channel, truncated; as unsigned above the maximum becomes the
// maximum. InRange: a lies in 0..1, so every result is already in 0..max and converts directly.
template <typename P, bool InRange>
struct AlphaOp {
  Channels ch;
  float a, b;
  P operator()(P s, P d) const {
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
      const float f = static_cast<float>(ch.get(d, c)) * b + static_cast<float>(ch.get(s, c)) * a;
      uint32_t v;
      if constexpr (InRange)
        v = static_cast<uint32_t>(static_cast<int32_t>(f));
      else
        v = static_cast<uint32_t>(truncX86(f));
      out |= std::min(v, ch.max[c]) << ch.shift[c];
    }
    return static_cast<P>(out);
  }
};

// Scaled add: d + trunc(s * a) per channel; as unsigned above the maximum becomes the maximum.
template <typename P, bool InRange>
struct AddScaledOp {
  Channels ch;
  float a;
  P operator()(P s, P d) const {
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
      const float f = static_cast<float>(ch.get(s, c)) * a;
      const int32_t add = InRange ? static_cast<int32_t>(f) : truncX86(f);
      const uint32_t v = ch.get(d, c) + static_cast<uint32_t>(add);
      out |= std::min(v, ch.max[c]) << ch.shift[c];
    }
    return static_cast<P>(out);
  }
};

struct CopyOp {
  template <typename P>
  P operator()(P s, P) const {
    return s;
  }
};

// Factors for which the float products stay far inside int32, so the plain conversion is exact.
inline bool alphaInRange(float a) { return a >= 0.0f && a <= 1.0f; }
inline bool scaleInRange(float a) { return a >= -1.0e6f && a <= 1.0e6f; }

// Where writes may land in the target: the clip rectangle cut to the target's own size.
platform::Rect writeBox(const platform::Surface& target) {
  return platform::Rect{std::max(clipRect.left, 0), std::max(clipRect.top, 0),
                        std::min(clipRect.right, target.width()), std::min(clipRect.bottom, target.height())};
}

bool sourceInside(const platform::Surface& s, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  return sx1 >= 0 && sy1 >= 0 && sx1 < sx2 && sy1 < sy2 && sx2 <= s.width() && sy2 <= s.height();
}

// Both surfaces locked for the call: the source first, then the target.
struct LockedPair {
  platform::Surface* source = nullptr;
  platform::Surface* target = nullptr;
  platform::SurfaceLock src, dst;
  bool ok = false;
  LockedPair(platform::Surface* s, platform::Surface* t, uint32_t bytesPerPixel) : source(s), target(t) {
    if (s == nullptr || t == nullptr) return;
    if (s->format().bytesPerPixel != bytesPerPixel || t->format().bytesPerPixel != bytesPerPixel) return;
    if (s->lock(src) != platform::SurfaceResult::ok) return;
    if (t->lock(dst) != platform::SurfaceResult::ok) {
      s->unlock();
      return;
    }
    ok = true;
  }
  ~LockedPair() {
    if (!ok) return;
    source->unlock();
    target->unlock();
  }
};

template <typename P, typename Op>
int straight(int32_t dx, int32_t dy, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2,
             const Op& op) {
  platform::Surface* source = ObjectSurface(slot);
  platform::Surface* target = drawTarget;
  if (target == nullptr) return 0;
  const platform::Rect clip = writeBox(*target);
  int64_t x = dx, y = dy, sx = sx1, sy = sy1;
  int64_t w = static_cast<int64_t>(sx2) - sx1, h = static_cast<int64_t>(sy2) - sy1;
  if (x + w > clip.right) w = clip.right - x;
  if (y + h > clip.bottom) h = clip.bottom - y;
  if (x < clip.left) {
    sx += clip.left - x;
    w -= clip.left - x;
    x = clip.left;
  }
  if (y < clip.top) {
    sy += clip.top - y;
    h -= clip.top - y;
    y = clip.top;
  }
  if (w < 0 || h < 0) return 1;
  if (source != nullptr && !sourceInside(*source, sx1, sy1, sx2, sy2)) return 1;
  LockedPair lock(source, target, sizeof(P));
  if (!lock.ok) return 0;
  for (int64_t row = 0; row < h; ++row) {
    const P* s = reinterpret_cast<const P*>(lock.src.bits + (sy + row) * lock.src.pitch) + sx;
    P* d = reinterpret_cast<P*>(lock.dst.bits + (y + row) * lock.dst.pitch) + x;
    for (int64_t col = 0; col < w; ++col) {
      const P sv = s[col], dv = d[col];
      const P blended = op(sv, dv);
      d[col] = sv != 0 ? blended : dv;
    }
  }
  return 1;
}

inline int32_t sineAt(int32_t i) { return RotationSineTable[i]; }

template <typename P, bool Zoom, typename Op>
int rotating(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t degrees, float zoom, int32_t slot,
             int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, const Op& op) {
  platform::Surface* source = ObjectSurface(slot);
  platform::Surface* target = drawTarget;
  if (target == nullptr) return 0;
  const platform::Rect clip = writeBox(*target);
  const int64_t W = static_cast<int64_t>(x2) - x1, H = static_cast<int64_t>(y2) - y1;
  const int64_t SW = sx2 - sx1, SH = sy2 - sy1;
  const int64_t cl = std::max<int64_t>(0, static_cast<int64_t>(clip.left) - x1);
  const int64_t cr = x2 > clip.right ? static_cast<int64_t>(clip.right) - x1 : W;
  const int64_t rt = std::max<int64_t>(0, static_cast<int64_t>(clip.top) - y1);
  const int64_t rb = y2 > clip.bottom ? static_cast<int64_t>(clip.bottom) - y1 : H;
  if (cr < cl || rb < rt) return 1;
  if (Zoom && !(zoom > 0.0f)) return 1;
  if (source != nullptr && !sourceInside(*source, sx1, sy1, sx2, sy2)) return 1;
  LockedPair lock(source, target, sizeof(P));
  if (!lock.ok) return 0;
  // Angles outside 0..359 are taken modulo 360 so the table is never read past its end.
  const int32_t deg = ((degrees % 360) + 360) % 360;
  const int64_t S = sineAt(deg), C = sineAt(deg + 90);
  const int64_t hw = W >> 1, hh = H >> 1;
  int64_t pw = hw, ph = hh;
  if (Zoom) {
    pw = truncX86(static_cast<float>(hw) * zoom);
    ph = truncX86(static_cast<float>(hh) * zoom);
  }
  const int64_t ox = (W - SW) >> 1, oy = (H - SH) >> 1;
  const float inv = Zoom ? 1.0f / zoom : 1.0f;
  // Only the visible part of the box is walked; U and V at its first pixel follow in closed form, and
  // 64-bit keeps them exact for any box a script can ask for.
  for (int64_t r = rt; r < rb; ++r) {
    int64_t U = C * (cl - pw) - S * (r - ph) + 360 * pw;
    int64_t V = S * (cl - pw) + C * (r - ph) + 360 * ph;
    P* d = reinterpret_cast<P*>(lock.dst.bits + (y1 + r) * lock.dst.pitch) + x1;
    for (int64_t c = cl; c < cr; ++c, U += C, V += S) {
      int64_t u = U / 360 - ox, v = V / 360 - oy;
      if constexpr (Zoom) {
        u = truncX86(static_cast<float>(u) * inv);
        v = truncX86(static_cast<float>(v) * inv);
      }
      if (static_cast<uint64_t>(u) >= static_cast<uint64_t>(SW) || static_cast<uint64_t>(v) >= static_cast<uint64_t>(SH))
        continue;
      const P s = reinterpret_cast<const P*>(lock.src.bits + (sy1 + v) * lock.src.pitch)[sx1 + u];
      if (s != 0) d[c] = op(s, d[c]);
    }
  }
  return 1;
}

template <typename P>
uint32_t halfMask() {
  return sizeof(P) == 2 ? halfMask16 : halfMask32;
}

template <typename P>
int blitAlpha(int32_t dx, int32_t dy, float a, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  const float b = 1.0f - a;
  if (alphaInRange(a)) return straight<P>(dx, dy, slot, sx1, sy1, sx2, sy2, AlphaOp<P, true>{Channels::current(), a, b});
  return straight<P>(dx, dy, slot, sx1, sy1, sx2, sy2, AlphaOp<P, false>{Channels::current(), a, b});
}

template <typename P>
int blitAddScaled(int32_t dx, int32_t dy, float a, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2,
                  int32_t sy2) {
  if (scaleInRange(a)) return straight<P>(dx, dy, slot, sx1, sy1, sx2, sy2, AddScaledOp<P, true>{Channels::current(), a});
  return straight<P>(dx, dy, slot, sx1, sy1, sx2, sy2, AddScaledOp<P, false>{Channels::current(), a});
}

template <typename P>
int rotZoomAlpha(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t degrees, float zoom, float a, int32_t slot,
                 int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  const float b = 1.0f - a;
  if (alphaInRange(a))
    return rotating<P, true>(x1, y1, x2, y2, degrees, zoom, slot, sx1, sy1, sx2, sy2,
                             AlphaOp<P, true>{Channels::current(), a, b});
  return rotating<P, true>(x1, y1, x2, y2, degrees, zoom, slot, sx1, sy1, sx2, sy2,
                           AlphaOp<P, false>{Channels::current(), a, b});
}

template <typename P>
int rotZoomAdd(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t degrees, float zoom, float a, int32_t slot,
               int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  if (scaleInRange(a))
    return rotating<P, true>(x1, y1, x2, y2, degrees, zoom, slot, sx1, sy1, sx2, sy2,
                             AddScaledOp<P, true>{Channels::current(), a});
  return rotating<P, true>(x1, y1, x2, y2, degrees, zoom, slot, sx1, sy1, sx2, sy2,
                           AddScaledOp<P, false>{Channels::current(), a});
}

}  // namespace

int BlitHalf16(int32_t dx, int32_t dy, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  return straight<uint16_t>(dx, dy, slot, sx1, sy1, sx2, sy2, HalfOp<uint16_t>{halfMask<uint16_t>()});
}
int BlitHalf32(int32_t dx, int32_t dy, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  return straight<uint32_t>(dx, dy, slot, sx1, sy1, sx2, sy2, HalfOp<uint32_t>{halfMask<uint32_t>()});
}
int BlitAlpha16(int32_t dx, int32_t dy, float a, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  return blitAlpha<uint16_t>(dx, dy, a, slot, sx1, sy1, sx2, sy2);
}
int BlitAlpha32(int32_t dx, int32_t dy, float a, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  return blitAlpha<uint32_t>(dx, dy, a, slot, sx1, sy1, sx2, sy2);
}
int BlitAdd16(int32_t dx, int32_t dy, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  return straight<uint16_t>(dx, dy, slot, sx1, sy1, sx2, sy2, AddOp<uint16_t>{Channels::current()});
}
int BlitAdd32(int32_t dx, int32_t dy, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  return straight<uint32_t>(dx, dy, slot, sx1, sy1, sx2, sy2, AddOp<uint32_t>{Channels::current()});
}
int BlitAddScaled16(int32_t dx, int32_t dy, float a, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2,
                    int32_t sy2) {
  return blitAddScaled<uint16_t>(dx, dy, a, slot, sx1, sy1, sx2, sy2);
}
int BlitAddScaled32(int32_t dx, int32_t dy, float a, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2,
                    int32_t sy2) {
  return blitAddScaled<uint32_t>(dx, dy, a, slot, sx1, sy1, sx2, sy2);
}

int BlitRotate16(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t degrees, int32_t slot, int32_t sx1,
                 int32_t sy1, int32_t sx2, int32_t sy2) {
  return rotating<uint16_t, false>(x1, y1, x2, y2, degrees, 1.0f, slot, sx1, sy1, sx2, sy2, CopyOp{});
}
int BlitRotate32(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t degrees, int32_t slot, int32_t sx1,
                 int32_t sy1, int32_t sx2, int32_t sy2) {
  return rotating<uint32_t, false>(x1, y1, x2, y2, degrees, 1.0f, slot, sx1, sy1, sx2, sy2, CopyOp{});
}
int BlitRotateZoom16(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t degrees, float zoom, int32_t slot,
                     int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  return rotating<uint16_t, true>(x1, y1, x2, y2, degrees, zoom, slot, sx1, sy1, sx2, sy2, CopyOp{});
}
int BlitRotateZoom32(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t degrees, float zoom, int32_t slot,
                     int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  return rotating<uint32_t, true>(x1, y1, x2, y2, degrees, zoom, slot, sx1, sy1, sx2, sy2, CopyOp{});
}
int BlitRotateZoomAlpha16(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t degrees, float zoom, float a,
                          int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  return rotZoomAlpha<uint16_t>(x1, y1, x2, y2, degrees, zoom, a, slot, sx1, sy1, sx2, sy2);
}
int BlitRotateZoomAlpha32(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t degrees, float zoom, float a,
                          int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  return rotZoomAlpha<uint32_t>(x1, y1, x2, y2, degrees, zoom, a, slot, sx1, sy1, sx2, sy2);
}
int BlitRotateZoomAdd16(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t degrees, float zoom, float a,
                        int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  return rotZoomAdd<uint16_t>(x1, y1, x2, y2, degrees, zoom, a, slot, sx1, sy1, sx2, sy2);
}
int BlitRotateZoomAdd32(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t degrees, float zoom, float a,
                        int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  return rotZoomAdd<uint32_t>(x1, y1, x2, y2, degrees, zoom, a, slot, sx1, sy1, sx2, sy2);
}

}  // namespace elDraw
