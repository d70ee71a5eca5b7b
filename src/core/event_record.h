// One entry of the event table as it is stored in event data and save files: a state word, a 1024-byte
// body and a kind word. The body is read through the view its use calls for (object record, emitter,
// program, include placeholder, animation definition, raw data words). Every offset below is a file format.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "stored records are read in place: the engine runs on little-endian machines only");
static_assert(sizeof(float) == 4 && sizeof(int32_t) == 4);

namespace Event {

// `EventKind` values.
namespace Kind {
inline constexpr int32_t Sprite = 1;
inline constexpr int32_t DataHolder = 4;
inline constexpr int32_t Include = 5;
inline constexpr int32_t Layer = 11;
inline constexpr int32_t TileMap = 12;
inline constexpr int32_t LayerZ = 13;
inline constexpr int32_t LayerY = 14;
inline constexpr int32_t Emitter = 15;
inline constexpr int32_t EmitterPaused = 16;
}  // namespace Kind

// `EventState` values; entries above `ProcessedAbove` are visited every frame.
namespace State {
inline constexpr int32_t Inactive = 100;
inline constexpr int32_t DataHolder = 201;
inline constexpr int32_t Stopped = 300;
inline constexpr int32_t Active = 400;
inline constexpr int32_t ProcessedAbove = 299;
}  // namespace State

inline constexpr int BodySize = 1024;
inline constexpr int ProgramLines = 50;

}  // namespace Event

// The kind-1 object record: a scripted sprite; layers and tile maps use the same fields.
struct ObjectRecord {
  int32_t cInitX;        // 0x000
  int32_t cInitY;        // 0x004
  int32_t initZ;         // 0x008
  int32_t cHitRan;       // 0x00C
  int32_t cParent;       // 0x010 parent = own index + cParent; 0 = none
  int32_t cMAngle;       // 0x014
  float cMSpeed;         // 0x018
  int32_t layerLink;     // 0x01C
  int32_t dLayer;        // 0x020
  int32_t cHitDir;       // 0x024
  int32_t cActEvt;       // 0x028
  int32_t waveSign;      // 0x02C
  float fxPhase;         // 0x030
  float tileScrollX;     // 0x034
  float tileScrollY;     // 0x038
  int32_t cDataCp;       // 0x03C
  int32_t prevAnim;      // 0x040
  float cXpos;           // 0x044
  float cYpos;           // 0x048
  float cZpos;           // 0x04C
  float cXnpos;          // 0x050
  float cYnpos;          // 0x054
  float cZnpos;          // 0x058
  int32_t dSXsiz;        // 0x05C
  int32_t dSYsiz;        // 0x060
  int32_t initSrcX1;     // 0x064
  int32_t initSrcY1;     // 0x068
  int32_t initSrcX2;     // 0x06C
  int32_t initSrcY2;     // 0x070
  int32_t animDef;       // 0x074
  int32_t cNowAnm;       // 0x078
  int32_t cNowFrm;       // 0x07C
  int32_t cAnimSp;       // 0x080
  int32_t dAngle;        // 0x084
  int32_t dDwType;       // 0x088
  int32_t dFallSp;       // 0x08C
  int32_t dWaveWt;       // 0x090
  int32_t dWaveSz;       // 0x094
  int32_t dWaveSp;       // 0x098
  int32_t dWaveMd;       // 0x09C
  int32_t dTilXSp;       // 0x0A0
  int32_t dTilYSp;       // 0x0A4
  int32_t dDwSize;       // 0x0A8
  int32_t dLineIv;       // 0x0AC
  int32_t dGapSz;        // 0x0B0
  int32_t dBlend;        // 0x0B4
  float dZoom;           // 0x0B8
  int32_t dDrawFn;       // 0x0BC
  int32_t dBMPID;        // 0x0C0
  int32_t sheetCols;     // 0x0C4
  int32_t cellW;         // 0x0C8
  int32_t cellH;         // 0x0CC
  int32_t motionMode;    // 0x0D0
  float cXadd;           // 0x0D4
  float cYadd;           // 0x0D8
  float cZadd;           // 0x0DC
  int32_t reserved0E0;   // 0x0E0 never read; kept and saved as stored
  int32_t reserved0E4;   // 0x0E4 never read; kept and saved as stored
  float f[12];           // 0x0E8 f0..f11
  int32_t programEvent;  // 0x118
  int32_t pc;            // 0x11C
  int32_t cRetVal;       // 0x120
  int32_t attachFrame;   // 0x124
  int32_t cAnmCnt;       // 0x128
  int32_t cHitEvt;       // 0x12C
  int32_t cHitX1;        // 0x130
  int32_t cHitY1;        // 0x134
  int32_t cHitX2;        // 0x138
  int32_t cHitY2;        // 0x13C
  int32_t cScrCnt;       // 0x140
  int32_t cNowFlg;       // 0x144
  int32_t b[64];         // 0x148 b0..b63
  int32_t i[64];         // 0x248 i0..i63
  int32_t l[32];         // 0x348 l0..l31
  int32_t reserved3C8;   // 0x3C8 never read; kept and saved as stored
  char drawText[12];     // 0x3CC Shift-JIS, byte 11 forced to 0 before use
  int32_t centerX;       // 0x3D8
  int32_t centerY;       // 0x3DC
  int32_t dDrawX1;       // 0x3E0
  int32_t dDrawY1;       // 0x3E4
  int32_t dDrawX2;       // 0x3E8
  int32_t dDrawY2;       // 0x3EC
  float cXaddcp;         // 0x3F0
  float cYaddcp;         // 0x3F4
  float dXdwpos;         // 0x3F8
  float dYdwpos;         // 0x3FC
};

