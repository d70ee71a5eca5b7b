#include "media/draw/blit_kernels.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace elDraw::kernels {

namespace {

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

__attribute__((target("avx2"))) int64_t alpha16Avx2(const uint16_t* s, uint16_t* d, int64_t w, Channels ch, float a,
                                                    float b) {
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
__attribute__((target("avx2"))) int64_t addScaledAvx2(const P* s, P* d, int64_t w, Channels ch, float a) {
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
int64_t alpha888Avx2(const uint32_t*, uint32_t*, int64_t, float, float) { return 0; }
int64_t add888Avx2(const uint32_t*, uint32_t*, int64_t) { return 0; }
int64_t alpha16Avx2(const uint16_t*, uint16_t*, int64_t, Channels, float, float) { return 0; }
template <typename P>
int64_t addScaledAvx2(const P*, P*, int64_t, Channels, float) { return 0; }
#endif

}  // namespace

bool processorHasAvx2() {
#if defined(__x86_64__)
  __builtin_cpu_init();  // this may run during static initialisation
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

int64_t Alpha888Op::row(const uint32_t* s, uint32_t* d, int64_t w) const {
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

int64_t Add888Op::row(const uint32_t* s, uint32_t* d, int64_t w) const {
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

int64_t Alpha16VecOp::row(const uint16_t* s, uint16_t* d, int64_t w) const {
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

int64_t Add16VecOp::row(const uint16_t* s, uint16_t* d, int64_t w) const {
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

template <typename P>
int64_t AddScaledVecOp<P>::row(const P* s, P* d, int64_t w) const {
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

namespace {

// Every row of the block: the op's groups, then its per-pixel form for the rest.
template <typename P, typename GroupOp>
void walkGroups(const Block& block, const GroupOp& op) {
  // Locals: the pixel stores may alias anything reached through a reference.
  const Block b = block;
  const GroupOp o = op;
  for (int64_t r = 0; r < b.h; ++r) {
    const P* s = b.template sourceRow<P>(r);
    P* d = b.template targetRow<P>(r);
    finishRow(s, d, o.row(s, d, b.w), b.w, o);
  }
}

}  // namespace

void Alpha888Op::walk(const Block& b) const { walkGroups<uint32_t>(b, *this); }
void Add888Op::walk(const Block& b) const { walkGroups<uint32_t>(b, *this); }
void Alpha16VecOp::walk(const Block& b) const { walkGroups<uint16_t>(b, *this); }
void Add16VecOp::walk(const Block& b) const { walkGroups<uint16_t>(b, *this); }
template <typename P>
void AddScaledVecOp<P>::walk(const Block& b) const {
  walkGroups<P>(b, *this);
}

template struct AddScaledVecOp<uint16_t>;
template struct AddScaledVecOp<uint32_t>;

template <typename P, typename Op>
void turnSpan(P* d, int64_t n, const P* source, int32_t U, int32_t V, int32_t C, int32_t S,
              const QuotientTables& tables, const Op& op) {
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

#if defined(__x86_64__)
namespace {

// trunc(U / 360) as U times the single-precision reciprocal of 360, truncated: for |U| below
// kReciprocalQuotientReach this is the integer quotient of every U (a test walks them all), and a
// product costs a fraction of a divide.
const float kInv360 = 1.0f / 360.0f;
inline int32_t quotient360(int32_t u) { return static_cast<int32_t>(static_cast<float>(u) * kInv360); }

// The eight entries of table[q - first] for the eight quotients q of a group, which step by at most one
// per lane (|C|, |S| <= 360), all one way: one load of the eight entries from the group's smallest
// quotient on, then a permute. The tables have kQuotientTablePadding readable entries past their end.
__attribute__((target("avx2"))) inline __m256i lookUp8(const int32_t* table, int32_t first, __m256i q, int32_t qLow) {
  const __m256i eight = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(table + (qLow - first)));
  return _mm256_permutevar8x32_epi32(eight, _mm256_sub_epi32(q, _mm256_set1_epi32(qLow)));
}

// Channel c of eight source and eight destination pixels in 32-bit lanes, with its shift and maximum.
struct Channel8 {
  __m128i count;
  __m256i max, s, d;
  __attribute__((target("avx2"))) Channel8(const Channels& ch, int c, __m256i s8, __m256i d8)
      : count(_mm_cvtsi32_si128(static_cast<int>(ch.shift[c]))),
        max(_mm256_set1_epi32(static_cast<int>(ch.max[c]))),
        s(_mm256_and_si256(_mm256_srl_epi32(s8, count), max)),
        d(_mm256_and_si256(_mm256_srl_epi32(d8, count), max)) {}
};

// The op on eight pixels widened to 32-bit lanes, exactly as its per-pixel form gives them; the
// source-zero rule is the caller's. The conversions truncate as x86 does, which is what truncX86 gives,
// so an op's in-range and out-of-range forms are one vector form.
template <typename P>
__attribute__((target("avx2"))) inline __m256i op8(const CopyOp&, __m256i s8, __m256i) {
  return s8;
}

template <typename P, bool InRange>
__attribute__((target("avx2"))) inline __m256i op8(const AlphaOp<P, InRange>& o, __m256i s8, __m256i d8) {
  const __m256 va = _mm256_set1_ps(o.a), vb = _mm256_set1_ps(o.b);
  __m256i out = _mm256_setzero_si256();
  for (int c = 0; c < 3; ++c) {
    const Channel8 k(o.ch, c, s8, d8);
    const __m256 f = _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(k.d), vb), _mm256_mul_ps(_mm256_cvtepi32_ps(k.s), va));
    out = _mm256_or_si256(out, _mm256_sll_epi32(_mm256_min_epu32(_mm256_cvttps_epi32(f), k.max), k.count));
  }
  return out;
}

template <typename P, bool InRange>
__attribute__((target("avx2"))) inline __m256i op8(const AddScaledOp<P, InRange>& o, __m256i s8, __m256i d8) {
  const __m256 va = _mm256_set1_ps(o.a);
  __m256i out = _mm256_setzero_si256();
  for (int c = 0; c < 3; ++c) {
    const Channel8 k(o.ch, c, s8, d8);
    const __m256i sum = _mm256_add_epi32(k.d, _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(k.s), va)));
    out = _mm256_or_si256(out, _mm256_sll_epi32(_mm256_min_epu32(sum, k.max), k.count));
  }
  return out;
}

// The eight source pixels at the indices, widened to 32-bit lanes. 32-bit pixels in one gather; 16-bit
// ones one by one, since a 32-bit read at the last pixel of a surface would leave its memory.
template <typename P>
__attribute__((target("avx2"))) inline __m256i sources8(const P* source, __m256i index) {
  if constexpr (sizeof(P) == 4) {
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(source), index, 4);
  } else {
    alignas(32) int32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
    return _mm256_cvtepu16_epi32(_mm_setr_epi16(
        static_cast<int16_t>(source[at[0]]), static_cast<int16_t>(source[at[1]]), static_cast<int16_t>(source[at[2]]),
        static_cast<int16_t>(source[at[3]]), static_cast<int16_t>(source[at[4]]), static_cast<int16_t>(source[at[5]]),
        static_cast<int16_t>(source[at[6]]), static_cast<int16_t>(source[at[7]])));
  }
}

}  // namespace

// The quotients by the reciprocal, both table look-ups by a load and a permute, the source pixels
// fetched into a vector, and the op, the source-zero rule and the store eight pixels at a time.
template <typename P, typename Op>
__attribute__((target("avx2"))) void turnSpanAvx2(P* d, int64_t n, const P* source, int32_t U, int32_t V,
                                                  int32_t C, int32_t S, const QuotientTables& tables, const Op& op) {
  const int32_t* const columns = tables.columns;
  const int32_t* const rows = tables.rows;
  const int32_t uFirst = tables.uFirst, vFirst = tables.vFirst;
  const Op o = op;
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i u = _mm256_add_epi32(_mm256_set1_epi32(U), _mm256_mullo_epi32(lane, _mm256_set1_epi32(C)));
  __m256i v = _mm256_add_epi32(_mm256_set1_epi32(V), _mm256_mullo_epi32(lane, _mm256_set1_epi32(S)));
  const __m256i stepU = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(C) * 8u));
  const __m256i stepV = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(S) * 8u));
  const __m256 inv = _mm256_set1_ps(kInv360);
  const __m256i zero = _mm256_setzero_si256();
  // The group's smallest quotient is its first lane's when the step is not negative, else its last's.
  const int32_t lowU = C >= 0 ? 0 : 7 * C, lowV = S >= 0 ? 0 : 7 * S;
  int32_t groupU = U, groupV = V;
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i qu = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(u), inv));
    const __m256i qv = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(v), inv));
    const __m256i column = lookUp8(columns, uFirst, qu, quotient360(groupU + lowU));
    const __m256i row = lookUp8(rows, vFirst, qv, quotient360(groupV + lowV));
    const __m256i s8 = sources8(source, _mm256_add_epi32(row, column));
    const __m256i d8 = load8(d + i);
    store8(d + i, _mm256_blendv_epi8(op8<P>(o, s8, d8), d8, _mm256_cmpeq_epi32(s8, zero)));
    u = _mm256_add_epi32(u, stepU);
    v = _mm256_add_epi32(v, stepV);
    groupU += 8 * C;
    groupV += 8 * S;
  }
  if (i == n) return;
  if constexpr (sizeof(P) == 4) {
    // The last one to seven pixels as one masked group: lanes past the span read and write nothing, and
    // the smallest quotient is taken among the lanes in it.
    const int32_t m = static_cast<int32_t>(n - i);
    const __m256i in = _mm256_cmpgt_epi32(_mm256_set1_epi32(m), lane);
    const int32_t lastU = C >= 0 ? 0 : (m - 1) * C, lastV = S >= 0 ? 0 : (m - 1) * S;
    const __m256i qu = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(u), inv));
    const __m256i qv = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(v), inv));
    const __m256i column = lookUp8(columns, uFirst, qu, quotient360(groupU + lastU));
    const __m256i row = lookUp8(rows, vFirst, qv, quotient360(groupV + lastV));
    const __m256i s8 = _mm256_mask_i32gather_epi32(zero, reinterpret_cast<const int*>(source),
                                                   _mm256_add_epi32(row, column), in, 4);
    int* const at = reinterpret_cast<int*>(d + i);
    const __m256i d8 = _mm256_maskload_epi32(at, in);
    _mm256_maskstore_epi32(at, in, _mm256_blendv_epi8(op8<P>(o, s8, d8), d8, _mm256_cmpeq_epi32(s8, zero)));
  } else {
    turnSpan<P>(d + i, n - i, source, U + C * static_cast<int32_t>(i), V + S * static_cast<int32_t>(i), C, S, tables,
                o);
  }
}
#else
template <typename P, typename Op>
void turnSpanAvx2(P* d, int64_t n, const P* source, int32_t U, int32_t V, int32_t C, int32_t S,
                  const QuotientTables& tables, const Op& op) {
  turnSpan<P>(d, n, source, U, V, C, S, tables, op);
}
#endif

