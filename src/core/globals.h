// The engine's shared state: the requests that commands and variable writes raise for the frame loop to
// act on at its fixed points, the running-event index, the global script variables, the system values,
// the display and volume settings, and the input state that the input layer fills and the script
// variables read. Names are the engine's own (most match the variable that reads them).
//
// The values live in one object, Engine::g, whose member initialisers are the start values, so a reset
// is one assignment. Every value also goes by its own name (Engine::cEvtID, Engine::sKeySh ...): a
// reference bound to the member at compile time, which the compiler folds into the member's address,
// so reading it costs what reading a plain variable costs.
#pragma once

#include <cstdint>

namespace Engine {

inline constexpr int kGlobalVarCount = 100;

// Replay flags raised by the input replay for the current frame: up, right, down, left, B1..B4.
enum ReplayFlag { ReplayUp, ReplayRight, ReplayDown, ReplayLeft, ReplayB1, ReplayB2, ReplayB3, ReplayB4 };

// One game pad. Axes as the input layer delivers them (X and Y also decide the directions); twelve
// logical buttons (after the button assignment), twelve raw buttons, and per raw button the mask of the
// logical buttons it drives.
inline constexpr int kPadButtons = 12;
struct PadRecord {
  int32_t X = 0, Y = 0, Z = 0;     // position axes
  int32_t RX = 0, RY = 0, RZ = 0;  // rotation axes
  int32_t slider[2] = {};
  int32_t pov[2] = {};
  int32_t buttons[kPadButtons] = {};
  int32_t rawButtons[kPadButtons] = {};
  int32_t masks[kPadButtons] = {};
};
// Pads 1..6 at indices 1..6; index 0 is unused.
inline constexpr int kPadCount = 7;

// Hooks the program installs for the cursor writes of sMse_X, sMse_Y and sMse_IS and the
// mouse-following behaviour (null until then: the write still updates the values below).
using CursorMoveFn = void (*)(int32_t x, int32_t y);   // place the system cursor at game (x, y)
using CursorClipFn = void (*)(bool confine);            // confine to the game picture, or free it

struct Globals {
  // ---- Requests, acted on by the frame loop and the scene loader, never in the middle of a frame.
  int32_t quitRequest = 0;
  int32_t sceneLoadPending = 0;
  int32_t saveRequest = 0;
  int32_t loadRequest = 0;
  int32_t screenModeRequest = 0;  // 0 none, else a windowMode code 1..7
  int32_t colorModeRequest = 0;   // 0 none, 1 16-bit, 2 32-bit

  // ---- The event the object pass is running; scripts read it as cEvtID.
  int32_t cEvtID = 0;

  // ---- g0..g99: shared by all events, kept across scenes, written into every save file.
  int32_t GlobalVars[kGlobalVarCount] = {};

  // ---- Frame parity, toggled on every drawn frame (read as dHalfAB).
  int32_t dHalfAB = 0;

  // ---- System values (slots 89..99).
  int32_t sSleepW = 1;      // 1 sleep for the rest of the period, 0 yield in a loop, -1 busy wait
  float sFpsDat = 0.0f;     // frames in the last 2 s times 0.5
  int32_t sRfMode = 1;      // vertical sync on
  int32_t sScrOut = 0;      // fade level
  int32_t sRefrsh = 1;      // pace and present
  int32_t sScene = 0;       // current scene, or the one being loaded
  int32_t sFrmSkp = 0;      // frame skipping allowed
  int32_t sLoadIf = 0;      // draw the loading line
  float sHitCom = 0.99f;    // tolerance the hit commands add to hit boxes
  int32_t sSleepT = 0;      // frame period chosen this frame (ms)
  int32_t s3DFlg = 0;       // 3D drawing on

  // ---- Display, start-up switches and volumes.
  int32_t fullScreen = 0;
  int32_t windowMode = 0;     // 0 none, 1 full, 2 window, 3 w2, 4 w3, 5 w4, 6 wh, 7 wq
  int32_t use32BitColor = 0;
  int32_t sReload = 0;        // started with "-reload"
  int32_t noVsyncSwitch = 0;  // "-novsync" given: scripts cannot turn vertical sync on
  int32_t vsyncChosen = 0;    // a switch or a script chose the vertical sync: the restart passes it on
  float soundVolume = 0.9f;   // fraction; sSndVol reads it times 100
  float musicVolume = 0.9f;   // fraction; sAudVol reads it times 100

  // ---- Input state: filled by the frame loop and the window procedure, read by the input variables.
  // Mouse (game pixels) and its latched and held button flags.
  int32_t sMse_X = 0;
  int32_t sMse_Y = 0;
  int32_t sMse_LC = 0;
  int32_t sMse_RC = 0;
  int32_t sMse_LP = 0;
  int32_t sMse_RP = 0;
  int32_t sMse_LD = 0;
  int32_t sMse_RD = 0;
  int32_t cursorClipped = 0;  // read as sMse_IS

  // The nine raw keyboard flags.
  int32_t sKArwU = 0;
  int32_t sKArwR = 0;
  int32_t sKArwD = 0;
  int32_t sKArwL = 0;
  int32_t sKeySp = 0;
  int32_t sKeySh = 0;
  int32_t sKey_Z = 0;
  int32_t sKey_X = 0;
  int32_t sKey_C = 0;

