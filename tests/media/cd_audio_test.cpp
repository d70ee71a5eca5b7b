/*
 * Checks CD audio playback against a fake drive that records the commands it receives as text, so
 * a test can compare the exact command sequence as well as the state kept in elMusic. The usual
 * path is to read the table of contents, play a track or range from it, then deliver an end notice
 * or close the device. The table, the open flag and the current range are globals, which is why
 * the order of calls matters and why the fixture resets them. Two tests without the fixture cover
 * the minute, second and frame arithmetic and the drive that has no disc.
 */
#include "media/music/cd_audio.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "media/sound/sounds.h"
#include "support/fake_audio.h"
#include "support/fake_cd_drive.h"
#include "support/fakes.h"

namespace {

using platform::CdTime;
using Calls = std::vector<std::string>;

// Ten tracks of irregular lengths, so a position taken from the wrong record shows.
const std::vector<CdTime> kStarts = {{0, 2, 0},   {3, 10, 0},  {7, 45, 12}, {11, 0, 74}, {14, 30, 1},
                                     {18, 2, 40}, {21, 59, 74}, {25, 0, 0},  {30, 15, 5}, {34, 40, 60}};
// Ends track 10, which has no next start to measure against: 39:12:33 less 34:40:60 is 4:31:48.
const CdTime kEnd{39, 12, 33};

// The elMusic state outlives a test, so it is reset on both sides of each one; otherwise an open
// flag or a filled table would carry over.
class CdAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    elMusic::ResetCd();
    drive.insert(kStarts, kEnd);
  }
  void TearDown() override { elMusic::ResetCd(); }

  // The table read, and only what follows recorded.
  void Read() {
    // Reading opens and closes the drive itself, so those two entries are dropped before a test
    // compares its own commands.
    elMusic::ReadCdToc();
    drive.calls.clear();
  }

  // Must stay declared before drive, which binds to its member; members are initialised in
  // declaration order.
  platform::ScopedServices services;
  platform::FakeCdDrive& drive = services.cd;
};

TEST(CdTimes, FramesAreSeventyFiveASecond) {
  struct Case {
    CdTime time;
    int64_t frames;
  };
  // Each row is checked in both directions. For example, 2:13:40 is 9000 + 975 + 40 = 10015
  // frames, and 79:59:74 is 359999, one frame short of 80 minutes.
  for (const Case& c : std::initializer_list<Case>{{{0, 0, 0}, 0},
                                                   {{0, 0, 74}, 74},
                                                   {{0, 1, 0}, 75},
                                                   {{1, 0, 0}, 4500},
                                                   {{2, 13, 40}, 2 * 4500 + 13 * 75 + 40},
                                                   {{79, 59, 74}, 79 * 4500 + 59 * 75 + 74}}) {
    EXPECT_EQ(platform::cdFrames(c.time), c.frames) << platform::cdText(c.time);
    EXPECT_EQ(platform::cdTimeOfFrames(c.frames), c.time) << c.frames;
  }
  // A negative count gives time zero, not negative fields.
  EXPECT_EQ(platform::cdTimeOfFrames(-1), CdTime{});
}

TEST(CdTimes, TheMachinesDriveHasNoDisc) {
  platform::CdDrive& d = platform::absentCdDrive();
  EXPECT_FALSE(d.mediaPresent());
  EXPECT_FALSE(d.ready());
  EXPECT_EQ(d.mode(), platform::CdMode::NotReady);
  EXPECT_EQ(d.trackCount(), 0);
  EXPECT_FALSE(d.playToEnd(CdTime{}));
}

TEST_F(CdAudio, TableOfContentsHoldsTheDiscAndEveryTrack) {
  // Junk goes into record 0 first, so the zero position expected below proves that the read writes
  // it.
  elMusic::CdTrackTable[0].position = CdTime{9, 9, 9};
  elMusic::ReadCdToc();
  EXPECT_EQ(drive.calls, (Calls{"open", "close"}));
  ASSERT_EQ(elMusic::cdTrackCount, 10);
  EXPECT_EQ(elMusic::CdTrackTable[0].position, CdTime{});
  // Record 0 stands for the whole disc: its length runs from the first track's start, 39:12:33
  // less 0:02:00.
  EXPECT_EQ(elMusic::CdTrackTable[0].length, (CdTime{39, 10, 33}));
  EXPECT_EQ(elMusic::CdTrackTable[1].position, (CdTime{0, 2, 0}));
  EXPECT_EQ(elMusic::CdTrackTable[1].length, (CdTime{3, 8, 0}));
  // 11:00:74 to 14:30:01 borrows a second.
  EXPECT_EQ(elMusic::CdTrackTable[4].length, (CdTime{3, 29, 2}));
  EXPECT_EQ(elMusic::CdTrackTable[10].position, (CdTime{34, 40, 60}));
  EXPECT_EQ(elMusic::CdTrackTable[10].length, (CdTime{4, 31, 48}));
}

