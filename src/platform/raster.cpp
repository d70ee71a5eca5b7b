#include "platform/raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <iterator>

#include "platform/raster_spans.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

constexpr int64_t kSubpixel = 256;      // snapping grid: 1/256 pixel
constexpr double kGuardBand = 32768.0;  // beyond this many pixels from the origin, triangles are clipped
constexpr double kFixedLimit = 1073741824.0;  // texel coordinates and steps are clamped to 2^30

// A vertex on its way to the edge walker. Every attribute is linear in screen space: s, t are texel
// coordinates, already times q when the triangle is drawn in perspective; c are the diffuse channels
// (red, green, blue, alpha, 0..255) of a Gouraud-shaded triangle.
struct Vertex {
  double x, y, q, s, t;
  double c[4];
};

// An attribute over the pixel grid: a(px, py) = c + dx * px + dy * py. Left unset when made: a polygon
// sets the planes it reads (SpanSetup), and most read two of seven.
struct Plane {
  double c, dx, dy;
  double at(double px, double py) const { return c + dx * px + dy * py; }
};

// The kernels of a draw, chosen for its readers, blend and filters, and kept for the next draw with
// the same: most draws repeat the one before, and choosing costs about as much as a small quad's
// set-up.
struct Kernels {
  uint64_t epoch = 0;  // kernelEpoch() when chosen; 0 before the first draw
  const FormatReader* target = nullptr;
  const FormatReader* texture = nullptr;  // null for an untextured draw
  bool blend = false;
  BlendFactor srcBlend = BlendFactor::one, destBlend = BlendFactor::zero;
  TextureFilter minFilter = TextureFilter::point, magFilter = TextureFilter::point;
  FetchKernels fetch[2];  // by TextureFilter, for the two above
  // The write and one-pass kernels by Tint, each chosen when a polygon first needs it.
  WriteFn write[3];
  PointSpanFn pointSpan[3];  // null where fetch and write take the span
  bool chosen[3] = {};
};

// The kernels of a draw into target from texture (null: untextured) under st: the last draw's where
// they are the same, else new ones.
Kernels keptKernels;
Kernels& kernelsFor(const FormatReader* target, const TextureView* texture, const RasterState& st) {
  Kernels& kept = keptKernels;
  const uint64_t epoch = kernelEpoch();
  const FormatReader* reader = texture != nullptr ? texture->reader : nullptr;
  if (kept.epoch == epoch && kept.target == target && kept.texture == reader && kept.blend == st.blend &&
      kept.srcBlend == st.srcBlend && kept.destBlend == st.destBlend && kept.minFilter == st.minFilter &&
      kept.magFilter == st.magFilter)
    return kept;
  kept = Kernels{};
  kept.epoch = epoch;
  kept.target = target;
  kept.texture = reader;
  kept.blend = st.blend;
  kept.srcBlend = st.srcBlend;
  kept.destBlend = st.destBlend;
  kept.minFilter = st.minFilter;
  kept.magFilter = st.magFilter;
  // A triangle takes the minification or the magnification filter.
  if (texture != nullptr) {
    kept.fetch[static_cast<int>(st.minFilter)] = fetchKernels(*texture, st.minFilter);
    if (st.magFilter != st.minFilter) kept.fetch[static_cast<int>(st.magFilter)] = fetchKernels(*texture, st.magFilter);
  }
  return kept;
}

// What a whole draw shares.
struct Draw {
  uint8_t* bits;
  int64_t pitch;
  int32_t bytesPerPixel;
  Rect scissor;
  const FormatReader* target;
  bool textured;
  TextureView texture;
  Kernels* kernels;
  ShadeFn shade;
  const RasterState* state;
};

// The kernels of one tint, chosen when a draw with new kernels first needs them.
void chooseKernels(const Draw& dw, int tint) {
  Kernels& k = *dw.kernels;
  if (k.chosen[tint]) return;
  const RasterState& st = *dw.state;
  const Tint t = static_cast<Tint>(tint);
  k.write[tint] = writeKernel(*dw.target, st.blend, st.srcBlend, st.destBlend, t);
  k.pointSpan[tint] =
      dw.textured ? pointSpanKernel(dw.texture, *dw.target, st.blend, st.srcBlend, st.destBlend, t) : nullptr;
  k.chosen[tint] = true;
}

// What one triangle adds.
struct Triangle {
  bool perspective;
  bool gouraud;
  TextureFilter filter;
  uint32_t diffuse;
};

// What every span of one rasterised polygon shares. The steps are set only where they are read (affine
// textured polygons), so that making one costs no clearing of them.
struct SpanSetup {
  Plane s, t, q;  // texel coordinates (times q in perspective) and q
  Plane color[4];
  AffineSteps inside;  // steps along a row, 32.32
  // The same brought into the texture, made when a span first wraps (most polygons have none).
  mutable AffineSteps wrapped;
  mutable bool wrappedMade = false;
  int64_t reachW = 0, reachH = 0;  // a span reading below these (32.32) needs no wrapping
  bool plainRuns = false;          // a span's run of steps fits 64 bits
  const FetchKernels* fetch = nullptr;
  WriteFn write = nullptr;
  PointSpanFn pointSpan = nullptr;  // for spans inside the texture, where the polygon has one
};

// A source triangle made ready: checked, its attributes in texel units, its filter chosen.
struct Prepared {
  Triangle tri;
  Vertex v[3];
  double turnU, turnV;  // whole turns of the texture taken off u and v
};

// The fetch step of an untextured polygon: white.
constexpr std::array<uint32_t, kSpanChunk> kWhiteChunk = [] {
  std::array<uint32_t, kSpanChunk> white{};
  white.fill(0xFFFFFFFFu);
  return white;
}();

