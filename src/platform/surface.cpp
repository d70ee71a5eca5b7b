#include "platform/surface.h"

#include <cstdlib>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform {

namespace {

bool insideSurface(const Surface& s, const Rect& r) {
  return r.left >= 0 && r.top >= 0 && r.right <= s.width() && r.bottom <= s.height() &&
         r.left <= r.right && r.top <= r.bottom;
}

bool nonEmptyInside(const Surface& s, const Rect& r) {
  return insideSurface(s, r) && r.left < r.right && r.top < r.bottom;
}

uint32_t widthMask(uint32_t bytesPerPixel) { return bytesPerPixel == 2 ? 0xFFFFu : 0xFFFFFFFFu; }

// Steps q = floor(i * num / den) for i = 0, 1, 2, ... without a division per step: r is the remainder.
struct RatioStep {
  int32_t q = 0, r = 0;
  int32_t stepQ, stepR, den;
  RatioStep(int32_t num, int32_t d) : stepQ(num / d), stepR(num % d), den(d) {}
  void next() {
    q += stepQ;
    r += stepR;
    if (r >= den) {
      r -= den;
      ++q;
    }
  }
};

#if defined(__x86_64__)
const bool hasAvx2 = [] {
  __builtin_cpu_init();  // this runs during static initialisation
  return __builtin_cpu_supports("avx2") != 0;
}();

// A keyed copy between two surfaces, 32 bytes at a time: compare with the key, keep the destination
// where equal. A row's last 32-bit pixels go as one masked group (lanes past the row neither read
// nor written), its last 16-bit ones one by one.
template <typename P>
__attribute__((target("avx2"))) void keyedRowsAvx2(uint8_t* dstBits, int32_t dstPitch, const uint8_t* srcBits,
                                                   int32_t srcPitch, int32_t w, int32_t h, P key) {
  constexpr int32_t kGroup = 32 / static_cast<int32_t>(sizeof(P));
  const __m256i k = sizeof(P) == 4 ? _mm256_set1_epi32(static_cast<int32_t>(key))
                                   : _mm256_set1_epi16(static_cast<int16_t>(key));
  const int32_t whole = w - w % kGroup;
  const __m256i tail = _mm256_cmpgt_epi32(_mm256_set1_epi32(w % kGroup), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  for (int32_t row = 0; row < h; ++row, dstBits += dstPitch, srcBits += srcPitch) {
    P* d = reinterpret_cast<P*>(dstBits);
    const P* s = reinterpret_cast<const P*>(srcBits);
    for (int32_t x = 0; x < whole; x += kGroup) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
      const __m256i keep = sizeof(P) == 4 ? _mm256_cmpeq_epi32(v, k) : _mm256_cmpeq_epi16(v, k);
      const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_blendv_epi8(v, old, keep));
    }
    if (whole == w) continue;
    if constexpr (sizeof(P) == 4) {
      const __m256i v = _mm256_maskload_epi32(reinterpret_cast<const int*>(s + whole), tail);
      _mm256_maskstore_epi32(reinterpret_cast<int*>(d + whole), _mm256_andnot_si256(_mm256_cmpeq_epi32(v, k), tail), v);
    } else {
      for (int32_t x = whole; x < w; ++x) {
        const P v = s[x];
        d[x] = v != key ? v : d[x];
      }
    }
  }
}