// One program line: an opcode into CommandTable and four operands, passed as they stand.
struct ScriptLine {
  int32_t opcode;
  int32_t A1;
  int32_t A2;
  int32_t A3;
  int32_t A4;
};

// A program: 50 lines from body byte 0; the last 24 bytes of the body are not part of it.
struct ProgramBody {
  ScriptLine lines[Event::ProgramLines];
  uint8_t tail[24];
};

// Kind 5: a range of entries to take from another event data file at load time.
struct IncludePlaceholder {
  int32_t first;
  int32_t count;
  uint8_t unused[888];
  char name[128];  // CP932; used up to its first 0 byte or all 128 bytes
};

// An animation definition: animEnd[k] is the last frame of animation k.
inline constexpr int kAnimEndCount = 252;
struct AnimDefinition {
  int32_t unused[4];
  int32_t animEnd[kAnimEndCount];
};

namespace Event {

// Kinds 15 and 16: a particle emitter. Authored in the event data file and saved as it stands in
// memory, so every offset is part of both formats. Hundredths and ten-thousandths are integers;
// the fields the emitter code writes as it runs start from whatever the file holds. The record sits
// in Event:: because the emitter's own routines are the namespace Emitter::.
struct Emitter {
  // The place of the particle array's reference in the files. The arrays themselves live in the
  // particle store (core/particle_store.h), keyed by the entry's index; this word stays as stored.
  uint32_t particles;       // 0x000
  // sizes of the arrays and of a particle's life
  int32_t capacity;         // 0x004
  int32_t trailLength;      // 0x008
  int32_t lifetime;         // 0x00C
  // bursts and the spawn box
  int32_t burstCount;       // 0x010
  int32_t burstInterval;    // 0x014
  int32_t spawnX;           // 0x018
  int32_t spawnY;           // 0x01C
  int32_t spawnRangeX;      // 0x020
  int32_t spawnOffsetX;     // 0x024
  int32_t spawnRangeY;      // 0x028
  int32_t spawnOffsetY;     // 0x02C
  // start direction and speed
  int32_t direction;        // 0x030
  int32_t directionRange;   // 0x034
  int32_t directionOffset;  // 0x038
  int32_t speed;            // 0x03C
  int32_t speedRange;       // 0x040
  int32_t speedOffset;      // 0x044
  // homing
  int32_t homeStepX;        // 0x048
  int32_t homeStepY;        // 0x04C
  // colours
  int32_t red;              // 0x050
  int32_t green;            // 0x054
  int32_t blue;             // 0x058
  int32_t reserved1;        // 0x05C authored, never read
  int32_t reserved2;        // 0x060 authored, never read
  int32_t red2;             // 0x064
  int32_t green2;           // 0x068
  int32_t blue2;            // 0x06C
  // motion
  int32_t turnRate;         // 0x070
  int32_t speedChange;      // 0x074
  int32_t jitterRangeX;     // 0x078
  int32_t jitterOffsetX;    // 0x07C
  int32_t jitterRangeY;     // 0x080
  int32_t jitterOffsetY;    // 0x084
  int32_t windRangeX;       // 0x088
  int32_t windOffsetX;      // 0x08C
  int32_t windRangeY;       // 0x090
  int32_t windOffsetY;      // 0x094
  int32_t timeScalePercent; // 0x098
  int32_t accelY;           // 0x09C
  int32_t accelX;           // 0x0A0
  // ring polygon of the ring draw types; motion and draw table indices; linked events
  int32_t ringSegments;     // 0x0A4
  int32_t ringSegmentStep;  // 0x0A8
  int32_t motionType;       // 0x0AC
  int32_t drawType;         // 0x0B0
  int32_t anchor;           // 0x0B4
  int32_t homingTarget;     // 0x0B8
  // burst state
  int32_t burstTimer;       // 0x0BC
  int32_t oneShot;          // 0x0C0
  int32_t liveCount;        // 0x0C4
  int32_t blinkMode;        // 0x0C8
  // work fields of the first-use set-up and the frame
  float trailStepRed;       // 0x0CC
  float trailStepGreen;     // 0x0D0
  float trailStepBlue;      // 0x0D4
  int32_t drawOffsetX;      // 0x0D8
  int32_t drawOffsetY;      // 0x0DC
  float timeScale;          // 0x0E0
  int32_t windX;            // 0x0E4
  int32_t windY;            // 0x0E8
  float ageStepRed;         // 0x0EC
  float ageStepGreen;       // 0x0F0
  float ageStepBlue;        // 0x0F4
  // sprite template (the name the data gives it is a C++ keyword); ring spawn
  int32_t template_;        // 0x0F8
  int32_t ringSpawn;        // 0x0FC
  int32_t ringRadiusMax;    // 0x100
  int32_t ringRadiusMin;    // 0x104
  int32_t ringAngle;        // 0x108
  int32_t ringAngleStep;    // 0x10C
  int32_t ringAngleStepEach;// 0x110
  int32_t ringAngleRange;   // 0x114
  int32_t ringAngleOffset;  // 0x118
  // fan
  int32_t fanStep;          // 0x11C
  int32_t fanMode;          // 0x120
  // tile collisions
  int32_t collisionMap;     // 0x124
  int32_t solidLow;         // 0x128
  int32_t solidHigh;        // 0x12C
  int32_t bouncePercent;    // 0x130
  int32_t collisionKill;    // 0x134
  // borrowed particles, clip
  int32_t sourceEmitter;    // 0x138
  int32_t useClip;          // 0x13C
  int32_t clipX1;           // 0x140
  int32_t clipY1;           // 0x144
  int32_t clipX2;           // 0x148
  int32_t clipY2;           // 0x14C
  // first-use state and the working clip
  int32_t prepared;         // 0x150
  int32_t workClipX1;       // 0x154
  int32_t workClipY1;       // 0x158
  int32_t workClipX2;       // 0x15C
  int32_t workClipY2;       // 0x160
  // sprite draw types, radial spawn, scripted motion, fades
  int32_t spriteAngleFlags; // 0x164
  int32_t radial;           // 0x168
  int32_t motionProgram;    // 0x16C
  int32_t alphaFade;        // 0x170
  int32_t alphaStart;       // 0x174
  int32_t alphaEnd;         // 0x178
  float trailStepAlpha;     // 0x17C
  float ageStepAlpha;       // 0x180
  // wind bounds, 3D filters, centred fans and rings, culling
  int32_t windLimitX;       // 0x184
  int32_t windLimitY;       // 0x188
  int32_t minFilterLinear;  // 0x18C
  int32_t magFilterLinear;  // 0x190
  int32_t fanCentred;       // 0x194
  int32_t ringCentred;      // 0x198
  int32_t cullOutside;      // 0x19C
  int32_t cullMargin;       // 0x1A0
  // steering clamps, per-particle steps, aim, anchor compensation
  int32_t speedMax;         // 0x1A4
  int32_t speedMin;         // 0x1A8
  int32_t speedStep;        // 0x1AC
  int32_t fanPreStep;       // 0x1B0
  int32_t aimTarget;        // 0x1B4
  int32_t anchorCompensate; // 0x1B8
  // links fired at spawn and at expiry
  int32_t spawnLink;        // 0x1BC
  int32_t spawnLinkBurst;   // 0x1C0
  int32_t spawnLinkFlags;   // 0x1C4
  int32_t expireLink;       // 0x1C8
  int32_t expireLinkBurst;  // 0x1CC
  int32_t expireLinkFlags;  // 0x1D0
  // update cursor and the previous draw offset
  int32_t cursor;           // 0x1D4
  int32_t prevDrawOffsetX;  // 0x1D8
  int32_t prevDrawOffsetY;  // 0x1DC
  // zoom fade and spin
  int32_t zoomFade;         // 0x1E0
  int32_t zoomStart;        // 0x1E4
  int32_t zoomEnd;          // 0x1E8
  float trailStepZoom;      // 0x1EC
  float ageStepZoom;        // 0x1F0
  int32_t spinRate;         // 0x1F4
  uint8_t rest[0x208];      // 0x1F8 not the emitter's: carried unchanged
};

}  // namespace Event