int64_t floorDiv(int64_t a, int64_t b) {  // b > 0
  const int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

int64_t ceilDiv(int64_t a, int64_t b) { return -floorDiv(-a, b); }  // b > 0

int64_t floorMod(int64_t a, int64_t m) {  // m > 0
  const int64_t r = a % m;
  return r < 0 ? r + m : r;
}

// 32.32 fixed point, to the nearest (halves away from 0), clamped to +-2^30. Rounding, not truncation:
// two planes through the same points (a quad's two triangles) differ by a few units of the last
// place of a double, far below 2^-32, and must still land on the same side of a texel's edge when a
// pixel centre falls exactly on it.
int64_t toFixed32(double v) {
  v = v > -kFixedLimit ? v : -kFixedLimit;  // also takes NaN
  v = v < kFixedLimit ? v : kFixedLimit;
  const double f = v * 4294967296.0;
  return static_cast<int64_t>(f >= 0 ? f + 0.5 : f - 0.5);
}

// The s and t planes side by side, for affineStart.
struct PlanePair {
  alignas(16) double c[2], dx[2], dy[2];
  PlanePair(const Plane& s, const Plane& t) : c{s.c, t.c}, dx{s.dx, t.dx}, dy{s.dy, t.dy} {}
};

// The texel coordinates of pixel (px, py) in 32.32: toFixed32 of the s and t planes there.
// Positive: the coordinates are known to lie between 0 and 2^30 (a polygon known to read inside its
// texture), where toFixed32 neither clamps nor rounds by sign, so that neither is done.
template <bool Positive = false>
inline void affineStart(const PlanePair& st, double px, double py, int64_t& s, int64_t& t) {
#if defined(__x86_64__)
  if constexpr (Positive) {
    const __m128d c = _mm_load_pd(st.c), dx = _mm_load_pd(st.dx), dy = _mm_load_pd(st.dy);
    const __m128d v = _mm_add_pd(_mm_add_pd(c, _mm_mul_pd(dx, _mm_set1_pd(px))), _mm_mul_pd(dy, _mm_set1_pd(py)));
    const __m128d r = _mm_add_pd(_mm_mul_pd(v, _mm_set1_pd(4294967296.0)), _mm_set1_pd(0.5));
    s = _mm_cvttsd_si64(r);
    t = _mm_cvttsd_si64(_mm_unpackhi_pd(r, r));
    return;
  }
  // Both at once, by the same operations in the same order, lane by lane.
  alignas(16) static constexpr double kLow[2] = {-kFixedLimit, -kFixedLimit}, kHigh[2] = {kFixedLimit, kFixedLimit},
                                      kScale[2] = {4294967296.0, 4294967296.0}, kSign[2] = {-0.0, -0.0},
                                      kHalf[2] = {0.5, 0.5};
  const __m128d c = _mm_load_pd(st.c), dx = _mm_load_pd(st.dx), dy = _mm_load_pd(st.dy);
  __m128d v = _mm_add_pd(_mm_add_pd(c, _mm_mul_pd(dx, _mm_set1_pd(px))), _mm_mul_pd(dy, _mm_set1_pd(py)));
  // max and min give their second operand when the first is NaN, as the clamps of toFixed32 do.
  v = _mm_min_pd(_mm_max_pd(v, _mm_load_pd(kLow)), _mm_load_pd(kHigh));
  const __m128d f = _mm_mul_pd(v, _mm_load_pd(kScale));
  // f +- 0.5 by f's sign: at -0 that is -0.5 instead of 0.5, which truncates to the same 0.
  const __m128d half = _mm_or_pd(_mm_and_pd(f, _mm_load_pd(kSign)), _mm_load_pd(kHalf));
  const __m128d r = _mm_add_pd(f, half);
  s = _mm_cvttsd_si64(r);
  t = _mm_cvttsd_si64(_mm_unpackhi_pd(r, r));
#else
  s = toFixed32(st.c[0] + st.dx[0] * px + st.dy[0] * py);
  t = toFixed32(st.c[1] + st.dx[1] * px + st.dy[1] * py);
#endif
}

// The x bound of one edge row by row: q = floor(n / d) with n stepping by a constant each row, kept as
// quotient and remainder so that every row's bound is exact without a division.
struct EdgeBound {
  int64_t q, r, d, stepQ, stepR;
  void start(int64_t n, int64_t denominator, int64_t step) {
    d = denominator;
    q = floorDiv(n, d);
    r = n - q * d;
    stepQ = floorDiv(step, d);
    stepR = step - stepQ * d;
  }
  void next() {
    // Without a branch: the carry is as good as random along a slanted edge.
    r += stepR;
    const bool carry = r >= d;
    q += stepQ + carry;
    r -= carry ? d : 0;
  }
};

struct SnappedPoint {
  int64_t x, y;
};

// A vertex's position on the snapping grid, to the nearest: floor(v * 256 + 0.5). The floor without a
// call: positions lie within the guard band, so v * 256 + 0.5 truncates exactly to 32 bits, and
// truncation is one above the floor where that is negative with a fraction.
SnappedPoint snap(const Vertex& v) {
  static_assert(kGuardBand * kSubpixel < 2147483647.0 - 1);
#if defined(__x86_64__)
  // x and y at once (adjacent in Vertex), by the same operations.
  const __m128d f = _mm_add_pd(_mm_mul_pd(_mm_loadu_pd(&v.x), _mm_set1_pd(static_cast<double>(kSubpixel))),
                               _mm_set1_pd(0.5));
  const __m128i whole = _mm_cvttpd_epi32(f);
  // All ones (-1) in the 64-bit lanes where the truncation is above, taken down to 32-bit lanes 0 and 1.
  const __m128i above =
      _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmpgt_pd(_mm_cvtepi32_pd(whole), f)), _MM_SHUFFLE(3, 1, 2, 0));
  const __m128i floor = _mm_add_epi32(whole, above);
  return {_mm_cvtsi128_si32(floor), _mm_cvtsi128_si32(_mm_shuffle_epi32(floor, _MM_SHUFFLE(1, 1, 1, 1)))};
#else
  auto grid = [](double c) {
    const double f = c * static_cast<double>(kSubpixel) + 0.5;
    const int64_t whole = static_cast<int64_t>(f);
    return whole - (static_cast<double>(whole) > f ? 1 : 0);
  };
  return {grid(v.x), grid(v.y)};
#endif
}