TEST_F(CdAudio, NoMoreThanNinetyNineTracksAreRead) {
  drive.insertEven(120, 30);
  elMusic::ReadCdToc();
  EXPECT_EQ(elMusic::cdTrackCount, 99);
  // Track numbers index the table directly and record 0 is the disc, so 99 tracks need 100
  // records.
  EXPECT_EQ(elMusic::CdTrackTable[99].position, drive.trackPosition(99));
  // The count as the drive reports it, whatever the disc: a negative one reads no track.
  drive.reportedTracks = 1000;
  elMusic::ReadCdToc();
  EXPECT_EQ(elMusic::cdTrackCount, 99);
  drive.reportedTracks = INT_MIN;
  elMusic::ReadCdToc();
  EXPECT_EQ(elMusic::cdTrackCount, 0);
}

TEST_F(CdAudio, ATrackPlaysToTheNextTracksStartOrToTheEndOfTheDisc) {
  Read();
  EXPECT_EQ(elMusic::PlayCdTrack(3), 1);
  // The end is the start of track 4, the fourth entry of kStarts, since that list counts from 0
  // and tracks from 1.
  EXPECT_EQ(drive.calls, (Calls{"open", "play 07:45:12 to 11:00:74"}));
  EXPECT_EQ(elMusic::cdFirstTrack, 3);
  EXPECT_EQ(elMusic::cdLastTrack, 3);
  EXPECT_EQ(elMusic::cdOpen, 1);
  EXPECT_EQ(elMusic::cdRepeat, 1);

  // Another play replaces the one under way.
  drive.calls.clear();
  EXPECT_EQ(elMusic::PlayCdTrack(10), 1);
  // The last track has no following record to supply an end position, so the drive is told to play
  // to the end.
  EXPECT_EQ(drive.calls, (Calls{"stop", "close", "open", "play 34:40:60 to end"}));
  EXPECT_EQ(elMusic::cdFirstTrack, 10);
  EXPECT_EQ(elMusic::cdLastTrack, 10);

  drive.calls.clear();
  EXPECT_EQ(elMusic::PlayCdTrack(1), 1);
  EXPECT_EQ(drive.calls, (Calls{"stop", "close", "open", "play 00:02:00 to 03:10:00"}));
}

TEST_F(CdAudio, ARangePlaysFromItsFirstTrackToTheStartOfTheTrackAfterIt) {
  Read();
  EXPECT_EQ(elMusic::PlayCdTracks(2, 5), 1);
  EXPECT_EQ(drive.calls, (Calls{"open", "play 03:10:00 to 18:02:40"}));
  EXPECT_EQ(elMusic::cdFirstTrack, 2);
  EXPECT_EQ(elMusic::cdLastTrack, 5);
  drive.calls.clear();
  EXPECT_EQ(elMusic::PlayCdTracks(8, 10), 1);
  EXPECT_EQ(drive.calls, (Calls{"stop", "close", "open", "play 25:00:00 to end"}));
}

TEST_F(CdAudio, TracksOutsideTheDiscAreIgnored) {
  Read();
  ASSERT_EQ(elMusic::PlayCdTrack(4), 1);
  drive.calls.clear();
  struct Case {
    int32_t first, last;
  };
  // The first seven rows name one missing track each. The last three each break one rule: first
  // below 1, last past 10, and a reversed range whose tracks both exist.
  for (const Case& c : std::initializer_list<Case>{
           {0, 0}, {-1, -1}, {11, 11}, {99, 99}, {100, 100}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN},
           {0, 3}, {3, 11}, {6, 5}}) {
    EXPECT_EQ(elMusic::PlayCdTracks(c.first, c.last), 0) << c.first << ".." << c.last;
  }
  EXPECT_EQ(elMusic::PlayCdTrack(0), 0);
  EXPECT_EQ(elMusic::PlayCdTrack(11), 0);
  // The play under way goes on as it was.
  EXPECT_TRUE(drive.calls.empty());
  EXPECT_EQ(elMusic::cdFirstTrack, 4);
  EXPECT_EQ(elMusic::cdLastTrack, 4);
  EXPECT_TRUE(drive.playing);

  // Before the contents were read there is no track at all.
  elMusic::ResetCd();
  // The reset sends the drive no command but empties the table, so even track 1 is refused.
  EXPECT_EQ(elMusic::PlayCdTrack(1), 0);
  EXPECT_TRUE(drive.calls.empty());
}

