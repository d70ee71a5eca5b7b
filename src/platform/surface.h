// Surfaces: the pixel buffers every picture, sprite and the back buffer live in, in the display's own
// format (16-bit 5-6-5 or 32-bit X8R8G8B8; tests also use 5-5-5) or, for the 3D device's textures, in a
// format with alpha (A1R5G5B5, A8R8G8B8), with a source colour key, locks, copies with and without the
// key, stretches and colour fills.
//
// The contract the engine was written against, kept here on purpose:
// - Rectangles are left/top inclusive, right/bottom exclusive.
// - A copy, stretch or fill whose source rectangle is empty or not wholly inside its surface, or whose
//   destination rectangle is not wholly inside its surface, draws nothing (SurfaceResult::invalidRect).
//   Callers clip first.
// - A locked surface, or one with text in progress, refuses locks and copies (SurfaceResult::busy).
//   Waiting does not help: the engine is single-threaded, so callers treat busy as a refusal.
// - Surfaces start zero-filled (raw 0, which is transparent to the software blitters at both depths)
//   and are never lost on their own; markLost() lets a test drive the restore path.
// - Copies within one surface are overlap-safe.
#pragma once

#include <cstdint>
#include <memory>

namespace platform {

// Channel indices of PixelFormat's tables.
inline constexpr int kRed = 0;
inline constexpr int kGreen = 1;
inline constexpr int kBlue = 2;
inline constexpr int kAlpha = 3;  // mask 0 in the display formats

// A pixel format: pixel width and, per channel, mask, bit position and maximum (mask >> shift).
struct PixelFormat {
  uint32_t bytesPerPixel = 0;  // 2 or 4
  uint32_t mask[4] = {};
  uint32_t shift[4] = {};
  uint32_t max[4] = {};
};

// Builds the table from channel masks (the shift is the number of trailing zero bits).
constexpr PixelFormat makePixelFormat(uint32_t bitsPerPixel, uint32_t redMask, uint32_t greenMask,
                                      uint32_t blueMask, uint32_t alphaMask = 0) {
  PixelFormat f;
  f.bytesPerPixel = bitsPerPixel / 8;
  const uint32_t masks[4] = {redMask, greenMask, blueMask, alphaMask};
  for (int c = 0; c < 4; ++c) {
    uint32_t m = masks[c];
    uint32_t s = 0;
    if (m != 0) {
      while (((m >> s) & 1u) == 0) ++s;
    }
    f.mask[c] = m;
    f.shift[c] = s;
    f.max[c] = m >> s;
  }
  return f;
}

inline constexpr PixelFormat kFormat565 = makePixelFormat(16, 0xF800, 0x07E0, 0x001F);
inline constexpr PixelFormat kFormat555 = makePixelFormat(16, 0x7C00, 0x03E0, 0x001F);
inline constexpr PixelFormat kFormatX8R8G8B8 = makePixelFormat(32, 0x00FF0000, 0x0000FF00, 0x000000FF);
inline constexpr PixelFormat kFormatA1R5G5B5 = makePixelFormat(16, 0x7C00, 0x03E0, 0x001F, 0x8000);
inline constexpr PixelFormat kFormatA8R8G8B8 =
    makePixelFormat(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);

// The one colour conversion of the engine, channel by channel: an 8-bit value v of channel c becomes
// (v * (max + 1)) >> 8 at the channel's position (the top bits of v; nothing for a channel the format
// lacks).
constexpr uint32_t channelToField(const PixelFormat& f, int c, uint32_t v) {
  return ((v * (f.max[c] + 1)) >> 8) << f.shift[c];
}

// For primitives, colour keys, key matching and picture copies: a COLORREF 0x00BBGGRR.
constexpr uint32_t colorToPixel(const PixelFormat& f, uint32_t colorref) {
  return channelToField(f, kRed, colorref & 0xFF) | channelToField(f, kGreen, (colorref >> 8) & 0xFF) |
         channelToField(f, kBlue, (colorref >> 16) & 0xFF);
}

// For the 3D device (its writer, its key colours, its textures): an ARGB value 0xAARRGGBB.
constexpr uint32_t argbToPixel(const PixelFormat& f, uint32_t argb) {
  return channelToField(f, kRed, (argb >> 16) & 0xFF) | channelToField(f, kGreen, (argb >> 8) & 0xFF) |
         channelToField(f, kBlue, argb & 0xFF) | channelToField(f, kAlpha, argb >> 24);
}

// The 3D device's reading of a pixel: each field v becomes round(v * 255 / max), so that argbToPixel
// gives the pixel back; a format without alpha reads as opaque (0xFF).
constexpr uint32_t fieldToChannel(const PixelFormat& f, int c, uint32_t pixel) {
  const uint32_t m = f.max[c];
  if (m == 0) return c == kAlpha ? 0xFFu : 0u;
  const uint32_t v = (pixel >> f.shift[c]) & m;
  return (v * 510 + m) / (2 * m);
}

constexpr uint32_t pixelToArgb(const PixelFormat& f, uint32_t pixel) {
  return (fieldToChannel(f, kAlpha, pixel) << 24) | (fieldToChannel(f, kRed, pixel) << 16) |
         (fieldToChannel(f, kGreen, pixel) << 8) | fieldToChannel(f, kBlue, pixel);
}

// The reverse, pixel to 0x00BBGGRR, without bit replication (5-bit 31 gives 248, not 255).
constexpr uint32_t pixelToColor(const PixelFormat& f, uint32_t pixel) {
  uint32_t out = 0;
  for (int c = 0; c < 3; ++c) {
    const uint32_t v = (pixel >> f.shift[c]) & f.max[c];
    const uint32_t scaled = f.max[c] == 0 ? 0 : (v * 256) / (f.max[c] + 1);
    out |= (scaled & 0xFF) << (8 * c);
  }
  return out;
}

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

enum class SurfaceResult : int {
  ok = 0,
  busy,         // locked, or text in progress
  lost,         // marked lost; restore() brings the memory back (contents kept, but callers reload)
  invalidRect,  // the rectangle rule refused the call
  wrongFormat,  // copy between surfaces of different formats
};

// A view of a surface's memory for the time of a lock (or of a text pass).
struct SurfaceLock {
  uint8_t* bits = nullptr;  // row 0, pixel 0
  int32_t pitch = 0;        // bytes per row
  int32_t width = 0;
  int32_t height = 0;
  const PixelFormat* format = nullptr;
};

enum class CopyKey : int { none = 0, source = 1 };

class Surface;
SurfaceResult copy(Surface& dst, int32_t x, int32_t y, Surface& src, const Rect& srcRect, CopyKey key);
SurfaceResult stretch(Surface& dst, const Rect& dstRect, Surface& src, const Rect& srcRect);
SurfaceResult fill(Surface& dst, const Rect& rect, uint32_t raw);

class Surface {
 public:
  // Largest side accepted; sizes come from game data, so they are checked before allocation.
  static constexpr int32_t kMaxSide = 16384;

