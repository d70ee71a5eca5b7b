/*
 * Supplies the inner loops that draw one row of pixels: texels are fetched into a chunk of ARGB
 * values, shaded in place, then blended into the target, and a point-sampled row may take one
 * kernel that does fetch and write together. A pixel format is first turned into a cached
 * FormatReader, whose tables both the scalar loops and the choice of vector kernels rest on. The
 * selecting functions near the end then pick a loop by format, filter, blend pair, tint and vector
 * width. The cache slots, their clock and the lane count are plain globals without locks, so calls
 * must come from one thread. A reader pointer holds good until its slot is made over, which
 * kernelEpoch lets a caller notice.
 */
#include "platform/raster_spans.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform {

namespace {

// ---- Formats ---------------------------------------------------------------------------------------

bool contiguousField(uint32_t mask, uint32_t shift) {
  // A run of ones from bit 0 shares no bit with itself plus one: 0x07E0 >> 5 is 0x3F, and 0x3F &
  // 0x40 is 0. A gap, or a shift too small for the mask, leaves a common bit.
  const uint32_t m = mask >> shift;
  return (m & (m + 1)) == 0;
}

// The gate in front of the cache. The limit of 255 on max keeps field values inside the 256-entry
// expand tables, and max must equal the shifted mask because the readers mask with max after
// shifting.
bool readable(const PixelFormat& f) {
  if (f.bytesPerPixel != 2 && f.bytesPerPixel != 4) return false;
  const uint32_t width = f.bytesPerPixel == 2 ? 0xFFFFu : 0xFFFFFFFFu;
  uint32_t used = 0;
  for (int c = 0; c < 4; ++c) {
    if (f.mask[c] == 0) continue;
    if (!contiguousField(f.mask[c], f.shift[c]) || f.max[c] > 255 || (f.mask[c] & ~width) != 0 ||
        (f.mask[c] & used) != 0 || f.max[c] != f.mask[c] >> f.shift[c])
      return false;
    // Collects the bits taken so far, so that a later channel overlapping an earlier one is
    // refused.
    used |= f.mask[c];
  }
  return true;
}

// Compares the raw bytes of the two structs, so a difference in any member leads to a separate
// reader.
bool sameFormat(const PixelFormat& a, const PixelFormat& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Where each channel (red, green, blue, alpha) sits in 0xAARRGGBB.
constexpr int kArgbShift[4] = {16, 8, 0, 24};

// Each field value indexes its channel's expand table. In a 5-6-5 pixel 0xF800 the red field is 31
// and reads as 255 while green and blue read as 0; a format without an alpha field gets its alpha
// from entry 0.
uint32_t readFields(const FormatReader& r, uint32_t raw) {
  const PixelFormat& f = r.format;
  uint32_t argb = 0;
  for (int c = 0; c < 4; ++c) argb |= uint32_t{r.expand[c][(raw >> f.shift[c]) & f.max[c]]} << kArgbShift[c];
  return argb;
}

// The slot owns the 65536-entry table that reader.argb16 points into. The memory stays with the
// slot when it is made over, so a later 16-bit format fills it again without allocating.
struct ReaderSlot {
  FormatReader reader;
  std::unique_ptr<uint32_t[]> table;
  uint64_t lastUse = 0;
  // Stays false when the table of a 16-bit format could not be allocated; formatReader passes such
  // a slot by.
  bool filled = false;
};

// A handful of formats is all a game ever shows the device (the display's and one texture format);
// the least recently asked-for slot is made over when a new one comes.
constexpr int kReaderSlots = 5;
// Untouched slots have lastUse 0 while readerClock is at least 1 at any lookup, so they are taken
// before a slot in use is given up.
ReaderSlot readerSlots[kReaderSlots];
uint64_t readerClock = 0;
// Counts every rebuild of a slot and forms the upper bits of kernelEpoch.
uint64_t readersMade = 0;

// The channel of field value v as (v * mul + add) >> post in 16 bits, found where there is such a
// mul and add: for each candidate mul, every v bounds add to an interval; their intersection is the
// choice.
bool fieldMathFor(const FormatReader& r, int c, int post, uint16_t& mul, uint16_t& add) {
  // Each v demands want << post <= v * k + add < (want + 1) << post, which is an interval for add.
  // With 5 bits and post 8 the search ends at mul 2105 and add 140: v = 20 gives 42100 + 140 =
  // 42240, and 42240 >> 8 is 165, the rounded value of 20 * 255 / 31.
  const uint32_t m = r.format.max[c];
  if (m == 0) {  // no field: the channel is a constant (255 for alpha, 0 for a colour)
    mul = 0;
    add = static_cast<uint16_t>(uint32_t{r.expand[c][0]} << post);
    return (uint32_t{r.expand[c][0]} << post) < 65536;
  }
  // The ideal slope cut to a whole number, tried from one below to two above. For 5 bits, 65280 /
  // 31 gives 2105; 2104 fails because v = 20 needs an add of at least 160 while v = 11 allows at
  // most 151.
  const uint32_t guess = (255u << post) / m;
  for (uint32_t k = guess > 0 ? guess - 1 : 0; k <= guess + 2; ++k) {
    int64_t low = 0, high = (int64_t{1} << post) - 1;
    for (uint32_t v = 0; v <= m && low <= high; ++v) {
      const int64_t want = r.expand[c][v], product = int64_t{v} * k;
      low = std::max(low, (want << post) - product);
      high = std::min(high, ((want + 1) << post) - 1 - product);
    }
    // The largest sum, at v = m, must also fit an unsigned 16-bit lane, or the vector form would
    // lose its top bit. For 5 bits it is 31 * 2105 + 140 = 65395.
    if (low <= high && int64_t{m} * k + low < 65536) {
      mul = static_cast<uint16_t>(k);
      add = static_cast<uint16_t>(low);
      return true;
    }
  }
  return false;
}

// One shift after the multiply-add for all four channels (the vector kernels shift both fields of a
// register at once): the largest that works for every channel.
FormatReader::FieldMath fieldMath(const FormatReader& r) {
  // The shift is lowered until all four channels have a solution under the same one. If none does,
  // exact stays false, and fetchKernels and pointSpanKernel leave the vector kernels alone for
  // textures of this format.
  FormatReader::FieldMath math;
  for (int post = 8; post >= 0 && !math.exact; --post) {
    math.exact = true;
    math.post = static_cast<uint8_t>(post);
    for (int c = 0; c < 4 && math.exact; ++c) math.exact = fieldMathFor(r, c, post, math.mul[c], math.add[c]);
  }
  return math;
}

// The order matters: expand is filled first, because both fieldMath and readFields work from it.
// Entries above a field's max are set to 0.
void buildReader(ReaderSlot& slot, const PixelFormat& f) {
  FormatReader& r = slot.reader;
  r.format = f;
  for (int c = 0; c < 4; ++c)
    for (uint32_t v = 0; v < 256; ++v)
      r.expand[c][v] = static_cast<uint8_t>(v <= f.max[c] ? fieldToChannel(f, c, v << f.shift[c]) : 0);
  // Cleared before the table is tried, so that a failed allocation, or a 32-bit format in a slot
  // that once held a 16-bit one, leaves no pointer to stale texels.
  r.argb16 = nullptr;
  r.math = f.bytesPerPixel == 2 ? fieldMath(r) : FormatReader::FieldMath{};
  if (f.bytesPerPixel == 2) {
    // Takes 256 KB once per slot. The nothrow form gives null on failure, which ends as an
    // unfilled slot and a null reader instead of an exception in the middle of a draw.
    if (!slot.table) slot.table.reset(new (std::nothrow) uint32_t[65536]);
    if (slot.table) {
      for (uint32_t p = 0; p < 65536; ++p) slot.table[p] = readFields(r, p);
      r.argb16 = slot.table.get();
    }
  }
  // Texels in this layout need no conversion, only an alpha where the format has none, which is
  // why DecodeArgb ORs alphaOr into each.
  r.argbLayout = f.bytesPerPixel == 4 && f.mask[kRed] == 0x00FF0000 && f.mask[kGreen] == 0x0000FF00 &&
                 f.mask[kBlue] == 0x000000FF && (f.mask[kAlpha] == 0 || f.mask[kAlpha] == 0xFF000000);
  // Decode16 reads argb16 without a check, so a 16-bit reader counts as filled only with its
  // table; a 32-bit reader needs none.
  slot.filled = f.bytesPerPixel == 4 || r.argb16 != nullptr;
}

// ---- Channel arithmetic ----------------------------------------------------------------------------

// round(x / 255) for 0 <= x <= 255 * 255 (x / 255 is never exactly half-way, 255 being odd).
inline uint32_t div255(uint32_t x) { return ((x + 128) * 257) >> 16; }
// Both factors must be at most 255, which keeps the product within div255's range. 128 * 128 =
// 16384 gives (16512 * 257) >> 16 = 64. Multiplying by 255 returns the other factor unchanged,
// which the tints and the shading rely on.
inline uint32_t mul255(uint32_t a, uint32_t b) { return div255(a * b); }

inline uint32_t channel(uint32_t argb, int shift) { return (argb >> shift) & 0xFF; }

// Each channel of two ARGB values multiplied, rounded.
inline uint32_t modulate(uint32_t a, uint32_t b) {
  return (mul255(a >> 24, b >> 24) << 24) | (mul255(channel(a, 16), channel(b, 16)) << 16) |
         (mul255(channel(a, 8), channel(b, 8)) << 8) | mul255(a & 0xFF, b & 0xFF);
}

// ---- Texel decoders --------------------------------------------------------------------------------

// [A|X]8R8G8B8: the texel is its own ARGB.
struct DecodeArgb {
  // None of the decoders checks bounds: x and y must already lie inside the texture. The pitch is
  // in bytes, so it is applied before the cast to texels.
  static uint32_t at(const TextureView& t, int32_t x, int32_t y) {
    return reinterpret_cast<const uint32_t*>(t.bits + y * t.pitch)[x] | t.alphaOr;
  }
};

// 16 bits: through the format's table.
struct Decode16 {
  static uint32_t at(const TextureView& t, int32_t x, int32_t y) {
    // The table has an entry for each of the 65536 raw values, so no bit pattern in a texture can
    // index outside it.
    return t.reader->argb16[reinterpret_cast<const uint16_t*>(t.bits + y * t.pitch)[x]];
  }
};

// Other 32-bit layouts, field by field.
struct Decode32 {
  static uint32_t at(const TextureView& t, int32_t x, int32_t y) {
    return readFields(*t.reader, reinterpret_cast<const uint32_t*>(t.bits + y * t.pitch)[x]);
  }
};

// ---- Fetch kernels ---------------------------------------------------------------------------------

inline int32_t whole(int64_t fixed) { return static_cast<int32_t>(fixed >> 32); }
// The top 8 of the 32 fraction bits, cut and not rounded, so the weight stays in 0..255: a
// fraction of 0.75 gives 192, and one just below 1 gives 255 without carrying into the next texel.
inline uint32_t fraction8(int64_t fixed) { return static_cast<uint32_t>(fixed >> 24) & 0xFF; }

// The four texels around a sample point weighted by the 8-bit fractions, each channel rounded once.
inline uint32_t bilinear(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11, uint32_t fx, uint32_t fy) {
  // The four weights sum to exactly 65536, so equal texels come back unchanged. With fx = 64 and
  // fy = 128 they are 24576, 8192, 24576 and 8192.
  const uint32_t w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy), w01 = (256 - fx) * fy, w11 = fx * fy;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // At most 255 * 65536, so the sum and its rounding term fit 32 bits and the result cannot
    // spill into the neighbouring channel.
    const uint32_t sum = channel(t00, shift) * w00 + channel(t10, shift) * w10 + channel(t01, shift) * w01 +
                         channel(t11, shift) * w11;
    out |= ((sum + 32768) >> 16) << shift;
  }
  return out;
}