union EventBody {
  ObjectRecord obj;
  Event::Emitter emitter;
  ProgramBody program;
  IncludePlaceholder include;
  AnimDefinition anim;
  int32_t words[Event::BodySize / 4];   // data holder view, and the generic word access
  float floats[Event::BodySize / 4];
  uint8_t bytes[Event::BodySize];
};

struct EventEntry {
  int32_t EventState;
  EventBody body;
  int32_t EventKind;
};

static_assert(sizeof(ObjectRecord) == 1024);
static_assert(sizeof(ProgramBody) == 1024);
static_assert(sizeof(IncludePlaceholder) == 1024);
static_assert(sizeof(AnimDefinition) == 1024);
static_assert(sizeof(EventBody) == 1024);
static_assert(sizeof(ScriptLine) == 20);
static_assert(sizeof(EventEntry) == 1032);
static_assert(offsetof(EventEntry, EventState) == 0);
static_assert(offsetof(EventEntry, body) == 4);
static_assert(offsetof(EventEntry, EventKind) == 1028);

static_assert(offsetof(ScriptLine, opcode) == 0);
static_assert(offsetof(ScriptLine, A1) == 4);
static_assert(offsetof(ScriptLine, A2) == 8);
static_assert(offsetof(ScriptLine, A3) == 12);
static_assert(offsetof(ScriptLine, A4) == 16);
static_assert(offsetof(ProgramBody, tail) == 1000);
static_assert(offsetof(IncludePlaceholder, first) == 0);
static_assert(offsetof(IncludePlaceholder, count) == 4);
static_assert(offsetof(IncludePlaceholder, name) == 896);
static_assert(offsetof(AnimDefinition, animEnd) == 16);
static_assert(sizeof(Event::Emitter) == 1024);

