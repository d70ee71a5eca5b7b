#include "media/draw/blit_soft.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The 8-8-8 layout (red at 16, green at 8, blue at 0) of the 32-bit display, four pixels at a time.
// Each channel goes through exactly the single-precision products and the truncation of the scalar
// ops above, so the results are bit for bit the same; the scalar op finishes each row.
bool isLayout888(const Channels& ch) {
  return ch.shift[0] == 16 && ch.shift[1] == 8 && ch.shift[2] == 0 && ch.max[0] == 255 && ch.max[1] == 255 &&
         ch.max[2] == 255;
}

#if defined(__SSE2__)
inline __m128i keepWhereSourceZero(__m128i s, __m128i d, __m128i result) {
  const __m128i transparent = _mm_cmpeq_epi32(s, _mm_setzero_si128());
  return _mm_or_si128(_mm_and_si128(transparent, d), _mm_andnot_si128(transparent, result));
}

#endif

#if defined(__x86_64__)
// Eight pixels at a time where the processor has AVX2; the same products, sums and truncations.
__attribute__((target("avx2"))) inline __m256i alphaChannel8(__m256i s8, __m256i d8, int shift, __m256 va,
                                                             __m256 vb) {
  const __m256i byte = _mm256_set1_epi32(0xFF);
  const __m256i sc = _mm256_and_si256(_mm256_srli_epi32(s8, shift), byte);
  const __m256i dc = _mm256_and_si256(_mm256_srli_epi32(d8, shift), byte);
  const __m256 f = _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(dc), vb), _mm256_mul_ps(_mm256_cvtepi32_ps(sc), va));
  return _mm256_cvttps_epi32(f);
}

__attribute__((target("avx2"))) int64_t alpha888Avx2(const uint32_t* s, uint32_t* d, int64_t w, float a, float b) {
  int64_t col = 0;
  const __m256 va = _mm256_set1_ps(a), vb = _mm256_set1_ps(b);
  const __m256i zero = _mm256_setzero_si256();
  for (; col + 8 <= w; col += 8) {
    const __m256i s8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + col));
    const __m256i d8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + col));
    const __m256i blended =
        _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(alphaChannel8(s8, d8, 16, va, vb), 16),
                                        _mm256_slli_epi32(alphaChannel8(s8, d8, 8, va, vb), 8)),
                        alphaChannel8(s8, d8, 0, va, vb));
    const __m256i transparent = _mm256_cmpeq_epi32(s8, zero);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + col), _mm256_blendv_epi8(blended, d8, transparent));
  }
  return col;
}

__attribute__((target("avx2"))) int64_t add888Avx2(const uint32_t* s, uint32_t* d, int64_t w) {
  int64_t col = 0;
  const __m256i channels = _mm256_set1_epi32(0x00FFFFFF);
  const __m256i zero = _mm256_setzero_si256();
  for (; col + 8 <= w; col += 8) {
    const __m256i s8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + col));
    const __m256i d8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + col));
    const __m256i sum = _mm256_and_si256(_mm256_adds_epu8(d8, _mm256_and_si256(s8, channels)), channels);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + col),
                        _mm256_blendv_epi8(sum, d8, _mm256_cmpeq_epi32(s8, zero)));
  }
  return col;
}

bool detectAvx2() {
  __builtin_cpu_init();  // this runs during static initialisation
  return __builtin_cpu_supports("avx2");
}
const bool kHaveAvx2 = detectAvx2();
}  // namespace
bool blitWideVectors = kHaveAvx2;
namespace {
#else
const bool kHaveAvx2 = false;
}  // namespace
bool blitWideVectors = false;
namespace {
int64_t alpha888Avx2(const uint32_t*, uint32_t*, int64_t, float, float) { return 0; }
int64_t add888Avx2(const uint32_t*, uint32_t*, int64_t) { return 0; }
#endif

struct Alpha888Op : AlphaOp<uint32_t, true> {
  bool avx2 = kHaveAvx2;
  int64_t row(const uint32_t* s, uint32_t* d, int64_t w) const {
    if (avx2) return alpha888Avx2(s, d, w, a, b);
    int64_t col = 0;
#if defined(__SSE2__)
    const __m128 va = _mm_set1_ps(a), vb = _mm_set1_ps(b);
    const __m128i byte = _mm_set1_epi32(0xFF);
    // One channel of four pixels at a time, as floats: d * b + s * a, truncated.
    auto channel = [&](__m128i s4, __m128i d4, int shift) {
      const __m128i sc = _mm_and_si128(_mm_srli_epi32(s4, shift), byte);
      const __m128i dc = _mm_and_si128(_mm_srli_epi32(d4, shift), byte);
      const __m128 f = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(dc), vb), _mm_mul_ps(_mm_cvtepi32_ps(sc), va));
      // a in 0..1 keeps every result inside 0..255, so no clamp is needed.
      return _mm_cvttps_epi32(f);
    };
    for (; col + 4 <= w; col += 4) {
      const __m128i s4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + col));
      const __m128i d4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + col));
      const __m128i blended = _mm_or_si128(
          _mm_or_si128(_mm_slli_epi32(channel(s4, d4, 16), 16), _mm_slli_epi32(channel(s4, d4, 8), 8)),
          channel(s4, d4, 0));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + col), keepWhereSourceZero(s4, d4, blended));
    }