// Whether the span of n pixels from texel coordinates s, t reads inside the texture: when its first
// and last pixels do (the coordinates move linearly).
bool spanInside(const SpanSetup& su, int64_t s, int64_t t, int32_t n) {
  // Taken as unsigned, one compare asks 0 <= v < reach (reach >= 0). The last pixel's coordinates
  // are summed unsigned, which gives the signed sum wherever plainRuns holds.
  const uint64_t back = static_cast<uint64_t>(n - 1);
  const uint64_t sLast = static_cast<uint64_t>(s) + static_cast<uint64_t>(su.inside.ds) * back;
  const uint64_t tLast = static_cast<uint64_t>(t) + static_cast<uint64_t>(su.inside.dt) * back;
  const uint64_t w = static_cast<uint64_t>(su.reachW), h = static_cast<uint64_t>(su.reachH);
  return su.plainRuns & (static_cast<uint64_t>(s) < w) & (sLast < w) & (static_cast<uint64_t>(t) < h) & (tLast < h);
}

// One span, pixels xl .. xr - 1 of row py, for one kind of polygon.
template <bool Textured, bool Perspective, bool Gouraud>
void drawSpan(const Draw& dw, const Triangle& tri, const SpanSetup& su, int32_t py, int32_t xl, int32_t xr) {
  uint8_t* row = dw.bits + py * dw.pitch + static_cast<int64_t>(xl) * dw.bytesPerPixel;
  const int32_t n = xr - xl;
  const double px = xl, fy = py;
  uint32_t chunk[kSpanChunk];

  [[maybe_unused]] AffineSpan affine;
  [[maybe_unused]] PerspectiveSpan persp;
  [[maybe_unused]] AffineFetch affineFetch;
  if constexpr (Textured && Perspective) {
    persp = {su.s.at(px, fy), su.t.at(px, fy), su.q.at(px, fy), su.s.dx, su.t.dx, su.q.dx};
  } else if constexpr (Textured) {
    affine.steps = &su.inside;
    affineStart(PlanePair(su.s, su.t), px, fy, affine.s, affine.t);
    // Otherwise the span wraps, from coordinates brought into the texture.
    if (spanInside(su, affine.s, affine.t, n)) {
      affineFetch = su.fetch->inside;
    } else {
      const TextureView& tv = dw.texture;
      if (!su.wrappedMade) {
        su.wrapped = affineSteps(floorMod(su.inside.ds, tv.widthFixed), floorMod(su.inside.dt, tv.heightFixed),
                                 tv.widthFixed, tv.heightFixed);
        su.wrappedMade = true;
      }
      affine = {floorMod(affine.s, tv.widthFixed), floorMod(affine.t, tv.heightFixed), &su.wrapped};
      affineFetch = su.fetch->wrapped;
    }
  }

  [[maybe_unused]] ColorSpan colors;
  if constexpr (Gouraud) {
    // Steps are held so that a whole span cannot carry a channel out of 32 bits.
    const double stepLimit = 1073741824.0 / n;
    for (int c = 0; c < 4; ++c) {
      const double v = std::clamp(su.color[c].at(px, fy), -1.0, 256.0);
      colors.c[c] = static_cast<int32_t>(v * 65536.0 + 0.5);
      colors.dc[c] = static_cast<int32_t>(std::clamp(su.color[c].dx * 65536.0, -stepLimit, stepLimit));
    }
  }

  for (int32_t done = 0; done < n;) {
    const int32_t m = std::min(n - done, kSpanChunk);
    const uint32_t* src = kWhiteChunk.data();
    if constexpr (Textured) {
      if constexpr (Perspective)
        su.fetch->perspective(dw.texture, persp, chunk, m);
      else
        affineFetch(dw.texture, affine, chunk, m);
      src = chunk;
    } else if constexpr (Gouraud) {
      std::copy(kWhiteChunk.begin(), kWhiteChunk.begin() + m, chunk);
      src = chunk;
    }
    if constexpr (Gouraud) dw.shade(colors, chunk, m);
    su.write(row, src, m, *dw.target, tri.diffuse);
    row += static_cast<int64_t>(m) * dw.bytesPerPixel;
    done += m;
  }
}

using SpanFn = void (*)(const Draw&, const Triangle&, const SpanSetup&, int32_t, int32_t, int32_t);

// Where a polygon's rows send their spans: each drawn as it comes, by the polygon's span function.
struct SpanEach {
  const Draw& dw;
  const Triangle& tri;
  const SpanSetup& su;
  SpanFn span;
  void operator()(int64_t row, int64_t xl, int64_t xr) {
    span(dw, tri, su, static_cast<int32_t>(row), static_cast<int32_t>(xl), static_cast<int32_t>(xr));
  }
  void finish() {}
};

// The spans of a polygon with a one-pass kernel (affine, point-sampled, one colour), gathered into
// batches for it; a span that does not read inside the texture (none, when the polygon is known to)
// is drawn at once as any other. Spans have rows of their own, so the order changes no pixel.
template <bool KnownInside>
struct PointSpans {
  static constexpr int32_t kBatch = 64;
  const Draw& dw;
  const Triangle& tri;
  const SpanSetup& su;
  // What every span reads, in the sink's own fields.
  const PlanePair planes;
  uint8_t* const bits;
  const int64_t pitch, bytesPerPixel;
  int32_t count = 0;
  PointSpan spans[kBatch];  // left unset: only the first `count` are read
  PointSpans(const Draw& d, const Triangle& t, const SpanSetup& s)
      : dw(d), tri(t), su(s), planes(s.s, s.t), bits(d.bits), pitch(d.pitch), bytesPerPixel(d.bytesPerPixel) {}
  void operator()(int64_t row, int64_t xl, int64_t xr) {
    int64_t s, t;
    affineStart<KnownInside>(planes, static_cast<double>(xl), static_cast<double>(row), s, t);
    const int32_t n = static_cast<int32_t>(xr - xl);
    if (!KnownInside && !spanInside(su, s, t, n)) {
      drawSpan<true, false, false>(dw, tri, su, static_cast<int32_t>(row), static_cast<int32_t>(xl),
                                   static_cast<int32_t>(xr));
      return;
    }
    spans[count++] = {bits + row * pitch + xl * bytesPerPixel, s, t, n};
    if (count == kBatch) finish();
  }
  void finish() {
    if (count > 0) su.pointSpan(dw.texture, su.inside, tri.diffuse, spans, count);
    count = 0;
  }
};