#define TOVEK_AT(field, off) static_assert(offsetof(ObjectRecord, field) == (off), #field)
TOVEK_AT(cInitX, 0x000);
TOVEK_AT(cInitY, 0x004);
TOVEK_AT(initZ, 0x008);
TOVEK_AT(cHitRan, 0x00C);
TOVEK_AT(cParent, 0x010);
TOVEK_AT(cMAngle, 0x014);
TOVEK_AT(cMSpeed, 0x018);
TOVEK_AT(layerLink, 0x01C);
TOVEK_AT(dLayer, 0x020);
TOVEK_AT(cHitDir, 0x024);
TOVEK_AT(cActEvt, 0x028);
TOVEK_AT(waveSign, 0x02C);
TOVEK_AT(fxPhase, 0x030);
TOVEK_AT(tileScrollX, 0x034);
TOVEK_AT(tileScrollY, 0x038);
TOVEK_AT(cDataCp, 0x03C);
TOVEK_AT(prevAnim, 0x040);
TOVEK_AT(cXpos, 0x044);
TOVEK_AT(cYpos, 0x048);
TOVEK_AT(cZpos, 0x04C);
TOVEK_AT(cXnpos, 0x050);
TOVEK_AT(cYnpos, 0x054);
TOVEK_AT(cZnpos, 0x058);
TOVEK_AT(dSXsiz, 0x05C);
TOVEK_AT(dSYsiz, 0x060);
TOVEK_AT(initSrcX1, 0x064);
TOVEK_AT(initSrcY1, 0x068);
TOVEK_AT(initSrcX2, 0x06C);
TOVEK_AT(initSrcY2, 0x070);
TOVEK_AT(animDef, 0x074);
TOVEK_AT(cNowAnm, 0x078);
TOVEK_AT(cNowFrm, 0x07C);
TOVEK_AT(cAnimSp, 0x080);
TOVEK_AT(dAngle, 0x084);
TOVEK_AT(dDwType, 0x088);
TOVEK_AT(dFallSp, 0x08C);
TOVEK_AT(dWaveWt, 0x090);
TOVEK_AT(dWaveSz, 0x094);
TOVEK_AT(dWaveSp, 0x098);
TOVEK_AT(dWaveMd, 0x09C);
TOVEK_AT(dTilXSp, 0x0A0);
TOVEK_AT(dTilYSp, 0x0A4);
TOVEK_AT(dDwSize, 0x0A8);
TOVEK_AT(dLineIv, 0x0AC);
TOVEK_AT(dGapSz, 0x0B0);
TOVEK_AT(dBlend, 0x0B4);
TOVEK_AT(dZoom, 0x0B8);
TOVEK_AT(dDrawFn, 0x0BC);
TOVEK_AT(dBMPID, 0x0C0);
TOVEK_AT(sheetCols, 0x0C4);
TOVEK_AT(cellW, 0x0C8);
TOVEK_AT(cellH, 0x0CC);
TOVEK_AT(motionMode, 0x0D0);
TOVEK_AT(cXadd, 0x0D4);
TOVEK_AT(cYadd, 0x0D8);
TOVEK_AT(cZadd, 0x0DC);
TOVEK_AT(reserved0E0, 0x0E0);
TOVEK_AT(reserved0E4, 0x0E4);
TOVEK_AT(f, 0x0E8);
TOVEK_AT(programEvent, 0x118);
TOVEK_AT(pc, 0x11C);
TOVEK_AT(cRetVal, 0x120);
TOVEK_AT(attachFrame, 0x124);
TOVEK_AT(cAnmCnt, 0x128);
TOVEK_AT(cHitEvt, 0x12C);
TOVEK_AT(cHitX1, 0x130);
TOVEK_AT(cHitY1, 0x134);
TOVEK_AT(cHitX2, 0x138);
TOVEK_AT(cHitY2, 0x13C);
TOVEK_AT(cScrCnt, 0x140);
TOVEK_AT(cNowFlg, 0x144);
TOVEK_AT(b, 0x148);
TOVEK_AT(i, 0x248);
TOVEK_AT(l, 0x348);
TOVEK_AT(reserved3C8, 0x3C8);
TOVEK_AT(drawText, 0x3CC);
TOVEK_AT(centerX, 0x3D8);
TOVEK_AT(centerY, 0x3DC);
TOVEK_AT(dDrawX1, 0x3E0);
TOVEK_AT(dDrawY1, 0x3E4);
TOVEK_AT(dDrawX2, 0x3E8);
TOVEK_AT(dDrawY2, 0x3EC);
TOVEK_AT(cXaddcp, 0x3F0);
TOVEK_AT(cYaddcp, 0x3F4);
TOVEK_AT(dXdwpos, 0x3F8);
TOVEK_AT(dYdwpos, 0x3FC);
#undef TOVEK_AT

