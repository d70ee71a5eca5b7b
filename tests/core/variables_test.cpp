/*
 * Exercises the numbered slots that scripts read and write through Script::VarGet and
 * Script::VarSet, with an event index choosing whose record is meant. Each test starts from reset
 * globals, rebuilt get and set tables and a fresh event table, since the slot calls depend on all
 * three. Most tests then write on one side, a slot or the engine's own state, and check the other,
 * so a slot wired to the wrong place shows up. Some slots reach the given event's record, others
 * the running event or state shared by the whole engine.
 */
#include "core/variables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "core/event_table.h"
#include "core/globals.h"
#include "gamedata/record_fields.h"

namespace {

// Slots whose table name is "---". Slot 3 is among them although it can be read and written, so
// callers that expect unnamed slots to be inert must leave it out. Slot 0 is not, because its name
// is empty.
bool IsUnnamed(int s) {
  return s == 3 || s == 69 || s == 79 || (s >= 164 && s <= 199) || (s >= 264 && s <= 299) ||
         (s >= 332 && s <= 399) || (s >= 412 && s <= 499) || s == 609 || s == 614 || s == 624 ||
         (s >= 635 && s <= 639) || s == 669 || s == 679;
}

class VariablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::ResetGlobals();
    Var::BuildGetTable();
    Var::BuildSetTable();
    // Eight events give the indices 0 to 7, which is why the tests use 9, 99 and -1 as indices
    // outside the table. A fatal failure here keeps the test body from running, so Rec is not used
    // without a table.
    ASSERT_TRUE(Event::AllocateTable(8));
  }
  void TearDown() override {
    Event::ReleaseTable();
    Engine::ResetGlobals();
  }
  // Dereferences without a check, so i must lie inside the allocated table.
  ObjectRecord& Rec(int i) { return *Event::Obj(i); }
  int32_t IntAt(ObjectRecord& r, int off) {
    int32_t v;
    // Copying bytes reads the field at a raw offset without alignment or aliasing trouble. The
    // offset must leave four bytes inside the record.
    std::memcpy(&v, reinterpret_cast<uint8_t*>(&r) + off, 4);
    return v;
  }
  float FloatAt(ObjectRecord& r, int off) {
    float v;
    std::memcpy(&v, reinterpret_cast<uint8_t*>(&r) + off, 4);
    return v;
  }
};

TEST_F(VariablesTest, EveryFieldSlotReachesTheFieldOfItsNameWithItsType) {
  // The writer's own field table (offsets written apart from the engine's struct) says where the
  // field of each slot's name lies; the plain event fields and the b, i, l, f arrays all have one.
  ObjectRecord& r = Rec(1);
  int fields = 0;
  for (int slot = 1; slot < 500; ++slot) {
    const std::optional<gamedata::FieldInfo> f = gamedata::findField(Var::NameOf(slot));
    // Slots without a record field are skipped silently, so a name that stopped matching would go
    // untested. The total after the loop catches that.
    if (!f) continue;
    ++fields;
    SCOPED_TRACE(Var::NameOf(slot));
    const bool isFloat = f->type == gamedata::FieldType::Float;
    // The fractions tell truncation from rounding and flooring: an int field must end as 3 and -2,
    // where rounding would give 4 and -3.
    for (float v : {3.75f, -2.9f, 1e6f}) {
      Script::VarSet(1, slot, v);
      if (isFloat) {
        EXPECT_EQ(FloatAt(r, f->offset), v);
        EXPECT_EQ(Script::VarGet(1, slot), static_cast<double>(v));
      } else {
        EXPECT_EQ(IntAt(r, f->offset), static_cast<int32_t>(v));  // toward zero
        EXPECT_EQ(Script::VarGet(1, slot), static_cast<double>(static_cast<int32_t>(v)));
      }
    }
  }
  EXPECT_EQ(fields, 57 + 64 + 64 + 32 + 12);
  // Int fields are read exactly, beyond what a float could hold.
  r.cRetVal = 16777217;
  EXPECT_EQ(Script::VarGet(1, 1), 16777217.0);
}