#endif
    return col;
  }
};

struct Add888Op : AddOp<uint32_t> {
  bool avx2 = kHaveAvx2;
  int64_t row(const uint32_t* s, uint32_t* d, int64_t w) const {
    if (avx2) return add888Avx2(s, d, w);
    int64_t col = 0;
#if defined(__SSE2__)
    const __m128i channels = _mm_set1_epi32(0x00FFFFFF);
    for (; col + 4 <= w; col += 4) {
      const __m128i s4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + col));
      const __m128i d4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + col));
      // Byte-wise saturating add is the per-channel clamp at 255; the top byte is cleared.
      const __m128i sum = _mm_and_si128(_mm_adds_epu8(d4, _mm_and_si128(s4, channels)), channels);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + col), keepWhereSourceZero(s4, d4, sum));
    }
#endif
    return col;
  }
};

// The 16-bit formats, eight pixels at a time, with the channel layout from the tables (5-6-5 or 5-5-5).
// Channel values stay small enough for 16-bit lanes in the add, and every channel goes through the
// same single-precision products and truncation as the scalar op in the blend.
bool fitsVector16(const Channels& ch) { return ch.max[0] <= 0x3FFF && ch.max[1] <= 0x3FFF && ch.max[2] <= 0x3FFF; }

#if defined(__x86_64__)
__attribute__((target("avx2"))) int64_t alpha16Avx2(const uint16_t* s, uint16_t* d, int64_t w, const Channels& ch,
                                                    float a, float b) {
  int64_t col = 0;
  const __m256 va = _mm256_set1_ps(a), vb = _mm256_set1_ps(b);
  for (; col + 8 <= w; col += 8) {
    const __m128i s16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + col));
    const __m128i d16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + col));
    const __m256i s8 = _mm256_cvtepu16_epi32(s16), d8 = _mm256_cvtepu16_epi32(d16);
    __m256i out = _mm256_setzero_si256();
    for (int c = 0; c < 3; ++c) {
      const __m128i count = _mm_cvtsi32_si128(static_cast<int>(ch.shift[c]));
      const __m256i mx = _mm256_set1_epi32(static_cast<int>(ch.max[c]));
      const __m256i sc = _mm256_and_si256(_mm256_srl_epi32(s8, count), mx);
      const __m256i dc = _mm256_and_si256(_mm256_srl_epi32(d8, count), mx);
      const __m256 f =
          _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(dc), vb), _mm256_mul_ps(_mm256_cvtepi32_ps(sc), va));
      out = _mm256_or_si256(out, _mm256_sll_epi32(_mm256_cvttps_epi32(f), count));
    }
    const __m128i blended = _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi32(out, out), 0x08));
    const __m128i transparent = _mm_cmpeq_epi16(s16, _mm_setzero_si128());
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + col),
                     _mm_or_si128(_mm_and_si128(transparent, d16), _mm_andnot_si128(transparent, blended)));
  }
  return col;
}
#else
int64_t alpha16Avx2(const uint16_t*, uint16_t*, int64_t, const Channels&, float, float) { return 0; }
#endif

