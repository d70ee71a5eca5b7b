// The turned blits as they were before their spans went eight pixels at a time through reciprocal
// quotients and permuted table look-ups, kept whole as the oracle the blit tests hold today's walk to:
// the plain per-pixel span, the closed-form set-up of every row, the same tables and guards.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "media/draw/blit_kernels.h"
#include "media/draw/display.h"
#include "media/draw/sprites.h"

namespace oracle {

using namespace elDraw;
using elDraw::kernels::truncX86;

namespace turned {

template <typename P, typename Op>
void oldSpan(P* d, int64_t n, const P* source, int32_t U, int32_t V, int32_t C, int32_t S,
              const elDraw::kernels::QuotientTables& tables, const Op& op) {
  // Everything the loop uses is a by-value local here: a pixel store may alias anything, so values
  // reached through a pointer (or whose address escaped) would be re-read for every pixel.
  const int32_t* const columns = tables.columns;
  const int32_t* const rows = tables.rows;
  const int32_t uFirst = tables.uFirst, vFirst = tables.vFirst;
  const Op o = op;
  for (int64_t i = 0; i < n; ++i, U += C, V += S) {
    const P s = source[rows[V / 360 - vFirst] + columns[U / 360 - uFirst]];
    const P dv = d[i];
    // Branch-free: the sprite's edge crosses every row at columns no predictor learns.
    const P keep = static_cast<P>(s == 0 ? ~P{0} : P{0});
    d[i] = static_cast<P>((o(s, dv) & static_cast<P>(~keep)) | (dv & keep));
  }
}


// Where writes may land in the target: the clip rectangle cut to the target's own size.
inline platform::Rect writeBox(const platform::Surface& target) {
  return platform::Rect{std::max(clipRect.left, 0), std::max(clipRect.top, 0),
                        std::min(clipRect.right, target.width()), std::min(clipRect.bottom, target.height())};
}

inline bool sourceInside(const platform::Surface& s, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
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
inline int32_t zoomColumn[kZoomTableSize];
inline int32_t zoomRow[kZoomTableSize];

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

inline int64_t floorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
inline int64_t ceilDiv(int64_t a, int64_t b) { return -floorDiv(-a, b); }

// Lowest and highest U with lo <= trunc(U / 360) <= hi.
inline int64_t lowestWithQuotient(int64_t q) { return q >= 1 ? 360 * q : 360 * q - 359; }
inline int64_t highestWithQuotient(int64_t q) { return q >= 0 ? 360 * q + 359 : 360 * q; }

// floor(a / b) for |a| and |b| below 2^52, through one double division: four of them per row cost far
// less than the integer divide. Exact: a non-integer quotient lies at least 1 / |b| from either integer
// next to it, more than the rounding error |a / b| * 2^-53 when |a| < 2^52, so it truncates exactly.
constexpr int64_t kExactInDouble = int64_t{1} << 52;
inline bool fitsExactDivide(int64_t a) { return a > -kExactInDouble && a < kExactInDouble; }
// The conversion truncates in one instruction, where a call to floor would not be inlined at the
// baseline instruction set; the remainder's sign then turns the truncated quotient into the floor.
inline int64_t floorDivDouble(int64_t a, int64_t b) {
  const int64_t q = static_cast<int64_t>(static_cast<double>(a) / static_cast<double>(b));
  return (q * b != a && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The columns c of [cl, cr) at which start + step * (c - cl) lies in [lo, hi].
inline void columnsWithin(int64_t start, int64_t step, int64_t lo, int64_t hi, int64_t cl, int64_t& first, int64_t& end) {
  if (step == 0) {
    if (start < lo || start > hi) end = first;  // none
    return;
  }
  const int64_t low = step > 0 ? lo - start : hi - start, high = step > 0 ? hi - start : lo - start;
  int64_t a, b;
  if (fitsExactDivide(low) && fitsExactDivide(high) && fitsExactDivide(step)) {
    a = -floorDivDouble(-low, step);
    b = floorDivDouble(high, step);
  } else {
    a = ceilDiv(low, step);
    b = floorDiv(high, step);
  }
  first = std::max(first, cl + a);
  end = std::min(end, cl + b + 1);
}

// Below this bound on |U| and |V|, U / 360 taken in single precision and truncated is the integer
// quotient: U converts exactly, and a quotient that is not whole lies at least 1/360 from the nearest
// whole number, more than the rounding error of a quotient below 2^24 / 360.
constexpr int64_t kFloatQuotientReach = int64_t{1} << 24;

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
  for (int64_t r = t.rt; r < t.rb; ++r) {
    const int64_t U0 = t.U0(t.cl, r), V0 = t.V0(t.cl, r);
    int64_t first = t.cl, end = t.cr;
    columnsWithin(U0, t.C, uLo, uHi, t.cl, first, end);
    columnsWithin(V0, t.S, vLo, vHi, t.cl, first, end);
    if (first >= end) continue;
    const int32_t U = static_cast<int32_t>(U0 + t.C * (first - t.cl));
    const int32_t V = static_cast<int32_t>(V0 + t.S * (first - t.cl));
    P* d = reinterpret_cast<P*>(dst.bits + (t.y1 + r) * dst.pitch) + t.x1 + first;
    (void)wide;  // the oracle walks every span pixel by pixel
    oldSpan<P>(d, end - first, source, U, V, C, S, tables, op);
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
    for (int64_t q = uLo; q <= uHi; ++q) {
      const int64_t u = Zoom ? truncX86(static_cast<float>(q - t.ox) * t.inv) : q - t.ox;
      const bool in = u >= 0 && u < t.SW;
      zoomColumn[q - uLo] = in ? static_cast<int32_t>(sx1 + u) : kOutside;
      if (in) quMin = std::min(quMin, q), quMax = std::max(quMax, q);
    }
    for (int64_t q = vLo; q <= vHi; ++q) {
      const int64_t v = Zoom ? truncX86(static_cast<float>(q - t.oy) * t.inv) : q - t.oy;
      const bool in = v >= 0 && v < t.SH;
      zoomRow[q - vLo] = in ? static_cast<int32_t>((sy1 + v) * srcPitch) : kOutside;
      if (in) qvMin = std::min(qvMin, q), qvMax = std::max(qvMax, q);
    }
    const bool wide = blitWideVectors && reach < kFloatQuotientReach;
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

}  // namespace turned

// The old entry points' bodies: rotating<P, Zoom>(box, degrees, zoom, slot, source rectangle, op).
template <typename P, bool Zoom, typename Op>
int Rotating(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t degrees, float zoom, int32_t slot, int32_t sx1,
             int32_t sy1, int32_t sx2, int32_t sy2, const Op& op) {
  return turned::rotating<P, Zoom>(x1, y1, x2, y2, degrees, zoom, slot, sx1, sy1, sx2, sy2, op);
}

}  // namespace oracle