TEST_F(VariablesTest, TruncationRules) {
  ObjectRecord& r = Rec(1);
  struct Case {
    float in;
    int32_t out;
  };
  // NaN and plus or minus 3e9 do not fit an int32_t, and a plain C++ cast of them is undefined.
  // The rule tested is one fixed result, INT32_MIN, whatever the sign.
  for (Case c : {Case{-0.5f, 0}, Case{3.99f, 3}, Case{-3.99f, -3}, Case{16777217.0f, 16777216},
                 Case{std::numeric_limits<float>::quiet_NaN(), INT32_MIN}, Case{3e9f, INT32_MIN},
                 Case{-3e9f, INT32_MIN}}) {
    Script::VarSet(1, 1, c.in);
    EXPECT_EQ(r.cRetVal, c.out) << c.in;
  }
  // 2^24 + 1 travels as a float: g0 stores 2^24.
  Script::VarSet(1, 500, 16777217.0);
  EXPECT_EQ(Engine::GlobalVars[0], 16777216);
}

TEST_F(VariablesTest, GlobalSlotsAreSharedByAllEvents) {
  for (int k = 0; k < 100; ++k) Script::VarSet(2, 500 + k, 5000.0f + k);
  for (int k = 0; k < 100; ++k) ASSERT_EQ(Engine::GlobalVars[k], 5000 + k);
  EXPECT_EQ(Script::VarGet(5, 500), 5000.0);
  EXPECT_EQ(Script::VarGet(5, 599), 5099.0);
  // The contrast to the shared slots: slot 250 is i[50] of one record, so event 5 still reads its
  // own 0.
  Rec(2).i[50] = 17;
  EXPECT_EQ(Script::VarGet(2, 250), 17.0);
  EXPECT_EQ(Script::VarGet(5, 250), 0.0);
}

TEST_F(VariablesTest, ComputedEventSlots) {
  ObjectRecord& r = Rec(3);
  // Slot 3: the top of the initial source rectangle; the bottom moves with it.
  r.initSrcX1 = 0, r.initSrcY1 = 32, r.initSrcX2 = 16, r.initSrcY2 = 64;
  // The top goes from 32 to 40, so the bottom shifts by the same 8, from 64 to 72, and the height
  // stays 32.
  Script::VarSet(3, 3, 40.0f);
  EXPECT_EQ(r.initSrcY1, 40);
  EXPECT_EQ(r.initSrcY2, 72);
  EXPECT_EQ(Script::VarGet(3, 3), 40.0);
  // The bottom wraps rather than overflowing.
  r.initSrcY1 = -2000000000, r.initSrcY2 = 2000000000;
  // The shift is 4000000000, which by itself exceeds an int32_t. Only the top has an exact
  // expectation here.
  Script::VarSet(3, 3, 2000000000.0f);
  EXPECT_EQ(r.initSrcY1, 2000000000);

  Script::VarSet(3, 7, 1.0f);
  EXPECT_EQ(Engine::dHalfAB, 1);
  // 0.4 stores 0, as truncation toward zero gives. Reading collapses a nonzero value such as 5 to
  // 1.
  Script::VarSet(3, 7, 0.4f);
  EXPECT_EQ(Engine::dHalfAB, 0);
  Engine::dHalfAB = 5;
  EXPECT_EQ(Script::VarGet(3, 7), 1.0);

  // Six different positions, so a slot that reads the wrong pair cannot match by chance. The
  // centre is truncated first, -2.5 to -2, and then added: slot 47 gives 100 + 10, slot 48 gives 7
  // - 2, slot 52 gives 11 - 2.
  r.cXpos = 100.0f, r.cYpos = 7.0f, r.cXnpos = 200.0f, r.cYnpos = 9.0f, r.dXdwpos = 300.0f, r.dYdwpos = 11.0f;
  Script::VarSet(3, 47, 10.0f);
  Script::VarSet(3, 48, -2.5f);
  EXPECT_EQ(r.centerX, 10);
  EXPECT_EQ(r.centerY, -2);
  EXPECT_EQ(Script::VarGet(3, 47), 110.0);
  EXPECT_EQ(Script::VarGet(3, 48), 5.0);
  EXPECT_EQ(Script::VarGet(3, 49), 210.0);
  EXPECT_EQ(Script::VarGet(3, 50), 7.0);
  EXPECT_EQ(Script::VarGet(3, 51), 310.0);
  EXPECT_EQ(Script::VarGet(3, 52), 9.0);
}