// A whole s gives texel s alone, so positions for linear filtering count from texel centres.
// Without Wrap, the neighbours at x0 + 1 and y0 + 1 must also lie inside the texture, since
// nothing brings them back.
template <class D, bool Wrap>
inline uint32_t sampleLinear(const TextureView& tv, int64_t s, int64_t t) {
  const int32_t x0 = whole(s), y0 = whole(t);
  int32_t x1 = x0 + 1, y1 = y0 + 1;
  if constexpr (Wrap) {
    // s is below the width, so x1 can pass the edge by one at most, and an equality test is
    // enough. In a texture one texel wide both columns are texel 0.
    x1 = x1 == tv.width ? 0 : x1;
    y1 = y1 == tv.height ? 0 : y1;
  }
  return bilinear(D::at(tv, x0, y0), D::at(tv, x1, y0), D::at(tv, x0, y1), D::at(tv, x1, y1), fraction8(s),
                  fraction8(t));
}

// Point filtering cuts the position down to a whole texel, so 3.9 reads texel 3. Linear filtering
// instead uses the fraction as a weight, so the two expect start positions half a texel apart.
template <class D, TextureFilter F, bool Wrap>
inline uint32_t sample(const TextureView& tv, int64_t s, int64_t t) {
  if constexpr (F == TextureFilter::point)
    return D::at(tv, whole(s), whole(t));
  else
    return sampleLinear<D, Wrap>(tv, s, t);
}

// For runs known to stay inside the texture: every position, and with linear filtering its right
// and lower neighbours too, must be in range, as nothing is wrapped or checked here.
template <class D, TextureFilter F>
void fetchInside(const TextureView& tv, AffineSpan& sp, uint32_t* out, int32_t n) {
  int64_t s = sp.s, t = sp.t;
  const int64_t ds = sp.steps->ds, dt = sp.steps->dt;
  for (int32_t i = 0; i < n; ++i) {
    out[i] = sample<D, F, false>(tv, s, t);
    s += ds;
    t += dt;
  }
  // The advanced position goes back into the span, so a long row can be fetched in chunks, each
  // call going on where the last one stopped.
  sp.s = s;
  sp.t = t;
}

// Needs s and ds in 0..w and t and dt in 0..h, upper ends excluded. A step backwards is given as
// its wrapped equal: in a width of 64, a step of -0.25 is 63.75, and from 0.5 it leads to 64.25,
// then 0.25.
template <class D, TextureFilter F>
void fetchWrapped(const TextureView& tv, AffineSpan& sp, uint32_t* out, int32_t n) {
  int64_t s = sp.s, t = sp.t;
  const int64_t ds = sp.steps->ds, dt = sp.steps->dt, w = tv.widthFixed, h = tv.heightFixed;
  for (int32_t i = 0; i < n; ++i) {
    out[i] = sample<D, F, true>(tv, s, t);
    s += ds;
    // Position and step are each below w, so the sum is below 2 * w and one subtraction is enough.
    s = s >= w ? s - w : s;
    t += dt;
    t = t >= h ? t - h : t;
  }
  sp.s = s;
  sp.t = t;
}

