/*
 * Runs the PlayCdTrack and StopCd script commands against a fake drive that logs each device call
 * as a string, then compares the log with the expected order. The elMusic state is static and
 * outlives a test, so the fixture resets it before and after each one.
 */
#include "commands/cd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/music/cd_audio.h"
#include "support/fake_cd_drive.h"
#include "support/fakes.h"
#include "support/script_fixture.h"

namespace {

using platform::CdTime;
using testing_script::kI0;
using testing_script::ScriptTest;
using Calls = std::vector<std::string>;

constexpr int32_t kPlayCdTrack = gamedata::opcodeOf("PlayCdTrack");
constexpr int32_t kStopCd = gamedata::opcodeOf("StopCd");
constexpr int32_t kSelf = 1;
constexpr int32_t kProgram = 7;

// Event 1 runs the program of entry 7; a four-track disc is in the drive.
class CdCommands : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    elMusic::ResetCd();
    // Four track starts, then the end of the disc. A track's end is the next one's start, so track
    // 2 runs from 04:00:10 to 09:30:00, while track 4 has no successor and plays "to end".
    drive.insert({{0, 2, 0}, {4, 0, 10}, {9, 30, 0}, {12, 0, 0}}, CdTime{15, 0, 0});
    Sprite(kSelf, kProgram);
  }
  void TearDown() override {
    elMusic::ResetCd();
    ScriptTest::TearDown();
  }
  void RunProgram() { Script::RunLines(kSelf, R(kSelf), E(kProgram)); }

  platform::ScopedServices services;
  platform::FakeCdDrive& drive = services.cd;
};

TEST_F(CdCommands, PlayReadsTheContentsThenPlaysTheTrackNamedByTheLiteralOrTheVariable) {
  struct Case {
    int32_t a1, a2;
    float variable;
    Calls want;
  };
  // Reading the contents opens and closes the device by itself; playing then opens it again.
  const Calls read{"open", "close"};
  for (const Case& c : std::vector<Case>{
           {2, 0, 0.0f, {"open", "close", "open", "play 04:00:10 to 09:30:00"}},
           {4, 0, 0.0f, {"open", "close", "open", "play 12:00:00 to end"}},
           {2, kI0, 3.7f, {"open", "close", "open", "play 09:30:00 to 12:00:00"}},
           // Numbers that name no track of the disc read the contents and play nothing.
           {5, 0, 0.0f, read},
           {0, 0, 0.0f, read},
           {1, kI0, -1.0f, read}}) {
    // A case that plays leaves the device open, while the expected calls of the next one start
    // from a closed device.
    elMusic::ResetCd();
    drive.playing = false;
    drive.calls.clear();
    // With kI0 as second operand the variable replaces the literal, and its fraction is dropped:
    // 3.7 picks track 3, not 4.
    Script::VarSet(kSelf, kI0, c.variable);
    Line(kProgram, 0, kPlayCdTrack, c.a1, c.a2);
    RunProgram();
    EXPECT_EQ(drive.calls, c.want) << c.a1 << " " << c.a2;
    // More than two calls means that a track was started, which keeps the device open.
    EXPECT_EQ(elMusic::cdOpen, c.want.size() > 2 ? 1 : 0) << c.a1 << " " << c.a2;
  }
}

TEST_F(CdCommands, PlayDoesNothingWithoutADiscReadyInTheDrive) {
  Line(kProgram, 0, kPlayCdTrack, 1);
  RunProgram();
  ASSERT_TRUE(drive.playing);
  struct Case {
    bool present, ready;
  };
  for (const Case& c : std::initializer_list<Case>{{false, false}, {true, false}, {false, true}}) {
    drive.present = c.present;
    drive.isReady = c.ready;
    drive.calls.clear();
    Line(kProgram, 0, kPlayCdTrack, 3);
    RunProgram();
    EXPECT_TRUE(drive.calls.empty()) << c.present << c.ready;
    // The contents read by the first, successful play must survive the refused ones.
    EXPECT_EQ(elMusic::cdFirstTrack, 1);
  }
  // The program still holds PlayCdTrack, so this run meets a null drive pointer.
  platform::services().cd = nullptr;
  RunProgram();
  EXPECT_EQ(elMusic::cdFirstTrack, 1);
}

TEST_F(CdCommands, StopClosesTheDeviceOnlyWhenOpen) {
  Line(kProgram, 0, kStopCd);
  RunProgram();
  EXPECT_TRUE(drive.calls.empty());

  // A program that starts a track and stops it on the same run.
  Line(kProgram, 0, kPlayCdTrack, 3);
  Line(kProgram, 1, kStopCd);
  RunProgram();
  EXPECT_EQ(drive.calls, (Calls{"open", "close", "open", "play 09:30:00 to 12:00:00", "stop", "close"}));
  EXPECT_EQ(elMusic::cdOpen, 0);
  EXPECT_FALSE(drive.playing);

  drive.calls.clear();
  Line(kProgram, 0, kStopCd);
  RunProgram();
  EXPECT_TRUE(drive.calls.empty());
}

}  // namespace
