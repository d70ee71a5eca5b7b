/*
 * Runs the engine from start-up to shut-down against a fake audio output and checks the calls that
 * output records. Playing builds a two-scene game with extra script lines, starts it and finishes
 * the first load. Several tests clear the call log after that, so that only the calls of the step
 * under test are compared.
 */
#include "media/sound/scene_sounds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/scene_tables.h"
#include "media/sound/sounds.h"
#include "support/engine_run.h"
#include "support/fake_audio.h"
#include "support/sound_files.h"

namespace {

using enginerun::EngineRun;
using enginerun::kTwoScenes;
using platform::FakeAudio;
using Op = platform::FakeAudio::Op;

class SceneSounds : public EngineRun {
 protected:
  void SetUp() override {
    EngineRun::SetUp();
    platform::services().audio = &audio;
    std::vector<int16_t> samples(400, 1000);
    services.files.put("hit.wav", testsound::Wave({1, 22050, 16}, testsound::Pcm16(samples)));
    services.files.put("bgm.ogg", testsound::Ogg(2, 44100, 30000, testsound::Sine(300, 44100)));
  }
  // The base tear-down runs while the output is still installed; the pointer is cleared afterwards
  // because audio is destroyed with the fixture.
  void TearDown() override {
    EngineRun::TearDown();
    platform::services().audio = nullptr;
  }

  void Playing(const std::string& extra) {
    Game(std::string(kTwoScenes) + extra);
    StartUp();
    FinishLoad();
  }

  FakeAudio audio;
};

TEST_F(SceneSounds, TheDisplaySetUpOpensTheOutputAndTheSceneLoadsItsSounds) {
  Playing("scene 1 sound \"hit.wav\"\nscene 1 sound \"HIT.WAV\"\nscene 1 audio \"bgm.ogg\"\n"
          "scene 1 audio \"tune.ptcop\"\n");
  ASSERT_EQ(audio.callsOf(Op::open).size(), 1u);
  EXPECT_EQ(elSound::soundState.ready, 1);
  EXPECT_EQ(Engine::quitRequest, 0);

  ASSERT_EQ(Scene::soundCount, 2);
  // Both spellings find the file stored as hit.wav, yet the second is not merged with the first:
  // each takes its own slot.
  EXPECT_EQ(Scene::Sound(0), 0);
  EXPECT_EQ(Scene::Sound(1), 1);
  EXPECT_STREQ(elSound::SlotAt(1)->name, "HIT.WAV");
  ASSERT_EQ(Scene::audioCount, 2);
  const Scene::AudioEntry& ogg = Scene::AudioTable[0];
  EXPECT_EQ(ogg.streamSound, 2);
  ASSERT_NE(ogg.stream, nullptr);
  // Half a second of stereo 16-bit sound: 44100 frames * 4 bytes / 2 = 88200.
  EXPECT_EQ(static_cast<elSound::OggStream*>(ogg.stream)->halfSize, 88200);
  EXPECT_EQ(elSound::SlotAt(3)->used, 0);  // the tune holds no sound

  // The next scene's load releases every buffer of the last one.
  Engine::sScene = 2;
  Engine::sceneLoadPending = 1;
  audio.calls.clear();
  FinishLoad();
  EXPECT_EQ(audio.callsOf(Op::release).size(), 3u);
  for (int32_t i = 0; i < elSound::kSlots; ++i) EXPECT_EQ(elSound::SlotAt(i)->used, 0) << i;
}

TEST_F(SceneSounds, TheShutDownReleasesTheSoundsAndClosesTheOutput) {
  Playing("scene 1 sound \"hit.wav\"\n");
  // Read now, because the shut-down releases the buffer.
  const platform::SoundBuffer hit = elSound::SlotAt(0)->buffer[0];
  audio.calls.clear();
  App::Shutdown();
  ASSERT_FALSE(audio.calls.empty());
  EXPECT_EQ(audio.calls.front(), (FakeAudio::Call{Op::release, hit}));
  EXPECT_EQ(audio.calls.back().op, Op::close);
  EXPECT_EQ(elSound::soundState.ready, 0);
}

TEST_F(SceneSounds, TheOutputIsSilentWhileTheWindowIsInTheBackgroundUnlessSoundKeepsTheFocus) {
  Playing("scene 1 sound \"hit.wav\"\n");
  for (bool noStop : {false, true}) {
    SCOPED_TRACE(noStop ? "-nostop" : "plain");
    App::windowFlags = noStop ? App::kWindowFlagNoStop : 0;
    audio.calls.clear();
    for (int32_t active : {0, 1}) {
      platform::WindowMessage m;
      m.kind = platform::WindowMessageKind::Activate;
      m.value = active;
      App::WndProc(m);
    }
    // Going inactive mutes with 1 in the plain case; with the flag setMuted is still called, but
    // with 0.
    const std::vector<FakeAudio::Call> expected{{Op::setMuted, 0, !noStop}, {Op::setMuted, 0, 0}};
    EXPECT_EQ(audio.callsOf(Op::setMuted), expected);
  }
}

TEST_F(SceneSounds, TheFrameLoopTakesTheEndOfPlayNotices) {
  Playing("scene 1 sound \"hit.wav\"\n");
  platform::AudioNotice notice;
  for (bool loopRuns : {false, true}) {
    elSound::Play(0, 0);
    audio.frames(1000);  // the sound's 400 frames at 22.05 kHz end
    int32_t frames = 0;
    for (int32_t k = 0; loopRuns && k < 20 && frames == 0; ++k)
      if (App::LoopStep() == App::LoopPass::Frame) ++frames;
    // Without loop steps the notice is still waiting and this poll takes it, so the second pass
    // starts with none; with them, the loop has already taken it.
    EXPECT_EQ(audio.pollNotice(notice), !loopRuns);
  }
}

TEST_F(SceneSounds, WithoutAnOutputAWaveSoundEndsTheProgramAfterTheLoad) {
  // Set before Playing, since start-up is when the output is opened.
  audio.openResult = false;
  Playing("scene 1 sound \"hit.wav\"\n");
  EXPECT_EQ(elSound::soundState.ready, 0);
  EXPECT_EQ(Scene::Sound(0), elSound::kNoSound);
  EXPECT_EQ(Engine::quitRequest, 1);
  EXPECT_TRUE(services.boxes.boxes.empty());
}

}  // namespace