// x wrapped into 0..size as 32.32 fixed point. |x| is clamped first, so any value gives a texel.
inline int64_t wrapToFixed(double x, double size, double invSize, int64_t sizeFixed) {
  // This is 2 to the power 30. It keeps the quotient and the scaled remainder well inside 64 bits,
  // where converting an out-of-range double to an integer would be undefined.
  constexpr double kLimit = 1073741824.0;
  x = x > -kLimit ? x : -kLimit;  // also takes NaN
  x = x < kLimit ? x : kLimit;
  // The cast cuts toward zero, so the remainder keeps the sign of x. With size 64, x = -0.25 has 0
  // turns and a remainder of -0.25, which the next step lifts to 63.75.
  const double turns = static_cast<double>(static_cast<int64_t>(x * invSize));
  int64_t f = static_cast<int64_t>((x - turns * size) * 4294967296.0);
  f += f < 0 ? sizeFixed : 0;
  f -= f >= sizeFixed ? sizeFixed : 0;
  // invSize is a rounded reciprocal, so turns can be one off near a multiple of size. The two
  // adjustments before this undo that, and these last clamps hold the result in 0..sizeFixed - 1
  // whatever the rounding did.
  f = f < 0 ? 0 : f;
  return f < sizeFixed ? f : sizeFixed - 1;
}

// s * q, t * q and q are linear across the screen, so they are stepped by addition and divided at
// each pixel: sq = 6 with q = 0.5 gives s = 12. Each pixel is wrapped from scratch, so the steps
// may have any size or sign. Should q reach 0, the infinity or NaN that follows is caught by the
// clamps of wrapToFixed.
template <class D, TextureFilter F>
void fetchPerspective(const TextureView& tv, PerspectiveSpan& sp, uint32_t* out, int32_t n) {
  const double invW = 1.0 / tv.widthF, invH = 1.0 / tv.heightF;
  for (int32_t i = 0; i < n; ++i) {
    const double inv = 1.0 / sp.q;
    const int64_t s = wrapToFixed(sp.sq * inv, tv.widthF, invW, tv.widthFixed);
    const int64_t t = wrapToFixed(sp.tq * inv, tv.heightF, invH, tv.heightFixed);
    out[i] = sample<D, F, true>(tv, s, t);
    sp.sq += sp.dsq;
    sp.tq += sp.dtq;
    sp.q += sp.dq;
  }
}

template <class D, TextureFilter F>
constexpr FetchKernels kernelsFor() {
  // The order must follow the members of FetchKernels: inside, wrapped, perspective.
  return {&fetchInside<D, F>, &fetchWrapped<D, F>, &fetchPerspective<D, F>};
}

// ---- Shading ---------------------------------------------------------------------------------------

template <bool ModulateAlpha>
void shade(ColorSpan& cs, uint32_t* chunk, int32_t n) {
  // The colours are 16.16 fixed point, worked on in locals and stored back at the end so that the
  // next chunk continues the gradient.
  int32_t c[4] = {cs.c[0], cs.c[1], cs.c[2], cs.c[3]};
  const int32_t dc[4] = {cs.dc[0], cs.dc[1], cs.dc[2], cs.dc[3]};
  for (int32_t i = 0; i < n; ++i) {
    uint32_t d[4];
    for (int k = 0; k < 4; ++k) {
      // Adding a half before the shift rounds to nearest: 0x7F8000, which is 127.5, becomes 128.
      const int32_t v = (c[k] + 0x8000) >> 16;
      // A gradient can step slightly outside 0..255, and an unclamped value would run into the
      // neighbouring channel once packed. Only the copy is clamped; the running c keeps its exact
      // value.
      d[k] = static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
      c[k] += dc[k];
    }
    // When the texel's alpha alone counts, a diffuse alpha of 255 leaves it unchanged through
    // modulate, so one multiply serves both cases.
    const uint32_t diffuse = ((ModulateAlpha ? d[kAlpha] : 255u) << 24) | (d[kRed] << 16) | (d[kGreen] << 8) | d[kBlue];
    chunk[i] = modulate(chunk[i], diffuse);
  }
  for (int k = 0; k < 4; ++k) cs.c[k] = c[k];
}

// ---- Writing ---------------------------------------------------------------------------------------

template <BlendFactor F>
inline uint32_t factor(uint32_t srcAlpha, uint32_t dest) {
  // Factors are on a scale where 255 stands for one. dest is the value of the same channel that is
  // being blended, so the destColor factors differ from channel to channel.
  if constexpr (F == BlendFactor::zero) return 0;
  if constexpr (F == BlendFactor::one) return 255;
  if constexpr (F == BlendFactor::srcAlpha) return srcAlpha;
  if constexpr (F == BlendFactor::invSrcAlpha) return 255 - srcAlpha;
  if constexpr (F == BlendFactor::destColor) return dest;
  if constexpr (F == BlendFactor::invDestColor) return 255 - dest;
  return 0;
}

// Whether s * S + d * D can pass 255 * 255 (then the sum is clamped there before rounding).
template <BlendFactor S, BlendFactor D>
constexpr bool canOverflow() {
  // With one factor zero a single product is left, at most 65025, and complementary alphas sum to
  // 255. For the remaining pairs true is the cautious answer: invDestColor with one cannot
  // overflow either, and there the clamp merely does nothing.
  if (S == BlendFactor::zero || D == BlendFactor::zero) return false;
  if (S == BlendFactor::srcAlpha && D == BlendFactor::invSrcAlpha) return false;
  if (S == BlendFactor::invSrcAlpha && D == BlendFactor::srcAlpha) return false;
  return true;
}

template <BlendFactor S, BlendFactor D>
constexpr bool readsDest() {
  // False lets writeSpan leave the target unread. The source factor counts as well, because
  // invDestColor with zero still needs the old pixel.
  return D != BlendFactor::zero || S == BlendFactor::destColor || S == BlendFactor::invDestColor;
}

// Whether a source alpha of 0 gives back every destination channel: s * 0 + d * 255 rounds to d.
template <BlendFactor S, BlendFactor D>
constexpr bool alphaZeroKeepsDest() {
  // A zero alpha must remove the source and leave the destination a factor of 255. destColor with
  // srcAlpha does not qualify: there s * d remains.
  return (S == BlendFactor::zero || S == BlendFactor::srcAlpha) &&
         (D == BlendFactor::one || D == BlendFactor::invSrcAlpha);
}

template <BlendFactor S, BlendFactor D>
inline uint32_t blendChannel(uint32_t s, uint32_t d, uint32_t srcAlpha) {
  // Both products are summed before the one rounding. For s = 200, d = 100 and alpha 128 under
  // srcAlpha and invSrcAlpha, 25600 + 12700 = 38300, which gives 150.
  uint32_t x = s * factor<S>(srcAlpha, d) + d * factor<D>(srcAlpha, d);
  // 65025 is 255 * 255, the top of div255's range. One plus one with 200 and 100 sums to 76500 and
  // is held to 255.
  if constexpr (canOverflow<S, D>()) x = x < 65025 ? x : 65025;
  return div255(x);
}