TEST_F(VariablesTest, IdentitySlotsFollowTheRunningEvent) {
  Event::At(2)->EventState = 400;
  Event::At(5)->EventState = 300;
  Rec(5).cParent = -3;
  Engine::cEvtID = 2;
  // Asked through event 5's record: state and index are the running event's, cParent is 5's.
  EXPECT_EQ(Script::VarGet(5, 8), 400.0);
  EXPECT_EQ(Script::VarGet(5, 9), 2.0);
  // The stored parent of -3 reads as -1.
  EXPECT_EQ(Script::VarGet(5, 55), -1.0);
  Script::VarSet(5, 8, 100.9f);
  EXPECT_EQ(Event::At(2)->EventState, 100);
  EXPECT_EQ(Event::At(5)->EventState, 300);
  // A running index outside the table names no event.
  Engine::cEvtID = 99;
  EXPECT_EQ(Script::VarGet(5, 8), 0.0);
  Script::VarSet(5, 8, 1.0f);
  Engine::cEvtID = -1;
  EXPECT_EQ(Script::VarGet(5, 8), 0.0);
}

TEST_F(VariablesTest, ReadOnlyUnnamedAndOutOfRangeSlotsChangeNothing) {
  ObjectRecord& r = Rec(4);
  // A nonzero fill makes stray reads visible: in a zeroed record, a slot wrongly tied to a field
  // would still read 0.
  std::memset(&r, 0x5A, sizeof r);
  // Makes event 4 the running one too, so a write that slipped through slot 9 or 55 would hit
  // state compared below.
  Engine::cEvtID = 4;
  const int32_t state = Event::At(4)->EventState;
  const ObjectRecord before = r;
  std::vector<int> quiet = {0, 9, 49, 50, 51, 52, 55, -1, 680, 100000, INT32_MIN};
  for (int s = 0; s < Var::kSlotCount; ++s)
    if (IsUnnamed(s) && s != 3) quiet.push_back(s);
  for (int s : quiet) {
    Script::VarSet(4, s, 12345.0f);
    // Slots 9, 49 to 52 and 55 refuse writes but do return values, so they are exempt from reading
    // 0.
    if (s != 9 && (s < 49 || s > 55)) {
      EXPECT_EQ(Script::VarGet(4, s), 0.0) << s;
    }
  }
  EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
  EXPECT_EQ(Event::At(4)->EventState, state);
  EXPECT_EQ(Engine::cEvtID, 4);
  for (int k = 0; k < Engine::kGlobalVarCount; ++k) ASSERT_EQ(Engine::GlobalVars[k], 0);
  // An event outside the table reads 0 and takes no writes, even for shared slots.
  Engine::GlobalVars[0] = 7;
  EXPECT_EQ(Script::VarGet(9, 500), 0.0);
  EXPECT_EQ(Script::VarGet(-1, 1), 0.0);
  Script::VarSet(9, 500, 1.0f);
  EXPECT_EQ(Engine::GlobalVars[0], 7);
}

TEST_F(VariablesTest, TableShapeAndNames) {
  int readable = 0, writable = 0;
  for (int s = 0; s < Var::kSlotCount; ++s) {
    readable += Var::VarGetTable[s] != &Var::GetZero;
    writable += Var::VarSetTable[s] != &Var::NoOpSet;
  }
  // The 438 named slots plus slot 3, which is readable without a name.
  EXPECT_EQ(readable, 439);
  EXPECT_EQ(writable, 349);
  EXPECT_EQ(Var::VarGetTable[84], Var::VarGetTable[604]);
  EXPECT_EQ(Var::VarGetTable[614], &Var::GetZero);
  EXPECT_EQ(Var::VarGetTable[624], &Var::GetZero);

  EXPECT_EQ(Var::VarNameTable[0], Var::Name{});
  std::set<std::string> seen;
  for (int s = 1; s < Var::kSlotCount; ++s) {
    const Var::Name& n = Var::VarNameTable[s];
    // Must hold before data() is read as a C string below; it leaves at most seven characters for
    // a name.
    ASSERT_EQ(n[7], 0) << s;
    const std::string name = n.data();
    if (IsUnnamed(s)) {
      EXPECT_EQ(name, "---") << s;
    } else {
      EXPECT_TRUE(name.size() >= 2 && name != "---") << s;
      EXPECT_TRUE(seen.insert(name).second) << "duplicate " << name;
    }
  }
  // Slots 1 to 679 less the 241 that IsUnnamed accepts.
  EXPECT_EQ(seen.size(), 438u);
  const std::pair<int, const char*> spots[] = {
      {1, "cRetVal"}, {68, "cActEvt"}, {84, "sKeyJSp"}, {99, "s3DFlg"}, {163, "b63"}, {200, "i0"},
      {331, "l31"},  {411, "f11"},    {599, "g99"},    {619, "sJ1_BNO"}, {634, "sAudVol"},
      {659, "sJ2PV2"}, {678, "sCtB4_C"}};
  for (auto [s, name] : spots) EXPECT_STREQ(Var::NameOf(s), name);
  EXPECT_STREQ(Var::NameOf(680), "");
}