TEST_F(CdAudio, TheEndOfARangeStartsItAgainIndefinitely) {
  Read();
  ASSERT_EQ(elMusic::PlayCdTracks(6, 7), 1);
  // Several rounds show that a replay leaves everything ready for the next notice; the repeat flag
  // is not used up.
  for (int k = 0; k < 3; ++k) {
    drive.calls.clear();
    ASSERT_TRUE(drive.finish());
    elMusic::OnCdEndNotice();
    EXPECT_EQ(drive.calls, (Calls{"stop", "close", "open", "play 18:02:40 to 25:00:00"})) << k;
    EXPECT_EQ(elMusic::cdRepeat, 1);
  }
}

TEST_F(CdAudio, AnEndNoticeCountsOnlyWhileOpenAndStopped) {
  Read();
  // Nothing started: no replay.
  elMusic::OnCdEndNotice();
  EXPECT_TRUE(drive.calls.empty());

  ASSERT_EQ(elMusic::PlayCdTrack(2), 1);
  drive.calls.clear();
  // The drive still plays (a notice of an earlier play).
  elMusic::OnCdEndNotice();
  EXPECT_TRUE(drive.calls.empty());
  // The disc went away: the drive is not ready, not stopped.
  drive.finish();
  // The play has already finished here, so readiness alone holds back the replay.
  drive.isReady = false;
  elMusic::OnCdEndNotice();
  EXPECT_TRUE(drive.calls.empty());
  // Closed by the stop command before the notice came.
  drive.isReady = true;
  // With the drive ready again and stopped, only the cleared open flag prevents a replay.
  elMusic::CloseCd();
  drive.calls.clear();
  elMusic::OnCdEndNotice();
  EXPECT_TRUE(drive.calls.empty());
}

TEST_F(CdAudio, ClosingStopsOnlyAnOpenDevice) {
  elMusic::CloseCd();
  EXPECT_TRUE(drive.calls.empty());
  Read();
  ASSERT_EQ(elMusic::PlayCdTrack(5), 1);
  drive.calls.clear();
  elMusic::CloseCd();
  EXPECT_EQ(drive.calls, (Calls{"stop", "close"}));
  EXPECT_EQ(elMusic::cdOpen, 0);
  elMusic::CloseCd();
  // The record was not cleared in between, so an unchanged list shows that the second close sent
  // nothing.
  EXPECT_EQ(drive.calls, (Calls{"stop", "close"}));
}

TEST_F(CdAudio, ReleasingTheSoundClosesCdAudioWithOrWithoutASoundOutput) {
  platform::FakeAudio audio;
  for (bool output : {true, false}) {
    audio.openResult = output;
    platform::services().audio = &audio;
    // Init fails in the second round, yet Release must still close the CD, which does not depend
    // on a sound output.
    ASSERT_EQ(elSound::Init(), output ? 1 : 0);
    Read();
    ASSERT_EQ(elMusic::PlayCdTrack(5), 1);
    drive.calls.clear();
    elSound::Release();
    EXPECT_EQ(drive.calls, (Calls{"stop", "close"})) << output;
    EXPECT_EQ(elMusic::cdOpen, 0);
  }
}

TEST_F(CdAudio, WithoutADriveNothingHappens) {
  // The table is filled while the drive is still there, so the calls below start from ten known
  // tracks and then find no drive.
  Read();
  platform::services().cd = nullptr;
  elMusic::ReadCdToc();
  EXPECT_EQ(elMusic::PlayCdTrack(1), 0);
  elMusic::OnCdEndNotice();
  elMusic::CloseCd();
  EXPECT_EQ(elMusic::cdOpen, 0);
  EXPECT_TRUE(drive.calls.empty());
}

}  // namespace