// The one-pixel-at-a-time writer, used where no vector kernel is chosen. Tint, destination read
// and clamp are settled by the template arguments, so the loop has no such branches. diffuse is
// ignored when T is none.
template <typename P, BlendFactor S, BlendFactor D, Tint T>
void writeSpan(uint8_t* dst, const uint32_t* src, int32_t n, const FormatReader& target, uint32_t diffuse) {
  P* out = reinterpret_cast<P*>(dst);
  const PixelFormat f = target.format;
  for (int32_t i = 0; i < n; ++i) {
    uint32_t s = src[i];
    // The tint comes before the alpha is taken out, so the diffuse alpha also scales the blend
    // factors.
    if constexpr (T != Tint::none) s = modulate(s, diffuse);
    const uint32_t sa = s >> 24;
    uint32_t rgb[3] = {channel(s, 16), channel(s, 8), channel(s, 0)};
    if constexpr (readsDest<S, D>()) {
      const uint32_t raw = out[i];
      for (int c = 0; c < 3; ++c) {
        const uint32_t d = target.expand[c][(raw >> f.shift[c]) & f.max[c]];
        rgb[c] = blendChannel<S, D>(rgb[c], d, sa);
      }
    } else {
      // Passing 0 for the destination is harmless here: the pair has a zero destination factor and
      // a source factor that does not look at it.
      for (int c = 0; c < 3; ++c) rgb[c] = blendChannel<S, D>(rgb[c], 0, sa);
    }
    // Only the colour fields are put together, so bits outside them, such as the top byte of
    // X8R8G8B8, are written as 0.
    out[i] = static_cast<P>(channelToField(f, kRed, rgb[0]) | channelToField(f, kGreen, rgb[1]) |
                            channelToField(f, kBlue, rgb[2]));
  }
}

template <typename P, Tint T, int... I>
constexpr std::array<WriteFn, sizeof...(I)> writeTable(std::integer_sequence<int, I...>) {
  return {&writeSpan<P, static_cast<BlendFactor>(I / kBlendFactorCount),
                     static_cast<BlendFactor>(I % kBlendFactorCount), T>...};
}

using AllPairs = std::make_integer_sequence<int, kBlendFactorCount * kBlendFactorCount>;
// By pixel width (16, 32), then tinted or not (alpha-only tints multiply every channel, which keeps a
// white colour), then blend pair.
constexpr std::array<WriteFn, kBlendFactorCount * kBlendFactorCount> kWritePixels[2][2] = {
    {writeTable<uint16_t, Tint::none>(AllPairs{}), writeTable<uint16_t, Tint::full>(AllPairs{})},
    {writeTable<uint32_t, Tint::none>(AllPairs{}), writeTable<uint32_t, Tint::full>(AllPairs{})}};

// The blend pairs of the device's modes (and blending off: one, zero), which get a one-pass kernel.
struct BlendPair {
  BlendFactor src, dest;
};
// The position in this list is the last index pointSpanKernel uses into the kernel tables, so the
// tables must keep the same order.
constexpr BlendPair kOnePassPairs[] = {{BlendFactor::one, BlendFactor::zero},
                                       {BlendFactor::srcAlpha, BlendFactor::invSrcAlpha},
                                       {BlendFactor::srcAlpha, BlendFactor::one},
                                       {BlendFactor::zero, BlendFactor::invSrcAlpha},
                                       {BlendFactor::invDestColor, BlendFactor::zero},
                                       {BlendFactor::destColor, BlendFactor::srcAlpha}};
constexpr size_t kOnePassPairCount = std::size(kOnePassPairs);

// ---- The same kernels a register of pixels at a time ---------------------------------------------

#if defined(__x86_64__)