  // A zero-filled surface, or null when a side is not in 1..kMaxSide or the format is not 2 or 4 bytes.
  static std::unique_ptr<Surface> create(int32_t width, int32_t height, const PixelFormat& format);
  // The same for a texture, with room for a wrap border past its last column and row, outside the
  // surface's width and height (no copy, fill or lock covers it): see refreshWrapBorder.
  static std::unique_ptr<Surface> createTexture(int32_t width, int32_t height, const PixelFormat& format);

  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  ~Surface();

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t pitch() const { return pitch_; }  // bytes per row; a multiple of 4
  const PixelFormat& format() const { return format_; }

  // Read-only view of the memory, for presentation and for tests; no lock taken.
  const uint8_t* data() const { return bits_; }

  // Whole-surface lock. busy when locked or text is in progress, lost when lost.
  SurfaceResult lock(SurfaceLock& out);
  void unlock();
  bool locked() const { return locked_; }

  // Text in progress (the text writer draws glyphs through this view). Same refusals as lock().
  SurfaceResult beginText(SurfaceLock& out);
  void endText();
  bool textInProgress() const { return text_; }

  bool busy() const { return locked_ || text_; }

  // Source colour key (raw pixel value, masked to the pixel width). A surface starts without one.
  void setColorKey(uint32_t raw);
  void clearColorKey() { hasKey_ = false; }
  bool hasColorKey() const { return hasKey_; }
  uint32_t colorKey() const { return key_; }

