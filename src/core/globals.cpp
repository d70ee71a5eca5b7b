#include "core/globals.h"

#include <algorithm>
#include <iterator>

namespace Engine {

void ResetGlobals() {
  quitRequest = 0;
  sceneLoadPending = 0;
  saveRequest = 0;
  loadRequest = 0;
  screenModeRequest = 0;
  colorModeRequest = 0;
  cEvtID = 0;
  std::fill(std::begin(GlobalVars), std::end(GlobalVars), 0);
  dHalfAB = 0;
  sSleepW = 1;
  sFpsDat = 0.0f;
  sRfMode = 1;
  sScrOut = 0;
  sRefrsh = 1;
  sScene = 0;
  sFrmSkp = 0;
  sLoadIf = 0;
  sHitCom = 0.99f;
  sSleepT = 0;
  s3DFlg = 0;
  fullScreen = 0;
  windowMode = 0;
  use32BitColor = 0;
  sReload = 0;
  noVsyncSwitch = 0;
  vsyncChosen = 0;
  soundVolume = 0.9f;
  musicVolume = 0.9f;
  sMse_X = sMse_Y = 0;
  sMse_LC = sMse_RC = sMse_LP = sMse_RP = sMse_LD = sMse_RD = 0;
  cursorClipped = 0;
  sKArwU = sKArwR = sKArwD = sKArwL = sKeySp = sKeySh = sKey_Z = sKey_X = sKey_C = 0;
  sCt_U = sCt_R = sCt_D = sCt_L = sCtSp = sCtB1Sh = sCtB2_Z = sCtB3_X = sCtB4_C = 0;
  std::fill(std::begin(ReplayInput), std::end(ReplayInput), 0);
  for (PadRecord& p : PadTable) p = PadRecord{};
  gameWidth = 640;
  gameHeight = 480;
  engineBusy = 1;
  reloadPending = 0;
  lastInputBits = 0;
  workSprite = 0;
  moveCursor = nullptr;
  clipCursor = nullptr;
}

}  // namespace Engine
