/*
 * Connect hooks the sound layer's functions into the tables, with two small adapters between the
 * tables' untyped stream pointers and OggStream.
 */
#include "media/sound/scene_sounds.h"

#include <cstdint>

#include "core/dispatch.h"
#include "core/scene_loader.h"
#include "media/draw/display.h"
#include "media/sound/sounds.h"

namespace elSound {

namespace {

int32_t LoadStream(const char* name, void** stream, int32_t copies) {
  OggStream* made = nullptr;
  const int32_t slot = LoadObjectOgg(name, &made, copies);
  // With nowhere to hand the stream over, it is closed at once, while the slot is still returned;
  // after a failed load made is null and this does nothing.
  if (stream != nullptr) *stream = made;
  else CloseStream(made);
  return slot;
}

void CloseSceneStream(void* stream) { CloseStream(static_cast<OggStream*>(stream)); }

}  // namespace

void Connect() {
  using Dispatch::SetIfEmpty;
  SetIfEmpty(elDraw::deviceStarts.sound, +[] { Init(); });
  Scene::Loaders& l = Scene::loaders;
  SetIfEmpty(l.loadSound, LoadObject);
  SetIfEmpty(l.loadOggStream, LoadStream);
  SetIfEmpty(l.releaseSound, ReleaseObject);
  SetIfEmpty(l.closeOggStream, CloseSceneStream);
}

}  // namespace elSound