SpanFn spanKernel(bool textured, bool perspective, bool gouraud) {
  if (!textured) return gouraud ? &drawSpan<false, false, true> : &drawSpan<false, false, false>;
  if (perspective) return gouraud ? &drawSpan<true, true, true> : &drawSpan<true, true, false>;
  return gouraud ? &drawSpan<true, false, true> : &drawSpan<true, false, false>;
}

// The rows top .. bottom - 1 of a polygon, each cut to its edges' bounds and to left .. right - 1.
struct Rows {
  int64_t top, bottom, left, right;
};

template <int NLeft, int NRight, class Sink>
void walkRows(const Rows& r, Sink& sink, EdgeBound* lefts, EdgeBound* rights) {
  for (int64_t row = r.top; row < r.bottom; ++row) {
    int64_t xl = r.left, xr = r.right;
    for (int i = 0; i < NLeft; ++i) xl = std::max(xl, lefts[i].q);
    for (int i = 0; i < NRight; ++i) xr = std::min(xr, rights[i].q + 1);
    if (xl < xr) sink(row, xl, xr);
    for (int i = 0; i < NLeft; ++i) lefts[i].next();
    for (int i = 0; i < NRight; ++i) rights[i].next();
  }
}

// An edge's bound as EdgeBound::start takes it at the polygon's first row, and where the edge begins
// (its upper end, in subpixels).
struct EdgeLine {
  int64_t n, d, step, yTop;
};

// The rows of a polygon with two edges on each side, in up to three bands, each bounded by one edge a
// side: the polygon is convex, so within an edge's rows its bound is the larger (left) or smaller
// (right) of the two, and at the corner they share both are the same.
template <class Sink>
void walkBands(const Rows& r, Sink& sink, const EdgeLine* lefts, const EdgeLine* rights) {
  const EdgeLine& upperLeft = lefts[0].yTop <= lefts[1].yTop ? lefts[0] : lefts[1];
  const EdgeLine& lowerLeft = &upperLeft == &lefts[0] ? lefts[1] : lefts[0];
  const EdgeLine& upperRight = rights[0].yTop <= rights[1].yTop ? rights[0] : rights[1];
  const EdgeLine& lowerRight = &upperRight == &rights[0] ? rights[1] : rights[0];
  // The first rows of the lower edges.
  const int64_t splitLeft = std::clamp(ceilDiv(lowerLeft.yTop, kSubpixel), r.top, r.bottom);
  const int64_t splitRight = std::clamp(ceilDiv(lowerRight.yTop, kSubpixel), r.top, r.bottom);
  const int64_t cuts[4] = {r.top, std::min(splitLeft, splitRight), std::max(splitLeft, splitRight), r.bottom};
  for (int band = 0; band < 3; ++band) {
    const int64_t from = cuts[band], to = cuts[band + 1];
    if (from >= to) continue;
    const EdgeLine& l = from < splitLeft ? upperLeft : lowerLeft;
    const EdgeLine& rt = from < splitRight ? upperRight : lowerRight;
    EdgeBound left, right;
    left.start(l.n + l.step * (from - r.top), l.d, l.step);
    right.start(rt.n + rt.step * (from - r.top), rt.d, rt.step);
    Rows rows = r;
    rows.top = from;
    rows.bottom = to;
    walkRows<1, 1>(rows, sink, &left, &right);
  }
}

// floor and ceil of v / kSubpixel: an arithmetic shift.
constexpr int kSubpixelBits = 8;
static_assert(kSubpixel == int64_t{1} << kSubpixelBits);
int64_t floorSubpixel(int64_t v) { return v >> kSubpixelBits; }
int64_t ceilSubpixel(int64_t v) { return (v + kSubpixel - 1) >> kSubpixelBits; }

// The lowest and highest texel coordinates (s, t) of the planes st at the corners p[0 .. count - 1],
// each as std::min and std::max would find them corner by corner.
void cornerRange(const PlanePair& st, const SnappedPoint* p, int count, double low[2], double high[2]) {
#if defined(__x86_64__)
  const __m128d c = _mm_load_pd(st.c), dx = _mm_load_pd(st.dx), dy = _mm_load_pd(st.dy);
  __m128d lo = _mm_set1_pd(kFixedLimit), hi = _mm_set1_pd(-kFixedLimit);
#pragma GCC unroll 4
  for (int i = 0; i < count; ++i) {
    const double cx = static_cast<double>(p[i].x) / kSubpixel, cy = static_cast<double>(p[i].y) / kSubpixel;
    // The plane as Plane::at evaluates it, both at once.
    const __m128d v = _mm_add_pd(_mm_add_pd(c, _mm_mul_pd(dx, _mm_set1_pd(cx))), _mm_mul_pd(dy, _mm_set1_pd(cy)));
    // min(v, lo) gives v only where v < lo, as std::min(lo, v); max likewise.
    lo = _mm_min_pd(v, lo);
    hi = _mm_max_pd(v, hi);
  }
  _mm_storeu_pd(low, lo);
  _mm_storeu_pd(high, hi);
#else
  for (int k = 0; k < 2; ++k) {
    low[k] = kFixedLimit;
    high[k] = -kFixedLimit;
  }
  for (int i = 0; i < count; ++i) {
    const double cx = static_cast<double>(p[i].x) / kSubpixel, cy = static_cast<double>(p[i].y) / kSubpixel;
    for (int k = 0; k < 2; ++k) {
      const double v = st.c[k] + st.dx[k] * cx + st.dy[k] * cy;
      low[k] = std::min(low[k], v);
      high[k] = std::max(high[k], v);
    }
  }
#endif
}