// Eight 32-bit lanes.
namespace avx2 {
// The attribute enables the instructions for single functions, so the rest of the program still
// runs on a processor without them. The kernel header is included inside each namespace and
// compiled against the Ops and the macro in force there.
#define TOVEK_VECTOR_TARGET __attribute__((target("avx2")))
// The register operations under names shared with the wider Ops, so that one kernel text serves
// both widths. Where the instruction sets differ, the functions must still agree in result.
struct Ops {
  using R = __m256i;
  using M = __m256i;  // all ones in the lanes taken
  static constexpr int kLanes = 8;
  static constexpr bool kByteTables = false;
  TOVEK_VECTOR_TARGET static R zero() { return _mm256_setzero_si256(); }
  TOVEK_VECTOR_TARGET static R set16(uint16_t v) { return _mm256_set1_epi16(static_cast<int16_t>(v)); }
  TOVEK_VECTOR_TARGET static R set32(uint32_t v) { return _mm256_set1_epi32(static_cast<int32_t>(v)); }
  TOVEK_VECTOR_TARGET static R set64(int64_t v) { return _mm256_set1_epi64x(v); }
  TOVEK_VECTOR_TARGET static R load(const void* p) { return _mm256_loadu_si256(static_cast<const R*>(p)); }
  TOVEK_VECTOR_TARGET static void store(void* p, R v) { _mm256_storeu_si256(static_cast<R*>(p), v); }
  TOVEK_VECTOR_TARGET static M all() { return _mm256_set1_epi32(-1); }
  // Lane k is taken where n > k: n = 3 takes lanes 0, 1 and 2.
  TOVEK_VECTOR_TARGET static M firstLanes(int n) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  }
  // Counts the lanes taken. The 16-bit partial loads and stores use the count as a length, so
  // their mask must be a leading run as firstLanes makes it.
  TOVEK_VECTOR_TARGET static int laneCount(M m) { return __builtin_popcount(_mm256_movemask_ps(_mm256_castsi256_ps(m))); }
  // Lanes not taken read as 0 and their memory is not touched, so a row may end right at the end
  // of its buffer.
  TOVEK_VECTOR_TARGET static R loadPart(const void* p, M m) { return _mm256_maskload_epi32(static_cast<const int*>(p), m); }
  TOVEK_VECTOR_TARGET static void storePart(void* p, R v, M m) { _mm256_maskstore_epi32(static_cast<int*>(p), m, v); }
  // Eight 16-bit values, each in a 32-bit lane.
  TOVEK_VECTOR_TARGET static R load16(const void* p) {
    return _mm256_cvtepu16_epi32(_mm_loadu_si128(static_cast<const __m128i*>(p)));
  }
  TOVEK_VECTOR_TARGET static void store16(void* p, R v) {
    // The 256-bit pack would interleave the two halves, so they are passed as separate 128-bit
    // registers to keep pixel order. The pack saturates, which changes nothing for values up to
    // 65535.
    _mm_storeu_si128(static_cast<__m128i*>(p), _mm_packus_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)));
  }
  TOVEK_VECTOR_TARGET static R load16Part(const void* p, M m) {
    // AVX2 has no masked load for 16-bit elements, so the pixels go through a zeroed buffer,
    // copying just the bytes of the lanes taken.
    alignas(16) uint8_t part[16] = {};
    std::memcpy(part, p, static_cast<size_t>(laneCount(m)) * 2);
    return load16(part);
  }
  TOVEK_VECTOR_TARGET static void store16Part(void* p, R v, M m) {
    alignas(16) uint8_t part[16];
    // All eight lanes go into the buffer and only those taken are copied on, so pixels past the
    // span keep their contents.
    store16(part, v);
    std::memcpy(p, part, static_cast<size_t>(laneCount(m)) * 2);
  }
  TOVEK_VECTOR_TARGET static R and_(R a, R b) { return _mm256_and_si256(a, b); }
  // Whether a has no bit set outside `within`.
  TOVEK_VECTOR_TARGET static bool onlyWithin(R a, R within) { return _mm256_testc_si256(within, a) != 0; }
  // 0x00AA00GG per lane into 0x00AA00AA.
  TOVEK_VECTOR_TARGET static R alphaPairs(R ga) {
    // The control copies byte 2 of each lane to bytes 0 and 2, and 0x80 entries give zero bytes:
    // 0x00400012 becomes 0x00400040.
    const int64_t low = static_cast<int64_t>(0x8006800680028002), high = static_cast<int64_t>(0x800E800E800A800A);
    return _mm256_shuffle_epi8(ga, _mm256_set_epi64x(high, low, high, low));
  }
  TOVEK_VECTOR_TARGET static R or_(R a, R b) { return _mm256_or_si256(a, b); }
  TOVEK_VECTOR_TARGET static R orThenAnd(R a, R b, R c) { return and_(or_(a, b), c); }
  TOVEK_VECTOR_TARGET static R orAnd(R a, R b, R c) { return or_(a, and_(b, c)); }
  TOVEK_VECTOR_TARGET static R xor_(R a, R b) { return _mm256_xor_si256(a, b); }
  template <int K>
  TOVEK_VECTOR_TARGET static R srl32(R a) {
    return _mm256_srli_epi32(a, K);
  }
  template <int K>
  TOVEK_VECTOR_TARGET static R sll32(R a) {
    return _mm256_slli_epi32(a, K);
  }
  TOVEK_VECTOR_TARGET static R srlv32(R a, R k) { return _mm256_srlv_epi32(a, k); }
  // Two fields of the 16-bit values in the low halves of the lanes (the high halves ignored): the
  // value shifted right by `low` in the low half of each lane, by `high` in the high half, both still
  // to be masked.
  struct Shifts {
    __m128i low, high;
  };
  TOVEK_VECTOR_TARGET static Shifts fieldShifts(uint32_t low, uint32_t high) {
    return {_mm_cvtsi32_si128(static_cast<int>(low)), _mm_cvtsi32_si128(static_cast<int>(high))};
  }
  TOVEK_VECTOR_TARGET static R fieldPair(R raw, Shifts k) {
    const R v = _mm256_and_si256(raw, _mm256_set1_epi32(0xFFFF));
    // With shifts 0 and 11, the value 0xF81F becomes 0x001FF81F; masking both halves with 0x1F
    // then leaves 31 in each.
    return _mm256_or_si256(_mm256_srl_epi32(v, k.low), _mm256_slli_epi32(_mm256_srl_epi32(v, k.high), 16));
  }
  using Count = __m128i;
  TOVEK_VECTOR_TARGET static Count count(uint32_t k) { return _mm_cvtsi32_si128(static_cast<int>(k)); }
  TOVEK_VECTOR_TARGET static R srl16(R a, Count k) { return _mm256_srl_epi16(a, k); }
  TOVEK_VECTOR_TARGET static R add16(R a, R b) { return _mm256_add_epi16(a, b); }
  TOVEK_VECTOR_TARGET static R sub16(R a, R b) { return _mm256_sub_epi16(a, b); }
  TOVEK_VECTOR_TARGET static R mullo16(R a, R b) { return _mm256_mullo_epi16(a, b); }
  // The upper half of the unsigned product, which is the * 257 >> 16 of div255 in one step: x +
  // 128 is at most 65153 there and fits a lane.
  TOVEK_VECTOR_TARGET static R mulhi16(R a, R b) { return _mm256_mulhi_epu16(a, b); }
  // Stops at 65535, so a sum of two products that is too large still compares as large: 40000 +
  // 40000 would otherwise wrap to 14464 and slip under a later limit.
  TOVEK_VECTOR_TARGET static R addSaturate16(R a, R b) { return _mm256_adds_epu16(a, b); }
  TOVEK_VECTOR_TARGET static R min16(R a, R b) { return _mm256_min_epu16(a, b); }
  TOVEK_VECTOR_TARGET static R add32(R a, R b) { return _mm256_add_epi32(a, b); }
  TOVEK_VECTOR_TARGET static R mullo32(R a, R b) { return _mm256_mullo_epi32(a, b); }
  TOVEK_VECTOR_TARGET static R add64(R a, R b) { return _mm256_add_epi64(a, b); }
  // a - size where a >= size (64-bit lanes).
  TOVEK_VECTOR_TARGET static R wrapDown64(R a, R size) {
    // AVX2 has only a signed greater-than for 64-bit lanes, so a >= size is tested as a > size -
    // 1. One subtraction is made, so a must be below 2 * size.
    const R over = _mm256_cmpgt_epi64(a, _mm256_sub_epi64(size, _mm256_set1_epi64x(1)));
    return _mm256_sub_epi64(a, _mm256_and_si256(over, size));
  }
  // lane[0..8) into the pixel order of the fetch: a = 0, 1, 4, 5 and b = 2, 3, 6, 7.
  TOVEK_VECTOR_TARGET static void splitLanes(const int64_t* lane, R& a, R& b) {
    // The shuffles of highHalves and lowHalves work within 128-bit halves. This order makes up for
    // that, so their results come out as pixels 0 to 7.
    const R low = load(lane), high = load(lane + 4);
    a = _mm256_permute2x128_si256(low, high, 0x20);
    b = _mm256_permute2x128_si256(low, high, 0x31);
  }
  TOVEK_VECTOR_TARGET static R highHalves(R a, R b) {
    // Takes the upper 32 bits of each 32.32 position, the whole texel numbers; lowHalves takes the
    // fractions.
    return _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), _MM_SHUFFLE(3, 1, 3, 1)));
  }
  TOVEK_VECTOR_TARGET static int64_t pixelLane(R a, R b, int k) {
    alignas(32) int64_t lanes[2][4];
    store(lanes[0], a);
    store(lanes[1], b);
    // Undoes the order of splitLanes: for k = 6 it reads b[2], where that order put pixel 6.
    return lanes[(k >> 1) & 1][((k >> 2) << 1) | (k & 1)];
  }
  TOVEK_VECTOR_TARGET static R lowHalves(R a, R b) {
    return _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
  }
  TOVEK_VECTOR_TARGET static R gather32(const int* base, R index, M m) {
    // The index counts 32-bit elements from base. Lanes outside m read no memory and give 0.
    return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base, index, m, 4);
  }
  TOVEK_VECTOR_TARGET static R sub32(R a, R b) { return _mm256_sub_epi32(a, b); }
  // The lane form of x1 == width ? 0 : x1 in sampleLinear.
  TOVEK_VECTOR_TARGET static R zeroWhereEqual(R a, R b) { return _mm256_andnot_si256(_mm256_cmpeq_epi32(a, b), a); }
  // Multiplies signed 16-bit halves and adds neighbouring products into 32 bits, so operands must
  // stay below 32768.
  TOVEK_VECTOR_TARGET static R madd16(R a, R b) { return _mm256_madd_epi16(a, b); }
  TOVEK_VECTOR_TARGET static R unpackLow16(R a, R b) { return _mm256_unpacklo_epi16(a, b); }
  TOVEK_VECTOR_TARGET static R unpackHigh16(R a, R b) { return _mm256_unpackhi_epi16(a, b); }
  TOVEK_VECTOR_TARGET static R unpackLow32(R a, R b) { return _mm256_unpacklo_epi32(a, b); }
  TOVEK_VECTOR_TARGET static R unpackHigh32(R a, R b) { return _mm256_unpackhi_epi32(a, b); }
  // Packs within 128-bit halves, as the unpacks above also work, so packing the low and high parts
  // restores the original order.
  TOVEK_VECTOR_TARGET static R packSigned32(R a, R b) { return _mm256_packs_epi32(a, b); }
};
#include "platform/raster_vector_kernels.h"
#undef TOVEK_VECTOR_TARGET
}  // namespace avx2

