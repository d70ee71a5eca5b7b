/*
 * Checks how a scene file's bytes become the engine's resource table and startup settings. The
 * fixture's Read stores the bytes under a fixed name and has Scene::ReadSceneFile load them; the
 * tests then look at the table through Resource and ResourceName, or turn it into settings with
 * ReadStartupSettings. A refused file shows up in three places: a quit request, a message box and
 * an empty table whose last index is -1. The table is global, so the fixture releases it before
 * and after each test.
 */
#include "core/scene_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/globals.h"
#include "gamedata/gamedata.h"
#include "support/fakes.h"

namespace {

const std::string kSceneFailed = "シーンファイルが開けませんでした。\nアプリケーションを終了します。";

class SceneFileRead : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::ResetGlobals();
    Scene::ReleaseSceneFile();
  }
  void TearDown() override { Scene::ReleaseSceneFile(); }
  void Read(const gamedata::Bytes& bytes) {
    services.files.put("scene.scn", bytes);
    Scene::ReadSceneFile("scene.scn");
  }
  platform::ScopedServices services;
};

TEST_F(SceneFileRead, RecordsKeepTheirSceneTypeAndName) {
  gamedata::SceneFile s;
  s.add(1, gamedata::kEventFile, "ev1.dat").add(2, gamedata::kImage, gamedata::toCp932("画像.bmp"));
  // A type code without a meaning to the loader is kept as it stands, so the record still takes
  // its index and those behind it would not shift.
  s.add(1, 4711, "odd");
  Read(gamedata::writeSceneFile(s));
  EXPECT_EQ(Engine::quitRequest, 0);
  ASSERT_EQ(Scene::sceneResourceLast, 2);
  EXPECT_EQ(Scene::Resource(1)->scene, 2);
  EXPECT_EQ(Scene::Resource(1)->type, 100);
  EXPECT_EQ(Scene::ResourceName(*Scene::Resource(1)), gamedata::toCp932("画像.bmp"));
  EXPECT_EQ(Scene::Resource(2)->type, 4711);
  EXPECT_EQ(Scene::Resource(3), nullptr);
  EXPECT_EQ(Scene::Resource(-1), nullptr);
}

TEST_F(SceneFileRead, StartupSettingsTakeDefaultsThenSceneZeroInFileOrder) {
  Read(gamedata::writeSceneFile(gamedata::SceneFile{}));
  Scene::StartupSettings d = Scene::ReadStartupSettings();
  EXPECT_EQ(d.gameWidth, 640);
  EXPECT_EQ(d.gameHeight, 480);
  EXPECT_EQ(d.fullScreenQuestion, 1);
  EXPECT_EQ(d.use32BitColor, 0);
  EXPECT_EQ(d.angleUnits, 256);
  EXPECT_FALSE(d.hasTitle);

  gamedata::SceneFile s;
  // Values are read as leading numbers: "  320px" gives 320, -1 passes without a range check, and
  // 7 for the colour flag becomes 1. The title is set twice, and the later record wins.
  s.setting(gamedata::kTitle, "First").setting(gamedata::kWidth, "  320px").setting(gamedata::kHeight, "-1");
  s.setting(gamedata::kFullScreenQuestion, "0").setting(gamedata::kColor32, "7");
  s.setting(gamedata::kAngleUnits, "4096").setting(gamedata::kTitle, gamedata::toCp932("最後の題"));
  s.add(1, gamedata::kWidth, "100");  // not scene 0: no setting
  s.setting(12345, "9");              // unknown code
  Read(gamedata::writeSceneFile(s));
  Scene::StartupSettings v = Scene::ReadStartupSettings();
  EXPECT_EQ(v.gameWidth, 320);
  EXPECT_EQ(v.gameHeight, -1);
  EXPECT_EQ(v.fullScreenQuestion, 0);
  EXPECT_EQ(v.use32BitColor, 1);
  EXPECT_EQ(v.angleUnits, 4096);
  EXPECT_TRUE(v.hasTitle);
  EXPECT_EQ(v.windowTitle, gamedata::toCp932("最後の題"));
}

