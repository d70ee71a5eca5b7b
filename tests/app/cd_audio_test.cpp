// CD audio in the running engine: cleared by the display set-up, its end notice taken from the message
// loop's queue, closed by the shut-down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run_state.h"
#include "media/music/cd_audio.h"
#include "support/engine_run.h"
#include "support/fake_cd_drive.h"

namespace {

using Calls = std::vector<std::string>;

class CdAudioRun : public enginerun::EngineRun {
 protected:
  void SetUp() override {
    EngineRun::SetUp();
    drive.insertEven(5, 60);
    // The drive's side posts its notice into the window's message stream.
    drive.onEnd = [] { App::PostMessage(platform::WindowMessageKind::AppNotice, platform::NoticeCdEnd); };
  }

  platform::FakeCdDrive& drive = services.cd;
};

TEST_F(CdAudioRun, TheEndNoticeComesThroughTheLoopAndTheShutDownClosesTheDevice) {
  Game(enginerun::kTwoScenes);
  elMusic::cdTrackCount = 7;
  elMusic::cdRepeat = 0;
  StartUp();
  EXPECT_EQ(elMusic::cdTrackCount, 0);
  EXPECT_EQ(elMusic::cdRepeat, 1);
  FinishLoad();

  elMusic::ReadCdToc();
  ASSERT_EQ(elMusic::PlayCdTrack(2), 1);
  drive.calls.clear();
  ASSERT_TRUE(drive.finish());
  EXPECT_TRUE(drive.calls.empty());  // nothing happens until the loop takes the notice
  RunLoop(3);
  EXPECT_EQ(drive.calls, (Calls{"stop", "close", "open", "play 01:02:00 to 02:02:00"}));

  drive.calls.clear();
  App::Shutdown();
  EXPECT_EQ(drive.calls, (Calls{"stop", "close"}));
  EXPECT_EQ(elMusic::cdOpen, 0);
}

}  // namespace