// Sixteen 32-bit lanes.
namespace avx512 {
// AVX-512BW and VL are named besides the base set because the 16-bit operations and the masked
// 256-bit loads and stores need them; detectLanes must test for the same two.
#define TOVEK_VECTOR_TARGET __attribute__((target("avx2,avx512f,avx512bw,avx512vl")))
struct Ops {
  using R = __m512i;
  using M = __mmask16;
  static constexpr int kLanes = 16;
  static constexpr bool kByteTables = false;
  TOVEK_VECTOR_TARGET static R zero() { return _mm512_setzero_si512(); }
  TOVEK_VECTOR_TARGET static R set16(uint16_t v) { return _mm512_set1_epi16(static_cast<int16_t>(v)); }
  TOVEK_VECTOR_TARGET static R set32(uint32_t v) { return _mm512_set1_epi32(static_cast<int32_t>(v)); }
  TOVEK_VECTOR_TARGET static R set64(int64_t v) { return _mm512_set1_epi64(v); }
  TOVEK_VECTOR_TARGET static R load(const void* p) { return _mm512_loadu_si512(p); }
  TOVEK_VECTOR_TARGET static void store(void* p, R v) { _mm512_storeu_si512(p, v); }
  TOVEK_VECTOR_TARGET static M all() { return 0xFFFF; }
  // For n = 16 the shift still fits 32 bits, and 65536 - 1 gives the full mask.
  TOVEK_VECTOR_TARGET static M firstLanes(int n) { return static_cast<M>((1u << n) - 1); }
  TOVEK_VECTOR_TARGET static R loadPart(const void* p, M m) { return _mm512_maskz_loadu_epi32(m, p); }
  TOVEK_VECTOR_TARGET static void storePart(void* p, R v, M m) { _mm512_mask_storeu_epi32(p, m, v); }
  TOVEK_VECTOR_TARGET static R load16(const void* p) {
    return _mm512_maskz_cvtepu16_epi32(0xFFFF, _mm256_loadu_si256(static_cast<const __m256i*>(p)));
  }
  TOVEK_VECTOR_TARGET static void store16(void* p, R v) {
    // The narrowing cuts off the upper half where the AVX2 pack saturates; the two agree as long
    // as lanes hold at most 65535.
    _mm256_storeu_si256(static_cast<__m256i*>(p), _mm512_maskz_cvtepi32_epi16(0xFFFF, v));
  }
  TOVEK_VECTOR_TARGET static R load16Part(const void* p, M m) {
    // Masked 16-bit loads exist here, so no buffer is needed, and elements outside the mask are
    // not read.
    return _mm512_maskz_cvtepu16_epi32(0xFFFF, _mm256_maskz_loadu_epi16(m, p));
  }
  TOVEK_VECTOR_TARGET static void store16Part(void* p, R v, M m) {
    _mm256_mask_storeu_epi16(p, m, _mm512_maskz_cvtepi32_epi16(0xFFFF, v));
  }
  TOVEK_VECTOR_TARGET static R and_(R a, R b) { return _mm512_and_si512(a, b); }
  TOVEK_VECTOR_TARGET static bool onlyWithin(R a, R within) {
    // The table 0x55 means not c, here the complement of within. No lane may then share a bit with
    // a.
    return _mm512_test_epi32_mask(a, _mm512_ternarylogic_epi32(within, within, within, 0x55)) == 0;
  }
  TOVEK_VECTOR_TARGET static R alphaPairs(R ga) {
    const int64_t low = static_cast<int64_t>(0x8006800680028002), high = static_cast<int64_t>(0x800E800E800A800A);
    return _mm512_shuffle_epi8(ga, _mm512_set_epi64(high, low, high, low, high, low, high, low));
  }
  TOVEK_VECTOR_TARGET static R or_(R a, R b) { return _mm512_or_si512(a, b); }
  // (a | b) & c in one operation, written over a (the register the instruction replaces): a should be
  // a value not needed after, so that no copy is made.
  TOVEK_VECTOR_TARGET static R orThenAnd(R a, R b, R c) { return _mm512_ternarylogic_epi32(a, b, c, 0xA8); }
  // a | (b & c) in one operation, written over a.
  TOVEK_VECTOR_TARGET static R orAnd(R a, R b, R c) { return _mm512_ternarylogic_epi32(a, b, c, 0xF8); }
  TOVEK_VECTOR_TARGET static R xor_(R a, R b) { return _mm512_xor_si512(a, b); }
  // Shifts, narrowing, widening and 32-bit unpacks in their zero-masked forms: GCC 12 warns of the
  // undefined register the plain forms start from.
  template <int K>
  TOVEK_VECTOR_TARGET static R srl32(R a) {
    return _mm512_maskz_srli_epi32(0xFFFF, a, K);
  }
  template <int K>
  TOVEK_VECTOR_TARGET static R sll32(R a) {
    return _mm512_maskz_slli_epi32(0xFFFF, a, K);
  }
  TOVEK_VECTOR_TARGET static R srlv32(R a, R k) { return _mm512_maskz_srlv_epi32(0xFFFF, a, k); }
  // As in the AVX2 Ops: the low half of each lane copied into both halves, each shifted by its own count.
  using Shifts = R;
  // The two counts share a lane, low in its lower half and high in its upper half, to suit the
  // shift by 16-bit elements in fieldPair.
  TOVEK_VECTOR_TARGET static Shifts fieldShifts(uint32_t low, uint32_t high) { return set32(low | high << 16); }
  TOVEK_VECTOR_TARGET static R fieldPair(R raw, Shifts k) {
    const int64_t lowHalves = 0x0504050401000100, highHalves = 0x0D0C0D0C09080908;
    const R both = _mm512_shuffle_epi8(raw, _mm512_set_epi64(highHalves, lowHalves, highHalves, lowHalves, highHalves,
                                                             lowHalves, highHalves, lowHalves));
    // Each 16-bit element is shifted alone, so nothing crosses from one half to the other and no
    // mask is needed first, unlike in the AVX2 form.
    return _mm512_srlv_epi16(both, k);
  }
  using Count = __m128i;
  TOVEK_VECTOR_TARGET static Count count(uint32_t k) { return _mm_cvtsi32_si128(static_cast<int>(k)); }
  TOVEK_VECTOR_TARGET static R srl16(R a, Count k) { return _mm512_srl_epi16(a, k); }
  TOVEK_VECTOR_TARGET static R add16(R a, R b) { return _mm512_add_epi16(a, b); }
  TOVEK_VECTOR_TARGET static R sub16(R a, R b) { return _mm512_sub_epi16(a, b); }
  TOVEK_VECTOR_TARGET static R mullo16(R a, R b) { return _mm512_mullo_epi16(a, b); }
  TOVEK_VECTOR_TARGET static R mulhi16(R a, R b) { return _mm512_mulhi_epu16(a, b); }
  TOVEK_VECTOR_TARGET static R addSaturate16(R a, R b) { return _mm512_adds_epu16(a, b); }
  TOVEK_VECTOR_TARGET static R min16(R a, R b) { return _mm512_min_epu16(a, b); }
  TOVEK_VECTOR_TARGET static R add32(R a, R b) { return _mm512_add_epi32(a, b); }
  TOVEK_VECTOR_TARGET static R mullo32(R a, R b) { return _mm512_mullo_epi32(a, b); }
  TOVEK_VECTOR_TARGET static R add64(R a, R b) { return _mm512_add_epi64(a, b); }
  TOVEK_VECTOR_TARGET static R wrapDown64(R a, R size) {
    // A direct >= comparison exists here; lanes below size keep a through the mask.
    return _mm512_mask_sub_epi64(a, _mm512_cmpge_epi64_mask(a, size), a, size);
  }
  // lane[0..16) into the pixel order of the fetch: a = 0, 1, 4, 5, 8, 9, 12, 13 and b = 2, 3, 6, 7, ...
  TOVEK_VECTOR_TARGET static void splitLanes(const int64_t* lane, R& a, R& b) {
    const R low = load(lane), high = load(lane + 8);
    // Indexes 0 to 7 pick from low and 8 to 15 from high.
    a = _mm512_permutex2var_epi64(low, _mm512_setr_epi64(0, 1, 4, 5, 8, 9, 12, 13), high);
    b = _mm512_permutex2var_epi64(low, _mm512_setr_epi64(2, 3, 6, 7, 10, 11, 14, 15), high);
  }
  TOVEK_VECTOR_TARGET static R highHalves(R a, R b) {
    return _mm512_castps_si512(_mm512_shuffle_ps(_mm512_castsi512_ps(a), _mm512_castsi512_ps(b), _MM_SHUFFLE(3, 1, 3, 1)));
  }
  TOVEK_VECTOR_TARGET static int64_t pixelLane(R a, R b, int k) {
    alignas(64) int64_t lanes[2][8];
    store(lanes[0], a);
    store(lanes[1], b);
    // For k = 13 this reads a[7], which is where splitLanes put pixel 13.
    return lanes[(k >> 1) & 1][((k >> 2) << 1) | (k & 1)];
  }
  TOVEK_VECTOR_TARGET static R lowHalves(R a, R b) {
    return _mm512_castps_si512(_mm512_shuffle_ps(_mm512_castsi512_ps(a), _mm512_castsi512_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
  }
  TOVEK_VECTOR_TARGET static R gather32(const int* base, R index, M m) {
    return _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), m, index, base, 4);
  }
  TOVEK_VECTOR_TARGET static R sub32(R a, R b) { return _mm512_sub_epi32(a, b); }
  TOVEK_VECTOR_TARGET static R zeroWhereEqual(R a, R b) { return _mm512_maskz_mov_epi32(_mm512_cmpneq_epi32_mask(a, b), a); }
  TOVEK_VECTOR_TARGET static R madd16(R a, R b) { return _mm512_madd_epi16(a, b); }
  TOVEK_VECTOR_TARGET static R unpackLow16(R a, R b) { return _mm512_unpacklo_epi16(a, b); }
  TOVEK_VECTOR_TARGET static R unpackHigh16(R a, R b) { return _mm512_unpackhi_epi16(a, b); }
  TOVEK_VECTOR_TARGET static R unpackLow32(R a, R b) { return _mm512_maskz_unpacklo_epi32(0xFFFF, a, b); }
  TOVEK_VECTOR_TARGET static R unpackHigh32(R a, R b) { return _mm512_maskz_unpackhi_epi32(0xFFFF, a, b); }
  TOVEK_VECTOR_TARGET static R packSigned32(R a, R b) { return _mm512_packs_epi32(a, b); }
};
#include "platform/raster_vector_kernels.h"
#undef TOVEK_VECTOR_TARGET
}  // namespace avx512