// Rows of a stretched part (stretchPart below), with the pixels of each row in groups: eight 32-bit
// pixels by one gather, or sixteen 16-bit ones by two gathers of the 32 bits at each pixel, of which
// the low half is the pixel. Such a read takes two bytes past the pixel, so a group of 16-bit pixels is
// gathered only while the two bytes past its last pixel lie inside the source (srcEnd); the pixels
// after the groups go one by one.
template <typename P>
__attribute__((target("avx2"))) void stretchedRowsAvx2(uint8_t* dstBits, int32_t dstPitch, const uint8_t* srcBits,
                                                       int32_t srcPitch, const uint8_t* srcEnd, const int32_t* columns,
                                                       int32_t pw, int32_t ph, RatioStep row, bool keyed, P key) {
  constexpr int32_t kGroup = 32 / static_cast<int32_t>(sizeof(P));
  const __m256i k = sizeof(P) == 4 ? _mm256_set1_epi32(static_cast<int32_t>(key))
                                   : _mm256_set1_epi16(static_cast<int16_t>(key));
  const __m256i low16 = _mm256_set1_epi32(0xFFFF);
  for (int32_t y = 0; y < ph; ++y, row.next()) {
    P* d = reinterpret_cast<P*>(dstBits + static_cast<ptrdiff_t>(y) * dstPitch);
    const uint8_t* sRow = srcBits + static_cast<ptrdiff_t>(row.q) * srcPitch;
    const P* s = reinterpret_cast<const P*>(sRow);
    const int* base = reinterpret_cast<const int*>(sRow);
    int32_t x = 0;
    for (; x + kGroup <= pw; x += kGroup) {
      __m256i v;
      if constexpr (sizeof(P) == 4) {
        v = _mm256_i32gather_epi32(base, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + x)), 4);
      } else {
        if (static_cast<ptrdiff_t>(columns[x + kGroup - 1]) * 2 + 4 > srcEnd - sRow) break;
        const __m256i a = _mm256_i32gather_epi32(base, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + x)), 2);
        const __m256i b =
            _mm256_i32gather_epi32(base, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + x + 8)), 2);
        // Halves 0..65535 pack unchanged; the pack works per 128-bit lane, the permute puts them in order.
        v = _mm256_permute4x64_epi64(_mm256_packus_epi32(_mm256_and_si256(a, low16), _mm256_and_si256(b, low16)), 0xD8);
      }
      if (keyed) {
        const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
        v = _mm256_blendv_epi8(v, old, sizeof(P) == 4 ? _mm256_cmpeq_epi32(v, k) : _mm256_cmpeq_epi16(v, k));
      }
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), v);
    }
    if (!keyed) {
      for (; x < pw; ++x) d[x] = s[columns[x]];
      continue;
    }
    for (; x < pw; ++x) {
      const P v = s[columns[x]];
      d[x] = v != key ? v : d[x];
    }
  }
}
#else
const bool hasAvx2 = false;
template <typename P>
void keyedRowsAvx2(uint8_t*, int32_t, const uint8_t*, int32_t, int32_t, int32_t, P) {}
template <typename P>
void stretchedRowsAvx2(uint8_t*, int32_t, const uint8_t*, int32_t, const uint8_t*, const int32_t*, int32_t, int32_t,
                       RatioStep, bool, P) {}
#endif

template <typename P>
void copyRows(uint8_t* dstBits, int32_t dstPitch, const uint8_t* srcBits, int32_t srcPitch, int32_t w,
              int32_t h, bool keyed, P key, bool sameSurface) {
  const size_t rowBytes = static_cast<size_t>(w) * sizeof(P);
  // Groups only between two surfaces: within one, a group could read pixels it has just written.
  if (keyed && hasAvx2 && !sameSurface) {
    keyedRowsAvx2(dstBits, dstPitch, srcBits, srcPitch, w, h, key);
    return;
  }
  // Within one surface, walk rows bottom-up when the destination lies below the source, and columns
  // right to left when it lies to the right on the same rows, so that every pixel is read before it is
  // overwritten.
  const bool upward = sameSurface && dstBits > srcBits;
  for (int32_t i = 0; i < h; ++i) {
    const int32_t row = upward ? h - 1 - i : i;
    P* d = reinterpret_cast<P*>(dstBits + static_cast<ptrdiff_t>(row) * dstPitch);
    const P* s = reinterpret_cast<const P*>(srcBits + static_cast<ptrdiff_t>(row) * srcPitch);
    if (!keyed) {
      std::memmove(d, s, rowBytes);
    } else if (upward && d > s) {
      for (int32_t x = w - 1; x >= 0; --x) {
        const P v = s[x];
        d[x] = v != key ? v : d[x];
      }
    } else {
      for (int32_t x = 0; x < w; ++x) {
        const P v = s[x];
        d[x] = v != key ? v : d[x];
      }
    }
  }
}

// Source column of every destination column of the stretch in progress; each thread has its own.
thread_local int32_t stretchColumns[Surface::kMaxSide];