TEST_F(VariablesTest, InputSlots) {
  using namespace Engine;
  // Combined inputs: replay flag, key or pad 1.
  EXPECT_EQ(Script::VarGet(0, 80), 0.0);
  ReplayInput[ReplayUp] = 1;
  EXPECT_EQ(Script::VarGet(0, 80), 1.0);
  // Each source is cleared before the next is set, so every 1 comes from a single source.
  ReplayInput[ReplayUp] = 0, sKArwU = 1;
  EXPECT_EQ(Script::VarGet(0, 80), 1.0);
  sKArwU = 0, PadTable[1].Y = -1000;
  EXPECT_EQ(Script::VarGet(0, 80), 1.0);
  EXPECT_EQ(Script::VarGet(0, 82), 0.0);
  // An offset of 5 already counts as a press, and only for its own direction: slot 83 stays 0.
  PadTable[1].X = 5;
  EXPECT_EQ(Script::VarGet(0, 81), 1.0);
  EXPECT_EQ(Script::VarGet(0, 83), 0.0);
  PadTable[1].buttons[2] = 1;
  EXPECT_EQ(Script::VarGet(0, 87), 1.0);
  EXPECT_EQ(Script::VarGet(0, 617), 1.0);
  EXPECT_EQ(Script::VarGet(0, 627), 0.0);
  ReplayInput[ReplayB4] = 1;
  EXPECT_EQ(Script::VarGet(0, 88), 1.0);

  // sKeyJSp is the Space key alone.
  ReplayInput[ReplayB1] = 1;
  PadTable[1].buttons[0] = 1;
  EXPECT_EQ(Script::VarGet(0, 84), 0.0);
  sKeySp = 1;
  EXPECT_EQ(Script::VarGet(0, 84), 1.0);
  EXPECT_EQ(Script::VarGet(0, 604), 1.0);

  // Pressed this frame: the hold counter is exactly 1.
  sCtSp = 1;
  EXPECT_EQ(Script::VarGet(0, 664), 1.0);
  sCtSp = 2;
  EXPECT_EQ(Script::VarGet(0, 664), 0.0);
  EXPECT_EQ(Script::VarGet(0, 674), 2.0);

  // The one physical button that is down.
  PadTable[2].rawButtons[0] = PadTable[2].rawButtons[1] = 1;
  EXPECT_EQ(Script::VarGet(0, 629), 0.0);
  PadTable[2].rawButtons[0] = PadTable[2].rawButtons[1] = 0;
  PadTable[2].rawButtons[4] = 1;
  EXPECT_EQ(Script::VarGet(0, 629), 5.0);
  EXPECT_EQ(Script::VarGet(0, 619), 0.0);

  PadTable[2].RZ = -321;
  PadTable[2].pov[1] = 9000;
  EXPECT_EQ(Script::VarGet(0, 655), -321.0);
  EXPECT_EQ(Script::VarGet(0, 659), 9000.0);

  // Writes to read-only input slots change nothing.
  for (int s : {70, 80, 84, 90, 94, 98, 99, 600, 610, 619, 640, 660, 670}) Script::VarSet(0, s, 0.0f);
  EXPECT_EQ(sKeySp, 1);
  EXPECT_EQ(sCtSp, 2);
}

TEST_F(VariablesTest, MouseWritesMoveTheCursor) {
  // Static, so the hooks can reach them without a capture. They outlive the test body and must be
  // cleared for a repeated run.
  static std::vector<std::pair<int, int>> moves;
  static std::vector<bool> clips;
  moves.clear(), clips.clear();
  Engine::moveCursor = [](int32_t x, int32_t y) { moves.emplace_back(x, y); };
  Engine::clipCursor = [](bool c) { clips.push_back(c); };
  Engine::sMse_Y = 30;
  Script::VarSet(0, 76, 12.7f);
  Script::VarSet(0, 77, 40.0f);
  // Each write passes both coordinates on: the first move takes the stored Y of 30, the second the
  // X of 12 left by the first.
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{12, 30}, {12, 40}}));
  EXPECT_EQ(Script::VarGet(0, 76), 12.0);
  Script::VarSet(0, 78, 2.0f);
  EXPECT_EQ(Script::VarGet(0, 78), 1.0);
  Script::VarSet(0, 78, 0.5f);
  EXPECT_EQ(Script::VarGet(0, 78), 0.0);
  EXPECT_EQ(clips, (std::vector<bool>{true, false}));
}