struct Alpha16VecOp : AlphaOp<uint16_t, true> {
  bool avx2 = false;
  int64_t row(const uint16_t* s, uint16_t* d, int64_t w) const {
    if (avx2) return alpha16Avx2(s, d, w, ch, a, b);
    int64_t col = 0;
#if defined(__SSE2__)
    const __m128 va = _mm_set1_ps(a), vb = _mm_set1_ps(b);
    const __m128i zero = _mm_setzero_si128();
    // Four pixels widened to 32-bit lanes.
    auto blend4 = [&](__m128i s4, __m128i d4) {
      __m128i out = zero;
      for (int c = 0; c < 3; ++c) {
        const __m128i count = _mm_cvtsi32_si128(static_cast<int>(ch.shift[c]));
        const __m128i mx = _mm_set1_epi32(static_cast<int>(ch.max[c]));
        const __m128i sc = _mm_and_si128(_mm_srl_epi32(s4, count), mx);
        const __m128i dc = _mm_and_si128(_mm_srl_epi32(d4, count), mx);
        const __m128 f = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(dc), vb), _mm_mul_ps(_mm_cvtepi32_ps(sc), va));
        out = _mm_or_si128(out, _mm_sll_epi32(_mm_cvttps_epi32(f), count));
      }
      // Sign-extend the low 16 bits so that the signed pack keeps them as they are.
      return _mm_srai_epi32(_mm_slli_epi32(out, 16), 16);
    };
    for (; col + 8 <= w; col += 8) {
      const __m128i s16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + col));
      const __m128i d16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + col));
      const __m128i blended = _mm_packs_epi32(blend4(_mm_unpacklo_epi16(s16, zero), _mm_unpacklo_epi16(d16, zero)),
                                              blend4(_mm_unpackhi_epi16(s16, zero), _mm_unpackhi_epi16(d16, zero)));
      const __m128i transparent = _mm_cmpeq_epi16(s16, zero);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + col),
                       _mm_or_si128(_mm_and_si128(transparent, d16), _mm_andnot_si128(transparent, blended)));
    }
#endif
    return col;
  }
};

struct Add16VecOp : AddOp<uint16_t> {
  int64_t row(const uint16_t* s, uint16_t* d, int64_t w) const {
    int64_t col = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; col + 8 <= w; col += 8) {
      const __m128i s16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + col));
      const __m128i d16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + col));
      __m128i out = zero;
      for (int c = 0; c < 3; ++c) {
        const __m128i count = _mm_cvtsi32_si128(static_cast<int>(ch.shift[c]));
        const __m128i mx = _mm_set1_epi16(static_cast<int16_t>(ch.max[c]));
        const __m128i sc = _mm_and_si128(_mm_srl_epi16(s16, count), mx);
        const __m128i dc = _mm_and_si128(_mm_srl_epi16(d16, count), mx);
        out = _mm_or_si128(out, _mm_sll_epi16(_mm_min_epi16(_mm_add_epi16(sc, dc), mx), count));
      }
      const __m128i transparent = _mm_cmpeq_epi16(s16, zero);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + col),
                       _mm_or_si128(_mm_and_si128(transparent, d16), _mm_andnot_si128(transparent, out)));
    }
#endif
    return col;
  }
};

// Scaled add in groups, for either pixel width and any channel layout whose maxima fit 16-bit lanes:
// pixels widened to 32-bit lanes, each channel d + trunc(s * a) with the same single-precision product,
// and a sum above the maximum taken as unsigned (so a negative one too) becomes the maximum.
#if defined(__x86_64__)
template <typename P>
__attribute__((target("avx2"))) inline __m256i load8(const P* p) {
  if constexpr (sizeof(P) == 4) return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  else return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

template <typename P>
__attribute__((target("avx2"))) inline void store8(P* p, __m256i v) {
  if constexpr (sizeof(P) == 4)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
  else
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                     _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi32(v, v), 0x08)));
}

template <typename P>
__attribute__((target("avx2"))) int64_t addScaledAvx2(const P* s, P* d, int64_t w, const Channels& ch, float a) {
  int64_t col = 0;
  const __m256 va = _mm256_set1_ps(a);
  const __m256i zero = _mm256_setzero_si256();
  for (; col + 8 <= w; col += 8) {
    const __m256i s8 = load8(s + col), d8 = load8(d + col);
    __m256i out = zero;
    for (int c = 0; c < 3; ++c) {
      const __m128i count = _mm_cvtsi32_si128(static_cast<int>(ch.shift[c]));
      const __m256i mx = _mm256_set1_epi32(static_cast<int>(ch.max[c]));
      const __m256i sc = _mm256_and_si256(_mm256_srl_epi32(s8, count), mx);
      const __m256i dc = _mm256_and_si256(_mm256_srl_epi32(d8, count), mx);
      const __m256i sum = _mm256_add_epi32(dc, _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(sc), va)));
      out = _mm256_or_si256(out, _mm256_sll_epi32(_mm256_min_epu32(sum, mx), count));
    }
    store8(d + col, _mm256_blendv_epi8(out, d8, _mm256_cmpeq_epi32(s8, zero)));
  }
  return col;
}
#else
template <typename P>
int64_t addScaledAvx2(const P*, P*, int64_t, const Channels&, float) { return 0; }
#endif

