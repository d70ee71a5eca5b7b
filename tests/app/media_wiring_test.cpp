// The media players inside the whole engine: the scene's media entry, the script's play, the window's
// activation and the loop's event pump.
#include <gtest/gtest.h>

#include <string>

#include "app/frame_loop.h"
#include "app/window_proc.h"
#include "core/scene_loader.h"
#include "core/scene_tables.h"
#include "media/music/media_pool.h"
#include "platform/ffmpeg_media.h"
#include "support/engine_run.h"
#include "support/media_files.h"

namespace {

using enginerun::EngineRun;
using enginerun::kTwoScenes;

class MediaWiring : public EngineRun {
 protected:
  void SetUp() override {
    EngineRun::SetUp();
    platform::services().media = &platform::ffmpegMedia();
    elMedia::Streams().setThreaded(false);
  }
  void TearDown() override {
    EngineRun::TearDown();
    elMedia::Streams().setThreaded(true);
  }
  static void Activate(int32_t active) {
    platform::WindowMessage m;
    m.kind = platform::WindowMessageKind::Activate;
    m.value = active;
    App::WndProc(m);
  }
};

TEST_F(MediaWiring, ASceneEntryPlaysIsHeldInTheBackgroundAndEndsThroughTheLoop) {
  services.files.put("still.y4m", testmedia::SilentVideo(5, 10));  // half a second, no sound
  Game(std::string(kTwoScenes) + "scene 1 audio \"still.y4m\"\n");
  StartUp();
  FinishLoad();
  ASSERT_EQ(Scene::audioCount, 1);
  const int16_t slot = Scene::AudioTable[0].mediaSlot;
  ASSERT_EQ(slot, 0);
  const elMedia::MediaPlayerSlot& player = *elMedia::SlotAt(slot);
  EXPECT_EQ(player.instanceCount, 1);
  EXPECT_EQ(player.volume[0], -1001);  // the music volume, as loaded

  elMedia::Play(slot, elMedia::kAllInstances);
  elMedia::Streams().service();
  Activate(0);
  EXPECT_EQ(player.held[0], 1);
  Activate(1);
  EXPECT_EQ(player.held[0], 0);

  services.clock.advance(600);
  elMedia::Streams().service();
  ASSERT_TRUE(elMedia::EventsWaiting());
  App::frameHooks.soundNotices();  // the loop's look after each frame posts the players' notice
  for (int k = 0; k < 5 && player.playing[0] != 0; ++k) App::LoopStep();
  EXPECT_EQ(player.playing[0], 0);

  Scene::Release();
  EXPECT_EQ(player.open, 0);
}

}  // namespace
