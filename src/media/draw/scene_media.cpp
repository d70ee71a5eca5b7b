#include "media/draw/scene_media.h"

#include <cstdint>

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

void InstallSceneLoaders() {
  Scene::Loaders& l = Scene::loaders;
  l.loadImage = LoadPicture;
  l.releaseSprite = ReleaseObject;
  l.setColorKey = SetKey;
  l.setColorKeyFromPixel = SetObjectColorKeyFromPixel;
  l.backBufferSize = BackBufferSize;
  l.setClipRect = SetClipRect;
  l.present = PresentLoadingFrame;
}

}  // namespace elDraw