// Draws the convex polygon of Count (3 or 4) corners in clockwise order, snapped to p, with the
// attributes of the plane through va, vb and vc: its first, second and last corners.
template <int Count>
void rasterise(const Draw& dw, const Triangle& tri, const SnappedPoint* p, const Vertex& va, const Vertex& vb,
               const Vertex& vc) {
  constexpr int count = Count;
  int64_t minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
#pragma GCC unroll 4
  for (int i = 1; i < count; ++i) {
    minX = std::min(minX, p[i].x);
    maxX = std::max(maxX, p[i].x);
    minY = std::min(minY, p[i].y);
    maxY = std::max(maxY, p[i].y);
  }
  const Rect& sc = dw.scissor;
  const int64_t left = std::max<int64_t>(ceilSubpixel(minX), sc.left);
  const int64_t right = std::min<int64_t>(floorSubpixel(maxX) + 1, sc.right);
  int64_t top = std::max<int64_t>(ceilSubpixel(minY), sc.top);
  int64_t bottom = std::min<int64_t>(floorSubpixel(maxY) + 1, sc.bottom);
  if (left >= right || top >= bottom) return;

  // Edge a->b: E(P) = dx * (P.y - a.y) - dy * (P.x - a.x), positive inside. A pixel centre exactly on
  // an edge belongs to the polygon only on a top edge (horizontal, dx > 0) or a left edge (dy < 0).
  // A horizontal edge only bounds the rows: a top edge keeps those at or below it, a bottom edge those
  // above it.
#pragma GCC unroll 4
  for (int i = 0; i < count; ++i) {
    const SnappedPoint& a = p[i];
    const SnappedPoint& b = p[(i + 1) % count];
    if (b.y != a.y) continue;
    if (b.x > a.x)
      top = std::max(top, ceilSubpixel(a.y));
    else if (b.x < a.x)
      bottom = std::min(bottom, ceilSubpixel(a.y));
  }
  if (top >= bottom) return;
  // The others bound the columns. At pixel (px, py), P = 256 * (px, py), so E = C(py) - 256 * dy * px,
  // with C rising by 256 * dx a row.
  EdgeBound lefts[3], rights[3];
  EdgeLine leftLines[3], rightLines[3];
  int nLeft = 0, nRight = 0;
#pragma GCC unroll 4
  for (int i = 0; i < count; ++i) {
    const SnappedPoint& a = p[i];
    const SnappedPoint& b = p[(i + 1) % count];
    const int64_t dx = b.x - a.x, dy = b.y - a.y;
    const int64_t bias = dy < 0 ? 0 : 1;                               // left edges keep their centres
    const int64_t c = dx * (kSubpixel * top - a.y) + dy * a.x - bias;  // C at the first row, biased
    if (dy < 0 && nLeft < 3) {
      // E >= 0 <=> px >= ceil(-C / D), D = -256 dy.
      const int64_t d = -kSubpixel * dy;
      leftLines[nLeft++] = {-c + d - 1, d, -kSubpixel * dx, b.y};
    } else if (dy > 0 && nRight < 3) {
      // E >= 0 <=> px <= floor(C / D), D = 256 dy.
      const int64_t d = kSubpixel * dy;
      rightLines[nRight++] = {c, d, kSubpixel * dx, a.y};
    }
  }
  if (nLeft == 0 || nRight == 0) return;

  // Attribute planes through the snapped plane corners.
  const SnappedPoint q0 = p[0], q1 = p[1], q2 = p[count - 1];
  const int64_t area = (q1.x - q0.x) * (q2.y - q0.y) - (q2.x - q0.x) * (q1.y - q0.y);
  if (area <= 0) return;
  const double x0 = static_cast<double>(q0.x) / kSubpixel, y0 = static_cast<double>(q0.y) / kSubpixel;
  const double ex1 = static_cast<double>(q1.x - q0.x) / kSubpixel;
  const double ey1 = static_cast<double>(q1.y - q0.y) / kSubpixel;
  const double ex2 = static_cast<double>(q2.x - q0.x) / kSubpixel;
  const double ey2 = static_cast<double>(q2.y - q0.y) / kSubpixel;
  const double invArea = static_cast<double>(kSubpixel * kSubpixel) / static_cast<double>(area);
  auto plane = [&](double a0, double a1, double a2) {
    const double d1 = a1 - a0, d2 = a2 - a0;
    const double dx = (d1 * ey2 - d2 * ey1) * invArea, dy = (d2 * ex1 - d1 * ex2) * invArea;
    return Plane{a0 - dx * x0 - dy * y0, dx, dy};
  };
  SpanSetup su;
  bool knownInside = false;
  const int tint = static_cast<int>(tri.gouraud ? Tint::none : tintOf(tri.diffuse));
  chooseKernels(dw, tint);
  su.write = dw.kernels->write[tint];
  if (dw.textured) {
    const TextureView& tv = dw.texture;
    su.fetch = &dw.kernels->fetch[static_cast<int>(tri.filter)];
    su.pointSpan = tri.filter == TextureFilter::point && !tri.gouraud ? dw.kernels->pointSpan[tint] : nullptr;
    su.s = plane(va.s, vb.s, vc.s);
    su.t = plane(va.t, vb.t, vc.t);
    if (tri.perspective) {
      su.q = plane(va.q, vb.q, vc.q);
    } else {
      const int64_t ds = toFixed32(su.s.dx), dt = toFixed32(su.t.dx);
      // Steps below 2^15 texels keep a span's run (at most 2^14 pixels: 2^61) plus its start (at most
      // 2^62) within 64 bits; others always wrap.
      constexpr int64_t kPlainStep = int64_t{1} << 47;
      su.plainRuns = ds > -kPlainStep && ds < kPlainStep && dt > -kPlainStep && dt < kPlainStep;
      makeAffineSteps(su.inside, ds, dt);
      // A bilinear sample also reads the texel after its own; a wrap border gives one texel more.
      const int64_t one = tri.filter == TextureFilter::linear ? int64_t{1} << 32 : 0;
      const int64_t border = tv.wrapBorder ? int64_t{1} << 32 : 0;
      su.reachW = tv.widthFixed - one + border;
      su.reachH = tv.heightFixed - one + border;
      if (su.pointSpan != nullptr && su.plainRuns) {
        // The coordinates are linear, so over the polygon they lie between their values at its
        // corners; with a margin far above the rounding of a span's start, every span then reads
        // inside the texture and needs no check of its own.
        constexpr double kMargin = 1.0 / 65536;
        double low[2], high[2];
        cornerRange(PlanePair(su.s, su.t), p, count, low, high);
        const double sLow = low[0], tLow = low[1], sHigh = high[0], tHigh = high[1];
        const double extra = (border != 0 ? 1.0 : 0.0) - (one != 0 ? 1.0 : 0.0);
        const double reachS = tv.widthF + extra, reachT = tv.heightF + extra;
        knownInside = sLow >= kMargin && tLow >= kMargin && sHigh <= reachS - kMargin && tHigh <= reachT - kMargin;
      }
    }
  }
  if (tri.gouraud)
    for (int c = 0; c < 4; ++c) su.color[c] = plane(va.c[c], vb.c[c], vc.c[c]);
  // The row walk's bounds at the first row; a polygon of two edges a side starts its own by bands.
  if (nLeft != 2 || nRight != 2) {
    for (int i = 0; i < nLeft; ++i) lefts[i].start(leftLines[i].n, leftLines[i].d, leftLines[i].step);
    for (int i = 0; i < nRight; ++i) rights[i].start(rightLines[i].n, rightLines[i].d, rightLines[i].step);
  }

  const Rows rows{top, bottom, left, right};
  auto walk = [&](auto& sink) {
    switch (nLeft * 4 + nRight) {
      case 1 * 4 + 1: walkRows<1, 1>(rows, sink, lefts, rights); break;
      case 1 * 4 + 2: walkRows<1, 2>(rows, sink, lefts, rights); break;
      case 2 * 4 + 1: walkRows<2, 1>(rows, sink, lefts, rights); break;
      case 2 * 4 + 2: walkBands(rows, sink, leftLines, rightLines); break;
      case 1 * 4 + 3: walkRows<1, 3>(rows, sink, lefts, rights); break;
      case 3 * 4 + 1: walkRows<3, 1>(rows, sink, lefts, rights); break;
      default: break;  // a convex polygon of at most four corners has no other split
    }
    sink.finish();
  };
  if (su.pointSpan != nullptr && dw.textured && !tri.perspective && !tri.gouraud) {
    if (knownInside) {
      PointSpans<true> sink{dw, tri, su};
      walk(sink);
    } else {
      PointSpans<false> sink{dw, tri, su};
      walk(sink);
    }
    return;
  }
  SpanEach sink{dw, tri, su, spanKernel(dw.textured, tri.perspective, tri.gouraud)};
  walk(sink);
}

