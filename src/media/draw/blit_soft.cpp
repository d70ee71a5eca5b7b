#include "media/draw/blit_soft.h"

#include <algorithm>

#include "media/draw/blit_kernels.h"
#include "media/draw/display.h"
#include "media/draw/sprites.h"

namespace elDraw {

bool blitWideVectors = kernels::processorHasAvx2();

namespace {

using kernels::Add16VecOp;
using kernels::Add888Op;
using kernels::AddOp;
using kernels::AddScaledOp;
using kernels::AddScaledVecOp;
using kernels::Alpha16VecOp;
using kernels::Alpha888Op;
using kernels::AlphaOp;
using kernels::Channels;
using kernels::CopyOp;
using kernels::HalfOp;
using kernels::truncX86;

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
  const kernels::Block block{lock.src.bits, lock.src.pitch, sx, sy, lock.dst.bits, lock.dst.pitch, x, y, w, h};
  if constexpr (requires { op.walk(block); })
    op.walk(block);  // whole groups of pixels
  else
    kernels::walkBlock<P>(block, op);
  return 1;
}

inline int32_t sineAt(int32_t i) { return RotationSineTable[i]; }

// The work values of one rotating call.
struct Turn {
  int64_t S, C, pw, ph, ox, oy, SW, SH;
  int64_t cl, cr, rt, rb;
  int32_t x1, y1, sx1, sy1;
  float inv;
  int64_t U0(int64_t c, int64_t r) const { return C * (c - pw) - S * (r - ph) + 360 * pw; }
  int64_t V0(int64_t c, int64_t r) const { return S * (c - pw) + C * (r - ph) + 360 * ph; }
};

// For each quotient q = U / 360 the visible box can produce, the source column (sx1 + u, with the zoom's
// truncated product already taken, or kOutside when u leaves the source), and for V the source row
// offset. Main thread only, like the rest of the blitters' work values.
constexpr int kZoomTableSize = 4096;
constexpr int32_t kOutside = INT32_MIN;
int32_t zoomColumn[kZoomTableSize + kernels::kQuotientTablePadding];
int32_t zoomRow[kZoomTableSize + kernels::kQuotientTablePadding];

// Smallest and largest U / 360 (or V / 360) over the visible box: the mapping is linear, so they lie
// at its corners.
template <typename F>
void quotientRange(const Turn& t, F f, int64_t& lo, int64_t& hi) {
  const int64_t cs[2] = {t.cl, t.cr - 1}, rs[2] = {t.rt, t.rb - 1};
  lo = INT64_MAX;
  hi = INT64_MIN;
  for (int64_t c : cs)
    for (int64_t r : rs) {
      const int64_t q = f(c, r) / 360;
      lo = std::min(lo, q);
      hi = std::max(hi, q);
    }
}

// The plain walk, for boxes too large for the tables.
template <typename P, typename I, bool Zoom, typename Op>
void turnRows(const Turn& t, const platform::SurfaceLock& src, const platform::SurfaceLock& dst, const Op& op) {
  const I C = static_cast<I>(t.C), S = static_cast<I>(t.S);
  const int32_t srcPitch = src.pitch / static_cast<int32_t>(sizeof(P));
  const P* source = reinterpret_cast<const P*>(src.bits);
  for (int64_t r = t.rt; r < t.rb; ++r) {
    I U = static_cast<I>(t.U0(t.cl, r));
    I V = static_cast<I>(t.V0(t.cl, r));
    P* d = reinterpret_cast<P*>(dst.bits + (t.y1 + r) * dst.pitch) + t.x1;
    for (int64_t c = t.cl; c < t.cr; ++c, U += C, V += S) {
      const I qu = U / 360, qv = V / 360;
      int64_t u = qu - t.ox, v = qv - t.oy;
      if constexpr (Zoom) {
        u = truncX86(static_cast<float>(u) * t.inv);
        v = truncX86(static_cast<float>(v) * t.inv);
      }
      if (static_cast<uint64_t>(u) >= static_cast<uint64_t>(t.SW) || static_cast<uint64_t>(v) >= static_cast<uint64_t>(t.SH))
        continue;
      const P s = source[(t.sy1 + v) * srcPitch + t.sx1 + u];
      if (s != 0) d[c] = op(s, d[c]);
    }
  }
}

int64_t floorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Lowest and highest U with lo <= trunc(U / 360) <= hi.
int64_t lowestWithQuotient(int64_t q) { return q >= 1 ? 360 * q : 360 * q - 359; }
int64_t highestWithQuotient(int64_t q) { return q >= 0 ? 360 * q + 359 : 360 * q; }

// floor(n / d) for d > 0, kept as n grows by a fixed step k per row: the quotient and the remainder
// step by the quotient and remainder of k, with one carry, so a row costs no division.
struct FloorStep {
  int64_t q = 0, rem = 0, d = 1, kq = 0, kr = 0;
  FloorStep() = default;
  FloorStep(int64_t n, int64_t den, int64_t k) : q(floorDiv(n, den)), d(den), kq(floorDiv(k, den)) {
    rem = n - q * den;
    kr = k - kq * den;
  }
  void next() {
    q += kq;
    rem += kr;
    if (rem >= d) {
      rem -= d;
      ++q;
    }
  }
};

// Row by row, the columns c of [cl, cr) at which start + step * (c - cl) lies in [lo, hi], where start
// moves by delta from one row to the next: the first column offset is ceil(low / step) and the last
// floor(high / step), low and high the bounds less start (swapped for a negative step), each kept
// exactly as the rows go.
struct ColumnBound {
  int64_t start, delta, lo, hi, step;
  FloorStep a, b;  // floor of -(first offset) and of the last offset, over |step|
  ColumnBound(int64_t start0, int64_t step_, int64_t delta_, int64_t lo_, int64_t hi_)
      : start(start0), delta(delta_), lo(lo_), hi(hi_), step(step_) {
    if (step == 0) return;
    const int64_t sgn = step > 0 ? 1 : -1, den = step > 0 ? step : -step;
    const int64_t low = (step > 0 ? lo : hi) - start, high = (step > 0 ? hi : lo) - start;
    // ceil(low / step) = -floor(-sgn * low / den); floor(high / step) = floor(sgn * high / den).
    a = FloorStep(-sgn * low, den, sgn * delta);
    b = FloorStep(sgn * high, den, -sgn * delta);
  }
  void apply(int64_t cl, int64_t& first, int64_t& end) const {
    if (step == 0) {
      if (start < lo || start > hi) end = first;  // none
      return;
    }
    first = std::max(first, cl - a.q);
    end = std::min(end, cl + b.q + 1);
  }
  void next() {
    start += delta;
    if (step == 0) return;
    a.next();
    b.next();
  }
};

// The table walk: per row, only the columns whose U and V fall on source pixels, found exactly from
// the linear U and V, so the inner loop has no bounds test.
template <typename P, typename Op>
void turnSpans(const Turn& t, const platform::SurfaceLock& src, const platform::SurfaceLock& dst, int64_t uBase,
               int64_t vBase, int64_t quMin, int64_t quMax, int64_t qvMin, int64_t qvMax, bool wide, const Op& op) {
  const int32_t C = static_cast<int32_t>(t.C), S = static_cast<int32_t>(t.S);
  const int64_t uLo = lowestWithQuotient(quMin), uHi = highestWithQuotient(quMax);
  const int64_t vLo = lowestWithQuotient(qvMin), vHi = highestWithQuotient(qvMax);
  const P* source = reinterpret_cast<const P*>(src.bits);
  const kernels::QuotientTables tables{zoomColumn, zoomRow, static_cast<int32_t>(uBase), static_cast<int32_t>(vBase)};
  // U at a row's first column falls by S from one row to the next, V grows by C.
  ColumnBound uBound(t.U0(t.cl, t.rt), t.C, -t.S, uLo, uHi), vBound(t.V0(t.cl, t.rt), t.S, t.C, vLo, vHi);
  for (int64_t r = t.rt; r < t.rb; ++r, uBound.next(), vBound.next()) {
    const int64_t U0 = uBound.start, V0 = vBound.start;
    int64_t first = t.cl, end = t.cr;
    uBound.apply(t.cl, first, end);
    vBound.apply(t.cl, first, end);
    if (first >= end) continue;
    const int32_t U = static_cast<int32_t>(U0 + t.C * (first - t.cl));
    const int32_t V = static_cast<int32_t>(V0 + t.S * (first - t.cl));
    P* d = reinterpret_cast<P*>(dst.bits + (t.y1 + r) * dst.pitch) + t.x1 + first;
    if (wide)
      kernels::turnSpanAvx2<P>(d, end - first, source, U, V, C, S, tables, op);
    else
      kernels::turnSpan<P>(d, end - first, source, U, V, C, S, tables, op);
  }
}

template <typename P, bool Zoom, typename Op>
int rotating(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t degrees, float zoom, int32_t slot,
             int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, const Op& op) {
  platform::Surface* source = ObjectSurface(slot);
  platform::Surface* target = drawTarget;
  if (target == nullptr) return 0;
  const platform::Rect clip = writeBox(*target);
  const int64_t W = static_cast<int64_t>(x2) - x1, H = static_cast<int64_t>(y2) - y1;
  Turn t;
  t.x1 = x1;
  t.y1 = y1;
  t.sx1 = sx1;
  t.sy1 = sy1;
  t.SW = static_cast<int64_t>(sx2) - sx1;
  t.SH = static_cast<int64_t>(sy2) - sy1;
  t.cl = std::max<int64_t>(0, static_cast<int64_t>(clip.left) - x1);
  t.cr = x2 > clip.right ? static_cast<int64_t>(clip.right) - x1 : W;
  t.rt = std::max<int64_t>(0, static_cast<int64_t>(clip.top) - y1);
  t.rb = y2 > clip.bottom ? static_cast<int64_t>(clip.bottom) - y1 : H;
  if (t.cr < t.cl || t.rb < t.rt) return 1;
  if (Zoom && !(zoom > 0.0f)) return 1;
  if (source != nullptr && !sourceInside(*source, sx1, sy1, sx2, sy2)) return 1;
  LockedPair lock(source, target, sizeof(P));
  if (!lock.ok) return 0;
  if (t.cr == t.cl || t.rb == t.rt) return 1;
  // Angles outside 0..359 are taken modulo 360 so the table is never read past its end.
  const int32_t deg = ((degrees % 360) + 360) % 360;
  t.S = sineAt(deg);
  t.C = sineAt(deg + 90);
  const int64_t hw = W >> 1, hh = H >> 1;
  t.pw = hw;
  t.ph = hh;
  if (Zoom) {
    t.pw = truncX86(static_cast<float>(hw) * zoom);
    t.ph = truncX86(static_cast<float>(hh) * zoom);
  }
  t.ox = (W - t.SW) >> 1;
  t.oy = (H - t.SH) >> 1;
  t.inv = Zoom ? 1.0f / zoom : 1.0f;
  // Only the visible part of the box is walked; U and V at each row's first pixel follow in closed form.
  // 32-bit arithmetic when every U and V of the walk (one step past its end included) fits, as for any
  // sprite on a screen; 64-bit keeps a box of any size a script asks for exact.
  const int64_t reach = 360 * (std::max(std::llabs(t.cl - t.pw), std::llabs(t.cr + 1 - t.pw)) +
                               std::max(std::llabs(t.rt - t.ph), std::llabs(t.rb + 1 - t.ph)) +
                               std::llabs(t.pw) + std::llabs(t.ph));
  const bool narrow = reach < (int64_t{1} << 30);
  int64_t uLo, uHi, vLo, vHi;
  quotientRange(t, [&](int64_t c, int64_t r) { return t.U0(c, r); }, uLo, uHi);
  quotientRange(t, [&](int64_t c, int64_t r) { return t.V0(c, r); }, vLo, vHi);
  if (narrow && uHi - uLo < kZoomTableSize && vHi - vLo < kZoomTableSize) {
    // Source column and row for every quotient the box can produce; those that land on the source
    // form one run each, since the mapping from quotient to pixel only grows.
    const int32_t srcPitch = lock.src.pitch / static_cast<int32_t>(sizeof(P));
    int64_t quMin = INT64_MAX, quMax = INT64_MIN, qvMin = INT64_MAX, qvMax = INT64_MIN;
    if constexpr (Zoom) {
      const kernels::QuotientRun us = kernels::zoomQuotients(zoomColumn, uLo, static_cast<int32_t>(uHi - uLo + 1), t.ox,
                                                             t.inv, t.SW, sx1, 1, kOutside, blitWideVectors);
      const kernels::QuotientRun vs = kernels::zoomQuotients(zoomRow, vLo, static_cast<int32_t>(vHi - vLo + 1), t.oy,
                                                             t.inv, t.SH, sy1, srcPitch, kOutside, blitWideVectors);
      quMin = us.first, quMax = us.last, qvMin = vs.first, qvMax = vs.last;
    } else {
      for (int64_t q = uLo; q <= uHi; ++q) {
        const int64_t u = q - t.ox;
        const bool in = u >= 0 && u < t.SW;
        zoomColumn[q - uLo] = in ? static_cast<int32_t>(sx1 + u) : kOutside;
        if (in) quMin = std::min(quMin, q), quMax = std::max(quMax, q);
      }
      for (int64_t q = vLo; q <= vHi; ++q) {
        const int64_t v = q - t.oy;
        const bool in = v >= 0 && v < t.SH;
        zoomRow[q - vLo] = in ? static_cast<int32_t>((sy1 + v) * srcPitch) : kOutside;
        if (in) qvMin = std::min(qvMin, q), qvMax = std::max(qvMax, q);
      }
    }
    const bool wide = blitWideVectors && reach < kernels::kReciprocalQuotientReach;
    if (quMin <= quMax && qvMin <= qvMax)
      turnSpans<P>(t, lock.src, lock.dst, uLo, vLo, quMin, quMax, qvMin, qvMax, wide, op);
    return 1;
  }
  if (narrow)
    turnRows<P, int32_t, Zoom>(t, lock.src, lock.dst, op);
  else
    turnRows<P, int64_t, Zoom>(t, lock.src, lock.dst, op);
  return 1;
}

template <typename P>
uint32_t halfMask() {
  return sizeof(P) == 2 ? halfMask16 : halfMask32;
}

template <typename P>
int blitAlpha(int32_t dx, int32_t dy, float a, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  const float b = 1.0f - a;
  const Channels ch = Channels::current();
  if constexpr (sizeof(P) == 4) {
    if (alphaInRange(a) && isLayout888(ch))
      return straight<P>(dx, dy, slot, sx1, sy1, sx2, sy2, Alpha888Op{{ch, a, b}, blitWideVectors});
  } else {
    if (alphaInRange(a) && fitsVector16(ch))
      return straight<P>(dx, dy, slot, sx1, sy1, sx2, sy2, Alpha16VecOp{{ch, a, b}, blitWideVectors});
  }
  if (alphaInRange(a)) return straight<P>(dx, dy, slot, sx1, sy1, sx2, sy2, AlphaOp<P, true>{Channels::current(), a, b});
  return straight<P>(dx, dy, slot, sx1, sy1, sx2, sy2, AlphaOp<P, false>{Channels::current(), a, b});
}

template <typename P>
int blitAddScaled(int32_t dx, int32_t dy, float a, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2,
                  int32_t sy2) {
  const Channels ch = Channels::current();
  if (scaleInRange(a) && fitsVector16(ch))
    return straight<P>(dx, dy, slot, sx1, sy1, sx2, sy2, AddScaledVecOp<P>{{ch, a}, blitWideVectors});
  if (scaleInRange(a)) return straight<P>(dx, dy, slot, sx1, sy1, sx2, sy2, AddScaledOp<P, true>{ch, a});
  return straight<P>(dx, dy, slot, sx1, sy1, sx2, sy2, AddScaledOp<P, false>{ch, a});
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
  const Channels ch = Channels::current();
  if (fitsVector16(ch)) return straight<uint16_t>(dx, dy, slot, sx1, sy1, sx2, sy2, Add16VecOp{{ch}});
  return straight<uint16_t>(dx, dy, slot, sx1, sy1, sx2, sy2, AddOp<uint16_t>{Channels::current()});
}
int BlitAdd32(int32_t dx, int32_t dy, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  const Channels ch = Channels::current();
  if (isLayout888(ch)) return straight<uint32_t>(dx, dy, slot, sx1, sy1, sx2, sy2, Add888Op{{ch}, blitWideVectors});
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