  // The wrap border of a texture: column `width` a copy of column 0 and row `height` of row 0 (its
  // last pixel a copy of pixel (0, 0)), so that texel coordinates up to the width and height read what
  // wrapping would. Made again here when the pixels may have changed since (at a lock, a text pass or
  // a copy, stretch or fill into the surface); a surface without a border has nothing to make.
  bool hasWrapBorder() const { return border_; }
  void refreshWrapBorder() const;

  bool isLost() const { return lost_; }
  SurfaceResult restore();  // ok; clears the lost mark
  void markLost() { lost_ = true; }  // test hook

 private:
  friend SurfaceResult copy(Surface&, int32_t, int32_t, Surface&, const Rect&, CopyKey);
  friend SurfaceResult stretch(Surface&, const Rect&, Surface&, const Rect&);
  friend SurfaceResult fill(Surface&, const Rect&, uint32_t);
  friend SurfaceResult copyStretched(Surface&, int32_t, int32_t, Surface&, const Rect&, int32_t, int32_t, const Rect&,
                                     bool, uint32_t);
  Surface() = default;
  static std::unique_ptr<Surface> make(int32_t width, int32_t height, const PixelFormat& format, bool border);
  void touch() { borderStale_ = true; }
  uint8_t* bits_ = nullptr;
  bool border_ = false;
  mutable bool borderStale_ = true;  // the pixels may have changed since the border was last made
  int32_t width_ = 0, height_ = 0, pitch_ = 0;
  PixelFormat format_{};
  uint32_t key_ = 0;
  bool hasKey_ = false;
  bool locked_ = false;
  bool text_ = false;
  bool lost_ = false;
};

// Copies srcRect of src to (x, y) of dst, leaving out pixels equal to src's colour key when key is
// CopyKey::source and src has one. Both surfaces must share a format; src may be dst.
SurfaceResult copy(Surface& dst, int32_t x, int32_t y, Surface& src, const Rect& srcRect,
                   CopyKey key = CopyKey::none);

// Stretches srcRect of src over dstRect of dst, opaque, nearest source pixel: destination column i takes
// source column srcRect.left + i * srcWidth / dstWidth (rows likewise). Same format; src may be dst only
// when the rectangles do not overlap (otherwise invalidRect).
SurfaceResult stretch(Surface& dst, const Rect& dstRect, Surface& src, const Rect& srcRect);

// The piece `part` of srcRect stretched over width x height, put at (x, y) of dst: in one pass, what
// stretching srcRect into a surface of width x height of its own and copying `part` of that to (x, y)
// gives, with keyed leaving out the pixels equal to key (the scratch surface's key). invalidRect when
// srcRect is empty or not wholly inside src, part is empty or leaves the stretched picture, the piece
// does not land wholly inside dst, or src is dst.
SurfaceResult copyStretched(Surface& dst, int32_t x, int32_t y, Surface& src, const Rect& srcRect, int32_t width,
                            int32_t height, const Rect& part, bool keyed, uint32_t key);

// Colour fill of rect with a raw pixel value (masked to the pixel width).
SurfaceResult fill(Surface& dst, const Rect& rect, uint32_t raw);
// Colour fill of the whole surface.
SurfaceResult fill(Surface& dst, uint32_t raw);

}  // namespace platform
