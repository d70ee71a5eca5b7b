/*
 * Gives scripts numbered access to engine state through two parallel tables of plain function
 * pointers, one for reading and one for writing. Fill first puts a harmless default in every slot
 * and then overwrites the slots that have behaviour, so the build functions must run before Get
 * and Set reach any data. A script access turns an event index into a record and a slot into an
 * accessor, which then works on that record, on the shared Engine globals or on the running
 * event's entry. Values come in as floats and go out as doubles. The slot names form a separate
 * table, fixed at compile time and independent of the accessors.
 */
#include "core/variables.h"

#include <cstddef>
#include <utility>

#include "core/event_table.h"
#include "core/globals.h"
#include "core/numeric.h"

namespace Var {

// ---------------------------------------------------------------------------------------------------
// Names.

namespace {

// Ties a slot number to its display name. Slot 3 has no entry in the list below, so its name stays
// "---" even though it has both a getter and a setter.
struct NamedSlot {
  int slot;
  const char* name;
};

// Slots 1..68, then the input and system slots; the arrays are named from their slot below.
constexpr NamedSlot kNamed[] = {
    {1, "cRetVal"},  {2, "cAnmCnt"},  {4, "cNowFlg"},  {5, "cHitEvt"},  {6, "cScrCnt"},  {7, "dHalfAB"},
    {8, "cNowSt"},   {9, "cEvtID"},   {10, "cXpos"},   {11, "cYpos"},   {12, "cZpos"},   {13, "cXnpos"},
    {14, "cYnpos"},  {15, "cZnpos"},  {16, "dSXsiz"},  {17, "dSYsiz"},  {18, "cXadd"},   {19, "cYadd"},
    {20, "cZadd"},   {21, "cNowAnm"}, {22, "cNowFrm"}, {23, "cAnimSp"}, {24, "dAngle"},  {25, "dDwType"},
    {26, "dFallSp"}, {27, "dWaveWt"}, {28, "dWaveSz"}, {29, "dWaveSp"}, {30, "dWaveMd"}, {31, "dTilXSp"},
    {32, "dTilYSp"}, {33, "dDwSize"}, {34, "dLineIv"}, {35, "dGapSz"},  {36, "dBlend"},  {37, "dZoom"},
    {38, "cXaddcp"}, {39, "cYaddcp"}, {40, "dXdwpos"}, {41, "dYdwpos"}, {42, "dDrawFn"}, {43, "cHitX1"},
    {44, "cHitY1"},  {45, "cHitX2"},  {46, "cHitY2"},  {47, "cCentX"},  {48, "cCentY"},  {49, "cCentnX"},
    {50, "cCentnY"}, {51, "dCentdX"}, {52, "dCentdY"}, {53, "cMAngle"}, {54, "cMSpeed"}, {55, "cParID"},
    {56, "dLayer"},  {57, "dBMPID"},  {58, "cHitDir"}, {59, "cParent"}, {60, "cHitRan"}, {61, "dDrawX1"},
    {62, "dDrawY1"}, {63, "dDrawX2"}, {64, "dDrawY2"}, {65, "cDataCp"}, {66, "cInitX"},  {67, "cInitY"},
    {68, "cActEvt"},
    {70, "sMse_LC"}, {71, "sMse_RC"}, {72, "sMse_LP"}, {73, "sMse_RP"}, {74, "sMse_LD"}, {75, "sMse_RD"},
    {76, "sMse_X"},  {77, "sMse_Y"},  {78, "sMse_IS"},
    {80, "sKArJ_U"}, {81, "sKArJ_R"}, {82, "sKArJ_D"}, {83, "sKArJ_L"}, {84, "sKeyJSp"}, {85, "sKJB1Sh"},
    {86, "sKJB2_Z"}, {87, "sKJB3_X"}, {88, "sKJB4_C"},
    {89, "sSleepW"}, {90, "sFpsDat"}, {91, "sRfMode"}, {92, "sScrOut"}, {93, "sRefrsh"}, {94, "sScene"},
    {95, "sFrmSkp"}, {96, "sLoadIf"}, {97, "sHitCom"}, {98, "sSleepT"}, {99, "s3DFlg"},
    {600, "sKArwU"}, {601, "sKArwR"}, {602, "sKArwD"}, {603, "sKArwL"}, {604, "sKeySp"}, {605, "sKeySh"},
    {606, "sKey_Z"}, {607, "sKey_X"}, {608, "sKey_C"},
    {610, "sJ1_U"},  {611, "sJ1_R"},  {612, "sJ1_D"},  {613, "sJ1_L"},  {615, "sJ1_B1"}, {616, "sJ1_B2"},
    {617, "sJ1_B3"}, {618, "sJ1_B4"}, {619, "sJ1_BNO"},
    {620, "sJ2_U"},  {621, "sJ2_R"},  {622, "sJ2_D"},  {623, "sJ2_L"},  {625, "sJ2_B1"}, {626, "sJ2_B2"},
    {627, "sJ2_B3"}, {628, "sJ2_B4"}, {629, "sJ2_BNO"},
    {630, "sScreen"}, {631, "sReload"}, {632, "sColor"}, {633, "sSndVol"}, {634, "sAudVol"},
    {640, "sJ1P_X"}, {641, "sJ1P_Y"}, {642, "sJ1P_Z"}, {643, "sJ1R_X"}, {644, "sJ1R_Y"}, {645, "sJ1R_Z"},
    {646, "sJ1SL1"}, {647, "sJ1SL2"}, {648, "sJ1PV1"}, {649, "sJ1PV2"},
    {650, "sJ2P_X"}, {651, "sJ2P_Y"}, {652, "sJ2P_Z"}, {653, "sJ2R_X"}, {654, "sJ2R_Y"}, {655, "sJ2R_Z"},
    {656, "sJ2SL1"}, {657, "sJ2SL2"}, {658, "sJ2PV1"}, {659, "sJ2PV2"},
    {660, "sTr_U"},  {661, "sTr_R"},  {662, "sTr_D"},  {663, "sTr_L"},  {664, "sTrSp"},  {665, "sTrB1Sh"},
    {666, "sTrB2_Z"}, {667, "sTrB3_X"}, {668, "sTrB4_C"},
    {670, "sCt_U"},  {671, "sCt_R"},  {672, "sCt_D"},  {673, "sCt_L"},  {674, "sCtSp"},  {675, "sCtB1Sh"},
    {676, "sCtB2_Z"}, {677, "sCtB3_X"}, {678, "sCtB4_C"},
};

// The array starts zeroed and at most 7 characters are copied, so the eighth byte stays 0. NameOf
// relies on that terminator when it hands the array out as a C string.
constexpr Name MakeName(const char* s) {
  Name n{};
  for (int k = 0; k < 7 && s[k] != 0; ++k) n[k] = s[k];
  return n;
}

// Writes the index without a leading zero: 'g' with 7 gives "g7", with 42 gives "g42". There is
// room for two digits only, so k must stay within 0..99.
constexpr Name ArrayName(char letter, int k) {
  Name n{};
  n[0] = letter;
  if (k >= 10) {
    n[1] = static_cast<char>('0' + k / 10);
    n[2] = static_cast<char>('0' + k % 10);
  } else {
    n[1] = static_cast<char>('0' + k);
  }
  return n;
}

// Order matters: the "---" filler goes in first, and the listed names and array names then replace
// it. The filler starts at slot 1, which leaves slot 0 all zeros. The last array block ends at 500
// + 99 = 599, just below the key names at 600.
constexpr std::array<Name, kSlotCount> MakeNameTable() {
  std::array<Name, kSlotCount> t{};
  for (int s = 1; s < kSlotCount; ++s) t[s] = MakeName("---");
  for (const NamedSlot& n : kNamed) t[n.slot] = MakeName(n.name);
  for (int k = 0; k < 64; ++k) t[100 + k] = ArrayName('b', k);
  for (int k = 0; k < 64; ++k) t[200 + k] = ArrayName('i', k);
  for (int k = 0; k < 32; ++k) t[300 + k] = ArrayName('l', k);
  for (int k = 0; k < 12; ++k) t[400 + k] = ArrayName('f', k);
  for (int k = 0; k < 100; ++k) t[500 + k] = ArrayName('g', k);
  return t;
}

}  // namespace

// constinit forces evaluation at compile time, so the names are usable before any start-up code
// runs, and a slot number outside the table in kNamed stops the build instead of writing out of
// bounds.
constinit const std::array<Name, kSlotCount> VarNameTable = MakeNameTable();

// Both tables start as null pointers and stay so until their build function runs; Get and Set test
// for that.
Getter VarGetTable[kSlotCount] = {};
Setter VarSetTable[kSlotCount] = {};

double GetZero(ObjectRecord&) { return 0.0; }
void NoOpSet(ObjectRecord&, float) {}

// ---------------------------------------------------------------------------------------------------
// Accessors. Each is one load or store; the typing rule (int fields take the float truncated toward
// zero, x86-style) lives in Num::TruncToInt.

namespace {

using Engine::PadTable;

inline int32_t Trunc(float v) { return Num::TruncToInt(v); }
// Any non-zero value counts as set, negative ones included, so the result of OR-ing several
// sources can be passed in directly.
inline double Flag(int32_t v) { return v != 0 ? 1.0 : 0.0; }

// Plain event fields.
template <int32_t ObjectRecord::*F>
double GetInt(ObjectRecord& r) { return r.*F; }
// The field is a template argument because the tables hold bare function pointers, which can carry
// no state; each field therefore gets a function of its own.
template <int32_t ObjectRecord::*F>
void SetInt(ObjectRecord& r, float v) { r.*F = Trunc(v); }
template <float ObjectRecord::*F>
double GetFloat(ObjectRecord& r) { return r.*F; }
template <float ObjectRecord::*F>
void SetFloat(ObjectRecord& r, float v) { r.*F = v; }

// The per-event arrays and the globals.
template <size_t K> double GetB(ObjectRecord& r) { return r.b[K]; }
// K is not checked here. The index ranges come from FillArrays, whose counts have to fit the
// arrays in the record.
template <size_t K> void SetB(ObjectRecord& r, float v) { r.b[K] = Trunc(v); }
template <size_t K> double GetI(ObjectRecord& r) { return r.i[K]; }
template <size_t K> void SetI(ObjectRecord& r, float v) { r.i[K] = Trunc(v); }
template <size_t K> double GetL(ObjectRecord& r) { return r.l[K]; }
template <size_t K> void SetL(ObjectRecord& r, float v) { r.l[K] = Trunc(v); }
template <size_t K> double GetF(ObjectRecord& r) { return r.f[K]; }
// Stored without truncation, unlike the b, i and l arrays: 2.75 written to slot 400 keeps its
// fraction, while the same write to slot 200 stores 2.
template <size_t K> void SetF(ObjectRecord& r, float v) { r.f[K] = v; }
template <size_t K> double GetG(ObjectRecord&) { return Engine::GlobalVars[K]; }
// The record is ignored: all events share one set of g variables, so a write made through one
// event is seen by the others.
template <size_t K> void SetG(ObjectRecord&, float v) { Engine::GlobalVars[K] = Trunc(v); }

// Engine globals: read as they are, read as 1/0, stored truncated.
// Each is named by its member of Engine::Globals.
using IntGlobal = int32_t Engine::Globals::*;
using FloatGlobal = float Engine::Globals::*;
template <IntGlobal G> double GetGlobal(ObjectRecord&) { return Engine::g.*G; }
template <FloatGlobal G> double GetGlobalF(ObjectRecord&) { return Engine::g.*G; }
template <IntGlobal G> double GetGlobalFlag(ObjectRecord&) { return Flag(Engine::g.*G); }
template <IntGlobal G> void SetGlobal(ObjectRecord&, float v) { Engine::g.*G = Trunc(v); }
template <FloatGlobal G> void SetGlobalF(ObjectRecord&, float v) { Engine::g.*G = v; }
// Truncation comes before the test, so 0.5 stores 0 while -1 stores 1.
template <IntGlobal G> void SetGlobalFlag(ObjectRecord&, float v) { Engine::g.*G = Trunc(v) != 0 ? 1 : 0; }
// Gives 1 only while the field is exactly 1; 2 or more reads as 0, as does 0 itself. Slots
// 660..668 use it on the same fields that slots 670..678 return unchanged.
template <IntGlobal G> double GetPressedNow(ObjectRecord&) { return Engine::g.*G == 1 ? 1.0 : 0.0; }

// Slot 3: the top of the initial source rectangle; its bottom moves with it, keeping the height.
double GetInitSrcY1(ObjectRecord& r) { return r.initSrcY1; }
// The bottom has to be moved first, because the shift is measured from the old top. With top 10
// and bottom 42, writing 20 gives a shift of 10, so the bottom becomes 52 and the height stays 32.
// The Wrap helpers keep extreme script values away from signed overflow, which is undefined in
// C++.
void SetInitSrcY1(ObjectRecord& r, float v) {
  const int32_t top = Trunc(v);
  r.initSrcY2 = Num::WrapAdd(r.initSrcY2, Num::WrapSub(top, r.initSrcY1));
  r.initSrcY1 = top;
}

// Slots 8, 9 and 55 take the event from the running-event index, never from the record.
double GetNowSt(ObjectRecord&) {
  // With no entry at the running index the read gives 0, and the setter below drops the write.
  const EventEntry* e = Event::At(Engine::cEvtID);
  return e ? e->EventState : 0.0;
}
void SetNowSt(ObjectRecord&, float v) {
  if (EventEntry* e = Event::At(Engine::cEvtID)) e->EventState = Trunc(v);
}
double GetEvtID(ObjectRecord&) { return Engine::cEvtID; }
// cParent is an offset from the running event, not an absolute index: -2 while event 10 runs reads
// as 8. Slot 59 gives the bare offset.
double GetParID(ObjectRecord& r) { return Num::WrapAdd(r.cParent, Engine::cEvtID); }

// The centres: the hot-spot offset plus a position, in single precision as the fields are.
double GetCentX(ObjectRecord& r) { return static_cast<float>(r.centerX) + r.cXpos; }
double GetCentY(ObjectRecord& r) { return static_cast<float>(r.centerY) + r.cYpos; }
double GetCentnX(ObjectRecord& r) { return static_cast<float>(r.centerX) + r.cXnpos; }
double GetCentnY(ObjectRecord& r) { return static_cast<float>(r.centerY) + r.cYnpos; }
double GetCentdX(ObjectRecord& r) { return static_cast<float>(r.centerX) + r.dXdwpos; }
double GetCentdY(ObjectRecord& r) { return static_cast<float>(r.centerY) + r.dYdwpos; }

// Mouse.
void SetMouseX(ObjectRecord&, float v) {
  // The new coordinate is stored before the hook is called, because the hook gets both coordinates
  // and the other one comes from its last stored value. Without a hook only the variables change.
  Engine::sMse_X = Trunc(v);
  if (Engine::moveCursor) Engine::moveCursor(Engine::sMse_X, Engine::sMse_Y);
}
void SetMouseY(ObjectRecord&, float v) {
  Engine::sMse_Y = Trunc(v);
  if (Engine::moveCursor) Engine::moveCursor(Engine::sMse_X, Engine::sMse_Y);
}
void SetMouseClip(ObjectRecord&, float v) {
  const bool confine = Trunc(v) != 0;
  if (Engine::clipCursor) Engine::clipCursor(confine);
  // Recorded even when no clip hook is installed, since slot 78 reads its answer from this field.
  Engine::cursorClipped = confine ? 1 : 0;
}

// Combined inputs: replay flag, key, pad 1.
double GetCombU(ObjectRecord&) {
  // The bitwise OR merges integers of any non-zero value with a comparison result, and Flag
  // reduces the outcome to 1 or 0. Negative Y is up and positive Y is down; no dead zone is
  // applied here, so a deflection of 1 already counts.
  return Flag(Engine::ReplayInput[Engine::ReplayUp] | Engine::sKArwU | (PadTable[1].Y < 0));
}
double GetCombR(ObjectRecord&) {
  return Flag(Engine::ReplayInput[Engine::ReplayRight] | Engine::sKArwR | (PadTable[1].X > 0));
}
double GetCombD(ObjectRecord&) {
  return Flag(Engine::ReplayInput[Engine::ReplayDown] | Engine::sKArwD | (PadTable[1].Y > 0));
}
double GetCombL(ObjectRecord&) {
  return Flag(Engine::ReplayInput[Engine::ReplayLeft] | Engine::sKArwL | (PadTable[1].X < 0));
}
template <int B, IntGlobal Key>
double GetCombButton(ObjectRecord&) {
  // B selects both the replay flag and the pad button, so the replay flags for the buttons must
  // follow ReplayB1 consecutively, in the same order as buttons[].
  return Flag(Engine::ReplayInput[Engine::ReplayB1 + B] | Engine::g.*Key | PadTable[1].buttons[B]);
}

// Pads 1 and 2.
template <int P> double GetPadU(ObjectRecord&) { return Flag(PadTable[P].Y < 0); }
template <int P> double GetPadR(ObjectRecord&) { return Flag(PadTable[P].X > 0); }
template <int P> double GetPadD(ObjectRecord&) { return Flag(PadTable[P].Y > 0); }
template <int P> double GetPadL(ObjectRecord&) { return Flag(PadTable[P].X < 0); }
template <int P, int B> double GetPadButton(ObjectRecord&) { return Flag(PadTable[P].buttons[B]); }
template <int P>
double GetPadButtonNumber(ObjectRecord&) {
  // Reports a button only when it is the sole one held, numbered from 1. With just rawButtons[4]
  // set the result is 5; if rawButtons[6] is set as well, down reaches 2 and the result is 0. It
  // scans rawButtons, whereas the single-button slots read buttons.
  int down = 0, number = 0;
  for (int b = 0; b < Engine::kPadButtons; ++b) {
    if (PadTable[P].rawButtons[b] != 0) {
      ++down;
      number = b + 1;
    }
  }
  return down == 1 ? number : 0;
}
template <int P, int32_t Engine::PadRecord::*A> double GetPadAxis(ObjectRecord&) { return PadTable[P].*A; }
template <int P, int K> double GetPadSlider(ObjectRecord&) { return PadTable[P].slider[K]; }
template <int P, int K> double GetPadPov(ObjectRecord&) { return PadTable[P].pov[K]; }

// System values with their own write rules.
void SetRfMode(ObjectRecord&, float v) {
  // When switching is ruled out the whole write is dropped, so neither the mode nor the
  // vsyncChosen mark changes.
  if (Engine::noVsyncSwitch) return;
  Engine::sRfMode = Trunc(v);
  Engine::vsyncChosen = 1;
}

// Display mode as scripts see it: 1 full screen, 2..6 for "w2", "w3", "w4", "wh", "wq", 0 the plain
// window; windowMode codes run 1 full, 2 window, 3..7 those five.
double GetScreen(ObjectRecord&) {
  // Full screen is tested first and wins over whatever windowMode holds. In a window, code 5 reads
  // as 4, and code 2 falls outside the range and reads as 0.
  if (Engine::fullScreen) return 1.0;
  return (Engine::windowMode >= 3 && Engine::windowMode <= 7) ? Engine::windowMode - 1 : 0.0;
}
// Only files a request; the current mode is untouched here, so a read of slot 630 straight after
// the write can still give the old mode. Values outside 0..6 are ignored.
void SetScreen(ObjectRecord&, float v) {
  const int32_t mode = Trunc(v);
  if (mode < 0 || mode > 6) return;
  if (mode == 1) {
    if (!Engine::fullScreen) Engine::screenModeRequest = 1;
    return;
  }
  // Inverse of the mapping in GetScreen: 0 becomes code 2 and 3 becomes code 4. From full screen
  // the request is made even if windowMode already equals the code, because windowMode alone does
  // not show that a window is in use.
  const int32_t code = mode == 0 ? 2 : mode + 1;
  if (Engine::fullScreen || Engine::windowMode != code) Engine::screenModeRequest = code;
}
void SetColor(ObjectRecord&, float v) {
  // Request 2 asks for 32-bit colour and 1 for leaving it. Writing the depth already in use makes
  // no request.
  const bool want32 = Trunc(v) != 0;
  if (want32 && !Engine::use32BitColor) Engine::colorModeRequest = 2;
  if (!want32 && Engine::use32BitColor) Engine::colorModeRequest = 1;
}

// Volumes in percent, computed in single precision (0.9 reads as 90).
template <FloatGlobal V> double GetPercent(ObjectRecord&) { return Engine::g.*V * 100.0f; }
// Stores the scaled value without clamping: 50 becomes 0.5 and 150 becomes 1.5.
template <FloatGlobal V> void SetPercent(ObjectRecord&, float v) { Engine::g.*V = v * 0.01f; }

// Fills count consecutive slots from a template over the index.
template <template <size_t> class Acc, size_t... K>
void FillSlots(Getter* g, Setter* s, int base, std::index_sequence<K...>) {
  ((g[base + static_cast<int>(K)] = Acc<K>::get), ...);
  ((s[base + static_cast<int>(K)] = Acc<K>::set), ...);
}
// These wrappers exist because a function template cannot be passed as a template argument, while
// a class template can. Each pairs the getter and setter of one index, so FillSlots needs a single
// parameter for both.
template <size_t K> struct BAcc { static constexpr Getter get = &GetB<K>; static constexpr Setter set = &SetB<K>; };
template <size_t K> struct IAcc { static constexpr Getter get = &GetI<K>; static constexpr Setter set = &SetI<K>; };
template <size_t K> struct LAcc { static constexpr Getter get = &GetL<K>; static constexpr Setter set = &SetL<K>; };
template <size_t K> struct FAcc { static constexpr Getter get = &GetF<K>; static constexpr Setter set = &SetF<K>; };
template <size_t K> struct GAcc { static constexpr Getter get = &GetG<K>; static constexpr Setter set = &SetG<K>; };

// Offsets are relative to the pad's first slot. Offset 4 is skipped, so slots 614 and 624 keep the
// default getter, matching the gap in the names; button 1 lands on 615 and 625.
template <int P>
void FillPad(Getter* g) {
  g[0] = &GetPadU<P>;
  g[1] = &GetPadR<P>;
  g[2] = &GetPadD<P>;
  g[3] = &GetPadL<P>;
  g[5] = &GetPadButton<P, 0>;
  g[6] = &GetPadButton<P, 1>;
  g[7] = &GetPadButton<P, 2>;
  g[8] = &GetPadButton<P, 3>;
  g[9] = &GetPadButtonNumber<P>;
}

// Fills all ten offsets without a gap; with base 640, the first slider lands on slot 646 and the
// first POV on 648.
template <int P>
void FillPadAxes(Getter* g) {
  using R = Engine::PadRecord;
  g[0] = &GetPadAxis<P, &R::X>;
  g[1] = &GetPadAxis<P, &R::Y>;
  g[2] = &GetPadAxis<P, &R::Z>;
  g[3] = &GetPadAxis<P, &R::RX>;
  g[4] = &GetPadAxis<P, &R::RY>;
  g[5] = &GetPadAxis<P, &R::RZ>;
  g[6] = &GetPadSlider<P, 0>;
  g[7] = &GetPadSlider<P, 1>;
  g[8] = &GetPadPov<P, 0>;
  g[9] = &GetPadPov<P, 1>;
}

// Sets getter and setter from one field name, so the two cannot drift apart. It expands to two
// statements and expects locals called g and s, so it must not be the body of an if without
// braces.
#define TOVEK_INT(slot, field)               \
  g[slot] = &GetInt<&ObjectRecord::field>; \
  s[slot] = &SetInt<&ObjectRecord::field>
#define TOVEK_FLOAT(slot, field)               \
  g[slot] = &GetFloat<&ObjectRecord::field>; \
  s[slot] = &SetFloat<&ObjectRecord::field>

// Slots 9, 49..52 and 55 get a getter only. They are computed or belong to the engine, and writes
// to them end in the default setter.
void FillEventFields(Getter* g, Setter* s) {
  TOVEK_INT(1, cRetVal);
  TOVEK_INT(2, cAnmCnt);
  g[3] = &GetInitSrcY1;
  s[3] = &SetInitSrcY1;
  TOVEK_INT(4, cNowFlg);
  TOVEK_INT(5, cHitEvt);
  TOVEK_INT(6, cScrCnt);
  // Slot 7 lies among the event fields but is an engine global, so a write through one event
  // changes it for all of them.
  g[7] = &GetGlobalFlag<&Engine::Globals::dHalfAB>;
  s[7] = &SetGlobalFlag<&Engine::Globals::dHalfAB>;
  g[8] = &GetNowSt;
  s[8] = &SetNowSt;
  g[9] = &GetEvtID;
  TOVEK_FLOAT(10, cXpos);
  TOVEK_FLOAT(11, cYpos);
  TOVEK_FLOAT(12, cZpos);
  TOVEK_FLOAT(13, cXnpos);
  TOVEK_FLOAT(14, cYnpos);
  TOVEK_FLOAT(15, cZnpos);
  TOVEK_INT(16, dSXsiz);
  TOVEK_INT(17, dSYsiz);
  TOVEK_FLOAT(18, cXadd);
  TOVEK_FLOAT(19, cYadd);
  TOVEK_FLOAT(20, cZadd);
  TOVEK_INT(21, cNowAnm);
  TOVEK_INT(22, cNowFrm);
  TOVEK_INT(23, cAnimSp);
  TOVEK_INT(24, dAngle);
  TOVEK_INT(25, dDwType);
  TOVEK_INT(26, dFallSp);
  TOVEK_INT(27, dWaveWt);
  TOVEK_INT(28, dWaveSz);
  TOVEK_INT(29, dWaveSp);
  TOVEK_INT(30, dWaveMd);
  TOVEK_INT(31, dTilXSp);
  TOVEK_INT(32, dTilYSp);
  TOVEK_INT(33, dDwSize);
  TOVEK_INT(34, dLineIv);
  TOVEK_INT(35, dGapSz);
  TOVEK_INT(36, dBlend);
  TOVEK_FLOAT(37, dZoom);
  TOVEK_FLOAT(38, cXaddcp);
  TOVEK_FLOAT(39, cYaddcp);
  TOVEK_FLOAT(40, dXdwpos);
  TOVEK_FLOAT(41, dYdwpos);
  TOVEK_INT(42, dDrawFn);
  TOVEK_INT(43, cHitX1);
  TOVEK_INT(44, cHitY1);
  TOVEK_INT(45, cHitX2);
  TOVEK_INT(46, cHitY2);
  g[47] = &GetCentX;
  // Not symmetric with its getter: the write sets only the hot-spot offset, while the read adds
  // the position. With cXpos at 100, writing 16 reads back as 116. Slot 48 works the same way with
  // Y.
  s[47] = &SetInt<&ObjectRecord::centerX>;
  g[48] = &GetCentY;
  s[48] = &SetInt<&ObjectRecord::centerY>;
  g[49] = &GetCentnX;
  g[50] = &GetCentnY;
  g[51] = &GetCentdX;
  g[52] = &GetCentdY;
  TOVEK_INT(53, cMAngle);
  TOVEK_FLOAT(54, cMSpeed);
  g[55] = &GetParID;
  TOVEK_INT(56, dLayer);
  TOVEK_INT(57, dBMPID);
  TOVEK_INT(58, cHitDir);
  TOVEK_INT(59, cParent);
  TOVEK_INT(60, cHitRan);
  TOVEK_INT(61, dDrawX1);
  TOVEK_INT(62, dDrawY1);
  TOVEK_INT(63, dDrawX2);
  TOVEK_INT(64, dDrawY2);
  TOVEK_INT(65, cDataCp);
  TOVEK_INT(66, cInitX);
  TOVEK_INT(67, cInitY);
  TOVEK_INT(68, cActEvt);
}
#undef TOVEK_INT
#undef TOVEK_FLOAT

// Bases and counts must agree with the name loops in MakeNameTable. A kGlobalVarCount above 100
// would run past slot 599 into the key slots. The gaps between blocks, such as 164..199, keep the
// defaults.
void FillArrays(Getter* g, Setter* s) {
  FillSlots<BAcc>(g, s, 100, std::make_index_sequence<64>{});
  FillSlots<IAcc>(g, s, 200, std::make_index_sequence<64>{});
  FillSlots<LAcc>(g, s, 300, std::make_index_sequence<32>{});
  FillSlots<FAcc>(g, s, 400, std::make_index_sequence<12>{});
  FillSlots<GAcc>(g, s, 500, std::make_index_sequence<Engine::kGlobalVarCount>{});
}

void FillInputGetters(Getter* g) {
  using namespace Engine;
  g[70] = &GetGlobalFlag<&Globals::sMse_LC>;
  g[71] = &GetGlobalFlag<&Globals::sMse_RC>;
  g[72] = &GetGlobalFlag<&Globals::sMse_LP>;
  g[73] = &GetGlobalFlag<&Globals::sMse_RP>;
  g[74] = &GetGlobalFlag<&Globals::sMse_LD>;
  g[75] = &GetGlobalFlag<&Globals::sMse_RD>;
  g[76] = &GetGlobal<&Globals::sMse_X>;
  g[77] = &GetGlobal<&Globals::sMse_Y>;
  g[78] = &GetGlobalFlag<&Globals::cursorClipped>;
  g[80] = &GetCombU;
  g[81] = &GetCombR;
  g[82] = &GetCombD;
  g[83] = &GetCombL;
  g[84] = &GetGlobalFlag<&Globals::sKeySp>;  // Space alone, as sKeySp
  g[85] = &GetCombButton<0, &Globals::sKeySh>;
  g[86] = &GetCombButton<1, &Globals::sKey_Z>;
  g[87] = &GetCombButton<2, &Globals::sKey_X>;
  g[88] = &GetCombButton<3, &Globals::sKey_C>;
  g[89] = &GetGlobal<&Globals::sSleepW>;
  g[90] = &GetGlobalF<&Globals::sFpsDat>;
  g[91] = &GetGlobal<&Globals::sRfMode>;
  g[92] = &GetGlobal<&Globals::sScrOut>;
  g[93] = &GetGlobal<&Globals::sRefrsh>;
  g[94] = &GetGlobal<&Globals::sScene>;
  g[95] = &GetGlobal<&Globals::sFrmSkp>;
  g[96] = &GetGlobal<&Globals::sLoadIf>;
  g[97] = &GetGlobalF<&Globals::sHitCom>;
  g[98] = &GetGlobal<&Globals::sSleepT>;
  g[99] = &GetGlobalFlag<&Globals::s3DFlg>;
  g[600] = &GetGlobalFlag<&Globals::sKArwU>;
  g[601] = &GetGlobalFlag<&Globals::sKArwR>;
  g[602] = &GetGlobalFlag<&Globals::sKArwD>;
  g[603] = &GetGlobalFlag<&Globals::sKArwL>;
  g[604] = &GetGlobalFlag<&Globals::sKeySp>;
  g[605] = &GetGlobalFlag<&Globals::sKeySh>;
  g[606] = &GetGlobalFlag<&Globals::sKey_Z>;
  g[607] = &GetGlobalFlag<&Globals::sKey_X>;
  g[608] = &GetGlobalFlag<&Globals::sKey_C>;
  FillPad<1>(g + 610);
  FillPad<2>(g + 620);
  g[630] = &GetScreen;
  g[631] = &GetGlobalFlag<&Globals::sReload>;
  g[632] = &GetGlobalFlag<&Globals::use32BitColor>;
  g[633] = &GetPercent<&Globals::soundVolume>;
  g[634] = &GetPercent<&Globals::musicVolume>;
  FillPadAxes<1>(g + 640);
  FillPadAxes<2>(g + 650);
  // These nine slots share their fields with 670..678 below: a field holding 1 reads as 1 in both
  // groups, while one holding 5 reads as 0 here and 5 there.
  g[660] = &GetPressedNow<&Globals::sCt_U>;
  g[661] = &GetPressedNow<&Globals::sCt_R>;
  g[662] = &GetPressedNow<&Globals::sCt_D>;
  g[663] = &GetPressedNow<&Globals::sCt_L>;
  g[664] = &GetPressedNow<&Globals::sCtSp>;
  g[665] = &GetPressedNow<&Globals::sCtB1Sh>;
  g[666] = &GetPressedNow<&Globals::sCtB2_Z>;
  g[667] = &GetPressedNow<&Globals::sCtB3_X>;
  g[668] = &GetPressedNow<&Globals::sCtB4_C>;
  g[670] = &GetGlobal<&Globals::sCt_U>;
  g[671] = &GetGlobal<&Globals::sCt_R>;
  g[672] = &GetGlobal<&Globals::sCt_D>;
  g[673] = &GetGlobal<&Globals::sCt_L>;
  g[674] = &GetGlobal<&Globals::sCtSp>;
  g[675] = &GetGlobal<&Globals::sCtB1Sh>;
  g[676] = &GetGlobal<&Globals::sCtB2_Z>;
  g[677] = &GetGlobal<&Globals::sCtB3_X>;
  g[678] = &GetGlobal<&Globals::sCtB4_C>;
}

// Covers only part of the slots filled above. Keys, mouse buttons, pads and values such as sFpsDat
// (90) and sScene (94) have no setter, so scripts cannot change them.
void FillInputSetters(Setter* s) {
  using namespace Engine;
  s[76] = &SetMouseX;
  s[77] = &SetMouseY;
  s[78] = &SetMouseClip;
  s[89] = &SetGlobal<&Globals::sSleepW>;
  s[91] = &SetRfMode;
  s[92] = &SetGlobal<&Globals::sScrOut>;
  s[93] = &SetGlobal<&Globals::sRefrsh>;
  s[95] = &SetGlobal<&Globals::sFrmSkp>;
  s[96] = &SetGlobal<&Globals::sLoadIf>;
  s[97] = &SetGlobalF<&Globals::sHitCom>;
  s[630] = &SetScreen;
  s[631] = &SetGlobalFlag<&Globals::sReload>;
  s[632] = &SetColor;
  s[633] = &SetPercent<&Globals::soundVolume>;
  s[634] = &SetPercent<&Globals::musicVolume>;
}

// One pass fills both kinds of accessor; each build keeps its own half and drops the other.
void Fill(Getter* g, Setter* s) {
  // The defaults must come first, since the later steps overwrite them. Afterwards no slot is
  // null, including those without a name.
  for (int k = 0; k < kSlotCount; ++k) {
    g[k] = &GetZero;
    s[k] = &NoOpSet;
  }
  FillEventFields(g, s);
  FillArrays(g, s);
  FillInputGetters(g);
  FillInputSetters(s);
}

}  // namespace

void BuildGetTable() {
  // Scratch space for the half not wanted; it needs no initial values because Fill only writes to
  // it. Building again stores the same pointers, so repeated calls do no harm.
  Setter unused[kSlotCount];
  Fill(VarGetTable, unused);
}

void BuildSetTable() {
  Getter unused[kSlotCount];
  Fill(unused, VarSetTable);
}

double Get(ObjectRecord& record, int32_t slot) {
  // The range test has to precede the null test, which indexes the table. The null test covers
  // calls made before the table is built.
  if (slot < 0 || slot >= kSlotCount || VarGetTable[slot] == nullptr) return 0.0;
  return VarGetTable[slot](record);
}

void Set(ObjectRecord& record, int32_t slot, float value) {
  if (slot < 0 || slot >= kSlotCount || VarSetTable[slot] == nullptr) return;
  VarSetTable[slot](record, value);
}

const char* NameOf(int32_t slot) {
  // The pointer refers to the static name table and stays valid for the whole run. Slot 0 also
  // yields an empty string, as its name is all zeros.
  return (slot < 0 || slot >= kSlotCount) ? "" : VarNameTable[slot].data();
}

}  // namespace Var

namespace Script {

// The event index chooses only the record. Slots 8 and 9 still follow the running event, so slot 9
// of event 7 gives cEvtID, not 7. Without a record even the shared slots read 0, g variables among
// them.
double VarGet(int32_t eventIndex, int32_t slot) {
  ObjectRecord* r = Event::Obj(eventIndex);
  return r ? Var::Get(*r, slot) : 0.0;
}

void VarSet(int32_t eventIndex, int32_t slot, float value) {
  // A missing record drops the write altogether, even for a slot that would only touch a global.
  if (ObjectRecord* r = Event::Obj(eventIndex)) Var::Set(*r, slot, value);
}

}  // namespace Script
