#include "render/render_state.h"

#include "core/angles.h"
#include "core/event_table.h"
#include "core/globals.h"

namespace ObjDraw {

void ResetRenderState() {
  skipDraw = 0;
  frameSeconds = 1.0f / 60.0f;
  texMinFilter = 1;
  texMagFilter = 1;
  Engine::s3DFlg = 0;
  Engine::dHalfAB = 0;
  Engine::workSprite = 0;
  Engine::gameWidth = 640;
  Engine::gameHeight = 480;
  Engine::cEvtID = 0;
  Event::SceneView = SceneViewRecord{};
  Angle::SetUnits(256);
  haveSkipDecision = false;
  lastSkipDecision = 0;
}

}  // namespace ObjDraw