template <typename P>
void stretchRows(uint8_t* dstBits, int32_t dstPitch, int32_t dw, int32_t dh, const uint8_t* srcBits,
                 int32_t srcPitch, int32_t sw, int32_t sh) {
  const size_t rowBytes = static_cast<size_t>(dw) * sizeof(P);
  // Column x takes x * sw / dw and row y takes y * sh / dh: the columns once per call, the rows stepped.
  if (sw != dw) {
    RatioStep col(sw, dw);
    for (int32_t x = 0; x < dw; ++x, col.next()) stretchColumns[x] = col.q;
  }
  RatioStep row(sh, dh);
  int32_t previous = -1;
  for (int32_t y = 0; y < dh; ++y, row.next()) {
    P* d = reinterpret_cast<P*>(dstBits + static_cast<ptrdiff_t>(y) * dstPitch);
    if (row.q == previous) {
      // The same source row as the row above: its pixels are already there.
      std::memcpy(d, reinterpret_cast<const uint8_t*>(d) - dstPitch, rowBytes);
      continue;
    }
    previous = row.q;
    const P* s = reinterpret_cast<const P*>(srcBits + static_cast<ptrdiff_t>(row.q) * srcPitch);
    if (sw == dw) {
      std::memcpy(d, s, rowBytes);
      continue;
    }
    const int32_t* columns = stretchColumns;
    for (int32_t x = 0; x < dw; ++x) d[x] = s[columns[x]];
  }
}

// Rows `part` of srcRect stretched to width x height, put at d: each pixel the one stretchRows would
// have put at that place of the whole stretched picture; with keyed, pixels equal to key left out.
// srcEnd is the end of the source surface's pixels.
template <typename P>
void stretchPart(uint8_t* dstBits, int32_t dstPitch, const uint8_t* srcBits, int32_t srcPitch, const uint8_t* srcEnd,
                 int32_t sw, int32_t sh, int32_t width, int32_t height, const Rect& part, bool keyed, P key) {
  const int32_t pw = part.right - part.left, ph = part.bottom - part.top;
  // Column part.left + i takes floor((part.left + i) * sw / width): the first by one division, the
  // rest stepped; rows likewise.
  RatioStep col(sw, width);
  col.q = static_cast<int32_t>(static_cast<int64_t>(part.left) * sw / width);
  col.r = static_cast<int32_t>(static_cast<int64_t>(part.left) * sw % width);
  for (int32_t i = 0; i < pw; ++i, col.next()) stretchColumns[i] = col.q;
  RatioStep row(sh, height);
  row.q = static_cast<int32_t>(static_cast<int64_t>(part.top) * sh / height);
  row.r = static_cast<int32_t>(static_cast<int64_t>(part.top) * sh % height);
  const int32_t* columns = stretchColumns;
  if (hasAvx2) {
    stretchedRowsAvx2(dstBits, dstPitch, srcBits, srcPitch, srcEnd, columns, pw, ph, row, keyed, key);
    return;
  }
  for (int32_t y = 0; y < ph; ++y, row.next()) {
    P* d = reinterpret_cast<P*>(dstBits + static_cast<ptrdiff_t>(y) * dstPitch);
    const P* s = reinterpret_cast<const P*>(srcBits + static_cast<ptrdiff_t>(row.q) * srcPitch);
    if (!keyed) {
      for (int32_t i = 0; i < pw; ++i) d[i] = s[columns[i]];
      continue;
    }
    for (int32_t i = 0; i < pw; ++i) {
      const P v = s[columns[i]];
      d[i] = v != key ? v : d[i];
    }
  }
}

template <typename P>
void fillRows(uint8_t* bits, int32_t pitch, int32_t w, int32_t h, P value) {
  for (int32_t y = 0; y < h; ++y) {
    P* d = reinterpret_cast<P*>(bits + static_cast<ptrdiff_t>(y) * pitch);
    for (int32_t x = 0; x < w; ++x) d[x] = value;
  }
}

}  // namespace

std::unique_ptr<Surface> Surface::create(int32_t width, int32_t height, const PixelFormat& format) {
  return make(width, height, format, false);
}

std::unique_ptr<Surface> Surface::createTexture(int32_t width, int32_t height, const PixelFormat& format) {
  return make(width, height, format, true);
}

