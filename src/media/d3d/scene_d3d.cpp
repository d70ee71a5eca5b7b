#include "media/d3d/scene_d3d.h"

#include <cstdint>

#include "core/dispatch.h"
#include "core/scene_loader.h"
#include "media/d3d/device.h"
#include "media/d3d/flats.h"
#include "media/d3d/textures.h"
#include "media/draw/blit_fast.h"
#include "media/draw/display.h"

namespace el4D {

namespace {

int32_t LoadSceneTexture(const char* name, int32_t alphaMode, int32_t* hasAlpha) {
  return LoadTexture(name != nullptr ? name : "", alphaMode, hasAlpha);
}

void KeyToAlpha(int32_t textureSprite) { ColorKeyToAlpha(textureSprite); }

// After a surface loss: the vertex buffers of the flats in use (CreateVertexBuffer passes over the
// others and the camera record). No depth is kept, so there is no depth buffer to restore.
void RestoreFlats() {
  for (int32_t id = 1; id < kFlatSlots; ++id) CreateVertexBuffer(id);
}

}  // namespace

void Connect() {
  using Dispatch::SetIfEmpty;
  SetIfEmpty(elDraw::deviceStarts.device3D, Init);
  SetIfEmpty(elDraw::restoreHooks.restoreDevice, RestoreFlats);
  Scene::Loaders& l = Scene::loaders;
  SetIfEmpty(l.loadTexture, LoadSceneTexture);
  SetIfEmpty(l.loadFlat, Flat::Load);
  SetIfEmpty(l.releaseFlat, Flat::Release);
  SetIfEmpty(l.setTextureKeyColor, SetKeyColor);
  SetIfEmpty(l.colorKeyToAlpha, KeyToAlpha);
  SetIfEmpty(l.setViewport, SetViewport);
}

void ResetDevice() {
  device = Device{};
  for (FlatSlot& f : FlatTable) f = FlatSlot{};
}

}  // namespace el4D