void rasteriseTriangle(const Draw& dw, const Triangle& tri, const Vertex& a, const Vertex& b, const Vertex& c) {
  const SnappedPoint p[3] = {snap(a), snap(b), snap(c)};
  rasterise<3>(dw, tri, p, a, b, c);
}

// Sutherland-Hodgman against one side of the guard band: keeps the part where sign * coordinate <= limit.
int clipSide(const Vertex* in, int n, Vertex* out, bool onY, double sign) {
  int m = 0;
  for (int i = 0; i < n; ++i) {
    const Vertex& a = in[i];
    const Vertex& b = in[(i + 1) % n];
    const double ea = sign * (onY ? a.y : a.x) - kGuardBand, eb = sign * (onY ? b.y : b.x) - kGuardBand;
    if (ea <= 0) out[m++] = a;
    if ((ea <= 0) != (eb <= 0)) {
      const double f = ea / (ea - eb);
      Vertex& v = out[m++];
      v.x = a.x + (b.x - a.x) * f;
      v.y = a.y + (b.y - a.y) * f;
      v.q = a.q + (b.q - a.q) * f;
      v.s = a.s + (b.s - a.s) * f;
      v.t = a.t + (b.t - a.t) * f;
      for (int c = 0; c < 4; ++c) v.c[c] = a.c[c] + (b.c[c] - a.c[c]) * f;
      (onY ? v.y : v.x) = sign * kGuardBand;
    }
  }
  return m;
}

bool insideGuardBand(const Vertex& v) { return std::fabs(v.x) <= kGuardBand && std::fabs(v.y) <= kGuardBand; }

// The filter for this triangle: minification when one pixel step spans more than one texel.
TextureFilter chooseFilter(const RasterState& st, const Vertex v[3], bool perspective) {
  if (st.minFilter == st.magFilter) return st.minFilter;
  const double ex1 = v[1].x - v[0].x, ey1 = v[1].y - v[0].y, ex2 = v[2].x - v[0].x, ey2 = v[2].y - v[0].y;
  const double area = ex1 * ey2 - ex2 * ey1;
  if (!(std::fabs(area) > 0)) return st.minFilter;
  auto gradient = [&](double a0, double a1, double a2, double& gx, double& gy) {
    const double d1 = a1 - a0, d2 = a2 - a0;
    gx = (d1 * ey2 - d2 * ey1) / area;
    gy = (d2 * ex1 - d1 * ex2) / area;
  };
  double sx, sy, tx, ty;
  gradient(v[0].s, v[1].s, v[2].s, sx, sy);
  gradient(v[0].t, v[1].t, v[2].t, tx, ty);
  if (perspective) {
    // Derivatives of s / q and t / q at the centroid.
    double qx, qy;
    gradient(v[0].q, v[1].q, v[2].q, qx, qy);
    const double q = (v[0].q + v[1].q + v[2].q) / 3, s = (v[0].s + v[1].s + v[2].s) / 3,
                 t = (v[0].t + v[1].t + v[2].t) / 3;
    const double q2 = q * q;
    sx = (sx * q - s * qx) / q2;
    sy = (sy * q - s * qy) / q2;
    tx = (tx * q - t * qx) / q2;
    ty = (ty * q - t * qy) / q2;
  }
  const double rho2 = std::max(sx * sx + tx * tx, sy * sy + ty * ty);
  return rho2 > 1.0 ? st.minFilter : st.magFilter;
}

