// The engine's shared state: the requests that commands and variable writes raise for the frame loop to
// act on at its fixed points, the running-event index, the global script variables, the system values,
// the display and volume settings, and the input state that the input layer fills and the script
// variables read. Names are the engine's own (most match the variable that reads them).
#pragma once

#include <cstdint>

namespace Engine {

// ---- Requests, acted on by the frame loop and the scene loader, never in the middle of a frame.
inline int32_t quitRequest = 0;
inline int32_t sceneLoadPending = 0;
inline int32_t saveRequest = 0;
inline int32_t loadRequest = 0;
inline int32_t screenModeRequest = 0;  // 0 none, else a windowMode code 1..7
inline int32_t colorModeRequest = 0;   // 0 none, 1 16-bit, 2 32-bit

// ---- The event the object pass is running; scripts read it as cEvtID.
inline int32_t cEvtID = 0;

// ---- g0..g99: shared by all events, kept across scenes, written into every save file.
inline constexpr int kGlobalVarCount = 100;
inline int32_t GlobalVars[kGlobalVarCount] = {};

// ---- Frame parity, toggled on every drawn frame (read as dHalfAB).
inline int32_t dHalfAB = 0;

// ---- System values (slots 89..99).
inline int32_t sSleepW = 1;      // 1 sleep for the rest of the period, 0 yield in a loop, -1 busy wait
inline float sFpsDat = 0.0f;     // frames in the last 2 s times 0.5
inline int32_t sRfMode = 1;      // vertical sync on
inline int32_t sScrOut = 0;      // fade level
inline int32_t sRefrsh = 1;      // pace and present
inline int32_t sScene = 0;       // current scene, or the one being loaded
inline int32_t sFrmSkp = 0;      // frame skipping allowed
inline int32_t sLoadIf = 0;      // draw the loading line
inline float sHitCom = 0.99f;    // tolerance the hit commands add to hit boxes
inline int32_t sSleepT = 0;      // frame period chosen this frame (ms)
inline int32_t s3DFlg = 0;       // 3D drawing on

// ---- Display, start-up switches and volumes.
inline int32_t fullScreen = 0;
inline int32_t windowMode = 0;     // 0 none, 1 full, 2 window, 3 w2, 4 w3, 5 w4, 6 wh, 7 wq
inline int32_t use32BitColor = 0;
inline int32_t sReload = 0;        // started with "-reload"
inline int32_t noVsyncSwitch = 0;  // "-novsync" given: scripts cannot turn vertical sync on
inline int32_t vsyncChosen = 0;    // a switch or a script chose the vertical sync: the restart passes it on
inline float soundVolume = 0.9f;   // fraction; sSndVol reads it times 100
inline float musicVolume = 0.9f;   // fraction; sAudVol reads it times 100

// ---- Input state: filled by the frame loop and the window procedure, read by the input variables.
// Mouse (game pixels) and its latched and held button flags.
inline int32_t sMse_X = 0;
inline int32_t sMse_Y = 0;
inline int32_t sMse_LC = 0;
inline int32_t sMse_RC = 0;
inline int32_t sMse_LP = 0;
inline int32_t sMse_RP = 0;
inline int32_t sMse_LD = 0;
inline int32_t sMse_RD = 0;
inline int32_t cursorClipped = 0;  // read as sMse_IS

// The nine raw keyboard flags.
inline int32_t sKArwU = 0;
inline int32_t sKArwR = 0;
inline int32_t sKArwD = 0;
inline int32_t sKArwL = 0;
inline int32_t sKeySp = 0;
inline int32_t sKeySh = 0;
inline int32_t sKey_Z = 0;
inline int32_t sKey_X = 0;
inline int32_t sKey_C = 0;

// Hold counters of the nine game inputs (frames held, 0 when released).
inline int32_t sCt_U = 0;
inline int32_t sCt_R = 0;
inline int32_t sCt_D = 0;
inline int32_t sCt_L = 0;
inline int32_t sCtSp = 0;
inline int32_t sCtB1Sh = 0;
inline int32_t sCtB2_Z = 0;
inline int32_t sCtB3_X = 0;
inline int32_t sCtB4_C = 0;

// Replay flags raised by the input replay for the current frame: up, right, down, left, B1..B4.
enum ReplayFlag { ReplayUp, ReplayRight, ReplayDown, ReplayLeft, ReplayB1, ReplayB2, ReplayB3, ReplayB4 };
inline int32_t ReplayInput[8] = {};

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
inline PadRecord PadTable[kPadCount];

// ---- Hooks the program installs for the cursor writes of sMse_X, sMse_Y and sMse_IS and the
// mouse-following behaviour (null until then: the write still updates the globals above).
using CursorMoveFn = void (*)(int32_t x, int32_t y);   // place the system cursor at game (x, y)
using CursorClipFn = void (*)(bool confine);            // confine to the game picture, or free it
inline CursorMoveFn moveCursor = nullptr;
inline CursorClipFn clipCursor = nullptr;

// ---- Game size, load state and scratch sprite shared by the start-up, the scene loader and drawing.
inline int32_t gameWidth = 640;     // start-up setting 10100
inline int32_t gameHeight = 480;    // start-up setting 10110
inline int32_t engineBusy = 1;      // start-up or a scene load is running: keys and restarts wait
inline int32_t reloadPending = 0;   // "-reload": read "tketemp.bin" over the first scene loaded
inline uint8_t lastInputBits = 0;   // the combined input bits the input-change commands remember
inline int32_t workSprite = 0;      // sprite slot of the scratch sprite made at start-up (0 = none)

// Puts every value above back to its start value (engine start-up, tests).
void ResetGlobals();

}  // namespace Engine