std::unique_ptr<Surface> Surface::make(int32_t width, int32_t height, const PixelFormat& format, bool border) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return nullptr;
  if (format.bytesPerPixel != 2 && format.bytesPerPixel != 4) return nullptr;
  const uint32_t columns = static_cast<uint32_t>(width) + (border ? 1 : 0);
  const int32_t pitch = static_cast<int32_t>((columns * format.bytesPerPixel + 3u) & ~3u);
  const size_t bytes = static_cast<size_t>(pitch) * static_cast<size_t>(height + (border ? 1 : 0));
  // Zeroed by calloc: a large one comes from pages the system gives zeroed, which cost nothing until
  // they are first drawn on (many surfaces never are in their first frames).
  uint8_t* bits = static_cast<uint8_t*>(std::calloc(bytes, 1));
  if (bits == nullptr) return nullptr;
  std::unique_ptr<Surface> s(new Surface());
  s->bits_ = bits;
  s->width_ = width;
  s->height_ = height;
  s->pitch_ = pitch;
  s->format_ = format;
  s->border_ = border;
  return s;
}

void Surface::refreshWrapBorder() const {
  if (!border_ || !borderStale_) return;
  borderStale_ = false;
  const size_t bpp = format_.bytesPerPixel;
  for (int32_t y = 0; y < height_; ++y) {
    uint8_t* row = bits_ + static_cast<ptrdiff_t>(y) * pitch_;
    std::memcpy(row + static_cast<size_t>(width_) * bpp, row, bpp);
  }
  std::memcpy(bits_ + static_cast<ptrdiff_t>(height_) * pitch_, bits_, (static_cast<size_t>(width_) + 1) * bpp);
}

Surface::~Surface() { std::free(bits_); }

SurfaceResult Surface::lock(SurfaceLock& out) {
  if (lost_) return SurfaceResult::lost;
  if (busy()) return SurfaceResult::busy;
  locked_ = true;
  touch();
  out = SurfaceLock{bits_, pitch_, width_, height_, &format_};
  return SurfaceResult::ok;
}

void Surface::unlock() { locked_ = false; }

SurfaceResult Surface::beginText(SurfaceLock& out) {
  if (lost_) return SurfaceResult::lost;
  if (busy()) return SurfaceResult::busy;
  text_ = true;
  touch();
  out = SurfaceLock{bits_, pitch_, width_, height_, &format_};
  return SurfaceResult::ok;
}

void Surface::endText() { text_ = false; }

void Surface::setColorKey(uint32_t raw) {
  key_ = raw & widthMask(format_.bytesPerPixel);
  hasKey_ = true;
}

SurfaceResult Surface::restore() {
  lost_ = false;
  return SurfaceResult::ok;
}

SurfaceResult copy(Surface& dst, int32_t x, int32_t y, Surface& src, const Rect& srcRect, CopyKey key) {
  if (dst.isLost() || src.isLost()) return SurfaceResult::lost;
  if (dst.busy() || src.busy()) return SurfaceResult::busy;
  if (dst.format().bytesPerPixel != src.format().bytesPerPixel) return SurfaceResult::wrongFormat;
  if (!nonEmptyInside(src, srcRect)) return SurfaceResult::invalidRect;
  const int32_t w = srcRect.right - srcRect.left;
  const int32_t h = srcRect.bottom - srcRect.top;
  // 64-bit so that a destination point near INT32_MAX cannot wrap into the surface.
  if (x < 0 || y < 0 || static_cast<int64_t>(x) + w > dst.width() ||
      static_cast<int64_t>(y) + h > dst.height())
    return SurfaceResult::invalidRect;
  const int32_t bpp = static_cast<int32_t>(src.format().bytesPerPixel);
  dst.touch();
  uint8_t* d = dst.bits_ + static_cast<ptrdiff_t>(y) * dst.pitch() + x * bpp;
  const uint8_t* s = src.data() + static_cast<ptrdiff_t>(srcRect.top) * src.pitch() + srcRect.left * bpp;
  const bool keyed = key == CopyKey::source && src.hasColorKey();
  const bool same = &dst == &src;
  if (bpp == 2)
    copyRows<uint16_t>(d, dst.pitch(), s, src.pitch(), w, h, keyed, static_cast<uint16_t>(src.colorKey()), same);
  else
    copyRows<uint32_t>(d, dst.pitch(), s, src.pitch(), w, h, keyed, src.colorKey(), same);
  return SurfaceResult::ok;
}

