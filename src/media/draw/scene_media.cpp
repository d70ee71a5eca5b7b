#include "media/draw/scene_media.h"

#include <cstdint>

#include "core/dispatch.h"
#include "core/globals.h"
#include "core/scene_loader.h"
#include "media/draw/display.h"
#include "media/draw/soft_primitives.h"
#include "media/draw/sprites.h"

namespace elDraw {

namespace {

int32_t LoadPicture(const char* name, int32_t memoryKind) { return LoadObject(name, memoryKind, nullptr); }

void SetKey(int32_t sprite, uint32_t color) { SetObjectColorKey(sprite, static_cast<int32_t>(color)); }

void BackBufferSize(int32_t* width, int32_t* height) {
  *width = screenWidth;
  *height = screenHeight;
}

void PresentLoadingFrame() { Present(Engine::sRfMode != 0); }

// The colour of a sprite's top-left pixel as 0x00BBGGRR, each channel read as the 3D device reads it,
// so that a texture keyed on it matches that pixel's texels; false when the picture cannot be read
// (no surface, an empty one, or one that is lost or in use).
bool TopLeftPixel(int32_t sprite, uint32_t* color) {
  const platform::Surface* s = ObjectSurface(sprite);
  if (s == nullptr || color == nullptr || s->width() < 1 || s->height() < 1 || s->isLost() || s->busy())
    return false;
  const uint8_t* p = s->data();
  uint32_t raw = p[0] | static_cast<uint32_t>(p[1]) << 8;
  if (s->format().bytesPerPixel == 4) raw |= static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  const uint32_t argb = platform::pixelToArgb(s->format(), raw);
  *color = (argb >> 16 & 0xFF) | (argb & 0xFF00) | (argb & 0xFF) << 16;
  return true;
}

}  // namespace

void Connect() {
  using Dispatch::SetIfEmpty;
  Scene::Loaders& l = Scene::loaders;
  SetIfEmpty(l.loadImage, LoadPicture);
  SetIfEmpty(l.releaseSprite, ReleaseObject);
  SetIfEmpty(l.setColorKey, SetKey);
  SetIfEmpty(l.setColorKeyFromPixel, SetObjectColorKeyFromPixel);
  SetIfEmpty(l.topLeftPixel, TopLeftPixel);
  SetIfEmpty(l.backBufferSize, BackBufferSize);
  SetIfEmpty(l.setClipRect, SetClipRect);
  SetIfEmpty(l.present, PresentLoadingFrame);
}

}  // namespace elDraw