// std::floor of a finite value, without a call: at 2^52 and beyond every double is whole, below it
// truncation is exact and one above the floor where the value is negative with a fraction. A zero
// keeps its sign.
double floorFinite(double x) {
  if (!(std::fabs(x) < 4503599627370496.0)) return x;
  const double whole = static_cast<double>(static_cast<int64_t>(x));
  return whole > x ? whole - 1 : whole == x ? x : whole;
}

// Whether a vertex can be drawn: its position, rhw and (when textured) texture coordinates finite,
// its rhw above 0.
bool usable(const Draw& dw, const ScreenVertex& p) {
#if defined(__x86_64__)
  // An infinity or a NaN has every exponent bit set. The vertex as two registers: x, y, z, rhw and
  // diffuse, specular, u, v.
  static_assert(offsetof(ScreenVertex, rhw) == 12 && offsetof(ScreenVertex, u) == 24 &&
                offsetof(ScreenVertex, v) == 28);
  const __m128i exponent = _mm_set1_epi32(0x7F800000);
  const __m128i* at = reinterpret_cast<const __m128i*>(&p);
  auto notFinite = [&](__m128i v) {
    return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(v, exponent), exponent)));
  };
  const int bad =
      (notFinite(_mm_loadu_si128(at)) & 0b1011) | (dw.textured ? notFinite(_mm_loadu_si128(at + 1)) & 0b1100 : 0);
  return bad == 0 && p.rhw > 0;
#else
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.rhw) && p.rhw > 0 &&
         (!dw.textured || (std::isfinite(p.u) && std::isfinite(p.v)));
#endif
}

// Brings the attributes of a triangle of usable vertices into texel units; false when it draws nothing.
bool prepare(const Draw& dw, const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, Prepared& out) {
  const ScreenVertex* in[3] = {&a, &b, &c};
  const RasterState& st = *dw.state;
  Triangle& tri = out.tri;
  tri.perspective = dw.textured && !(a.rhw == b.rhw && b.rhw == c.rhw);
  tri.gouraud = st.shade == ShadeMode::gouraud && !(a.diffuse == b.diffuse && b.diffuse == c.diffuse);
  tri.diffuse = a.diffuse;
  if (st.alphaSource == AlphaSource::texture) tri.diffuse |= 0xFF000000u;
  tri.filter = TextureFilter::point;

  Vertex* v = out.v;
  // Whole turns of the texture change nothing, so coordinates are taken from the lowest one's turn: a
  // sprite's 0..1 stays as it is, and drawn without wrapping.
  out.turnU = dw.textured ? floorFinite(static_cast<double>(std::min({a.u, b.u, c.u}))) : 0;
  out.turnV = dw.textured ? floorFinite(static_cast<double>(std::min({a.v, b.v, c.v}))) : 0;
  for (int i = 0; i < 3; ++i) {
    const ScreenVertex& p = *in[i];
    v[i].x = p.x;
    v[i].y = p.y;
    v[i].q = p.rhw;
    if (dw.textured) {
      const double u = p.u - out.turnU, w = p.v - out.turnV;
      if (u > kMaxTextureRepeat || w > kMaxTextureRepeat) return false;
      v[i].s = u * dw.texture.widthF;
      v[i].t = w * dw.texture.heightF;
    } else {
      v[i].s = v[i].t = 0;
    }
    // The channels are read only where they are interpolated (drawPrepared sets them for clipping).
    if (tri.gouraud) {
      v[i].c[kRed] = (p.diffuse >> 16) & 0xFF;
      v[i].c[kGreen] = (p.diffuse >> 8) & 0xFF;
      v[i].c[kBlue] = p.diffuse & 0xFF;
      v[i].c[kAlpha] = st.alphaSource == AlphaSource::texture ? 255 : p.diffuse >> 24;
    }
  }
  if (dw.textured) {
    tri.filter = chooseFilter(st, v, tri.perspective);
    // Bilinear samples are centred on texels: texel k covers k .. k + 1, its centre at k + 0.5.
    const double offset = tri.filter == TextureFilter::linear ? -0.5 : 0.0;
    for (int i = 0; i < 3; ++i) {
      v[i].s += offset;
      v[i].t += offset;
      if (tri.perspective) {
        v[i].s *= v[i].q;
        v[i].t *= v[i].q;
      }
    }
  }
  return true;
}

void drawPrepared(const Draw& dw, const Prepared& p) {
  const Vertex* v = p.v;
  if (insideGuardBand(v[0]) && insideGuardBand(v[1]) && insideGuardBand(v[2])) {
    rasteriseTriangle(dw, p.tri, v[0], v[1], v[2]);
    return;
  }
  // Clipped to the guard band: a convex polygon of at most 7 corners, drawn as a fan. Clipping
  // interpolates the channels, which a triangle of one colour leaves unset.
  Vertex bufA[8], bufB[8];
  int n = 3;
  std::copy(v, v + 3, bufA);
  if (!p.tri.gouraud)
    for (int i = 0; i < 3; ++i) std::fill(std::begin(bufA[i].c), std::end(bufA[i].c), 0.0);
  n = clipSide(bufA, n, bufB, false, 1.0);
  n = clipSide(bufB, n, bufA, false, -1.0);
  n = clipSide(bufA, n, bufB, true, 1.0);
  n = clipSide(bufB, n, bufA, true, -1.0);
  for (int i = 1; i + 1 < n; ++i) rasteriseTriangle(dw, p.tri, bufA[0], bufA[i], bufA[i + 1]);
}