SurfaceResult stretch(Surface& dst, const Rect& dstRect, Surface& src, const Rect& srcRect) {
  if (dst.isLost() || src.isLost()) return SurfaceResult::lost;
  if (dst.busy() || src.busy()) return SurfaceResult::busy;
  if (dst.format().bytesPerPixel != src.format().bytesPerPixel) return SurfaceResult::wrongFormat;
  if (!nonEmptyInside(src, srcRect) || !nonEmptyInside(dst, dstRect)) return SurfaceResult::invalidRect;
  if (&dst == &src && dstRect.left < srcRect.right && srcRect.left < dstRect.right &&
      dstRect.top < srcRect.bottom && srcRect.top < dstRect.bottom)
    return SurfaceResult::invalidRect;
  const int32_t bpp = static_cast<int32_t>(src.format().bytesPerPixel);
  dst.touch();
  uint8_t* d = dst.bits_ + static_cast<ptrdiff_t>(dstRect.top) * dst.pitch() +
               dstRect.left * bpp;
  const uint8_t* s = src.data() + static_cast<ptrdiff_t>(srcRect.top) * src.pitch() + srcRect.left * bpp;
  const int32_t dw = dstRect.right - dstRect.left, dh = dstRect.bottom - dstRect.top;
  const int32_t sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
  if (bpp == 2)
    stretchRows<uint16_t>(d, dst.pitch(), dw, dh, s, src.pitch(), sw, sh);
  else
    stretchRows<uint32_t>(d, dst.pitch(), dw, dh, s, src.pitch(), sw, sh);
  return SurfaceResult::ok;
}

SurfaceResult copyStretched(Surface& dst, int32_t x, int32_t y, Surface& src, const Rect& srcRect, int32_t width,
                            int32_t height, const Rect& part, bool keyed, uint32_t key) {
  if (dst.isLost() || src.isLost()) return SurfaceResult::lost;
  if (dst.busy() || src.busy()) return SurfaceResult::busy;
  if (dst.format().bytesPerPixel != src.format().bytesPerPixel) return SurfaceResult::wrongFormat;
  if (!nonEmptyInside(src, srcRect) || width < 1 || height < 1 || width > Surface::kMaxSide ||
      height > Surface::kMaxSide)
    return SurfaceResult::invalidRect;
  // The part must be a non-empty piece of the stretched picture, and land wholly inside dst.
  if (part.left < 0 || part.top < 0 || part.left >= part.right || part.top >= part.bottom || part.right > width ||
      part.bottom > height)
    return SurfaceResult::invalidRect;
  const int32_t pw = part.right - part.left, ph = part.bottom - part.top;
  if (x < 0 || y < 0 || static_cast<int64_t>(x) + pw > dst.width() || static_cast<int64_t>(y) + ph > dst.height())
    return SurfaceResult::invalidRect;
  // A picture stretched from the surface it lands on would read pixels it has just written.
  if (&dst == &src) return SurfaceResult::invalidRect;
  const int32_t bpp = static_cast<int32_t>(src.format().bytesPerPixel);
  dst.touch();
  uint8_t* d = dst.bits_ + static_cast<ptrdiff_t>(y) * dst.pitch() + x * bpp;
  const uint8_t* s = src.data() + static_cast<ptrdiff_t>(srcRect.top) * src.pitch() + srcRect.left * bpp;
  const int32_t sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
  const uint8_t* end = src.data() + static_cast<ptrdiff_t>(src.pitch()) * src.height();
  if (bpp == 2)
    stretchPart<uint16_t>(d, dst.pitch(), s, src.pitch(), end, sw, sh, width, height, part, keyed,
                          static_cast<uint16_t>(key));
  else
    stretchPart<uint32_t>(d, dst.pitch(), s, src.pitch(), end, sw, sh, width, height, part, keyed, key);
  return SurfaceResult::ok;
}

SurfaceResult fill(Surface& dst, const Rect& rect, uint32_t raw) {
  if (dst.isLost()) return SurfaceResult::lost;
  if (dst.busy()) return SurfaceResult::busy;
  if (!nonEmptyInside(dst, rect)) return SurfaceResult::invalidRect;
  const int32_t bpp = static_cast<int32_t>(dst.format().bytesPerPixel);
  dst.touch();
  uint8_t* d = dst.bits_ + static_cast<ptrdiff_t>(rect.top) * dst.pitch() + rect.left * bpp;
  const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (bpp == 2)
    fillRows<uint16_t>(d, dst.pitch(), w, h, static_cast<uint16_t>(raw));
  else
    fillRows<uint32_t>(d, dst.pitch(), w, h, raw);
  return SurfaceResult::ok;
}

SurfaceResult fill(Surface& dst, uint32_t raw) {
  return fill(dst, Rect{0, 0, dst.width(), dst.height()}, raw);
}

}  // namespace platform