namespace {

// One quotient of zoomQuotients.
inline bool zoomQuotient(int32_t* out, int64_t q, int64_t first, int64_t offset, float inv, int64_t size,
                         int32_t origin, int32_t scale, int32_t outside) {
  const int64_t u = truncX86(static_cast<float>(q - offset) * inv);
  const bool in = u >= 0 && u < size;
  out[q - first] = in ? static_cast<int32_t>(static_cast<uint32_t>(origin + u) * static_cast<uint32_t>(scale)) : outside;
  return in;
}

#if defined(__x86_64__)
// Eight quotients at a time: q - offset is an int32, whose float is the one the scalar conversion
// gives; the product and the truncation are the same instructions on eight lanes. Answers the
// quotients done.
__attribute__((target("avx2"))) int32_t zoomQuotientsAvx2(int32_t* out, int64_t first, int32_t count, int64_t offset,
                                                         float inv, int64_t size, int32_t origin, int32_t scale,
                                                         int32_t outside, QuotientRun& run) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256 vinv = _mm256_set1_ps(inv);
  const __m256i vsize = _mm256_set1_epi32(static_cast<int32_t>(size));
  const __m256i minusOne = _mm256_set1_epi32(-1);
  const __m256i vorigin = _mm256_set1_epi32(origin), vscale = _mm256_set1_epi32(scale);
  const __m256i voutside = _mm256_set1_epi32(outside);
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i k = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(first + i - offset)), lane);
    const __m256i u = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(k), vinv));
    const __m256i in = _mm256_and_si256(_mm256_cmpgt_epi32(u, minusOne), _mm256_cmpgt_epi32(vsize, u));
    const __m256i place = _mm256_mullo_epi32(_mm256_add_epi32(vorigin, u), vscale);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_blendv_epi8(voutside, place, in));
    const uint32_t mask = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(in)));
    if (mask != 0) {
      if (run.last < run.first) run.first = first + i + __builtin_ctz(mask);
      run.last = first + i + (31 - __builtin_clz(mask));
    }
  }
  return i;
}
#endif

}  // namespace