template <typename P>
struct AddScaledVecOp : AddScaledOp<P, true> {
  bool avx2 = false;
  int64_t row(const P* s, P* d, int64_t w) const {
    if (avx2) return addScaledAvx2(s, d, w, this->ch, this->a);
    int64_t col = 0;
#if defined(__SSE2__)
    const __m128 va = _mm_set1_ps(this->a);
    const __m128i zero = _mm_setzero_si128();
    for (; col + 4 <= w; col += 4) {
      __m128i s4, d4;
      if constexpr (sizeof(P) == 4) {
        s4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + col));
        d4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + col));
      } else {
        s4 = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + col)), zero);
        d4 = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d + col)), zero);
      }
      __m128i out = zero;
      for (int c = 0; c < 3; ++c) {
        const __m128i count = _mm_cvtsi32_si128(static_cast<int>(this->ch.shift[c]));
        const __m128i mx = _mm_set1_epi32(static_cast<int>(this->ch.max[c]));
        const __m128i sc = _mm_and_si128(_mm_srl_epi32(s4, count), mx);
        const __m128i dc = _mm_and_si128(_mm_srl_epi32(d4, count), mx);
        const __m128i sum = _mm_add_epi32(dc, _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(sc), va)));
        const __m128i over = _mm_or_si128(_mm_cmpgt_epi32(sum, mx), _mm_cmplt_epi32(sum, zero));
        const __m128i v = _mm_or_si128(_mm_and_si128(over, mx), _mm_andnot_si128(over, sum));
        out = _mm_or_si128(out, _mm_sll_epi32(v, count));
      }
      const __m128i transparent = _mm_cmpeq_epi32(s4, zero);
      const __m128i result = _mm_or_si128(_mm_and_si128(transparent, d4), _mm_andnot_si128(transparent, out));
      if constexpr (sizeof(P) == 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + col), result);
      else
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + col),
                         _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(result, 16), 16), zero));
    }
#endif
    return col;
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
    int64_t col = 0;
    if constexpr (requires { op.row(s, d, w); }) col = op.row(s, d, w);  // whole groups of pixels
    for (; col < w; ++col) {
      const P sv = s[col], dv = d[col];
      const P blended = op(sv, dv);
      d[col] = sv != 0 ? blended : dv;
    }
  }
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
int32_t zoomColumn[kZoomTableSize];
int32_t zoomRow[kZoomTableSize];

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
int64_t ceilDiv(int64_t a, int64_t b) { return -floorDiv(-a, b); }