// Sixteen lanes with the byte permutes of AVX-512 VBMI, which read a 5-6-5 destination by table: the
// one-pass and write kernels of that target only (the others do not read one).
namespace avx512vbmi {
#define TOVEK_VECTOR_TARGET __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vbmi")))
// Inherits the sixteen-lane operations and adds the byte lookups; kByteTables hides the inherited
// value, so kernels compiled against this Ops see true.
struct Ops : avx512::Ops {
  static constexpr bool kByteTables = true;
  // Byte b of every 8-byte group taken from bit offset control[b] of that group (8 bits from there).
  TOVEK_VECTOR_TARGET static R bitWindows(R control, R v) {
    // A control byte of 11 takes bits 11 to 18 of its 64-bit group, which brings a field starting
    // at bit 11 down to the bottom of a byte.
    return _mm512_maskz_multishift_epi64_epi8(~__mmask64{0}, control, v);
  }
  // Each byte's low six bits looked up in a table of 64 bytes.
  TOVEK_VECTOR_TARGET static R lookupBytes(R table, R index) {
    // The top two bits of each index byte are ignored, so bits of a neighbouring field left there
    // by bitWindows do no harm.
    return _mm512_maskz_permutexvar_epi8(~__mmask64{0}, index, table);
  }
  TOVEK_VECTOR_TARGET static R bytes(const uint8_t* table) { return _mm512_loadu_si512(table); }
};
#define TOVEK_KERNELS_565_ONLY
#include "platform/raster_vector_kernels.h"
#undef TOVEK_KERNELS_565_ONLY
#undef TOVEK_VECTOR_TARGET
}  // namespace avx512vbmi

int detectLanes() {
  // Both extensions must be present, as the sixteen-lane kernels are compiled with them; a
  // processor with only one falls back to the AVX2 test.
  if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl")) return 16;
  return __builtin_cpu_supports("avx2") ? 8 : 1;
}
#else
int detectLanes() { return 1; }
#endif

// The widest kernels in use: 1 (one pixel at a time), 8 (AVX2) or 16 (AVX-512).
int vectorLanes = detectLanes();

#if defined(__x86_64__)
// Whether the sixteen-lane kernels for a 5-6-5 target may read it by byte tables.
const bool byteTables = __builtin_cpu_supports("avx512vbmi");
#endif

// The reader of a format no slot holds, made over the least recently used slot. Kept out of
// formatReader, which every draw calls twice and which then only searches.
[[gnu::noinline]] const FormatReader* makeReader(const PixelFormat& format) {
  // An unreadable format is refused before a victim is chosen, so it costs no other format its
  // slot.
  if (!readable(format)) return nullptr;
  ReaderSlot* victim = &readerSlots[0];
  for (ReaderSlot& slot : readerSlots)
    if (slot.lastUse < victim->lastUse) victim = &slot;
  // The slot is rebuilt in place, so a pointer handed out earlier for its old format now describes
  // the new one. Of the two lookups in a draw the second cannot evict the first, whose slot has
  // the newest lastUse.
  buildReader(*victim, format);
  // Counted even when the table allocation failed, because the reader that was in the slot is gone
  // either way.
  ++readersMade;
  victim->lastUse = readerClock;
  return victim->filled ? &victim->reader : nullptr;
}

}  // namespace

const FormatReader* formatReader(const PixelFormat& format) {
  // A slot only ever holds a readable format, so a format found needs no check of its own.
  ++readerClock;
  // An unfilled slot is skipped even when its format matches, so a failed allocation is tried
  // again at the next request.
  for (ReaderSlot& slot : readerSlots) {
    if (slot.filled && sameFormat(slot.reader.format, format)) {
      slot.lastUse = readerClock;
      return &slot.reader;
    }
  }
  return makeReader(format);
}

uint64_t kernelEpoch() {
  static_assert(kMaxLanes < 32);
  // The lane count takes the low five bits and the rebuild count the rest: three rebuilds at 16
  // lanes give 3 * 32 + 16 = 112. Kernels and readers chosen earlier may be kept while this value
  // stays the same.
  return readersMade << 5 | static_cast<uint64_t>(vectorLanes);
}

// Starts from the scalar loops and replaces inside and wrapped where vector ones apply;
// perspective stays scalar. The texture must carry a non-null reader.
FetchKernels fetchKernels(const TextureView& texture, TextureFilter filter) {
  const bool point = filter == TextureFilter::point;
  const bool table16 = texture.reader->format.bytesPerPixel == 2;
  FetchKernels k;
  if (table16)
    k = point ? kernelsFor<Decode16, TextureFilter::point>() : kernelsFor<Decode16, TextureFilter::linear>();
  else if (texture.reader->argbLayout)
    k = point ? kernelsFor<DecodeArgb, TextureFilter::point>() : kernelsFor<DecodeArgb, TextureFilter::linear>();
  else
    k = point ? kernelsFor<Decode32, TextureFilter::point>() : kernelsFor<Decode32, TextureFilter::linear>();
#if defined(__x86_64__)
  // The vector kernels work 16-bit texels out by multiply, add and shift, so that arithmetic must
  // be exact for the format. 32-bit texels must already be in ARGB layout.
  if (vectorLanes > 1 && (table16 ? texture.reader->math.exact : texture.reader->argbLayout)) {
    const auto& byFilter = (vectorLanes == 16 ? avx512::kFetchLanes : avx2::kFetchLanes)[table16 ? 1 : 0][point ? 0 : 1];
    k.inside = byFilter[0];
    k.wrapped = byFilter[1];
  }
#endif
  return k;
}