TEST_F(VariablesTest, SystemSlots) {
  using namespace Engine;
  EXPECT_EQ(Script::VarGet(0, 97), static_cast<double>(0.99f));
  Script::VarSet(0, 97, 1.25f);
  EXPECT_EQ(sHitCom, 1.25f);
  Script::VarSet(0, 89, -1.0f);
  EXPECT_EQ(sSleepW, -1);
  sFpsDat = 29.5f;
  EXPECT_EQ(Script::VarGet(0, 90), 29.5);

  Script::VarSet(0, 91, 0.0f);
  EXPECT_EQ(sRfMode, 0);
  EXPECT_EQ(vsyncChosen, 1);
  noVsyncSwitch = 1;
  // With noVsyncSwitch set the write is dropped, so sRfMode keeps the 0 from before.
  Script::VarSet(0, 91, 1.0f);
  EXPECT_EQ(sRfMode, 0);

  // Volumes in percent, single precision: the default 0.9 reads as 90.
  EXPECT_EQ(Script::VarGet(0, 633), 90.0);
  EXPECT_EQ(Script::VarGet(0, 634), 90.0);
  // Values above 100 percent are kept, not clamped.
  Script::VarSet(0, 633, 150.0f);
  EXPECT_EQ(soundVolume, 1.5f);
  EXPECT_EQ(Script::VarGet(0, 633), 150.0);

  Script::VarSet(0, 631, 0.3f);
  EXPECT_EQ(sReload, 0);
  // Negative values count as set; 0.3 above does not, being 0 once truncated.
  Script::VarSet(0, 631, -4.0f);
  EXPECT_EQ(sReload, 1);
}

TEST_F(VariablesTest, ScreenAndColourRequests) {
  using namespace Engine;
  struct Case {
    int full, mode;
    float write;
    int request;
  };
  // A request of 0 means no change, either because the value is out of range (7, -1) or because
  // that mode is already active. Value 1 asks for full screen as request 1, value 0 for window
  // mode 2, and 3 and 6 for modes 4 and 7. 6.9 truncates to 6, which is the current mode 7, so
  // nothing is requested.
  const Case cases[] = {
      {1, 1, 7.0f, 0},  {1, 1, -1.0f, 0}, {1, 1, 1.0f, 0}, {0, 2, 1.0f, 1}, {1, 1, 0.0f, 2},
      {0, 2, 0.0f, 0},  {0, 2, 3.0f, 4},  {0, 4, 3.0f, 0}, {1, 1, 6.0f, 7}, {0, 7, 6.9f, 0},
  };
  for (const Case& c : cases) {
    fullScreen = c.full, windowMode = c.mode, screenModeRequest = 0;
    Script::VarSet(0, 630, c.write);
    EXPECT_EQ(screenModeRequest, c.request) << c.full << " " << c.mode << " " << c.write;
  }
  fullScreen = 0, windowMode = 6;
  EXPECT_EQ(Script::VarGet(0, 630), 5.0);
  windowMode = 2;
  EXPECT_EQ(Script::VarGet(0, 630), 0.0);
  // Full screen wins over windowMode, which still holds 2 here.
  fullScreen = 1;
  EXPECT_EQ(Script::VarGet(0, 630), 1.0);

  use32BitColor = 1;
  Script::VarSet(0, 632, 1.0f);
  EXPECT_EQ(colorModeRequest, 0);
  // Requests are shifted by one so that 0 can mean none: 1 asks to leave 32-bit colour, 2 asks for
  // it. Asking for the current depth requests nothing.
  Script::VarSet(0, 632, 0.0f);
  EXPECT_EQ(colorModeRequest, 1);
  use32BitColor = 0, colorModeRequest = 0;
  Script::VarSet(0, 632, 0.0f);
  EXPECT_EQ(colorModeRequest, 0);
  Script::VarSet(0, 632, 2.0f);
  EXPECT_EQ(colorModeRequest, 2);
  EXPECT_EQ(Script::VarGet(0, 632), 0.0);
}

}  // namespace