QuotientRun zoomQuotients(int32_t* out, int64_t first, int32_t count, int64_t offset, float inv, int64_t size,
                          int32_t origin, int32_t scale, int32_t outside, bool wide) {
  QuotientRun run{INT64_MAX, INT64_MIN};
  int32_t i = 0;
#if defined(__x86_64__)
  // The lanes count in int32: only when every q - offset and size are int32 values.
  const int64_t lo = first - offset, hi = first + count - offset;
  if (wide && lo >= INT32_MIN && hi <= INT32_MAX && size <= INT32_MAX) {
    run = {0, -1};
    i = zoomQuotientsAvx2(out, first, count, offset, inv, size, origin, scale, outside, run);
    if (run.last < run.first) run = {INT64_MAX, INT64_MIN};
  }
#else
  (void)wide;
#endif
  for (; i < count; ++i) {
    const int64_t q = first + i;
    if (zoomQuotient(out, q, first, offset, inv, size, origin, scale, outside)) {
      run.first = std::min(run.first, q);
      run.last = std::max(run.last, q);
    }
  }
  return run;
}

// Every op the rotating blitters walk with, at both depths.
#define TOVEK_TURN_SPANS(P, ...)                                                                  \
  template void turnSpan<P, __VA_ARGS__>(P*, int64_t, const P*, int32_t, int32_t, int32_t, int32_t, \
                                         const QuotientTables&, const __VA_ARGS__&);               \
  template void turnSpanAvx2<P, __VA_ARGS__>(P*, int64_t, const P*, int32_t, int32_t, int32_t,      \
                                             int32_t, const QuotientTables&, const __VA_ARGS__&);
TOVEK_TURN_SPANS(uint16_t, CopyOp)
TOVEK_TURN_SPANS(uint16_t, AlphaOp<uint16_t, true>)
TOVEK_TURN_SPANS(uint16_t, AlphaOp<uint16_t, false>)
TOVEK_TURN_SPANS(uint16_t, AddScaledOp<uint16_t, true>)
TOVEK_TURN_SPANS(uint16_t, AddScaledOp<uint16_t, false>)
TOVEK_TURN_SPANS(uint32_t, CopyOp)
TOVEK_TURN_SPANS(uint32_t, AlphaOp<uint32_t, true>)
TOVEK_TURN_SPANS(uint32_t, AlphaOp<uint32_t, false>)
TOVEK_TURN_SPANS(uint32_t, AddScaledOp<uint32_t, true>)
TOVEK_TURN_SPANS(uint32_t, AddScaledOp<uint32_t, false>)
#undef TOVEK_TURN_SPANS

}  // namespace elDraw::kernels