TEST_F(SceneFileRead, LeadingNumberReadsLikeTheCLibrary) {
  EXPECT_EQ(Scene::LeadingNumber("42abc"), 42);
  EXPECT_EQ(Scene::LeadingNumber(" \t-17"), -17);
  EXPECT_EQ(Scene::LeadingNumber("+5"), 5);
  EXPECT_EQ(Scene::LeadingNumber("abc"), 0);
  EXPECT_EQ(Scene::LeadingNumber(""), 0);
  // Numbers beyond the range of int32_t stop at its ends instead of wrapping round.
  EXPECT_EQ(Scene::LeadingNumber("99999999999"), 2147483647);
  EXPECT_EQ(Scene::LeadingNumber("-99999999999"), -2147483647 - 1);
}

TEST_F(SceneFileRead, FilesThatDoNotHoldTheirRecordsAreRefused) {
  gamedata::SceneFile two;
  two.add(1, gamedata::kEventFile, "a.dat").add(1, gamedata::kImage, "b.bmp");
  const gamedata::Bytes whole = gamedata::writeSceneFile(two);
  // Writes the same two records under a false last index. An index of 2 announces three records
  // and is refused; 0 announces one and is accepted.
  auto lying = [&](int32_t last) {
    gamedata::SceneFile s = two;
    s.lastIndex = last;
    return gamedata::writeSceneFile(s);
  };
  struct Case {
    const char* what;
    gamedata::Bytes bytes;
  };
  const std::vector<Case> cases = {
      {"last record cut short", gamedata::truncated(whole, whole.size() - 1)},
      {"no index word", gamedata::truncated(whole, 3)},
      {"last index -2", lying(-2)},
      {"last index far below", lying(-2147483647 - 1)},
      {"last index huge", lying(2147483647)},
      {"one record more than present", lying(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The quit request and the boxes outlast a read, so both are cleared or a refusal in one case
    // would also satisfy the next.
    Engine::quitRequest = 0;
    services.boxes.boxes.clear();
    Read(c.bytes);
    EXPECT_EQ(Engine::quitRequest, 1);
    EXPECT_EQ(services.boxes.texts(), std::vector<std::string>{kSceneFailed});
    EXPECT_EQ(Scene::sceneResourceLast, -1);
    EXPECT_TRUE(Scene::SceneResourceTable.empty());
  }

  Engine::quitRequest = 0;
  Scene::ReadSceneFile("absent.scn");
  EXPECT_EQ(Engine::quitRequest, 1);

  // Fewer records announced than present: only the announced ones; -1 is an empty file.
  Engine::quitRequest = 0;
  Read(lying(0));
  EXPECT_EQ(Engine::quitRequest, 0);
  EXPECT_EQ(Scene::sceneResourceLast, 0);
  Read(lying(-1));
  EXPECT_EQ(Engine::quitRequest, 0);
  EXPECT_EQ(Scene::sceneResourceLast, -1);
}

TEST_F(SceneFileRead, AnUnterminatedNameEndsAtItsLastByte) {
  gamedata::Bytes bytes;
  // Built by hand as last index 0, scene 1, type 600 and a name field of 128 bytes without a
  // terminator. The reader puts a zero in byte 127, so 127 characters are left and strlen stays
  // inside the field.
  gamedata::putI32(bytes, 0);
  gamedata::putI32(bytes, 1);
  gamedata::putI32(bytes, 600);
  bytes.insert(bytes.end(), 128, 'x');
  Read(bytes);
  ASSERT_EQ(Scene::sceneResourceLast, 0);
  EXPECT_EQ(Scene::Resource(0)->name[127], 0);
  EXPECT_EQ(Scene::ResourceName(*Scene::Resource(0)), std::string(127, 'x'));
  EXPECT_EQ(std::strlen(Scene::Resource(0)->name), 127u);
}

}  // namespace
