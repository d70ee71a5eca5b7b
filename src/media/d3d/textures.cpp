/*
 * Loads pictures as texture sprites and writes alpha bits straight into the texels of the locked
 * surface. LoadTexture drives the work: it sets the sprite loader's texture rule, loads the mask
 * and the picture, then takes alpha from the picture, the mask or the key colour, in that order of
 * preference. Keying compares with device.keyColor, so a keyed load uses whatever SetKeyColor
 * stored last.
 */
#include "media/d3d/textures.h"

#include <cmath>
#include <cstring>
#include <string>

#include "media/d3d/device_state.h"
#include "media/draw/sprites.h"
#include "platform/files.h"
#include "platform/services.h"

namespace el4D {

namespace {

// Null when the index lies outside the device's list; callers then do without a key or alpha.
const platform::PixelFormat* chosenFormat() {
  const Device& d = device;
  return d.textureFormatIndex >= 0 && d.textureFormatIndex < d.textureFormatCount ? &d.textureFormats[d.textureFormatIndex]
                                                                                  : nullptr;
}

// Halves round away from zero, so 0.5 gives 127.5 and then 128.
uint32_t channel8(float v) {
  const float c = std::round(v * 255.0f);
  return c > 0 ? (c < 255 ? static_cast<uint32_t>(c) : 255u) : 0u;  // NaN reads 0
}

uint32_t readPixel(const uint8_t* row, int32_t x, uint32_t bytes) {
  if (bytes == 2) {
    uint16_t v;
    std::memcpy(&v, row + x * 2, 2);
    return v;
  }
  uint32_t v;
  std::memcpy(&v, row + x * 4, 4);
  return v;
}

void writePixel(uint8_t* row, int32_t x, uint32_t bytes, uint32_t value) {
  if (bytes == 2) {
    const uint16_t v = static_cast<uint16_t>(value);
    std::memcpy(row + x * 2, &v, 2);
  } else {
    std::memcpy(row + x * 4, &value, 4);
  }
}

// The sprite's surface locked for the time of a change.
struct Locked {
  platform::Surface* surface = nullptr;
  platform::SurfaceLock lock;
  explicit Locked(int32_t slot) {
    platform::Surface* s = elDraw::ObjectSurface(slot);
    if (s != nullptr && s->lock(lock) == platform::SurfaceResult::ok) surface = s;
  }
  // A refused lock leaves surface null, so only a lock that was taken is given back, on early
  // returns too.
  ~Locked() {
    if (surface != nullptr) surface->unlock();
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  uint8_t* row(int32_t y) const { return lock.bits + static_cast<ptrdiff_t>(y) * lock.pitch; }
};

// The texture format in use for kind-3 sprites follows useTextureFormat.
void applyTextureFormat() {
  const platform::PixelFormat* f = chosenFormat();
  elDraw::textureRule.useFormat = device.useTextureFormat != 0 && f != nullptr;
  if (f != nullptr) elDraw::textureRule.format = *f;
}

bool fileExists(const std::string& name) {
  platform::Files* files = platform::services().files;
  return files != nullptr && files->resolve(name).has_value();
}

}  // namespace

void SetKeyColor(float r, float g, float b) {
  const platform::PixelFormat* f = chosenFormat();
  const uint32_t argb = (channel8(r) << 16) | (channel8(g) << 8) | channel8(b);
  // The key is stored in the format chosen now; after a change of format it has to be set again.
  device.keyColor = f != nullptr ? platform::argbToPixel(*f, argb) : 0;
}

int32_t ColorKeyToAlpha(int32_t slot) {
  Locked t(slot);
  if (t.surface == nullptr) return 0;
  const platform::PixelFormat& f = t.surface->format();
  const uint32_t alpha = f.mask[platform::kAlpha];
  for (int32_t y = 0; y < t.lock.height; ++y) {
    uint8_t* row = t.row(y);
    for (int32_t x = 0; x < t.lock.width; ++x) {
      // Old alpha bits are dropped before the compare, so a texture can be keyed again with
      // another key. With alpha mask 0xF000 and key 0x0F0F, 0xFF0F becomes 0x0F0F and 0x0123
      // becomes 0xF123.
      const uint32_t rest = readPixel(row, x, f.bytesPerPixel) & ~alpha;
      writePixel(row, x, f.bytesPerPixel, rest != device.keyColor ? rest | alpha : rest);
    }
  }
  return 1;
}

int32_t AlphaFromObject(int32_t textureSlot, int32_t maskSlot) {
  Locked mask(maskSlot);
  if (mask.surface == nullptr) return 0;
  Locked t(textureSlot);
  if (t.surface == nullptr || t.lock.width != mask.lock.width || t.lock.height != mask.lock.height) return 0;
  const platform::PixelFormat& f = t.surface->format();
  const uint32_t alpha = f.mask[platform::kAlpha], blue = f.mask[platform::kBlue];
  // The sprites may differ in depth, so mask pixels are read at their own size, but their blue is
  // picked with the texture's blue mask.
  const uint32_t maskBytes = mask.surface->format().bytesPerPixel;
  for (int32_t y = 0; y < t.lock.height; ++y) {
    uint8_t* row = t.row(y);
    const uint8_t* maskRow = mask.row(y);
    for (int32_t x = 0; x < t.lock.width; ++x) {
      const uint32_t m = readPixel(maskRow, x, maskBytes);
      const uint32_t colour = readPixel(row, x, f.bytesPerPixel) & ~alpha;
      uint32_t a;
      // A 16-bit texel becomes fully opaque or clear. A 32-bit one takes the level itself: with
      // blue shift 0 and alpha shift 24, a blue of 0x80 gives 0x80000000.
      if (f.bytesPerPixel == 2)
        a = (m & blue) != 0 ? alpha : 0;
      else
        a = (((m & blue) >> f.shift[platform::kBlue]) << f.shift[platform::kAlpha]) & alpha;
      writePixel(row, x, f.bytesPerPixel, colour | a);
    }
  }
  return 1;
}

int32_t LoadTexture(std::string_view name, int32_t alphaMode, int32_t* hasAlpha) {
  device.useTextureFormat = alphaMode == 1 ? 1 : 0;
  applyTextureFormat();
  // The suffix follows the whole name, extension included: "tree.png" looks for "tree.pnga.png".
  const std::string maskName = std::string(name) + "a.png";
  const int32_t mask = fileExists(maskName) ? elDraw::LoadObject(maskName, 1) : 0;
  int32_t picture32 = 0;
  const int32_t slot = elDraw::LoadObject(name, 3, &picture32);
  if (slot == 0) {
    elDraw::ReleaseObject(mask);
    return 0;
  }
  const platform::PixelFormat* f = chosenFormat();
  if (f != nullptr) {
    const platform::Surface* texture = elDraw::ObjectSurface(slot);
    // The picture's own alpha counts only if the texture has 32-bit texels with alpha bits, and
    // then whatever alphaMode says. Otherwise, with a mode other than 1, hasAlpha is not written.
    if (picture32 != 0 && texture != nullptr && texture->format().bytesPerPixel == 4 &&
        texture->format().mask[platform::kAlpha] != 0) {
      if (hasAlpha != nullptr) *hasAlpha = 1;
    } else if (alphaMode == 1) {
      // A mask that does not fit the picture gives no alpha: the texture is keyed as one without a mask,
      // and says so, so that the scene's key colour reaches it too.
      if (mask != 0 && AlphaFromObject(slot, mask) != 0) {
        if (hasAlpha != nullptr) *hasAlpha = 1;
      } else {
        ColorKeyToAlpha(slot);
        if (hasAlpha != nullptr) *hasAlpha = 0;
      }
    }
  }
  elDraw::ReleaseObject(mask);
  return slot;
}

}  // namespace el4D
