// The per-pixel half of the rasteriser: span kernels, each chosen once per draw or per triangle, so no
// pixel pays for a decision. A span is drawn in chunks of at most kSpanChunk pixels through three
// steps: fetch (texels, decoded to ARGB and filtered, into a chunk buffer), shade (the chunk times the
// interpolated diffuse colour, for Gouraud-shaded triangles only) and write (times a constant diffuse,
// blended with the destination and stored).
#pragma once

#include <cstdint>

#include "platform/raster_state.h"
#include "platform/surface.h"

namespace platform {

inline constexpr int kSpanChunk = 256;

// A usable format's reading tables, made once per format and kept: every field value read as its
// 8-bit channel (pixelToArgb), and for 16-bit formats every pixel value read as ARGB.
struct FormatReader {
  PixelFormat format;
  uint8_t expand[4][256];
  const uint32_t* argb16 = nullptr;  // 65536 entries; null for 32-bit formats
  // 16-bit formats, where `exact`: channel c of a pixel is ((field * mul[c] + add[c]) >> post) in 16-bit
  // arithmetic, for every field value (checked when the reader is made), so that the vector kernels
  // decode texels by arithmetic instead of reading the table.
  struct FieldMath {
    bool exact = false;
    uint8_t post = 0;
    uint16_t mul[4] = {}, add[4] = {};
  } math;
  bool argbLayout = false;           // 32 bits with red, green, blue (and alpha when present) at 16, 8, 0, 24
};

// The reader of a format, or null when the format has a width other than 16 or 32 bits, a channel
// wider than 8 bits, or masks that are not contiguous or overlap. The pointer stays valid until
// readers of five other formats have been made since.
const FormatReader* formatReader(const PixelFormat& format);

// What the kernels chosen for readers depend on besides the readers' addresses: how many readers have
// been made (a slot made over holds another format at the same address) and the kernel width in use
// (useVectorLanes). Kernels chosen for the same readers under the same epoch are still the ones to take.
uint64_t kernelEpoch();

// The bound texture as the fetch kernels read it. Coordinates are texel units in 32.32 fixed point.
struct TextureView {
  const uint8_t* bits = nullptr;
  int64_t pitch = 0;
  int32_t width = 0, height = 0;
  int64_t widthFixed = 0, heightFixed = 0;  // the size in 32.32
  double widthF = 0, heightF = 0;
  const FormatReader* reader = nullptr;
  uint32_t alphaOr = 0;  // argbLayout without an alpha mask: 0xFF000000
  // Column `width` and row `height` hold what wrapping reads there (Surface::refreshWrapBorder), so a
  // read up to them needs no wrapping.
  bool wrapBorder = false;
};

// The most pixels a kernel takes at once.
inline constexpr int kMaxLanes = 16;

// A triangle's texel-coordinate steps along a row: one pixel, and k = 0 .. kMaxLanes pixels (for
// kernels that take many at once). For the wrapping kernels every one is brought into 0 .. size.
struct AffineSteps {
  int64_t ds, dt;
  int64_t laneS[kMaxLanes + 1], laneT[kMaxLanes + 1];
};

// Where a span's texel coordinates stand at its next pixel, and how they step.
struct AffineSpan {
  int64_t s, t;
  const AffineSteps* steps;
};
// The same before the division by q (perspective): s = sq / q, t = tq / q.
struct PerspectiveSpan {
  double sq, tq, q, dsq, dtq, dq;
};

using AffineFetch = void (*)(const TextureView&, AffineSpan&, uint32_t* out, int32_t n);
using PerspectiveFetch = void (*)(const TextureView&, PerspectiveSpan&, uint32_t* out, int32_t n);

// One filter's kernels: `inside` needs every texel a pixel reads within the texture without wrapping
// (the caller checks the span's first and last pixel); `wrapped` needs s and every step within
// 0 .. width in fixed point (rows likewise) and wraps as it steps; `perspective` wraps anything.
struct FetchKernels {
  AffineFetch inside;
  AffineFetch wrapped;
  PerspectiveFetch perspective;
};
FetchKernels fetchKernels(const TextureView& texture, TextureFilter filter);

// Interpolated diffuse channels in 16.16 fixed point, index as in PixelFormat (red, green, blue, alpha).
struct ColorSpan {
  int32_t c[4], dc[4];
};
using ShadeFn = void (*)(ColorSpan&, uint32_t* chunk, int32_t n);
ShadeFn shadeKernel(AlphaSource alpha);

// How the write step multiplies the source by a constant diffuse: not at all (white, or shaded
// already), alpha only (a white colour) or every channel.
enum class Tint : uint8_t { none, alpha, full };
Tint tintOf(uint32_t diffuse);

// The write step: the chunk's ARGB times `diffuse` as the tint says, blended into n destination
// pixels from dst.
using WriteFn = void (*)(uint8_t* dst, const uint32_t* src, int32_t n, const FormatReader& target,
                         uint32_t diffuse);
WriteFn writeKernel(const FormatReader& target, bool blend, BlendFactor src, BlendFactor dest, Tint tint);

// Fetch and write in one pass, for point-sampled affine spans that read inside the texture and are
// not Gouraud-shaded. A span: the texels from s, t (32.32) on by steps.ds, steps.dt a pixel, times
// `diffuse` as the tint says, blended into n pixels (any n above 0) from dst. A polygon hands its
// spans over in batches, so what they share is set up once a batch, not once a span; spans are on
// rows of their own (no pixel in two of them), so their order does not matter.
struct PointSpan {
  uint8_t* dst;
  int64_t s, t;
  int32_t n;
};
using PointSpanFn = void (*)(const TextureView& texture, const AffineSteps& steps, uint32_t diffuse,
                             const PointSpan* spans, int32_t count);
// That kernel for a texture, target and blend, or null where there is none (one pixel at a time, a
// format without vector kernels, a blend pair the device's modes do not use): then the fetch and
// write steps draw the span.
PointSpanFn pointSpanKernel(const TextureView& texture, const FormatReader& target, bool blend, BlendFactor src,
                            BlendFactor dest, Tint tint);

// The steps of a triangle whose texel coordinates move by ds, dt a pixel; wrapped into a texture of
// widthFixed x heightFixed (32.32) when the size is given.
AffineSteps affineSteps(int64_t ds, int64_t dt, int64_t widthFixed = 0, int64_t heightFixed = 0);
// The same made in place, for a holder that would otherwise copy it.
void makeAffineSteps(AffineSteps& out, int64_t ds, int64_t dt, int64_t widthFixed = 0, int64_t heightFixed = 0);

// The widest kernels to use: 1 (a pixel at a time), 8 (AVX2) or 16 (AVX-512), as far as the processor
// has them; the widest it has from the start. They all give the same pixels; tests switch between
// them to compare. Returns the previous width.
int useVectorLanes(int lanes);

}  // namespace platform
