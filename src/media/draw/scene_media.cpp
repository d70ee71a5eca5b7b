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

}  // namespace

void Connect() {
  using Dispatch::SetIfEmpty;
  Scene::Loaders& l = Scene::loaders;
  SetIfEmpty(l.loadImage, LoadPicture);
  SetIfEmpty(l.releaseSprite, ReleaseObject);
  SetIfEmpty(l.setColorKey, SetKey);
  SetIfEmpty(l.setColorKeyFromPixel, SetObjectColorKeyFromPixel);
  SetIfEmpty(l.backBufferSize, BackBufferSize);
  SetIfEmpty(l.setClipRect, SetClipRect);
  SetIfEmpty(l.present, PresentLoadingFrame);
}

}  // namespace elDraw