#define TOVEK_EM(field, off) static_assert(offsetof(Event::Emitter, field) == (off), #field)
TOVEK_EM(particles, 0x000);
TOVEK_EM(capacity, 0x004);
TOVEK_EM(trailLength, 0x008);
TOVEK_EM(lifetime, 0x00C);
TOVEK_EM(burstCount, 0x010);
TOVEK_EM(burstInterval, 0x014);
TOVEK_EM(spawnX, 0x018);
TOVEK_EM(spawnY, 0x01C);
TOVEK_EM(spawnRangeX, 0x020);
TOVEK_EM(spawnOffsetX, 0x024);
TOVEK_EM(spawnRangeY, 0x028);
TOVEK_EM(spawnOffsetY, 0x02C);
TOVEK_EM(direction, 0x030);
TOVEK_EM(directionRange, 0x034);
TOVEK_EM(directionOffset, 0x038);
TOVEK_EM(speed, 0x03C);
TOVEK_EM(speedRange, 0x040);
TOVEK_EM(speedOffset, 0x044);
TOVEK_EM(homeStepX, 0x048);
TOVEK_EM(homeStepY, 0x04C);
TOVEK_EM(red, 0x050);
TOVEK_EM(green, 0x054);
TOVEK_EM(blue, 0x058);
TOVEK_EM(reserved1, 0x05C);
TOVEK_EM(reserved2, 0x060);
TOVEK_EM(red2, 0x064);
TOVEK_EM(green2, 0x068);
TOVEK_EM(blue2, 0x06C);
TOVEK_EM(turnRate, 0x070);
TOVEK_EM(speedChange, 0x074);
TOVEK_EM(jitterRangeX, 0x078);
TOVEK_EM(jitterOffsetX, 0x07C);
TOVEK_EM(jitterRangeY, 0x080);
TOVEK_EM(jitterOffsetY, 0x084);
TOVEK_EM(windRangeX, 0x088);
TOVEK_EM(windOffsetX, 0x08C);
TOVEK_EM(windRangeY, 0x090);
TOVEK_EM(windOffsetY, 0x094);
TOVEK_EM(timeScalePercent, 0x098);
TOVEK_EM(accelY, 0x09C);
TOVEK_EM(accelX, 0x0A0);
TOVEK_EM(ringSegments, 0x0A4);
TOVEK_EM(ringSegmentStep, 0x0A8);
TOVEK_EM(motionType, 0x0AC);
TOVEK_EM(drawType, 0x0B0);
TOVEK_EM(anchor, 0x0B4);
TOVEK_EM(homingTarget, 0x0B8);
TOVEK_EM(burstTimer, 0x0BC);
TOVEK_EM(oneShot, 0x0C0);
TOVEK_EM(liveCount, 0x0C4);
TOVEK_EM(blinkMode, 0x0C8);
TOVEK_EM(trailStepRed, 0x0CC);
TOVEK_EM(trailStepGreen, 0x0D0);
TOVEK_EM(trailStepBlue, 0x0D4);
TOVEK_EM(drawOffsetX, 0x0D8);
TOVEK_EM(drawOffsetY, 0x0DC);
TOVEK_EM(timeScale, 0x0E0);
TOVEK_EM(windX, 0x0E4);
TOVEK_EM(windY, 0x0E8);
TOVEK_EM(ageStepRed, 0x0EC);
TOVEK_EM(ageStepGreen, 0x0F0);
TOVEK_EM(ageStepBlue, 0x0F4);
TOVEK_EM(template_, 0x0F8);
TOVEK_EM(ringSpawn, 0x0FC);
TOVEK_EM(ringRadiusMax, 0x100);
TOVEK_EM(ringRadiusMin, 0x104);
TOVEK_EM(ringAngle, 0x108);
TOVEK_EM(ringAngleStep, 0x10C);
TOVEK_EM(ringAngleStepEach, 0x110);
TOVEK_EM(ringAngleRange, 0x114);
TOVEK_EM(ringAngleOffset, 0x118);
TOVEK_EM(fanStep, 0x11C);
TOVEK_EM(fanMode, 0x120);
TOVEK_EM(collisionMap, 0x124);
TOVEK_EM(solidLow, 0x128);
TOVEK_EM(solidHigh, 0x12C);
TOVEK_EM(bouncePercent, 0x130);
TOVEK_EM(collisionKill, 0x134);
TOVEK_EM(sourceEmitter, 0x138);
TOVEK_EM(useClip, 0x13C);
TOVEK_EM(clipX1, 0x140);
TOVEK_EM(clipY1, 0x144);
TOVEK_EM(clipX2, 0x148);
TOVEK_EM(clipY2, 0x14C);
TOVEK_EM(prepared, 0x150);
TOVEK_EM(workClipX1, 0x154);
TOVEK_EM(workClipY1, 0x158);
TOVEK_EM(workClipX2, 0x15C);
TOVEK_EM(workClipY2, 0x160);
TOVEK_EM(spriteAngleFlags, 0x164);
TOVEK_EM(radial, 0x168);
TOVEK_EM(motionProgram, 0x16C);
TOVEK_EM(alphaFade, 0x170);
TOVEK_EM(alphaStart, 0x174);
TOVEK_EM(alphaEnd, 0x178);
TOVEK_EM(trailStepAlpha, 0x17C);
TOVEK_EM(ageStepAlpha, 0x180);
TOVEK_EM(windLimitX, 0x184);
TOVEK_EM(windLimitY, 0x188);
TOVEK_EM(minFilterLinear, 0x18C);
TOVEK_EM(magFilterLinear, 0x190);
TOVEK_EM(fanCentred, 0x194);
TOVEK_EM(ringCentred, 0x198);
TOVEK_EM(cullOutside, 0x19C);
TOVEK_EM(cullMargin, 0x1A0);
TOVEK_EM(speedMax, 0x1A4);
TOVEK_EM(speedMin, 0x1A8);
TOVEK_EM(speedStep, 0x1AC);
TOVEK_EM(fanPreStep, 0x1B0);
TOVEK_EM(aimTarget, 0x1B4);
TOVEK_EM(anchorCompensate, 0x1B8);
TOVEK_EM(spawnLink, 0x1BC);
TOVEK_EM(spawnLinkBurst, 0x1C0);
TOVEK_EM(spawnLinkFlags, 0x1C4);
TOVEK_EM(expireLink, 0x1C8);
TOVEK_EM(expireLinkBurst, 0x1CC);
TOVEK_EM(expireLinkFlags, 0x1D0);
TOVEK_EM(cursor, 0x1D4);
TOVEK_EM(prevDrawOffsetX, 0x1D8);
TOVEK_EM(prevDrawOffsetY, 0x1DC);
TOVEK_EM(zoomFade, 0x1E0);
TOVEK_EM(zoomStart, 0x1E4);
TOVEK_EM(zoomEnd, 0x1E8);
TOVEK_EM(trailStepZoom, 0x1EC);
TOVEK_EM(ageStepZoom, 0x1F0);
TOVEK_EM(spinRate, 0x1F4);
TOVEK_EM(rest, 0x1F8);
#undef TOVEK_EM
