// The pixel kernels of the software blitters: what a pixel becomes under each blend (the ops, inline
// here because every walk calls them per pixel), and the loops that do whole groups of pixels at once
// with the processor's vectors, giving bit for bit what the op gives. Which part of which surface is
// walked, and which kernel walks it, is blit_soft's.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/numeric.h"
#include "media/draw/display.h"

namespace elDraw::kernels {

inline int32_t truncX86(float f) { return Num::TruncToInt(f); }

// Whether this processor has AVX2; the blitters start with their wide vectors on when it does.
bool processorHasAvx2();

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

// ---- Walks of the straight blits.

// One straight blit's pixels, clipped and locked: h rows of w pixels, from (sx, sy) in the source and
// (x, y) in the target, each surface's rows pitch bytes apart.
struct Block {
  const uint8_t* srcBits;
  int64_t srcPitch, sx, sy;
  uint8_t* dstBits;
  int64_t dstPitch, x, y;
  int64_t w, h;
  template <typename P>
  const P* sourceRow(int64_t r) const {
    return reinterpret_cast<const P*>(srcBits + (sy + r) * srcPitch) + sx;
  }
  template <typename P>
  P* targetRow(int64_t r) const {
    return reinterpret_cast<P*>(dstBits + (y + r) * dstPitch) + x;
  }
};

// Pixels col..w-1 of one row through the op; a source pixel of raw 0 leaves the destination as it is.
template <typename P, typename Op>
inline void finishRow(const P* s, P* d, int64_t col, int64_t w, const Op& op) {
  for (; col < w; ++col) {
    const P sv = s[col], dv = d[col];
    const P blended = op(sv, dv);
    d[col] = sv != 0 ? blended : dv;
  }
}

// The block pixel by pixel, for any op.
template <typename P, typename Op>
inline void walkBlock(const Block& b, const Op& op) {
  for (int64_t r = 0; r < b.h; ++r) finishRow(b.sourceRow<P>(r), b.targetRow<P>(r), 0, b.w, op);
}

// The ops below walk the block in whole groups of pixels: row() does the leading groups of one row and
// returns how many pixels it did, and the op's per-pixel form finishes the row, so every pixel comes
// out as walkBlock would give it. avx2: eight pixels a group with the processor's AVX2 (only when it
// has them), else four or eight with SSE2.

// The 8-8-8 layout (red at 16, green at 8, blue at 0) of the 32-bit display. Each channel goes through
// exactly the single-precision products and the truncation of the per-pixel ops.
inline bool isLayout888(const Channels& ch) {
  return ch.shift[0] == 16 && ch.shift[1] == 8 && ch.shift[2] == 0 && ch.max[0] == 255 && ch.max[1] == 255 &&
         ch.max[2] == 255;
}

// The 16-bit formats with the channel layout from the tables (5-6-5 or 5-5-5): channel values stay
// small enough for 16-bit lanes in the add, and every channel goes through the same single-precision
// products and truncation as the per-pixel op in the blend. The scaled add takes either pixel width
// with any such layout.
inline bool fitsVector16(const Channels& ch) {
  return ch.max[0] <= 0x3FFF && ch.max[1] <= 0x3FFF && ch.max[2] <= 0x3FFF;
}

struct Alpha888Op : AlphaOp<uint32_t, true> {
  bool avx2 = false;
  void walk(const Block& b) const;
  int64_t row(const uint32_t* s, uint32_t* d, int64_t w) const;
};

struct Add888Op : AddOp<uint32_t> {
  bool avx2 = false;
  void walk(const Block& b) const;
  int64_t row(const uint32_t* s, uint32_t* d, int64_t w) const;
};

struct Alpha16VecOp : AlphaOp<uint16_t, true> {
  bool avx2 = false;
  void walk(const Block& b) const;
  int64_t row(const uint16_t* s, uint16_t* d, int64_t w) const;
};

struct Add16VecOp : AddOp<uint16_t> {
  void walk(const Block& b) const;
  int64_t row(const uint16_t* s, uint16_t* d, int64_t w) const;
};

// Pixels widened to 32-bit lanes, each channel d + trunc(s * a) with the same single-precision product;
// a sum above the maximum taken as unsigned (so a negative one too) becomes the maximum. For uint16_t
// and uint32_t.
template <typename P>
struct AddScaledVecOp : AddScaledOp<P, true> {
  bool avx2 = false;
  void walk(const Block& b) const;
  int64_t row(const P* s, P* d, int64_t w) const;
};

// ---- Span kernels of the rotating blits: n destination pixels of one row, U and V stepping by C and S
// per pixel, the source pixel of each found through the call's quotient tables. Every quotient the
// span reaches lies in the tables, so there is no bounds test; the op is one of the per-pixel ops
// above, for either pixel type.

// The source pixel for U and V is source[rows[V / 360 - vFirst] + columns[U / 360 - uFirst]].
struct QuotientTables {
  const int32_t* columns;
  const int32_t* rows;
  int32_t uFirst, vFirst;
};

template <typename P, typename Op>
void turnSpan(P* d, int64_t n, const P* source, int32_t U, int32_t V, int32_t C, int32_t S,
              const QuotientTables& tables, const Op& op);

// The same, eight columns at a time with AVX2 (the caller checks the processor has them), for spans
// whose |U| and |V| stay below kReciprocalQuotientReach, where U times the single-precision reciprocal
// of 360, truncated, is the integer quotient. Each table must have kQuotientTablePadding readable
// entries after the last one a span reaches.
inline constexpr int64_t kReciprocalQuotientReach = int64_t{1} << 23;
inline constexpr int kQuotientTablePadding = 8;
#if defined(__x86_64__)
template <typename P, typename Op>
__attribute__((target("avx2"))) void turnSpanAvx2(P* d, int64_t n, const P* source, int32_t U, int32_t V,
                                                  int32_t C, int32_t S, const QuotientTables& tables, const Op& op);
#else
template <typename P, typename Op>
void turnSpanAvx2(P* d, int64_t n, const P* source, int32_t U, int32_t V, int32_t C, int32_t S,
                  const QuotientTables& tables, const Op& op);
#endif

// The source places of a zoomed turn's quotients q = first .. first + count - 1: with
// u = truncX86(float(q - offset) * inv), out[q - first] = (origin + u) * scale (wrapping at 32 bits)
// where 0 <= u < size, and `outside` elsewhere. Answers the first and the last quotient that landed
// (last < first when none did). wide takes eight quotients at a time with AVX2 where q - offset
// and size are int32 values (the caller checks the processor has AVX2).
struct QuotientRun {
  int64_t first, last;
};
QuotientRun zoomQuotients(int32_t* out, int64_t first, int32_t count, int64_t offset, float inv, int64_t size,
                          int32_t origin, int32_t scale, int32_t outside, bool wide);

}  // namespace elDraw::kernels