ShadeFn shadeKernel(AlphaSource alpha) { return alpha == AlphaSource::modulate ? &shade<true> : &shade<false>; }

Tint tintOf(uint32_t diffuse) {
  if (diffuse == 0xFFFFFFFFu) return Tint::none;
  // 0x80FFFFFF is an alpha tint: multiplying by 255 leaves the texel's colours as they are, and
  // only its alpha changes.
  return (diffuse & 0x00FFFFFFu) == 0x00FFFFFFu ? Tint::alpha : Tint::full;
}

WriteFn writeKernel(const FormatReader& target, bool blend, BlendFactor src, BlendFactor dest, Tint tint) {
  // Without blending the given factors are ignored in favour of one and zero, which copy the
  // source and do not read the target.
  if (!blend) {
    src = BlendFactor::one;
    dest = BlendFactor::zero;
  }
  const size_t pair = static_cast<size_t>(src) * kBlendFactorCount + static_cast<size_t>(dest);
#if defined(__x86_64__)
  // Vector writers exist for these two exact formats; another target format falls through to the
  // scalar table.
  const int layout = sameFormat(target.format, kFormat565) ? 0 : sameFormat(target.format, kFormatX8R8G8B8) ? 1 : -1;
  // Tested before the general sixteen-lane case, which would otherwise take every 5-6-5 target.
  if (layout == 0 && vectorLanes == 16 && byteTables) return avx512vbmi::kWriteLanes565[static_cast<int>(tint)][pair];
  if (layout >= 0 && vectorLanes == 16) return avx512::kWriteLanes[layout][static_cast<int>(tint)][pair];
  if (layout >= 0 && vectorLanes == 8) return avx2::kWriteLanes[layout][static_cast<int>(tint)][pair];
#endif
  // The scalar table knows only tinted and untinted, so an alpha tint takes the full multiply and
  // gets the same result.
  return kWritePixels[target.format.bytesPerPixel == 2 ? 0 : 1][tint == Tint::none ? 0 : 1][pair];
}

// Returns null when no one-pass kernel fits the formats, the blend pair or the processor; the row
// then has to be fetched and written in separate steps.
PointSpanFn pointSpanKernel(const TextureView& texture, const FormatReader& target, bool blend, BlendFactor src,
                            BlendFactor dest, Tint tint) {
#if defined(__x86_64__)
  if (!blend) {
    src = BlendFactor::one;
    dest = BlendFactor::zero;
  }
  const bool table16 = texture.reader->format.bytesPerPixel == 2;
  const int layout = sameFormat(target.format, kFormat565) ? 0 : sameFormat(target.format, kFormatX8R8G8B8) ? 1 : -1;
  if (vectorLanes == 1 || layout < 0 || !(table16 ? texture.reader->math.exact : texture.reader->argbLayout))
    return nullptr;
  // Searched in list order, since the position found is also the index into the kernel table.
  for (size_t pair = 0; pair < kOnePassPairCount; ++pair) {
    if (kOnePassPairs[pair].src != src || kOnePassPairs[pair].dest != dest) continue;
    const auto* byTexture = vectorLanes != 16                ? avx2::kPointSpanLanes[layout][static_cast<int>(tint)]
                            : layout == 0 && byteTables ? avx512vbmi::kPointSpanLanes565[static_cast<int>(tint)]
                                                        : avx512::kPointSpanLanes[layout][static_cast<int>(tint)];
    return byTexture[table16 ? 1 : 0][pair];
  }
#endif
  return nullptr;
}

// Fills lane k with k steps, so a register of pixels starts from one position plus these offsets,
// and the extra entry at kMaxLanes is the advance for a full set of lanes. A widthFixed of 0 means
// a span that is not wrapped.
void makeAffineSteps(AffineSteps& st, int64_t ds, int64_t dt, int64_t widthFixed, int64_t heightFixed) {
  const bool wrap = widthFixed > 0;
  st.ds = ds;
  st.dt = dt;
  // Sums wrap around 64 bits where they are not brought into the texture: the lanes past a span's end
  // are never read.
#if defined(__x86_64__)
  if (!wrap) {
    // Lanes k and k + 1 a register, both stepping by two steps.
    static_assert(kMaxLanes % 2 == 0);
    // The first argument goes into the upper half, so lanes 0 and 1 start as 0 and ds.
    __m128i s = _mm_set_epi64x(ds, 0), t = _mm_set_epi64x(dt, 0);
    // Doubled as unsigned, because a signed overflow would be undefined while wrapping around 64
    // bits is harmless here.
    const __m128i twoS = _mm_set1_epi64x(static_cast<int64_t>(2 * static_cast<uint64_t>(ds)));
    const __m128i twoT = _mm_set1_epi64x(static_cast<int64_t>(2 * static_cast<uint64_t>(dt)));
    for (int k = 0; k < kMaxLanes; k += 2) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(st.laneS + k), s);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(st.laneT + k), t);
      s = _mm_add_epi64(s, twoS);
      t = _mm_add_epi64(t, twoT);
    }
    // After the loop the lower half holds kMaxLanes steps, the same entry the scalar loop below
    // reaches with its <=.
    st.laneS[kMaxLanes] = _mm_cvtsi128_si64(s);
    st.laneT[kMaxLanes] = _mm_cvtsi128_si64(t);
    return;
  }
#endif
  uint64_t s = 0, t = 0;
  for (int k = 0; k <= kMaxLanes; ++k) {
    st.laneS[k] = static_cast<int64_t>(s);
    st.laneT[k] = static_cast<int64_t>(t);
    s += static_cast<uint64_t>(ds);
    t += static_cast<uint64_t>(dt);
    if (wrap) {
      // One subtraction is enough only if ds is in 0..widthFixed, upper end excluded. In a width
      // of 64, a step of 63.75 gives lanes 0, 63.75, 63.5 and 63.25, a walk backwards by a quarter
      // texel.
      s = s >= static_cast<uint64_t>(widthFixed) ? s - static_cast<uint64_t>(widthFixed) : s;
      t = t >= static_cast<uint64_t>(heightFixed) ? t - static_cast<uint64_t>(heightFixed) : t;
    }
  }
}

AffineSteps affineSteps(int64_t ds, int64_t dt, int64_t widthFixed, int64_t heightFixed) {
  AffineSteps st;
  makeAffineSteps(st, ds, dt, widthFixed, heightFixed);
  return st;
}

// Returns the previous width so that a caller can put it back. The request is capped at what the
// processor offers and then rounded down to 16, 8 or 1: 12 becomes 8, and 0 becomes 1. Kernels
// already chosen are not changed, but kernelEpoch differs once the width does.
int useVectorLanes(int lanes) {
  const int was = vectorLanes;
  vectorLanes = std::min(lanes, detectLanes());
  vectorLanes = vectorLanes >= 16 ? 16 : vectorLanes >= 8 ? 8 : 1;
  return was;
}

}  // namespace platform