  // Hold counters of the nine game inputs (frames held, 0 when released).
  int32_t sCt_U = 0;
  int32_t sCt_R = 0;
  int32_t sCt_D = 0;
  int32_t sCt_L = 0;
  int32_t sCtSp = 0;
  int32_t sCtB1Sh = 0;
  int32_t sCtB2_Z = 0;
  int32_t sCtB3_X = 0;
  int32_t sCtB4_C = 0;

  // The replay flags by ReplayFlag.
  int32_t ReplayInput[8] = {};

  PadRecord PadTable[kPadCount];

  // ---- The cursor hooks.
  CursorMoveFn moveCursor = nullptr;
  CursorClipFn clipCursor = nullptr;

  // ---- Game size, load state and scratch sprite shared by the start-up, the scene loader and drawing.
  int32_t gameWidth = 640;     // start-up setting 10100
  int32_t gameHeight = 480;    // start-up setting 10110
  int32_t engineBusy = 1;      // start-up or a scene load is running: keys and restarts wait
  int32_t reloadPending = 0;   // "-reload": read "tketemp.bin" over the first scene loaded
  uint8_t lastInputBits = 0;   // the combined input bits the input-change commands remember
  int32_t workSprite = 0;      // sprite slot of the scratch sprite made at start-up (0 = none)
};

inline Globals g;

inline int32_t& quitRequest = g.quitRequest;
inline int32_t& sceneLoadPending = g.sceneLoadPending;
inline int32_t& saveRequest = g.saveRequest;
inline int32_t& loadRequest = g.loadRequest;
inline int32_t& screenModeRequest = g.screenModeRequest;
inline int32_t& colorModeRequest = g.colorModeRequest;
inline int32_t& cEvtID = g.cEvtID;
inline int32_t (&GlobalVars)[kGlobalVarCount] = g.GlobalVars;
inline int32_t& dHalfAB = g.dHalfAB;
inline int32_t& sSleepW = g.sSleepW;
inline float& sFpsDat = g.sFpsDat;
inline int32_t& sRfMode = g.sRfMode;
inline int32_t& sScrOut = g.sScrOut;
inline int32_t& sRefrsh = g.sRefrsh;
inline int32_t& sScene = g.sScene;
inline int32_t& sFrmSkp = g.sFrmSkp;
inline int32_t& sLoadIf = g.sLoadIf;
inline float& sHitCom = g.sHitCom;
inline int32_t& sSleepT = g.sSleepT;
inline int32_t& s3DFlg = g.s3DFlg;
inline int32_t& fullScreen = g.fullScreen;
inline int32_t& windowMode = g.windowMode;
inline int32_t& use32BitColor = g.use32BitColor;
inline int32_t& sReload = g.sReload;
inline int32_t& noVsyncSwitch = g.noVsyncSwitch;
inline int32_t& vsyncChosen = g.vsyncChosen;
inline float& soundVolume = g.soundVolume;
inline float& musicVolume = g.musicVolume;
inline int32_t& sMse_X = g.sMse_X;
inline int32_t& sMse_Y = g.sMse_Y;
inline int32_t& sMse_LC = g.sMse_LC;
inline int32_t& sMse_RC = g.sMse_RC;
inline int32_t& sMse_LP = g.sMse_LP;
inline int32_t& sMse_RP = g.sMse_RP;
inline int32_t& sMse_LD = g.sMse_LD;
inline int32_t& sMse_RD = g.sMse_RD;
inline int32_t& cursorClipped = g.cursorClipped;
inline int32_t& sKArwU = g.sKArwU;
inline int32_t& sKArwR = g.sKArwR;
inline int32_t& sKArwD = g.sKArwD;
inline int32_t& sKArwL = g.sKArwL;
inline int32_t& sKeySp = g.sKeySp;
inline int32_t& sKeySh = g.sKeySh;
inline int32_t& sKey_Z = g.sKey_Z;
inline int32_t& sKey_X = g.sKey_X;
inline int32_t& sKey_C = g.sKey_C;
inline int32_t& sCt_U = g.sCt_U;
inline int32_t& sCt_R = g.sCt_R;
inline int32_t& sCt_D = g.sCt_D;
inline int32_t& sCt_L = g.sCt_L;
inline int32_t& sCtSp = g.sCtSp;
inline int32_t& sCtB1Sh = g.sCtB1Sh;
inline int32_t& sCtB2_Z = g.sCtB2_Z;
inline int32_t& sCtB3_X = g.sCtB3_X;
inline int32_t& sCtB4_C = g.sCtB4_C;
inline int32_t (&ReplayInput)[8] = g.ReplayInput;
inline PadRecord (&PadTable)[kPadCount] = g.PadTable;
inline CursorMoveFn& moveCursor = g.moveCursor;
inline CursorClipFn& clipCursor = g.clipCursor;
inline int32_t& gameWidth = g.gameWidth;
inline int32_t& gameHeight = g.gameHeight;
inline int32_t& engineBusy = g.engineBusy;
inline int32_t& reloadPending = g.reloadPending;
inline uint8_t& lastInputBits = g.lastInputBits;
inline int32_t& workSprite = g.workSprite;

// Puts every value above back to its start value.
void ResetGlobals();

}  // namespace Engine