// Lowest and highest U with lo <= trunc(U / 360) <= hi.
int64_t lowestWithQuotient(int64_t q) { return q >= 1 ? 360 * q : 360 * q - 359; }
int64_t highestWithQuotient(int64_t q) { return q >= 0 ? 360 * q + 359 : 360 * q; }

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
void columnsWithin(int64_t start, int64_t step, int64_t lo, int64_t hi, int64_t cl, int64_t& first, int64_t& end) {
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

// One row's span of the table walk. Everything the loop uses is a by-value local here: a pixel store
// may alias anything, so values reached through a pointer (or whose address escaped) would be re-read
// for every pixel.
template <typename P, typename Op>
inline void turnSpan(P* d, int64_t n, const P* source, int32_t U, int32_t V, int32_t C, int32_t S, int32_t uFirst,
                     int32_t vFirst, const Op& op) {
  const Op o = op;
  for (int64_t i = 0; i < n; ++i, U += C, V += S) {
    const P s = source[zoomRow[V / 360 - vFirst] + zoomColumn[U / 360 - uFirst]];
    const P dv = d[i];
    // Branch-free: the sprite's edge crosses every row at columns no predictor learns.
    const P keep = static_cast<P>(s == 0 ? ~P{0} : P{0});
    d[i] = static_cast<P>((o(s, dv) & static_cast<P>(~keep)) | (dv & keep));
  }
}

// Below this bound on |U| and |V|, U / 360 taken in single precision and truncated is the integer
// quotient: U converts exactly, and a quotient that is not whole lies at least 1/360 from the nearest
// whole number, more than the rounding error of a quotient below 2^24 / 360.
constexpr int64_t kFloatQuotientReach = int64_t{1} << 24;

#if defined(__x86_64__)
// Eight columns at a time where the processor has AVX2: the quotients and both table look-ups in
// vectors, the source reads and the op per pixel as in the plain span.
template <typename P, typename Op>
__attribute__((target("avx2"))) void turnSpanAvx2(P* d, int64_t n, const P* source, int32_t U, int32_t V,
                                                  int32_t C, int32_t S, int32_t uFirst, int32_t vFirst,
                                                  const Op& op) {
  const Op o = op;
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i u = _mm256_add_epi32(_mm256_set1_epi32(U), _mm256_mullo_epi32(lane, _mm256_set1_epi32(C)));
  __m256i v = _mm256_add_epi32(_mm256_set1_epi32(V), _mm256_mullo_epi32(lane, _mm256_set1_epi32(S)));
  const __m256i stepU = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(C) * 8u));
  const __m256i stepV = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(S) * 8u));
  const __m256i uBase = _mm256_set1_epi32(uFirst), vBase = _mm256_set1_epi32(vFirst);
  const __m256 k360 = _mm256_set1_ps(360.0f);
  alignas(32) int32_t at[8];
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i qu = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(u), k360));
    const __m256i qv = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(v), k360));
    const __m256i column = _mm256_i32gather_epi32(zoomColumn, _mm256_sub_epi32(qu, uBase), 4);
    const __m256i row = _mm256_i32gather_epi32(zoomRow, _mm256_sub_epi32(qv, vBase), 4);
    const __m256i index = _mm256_add_epi32(row, column);
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
    for (int k = 0; k < 8; ++k) {
      const P s = source[at[k]];
      const P dv = d[i + k];
      const P keep = static_cast<P>(s == 0 ? ~P{0} : P{0});
      d[i + k] = static_cast<P>((o(s, dv) & static_cast<P>(~keep)) | (dv & keep));
    }
    u = _mm256_add_epi32(u, stepU);
    v = _mm256_add_epi32(v, stepV);
  }
  if (i < n)
    turnSpan<P>(d + i, n - i, source, U + C * static_cast<int32_t>(i), V + S * static_cast<int32_t>(i), C, S,
                uFirst, vFirst, o);
}
#else
template <typename P, typename Op>
void turnSpanAvx2(P* d, int64_t n, const P* source, int32_t U, int32_t V, int32_t C, int32_t S, int32_t uFirst,
                  int32_t vFirst, const Op& op) {
  turnSpan<P>(d, n, source, U, V, C, S, uFirst, vFirst, op);
}
#endif

// The table walk: per row, only the columns whose U and V fall on source pixels, found exactly from
// the linear U and V, so the inner loop has no bounds test.
template <typename P, typename Op>
void turnSpans(const Turn& t, const platform::SurfaceLock& src, const platform::SurfaceLock& dst, int64_t uBase,
               int64_t vBase, int64_t quMin, int64_t quMax, int64_t qvMin, int64_t qvMax, bool wide, const Op& op) {
  const int32_t C = static_cast<int32_t>(t.C), S = static_cast<int32_t>(t.S);
  const int64_t uLo = lowestWithQuotient(quMin), uHi = highestWithQuotient(quMax);
  const int64_t vLo = lowestWithQuotient(qvMin), vHi = highestWithQuotient(qvMax);
  const P* source = reinterpret_cast<const P*>(src.bits);
  const int32_t uFirst = static_cast<int32_t>(uBase), vFirst = static_cast<int32_t>(vBase);
  for (int64_t r = t.rt; r < t.rb; ++r) {
    const int64_t U0 = t.U0(t.cl, r), V0 = t.V0(t.cl, r);
    int64_t first = t.cl, end = t.cr;
    columnsWithin(U0, t.C, uLo, uHi, t.cl, first, end);
    columnsWithin(V0, t.S, vLo, vHi, t.cl, first, end);
    if (first >= end) continue;
    const int32_t U = static_cast<int32_t>(U0 + t.C * (first - t.cl));
    const int32_t V = static_cast<int32_t>(V0 + t.S * (first - t.cl));
    P* d = reinterpret_cast<P*>(dst.bits + (t.y1 + r) * dst.pitch) + t.x1 + first;
    if (wide)
      turnSpanAvx2<P>(d, end - first, source, U, V, C, S, uFirst, vFirst, op);
    else
      turnSpan<P>(d, end - first, source, U, V, C, S, uFirst, vFirst, op);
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
