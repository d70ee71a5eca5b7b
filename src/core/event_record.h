// One entry of the event table as it is stored in event data and save files: a state word, a 1024-byte
// body and a kind word. The body is read through the view its use calls for (object record, program,
// include placeholder, animation definition, raw data words). Every offset below is a file format.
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

union EventBody {
  ObjectRecord obj;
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