int64_t cross(const SnappedPoint& a, const SnappedPoint& b, const SnappedPoint& c) {
  return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

// Draws the triangles (a, b, c) and (b, d, c), prepared as first and second, as the one quad a, b, d, c
// when that gives them the same pixels: both drawn alike (affine, one colour, one filter, no clipping),
// the quad convex, and d's texel coordinates on the plane of the first within 1/1024 texel. The quad
// then covers exactly the pixels the two triangles would, and takes the first one's plane throughout.
// False when they must be drawn one by one.
bool drawQuad(const Draw& dw, const Prepared& first, const Prepared& second) {
  const Triangle& t1 = first.tri;
  const Triangle& t2 = second.tri;
  if (t1.perspective || t2.perspective || t1.gouraud || t2.gouraud || t1.diffuse != t2.diffuse ||
      t1.filter != t2.filter)
    return false;
  const Vertex& a = first.v[0];
  const Vertex& b = first.v[1];
  const Vertex& c = first.v[2];
  const Vertex& d = second.v[1];
  if (!insideGuardBand(a) || !insideGuardBand(b) || !insideGuardBand(c) || !insideGuardBand(d)) return false;
  const SnappedPoint pa = snap(a), pb = snap(b), pc = snap(c), pd = snap(d);
  // Each triangle clockwise, and convex at the two corners they do not share.
  if (cross(pa, pb, pc) <= 0 || cross(pb, pd, pc) <= 0 || cross(pa, pb, pd) < 0 || cross(pd, pc, pa) < 0)
    return false;
  if (dw.textured) {
    // d's texel coordinates from the first one's turn.
    const double ds = d.s + (second.turnU - first.turnU) * dw.texture.widthF;
    const double dt = d.t + (second.turnV - first.turnV) * dw.texture.heightF;
    // The plane of a, b, c at d, from d = a + i (b - a) + j (c - a).
    const double ex1 = b.x - a.x, ey1 = b.y - a.y, ex2 = c.x - a.x, ey2 = c.y - a.y;
    const double area = ex1 * ey2 - ex2 * ey1;
    const double i = ((d.x - a.x) * ey2 - ex2 * (d.y - a.y)) / area;
    const double j = (ex1 * (d.y - a.y) - (d.x - a.x) * ey1) / area;
    const double s = a.s + i * (b.s - a.s) + j * (c.s - a.s), t = a.t + i * (b.t - a.t) + j * (c.t - a.t);
    if (!(std::fabs(s - ds) <= 1.0 / 1024) || !(std::fabs(t - dt) <= 1.0 / 1024)) return false;
  }
  const SnappedPoint p[4] = {pa, pb, pd, pc};
  rasterise<4>(dw, t1, p, a, b, c);
  return true;
}

}  // namespace

bool textureUsable(int32_t width, int32_t height, const PixelFormat& format) {
  return width >= 1 && height >= 1 && width <= kMaxTextureSide && height <= kMaxTextureSide &&
         formatReader(format) != nullptr;
}

bool targetUsable(const PixelFormat& format) { return formatReader(format) != nullptr; }

SurfaceResult drawTriangles(Surface& target, const RasterState& state, const Surface* texture,
                            const ScreenVertex* vertices, int32_t vertexCount, const uint16_t* indices,
                            int32_t indexCount) {
  if (target.isLost() || (texture != nullptr && texture->isLost())) return SurfaceResult::lost;
  if (target.busy() || (texture != nullptr && (texture->busy() || texture == &target))) return SurfaceResult::busy;
  Draw dw;  // set field by field
  dw.target = formatReader(target.format());
  if (dw.target == nullptr) return SurfaceResult::wrongFormat;
  dw.textured = texture != nullptr;
  if (dw.textured) {
    TextureView& tv = dw.texture;
    // The target's reader, asked for last, stays while the texture's is made.
    tv.reader = formatReader(texture->format());
    if (tv.reader == nullptr || texture->width() > kMaxTextureSide || texture->height() > kMaxTextureSide)
      return SurfaceResult::wrongFormat;
    tv.bits = texture->data();
    tv.pitch = texture->pitch();
    tv.width = texture->width();
    tv.height = texture->height();
    tv.widthFixed = int64_t{tv.width} << 32;
    tv.heightFixed = int64_t{tv.height} << 32;
    tv.widthF = tv.width;
    tv.heightF = tv.height;
    tv.alphaOr = texture->format().mask[kAlpha] == 0 ? 0xFF000000u : 0;
    texture->refreshWrapBorder();
    tv.wrapBorder = texture->hasWrapBorder();
  }
  dw.kernels = &kernelsFor(dw.target, dw.textured ? &dw.texture : nullptr, state);
  dw.scissor = Rect{std::max(state.viewport.left, 0), std::max(state.viewport.top, 0),
                    std::min(state.viewport.right, target.width()), std::min(state.viewport.bottom, target.height())};
  if (dw.scissor.left >= dw.scissor.right || dw.scissor.top >= dw.scissor.bottom || vertices == nullptr ||
      indices == nullptr)
    return SurfaceResult::ok;
  dw.state = &state;
  dw.shade = shadeKernel(state.alphaSource);

  SurfaceLock lock;
  const SurfaceResult locked = target.lock(lock);
  if (locked != SurfaceResult::ok) return locked;
  dw.bits = lock.bits;
  dw.pitch = lock.pitch;
  dw.bytesPerPixel = static_cast<int32_t>(target.format().bytesPerPixel);
  auto valid = [&](int32_t i) {
    return indices[i] < vertexCount && indices[i + 1] < vertexCount && indices[i + 2] < vertexCount;
  };
  for (int32_t i = 0; i + 2 < indexCount; i += 3) {
    if (!valid(i)) continue;
    const ScreenVertex& a = vertices[indices[i]];
    const ScreenVertex& b = vertices[indices[i + 1]];
    const ScreenVertex& c = vertices[indices[i + 2]];
    Prepared first, second;
    const bool bcUsable = usable(dw, b) && usable(dw, c);
    const bool drawn = bcUsable && usable(dw, a) && prepare(dw, a, b, c, first);
    // A quad as the flats draw it: (a, b, c) then (b, d, c).
    if (i + 5 < indexCount && valid(i + 3) && indices[i + 3] == indices[i + 1] && indices[i + 5] == indices[i + 2]) {
      const ScreenVertex& d = vertices[indices[i + 4]];
      const bool next = bcUsable && usable(dw, d) && prepare(dw, b, d, c, second);
      if (drawn && next && drawQuad(dw, first, second)) {
        i += 3;
        continue;
      }
      if (drawn) drawPrepared(dw, first);
      if (next) drawPrepared(dw, second);
      i += 3;
      continue;
    }
    if (drawn) drawPrepared(dw, first);
  }
  target.unlock();
  return SurfaceResult::ok;
}

}  // namespace platform
