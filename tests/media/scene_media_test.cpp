/*
 * Runs two scene loads through the scene loader and the real sprite table, with files held in
 * memory and a fake window. The test builds a scene file and two event files, connects the drawing
 * side, then steps each load frame by frame. The sprite numbers read after the first load are
 * kept, so that after the second the same slots can be shown to be empty.
 */
#include "media/draw/scene_media.h"

#include <gtest/gtest.h>

#include "app/window_setup.h"
#include "core/event_table.h"
#include "core/globals.h"
#include "core/runtime.h"
#include "core/scene_file.h"
#include "core/scene_loader.h"
#include "core/scene_tables.h"
#include "gamedata/gamedata.h"
#include "media/draw/display.h"
#include "media/draw/sprites.h"
#include "support/fake_window.h"
#include "support/fakes.h"
#include "support/image_files.h"

namespace {

// A scene's pictures go through the real sprite table: loaded by draw type, keyed, released by the
// next scene.
TEST(SceneMedia, ScenePicturesLiveInTheSpriteTableUntilTheNextScene) {
  platform::ScopedServices services;
  platform::ScopedWindow scoped;
  Engine::popupWindow = 0;
  scoped.window.opened = true;
  scoped.window.desktopBpp = 32;
  ASSERT_EQ(elDraw::Screen(64, 48, 1), 1);
  Engine::ResetGlobals();
  // The loaders are global, so the saved set goes back at the end; they are emptied before Connect
  // runs.
  const Scene::Loaders saved = Scene::loaders;
  Scene::loaders = {};
  elDraw::Connect();

  gamedata::SceneFile s;
  s.add(1, gamedata::kEventFile, "ev1.dat").add(1, gamedata::kImage, "a.bmp").add(1, gamedata::kImage, "b.png");
  s.add(2, gamedata::kEventFile, "ev2.dat");
  services.files.put("scene.scn", gamedata::writeSceneFile(s));
  services.files.put("a.bmp", testimg::Bmp24(5, 3, testimg::Coded));
  services.files.put("b.png", testimg::Png(4, 2, false, testimg::Coded));
  gamedata::EventFile one;
  one.entry(0).kind = gamedata::kSprite;
  one.entry(0).state = gamedata::kActive;
  one.entry(0).setInt("dDrawFn", 2).setInt("dBMPID", 0);  // both sprites
  one.entry(1);
  one.entry(1) = one.entry(0);
  one.entry(1).setInt("dDrawFn", 40).setInt("dBMPID", 1);  // never loaded
  one.view = {0, 0, 1000, 20, gamedata::SceneView::key(2, 0x10, 0x20, 0x30)};
  services.files.put("ev1.dat", gamedata::writeEventFile(one));
  services.files.put("ev2.dat", gamedata::writeEventFile(gamedata::EventFile{}));
  Scene::ReadSceneFile("scene.scn");

  auto load = [](int32_t scene) {
    Engine::sScene = scene;
    Engine::sceneLoadPending = 1;
    Scene::LoadFrameResult r = Scene::LoadFrameResult::Loading;
    // The 100 passes bound a load that never ends: the lambda then returns Loading and the
    // ASSERT_EQ fails instead of hanging.
    for (int k = 0; k < 100 && r == Scene::LoadFrameResult::Loading; ++k) r = Scene::LoadFrame();
    return r;
  };
  ASSERT_EQ(load(1), Scene::LoadFrameResult::Complete);
  EXPECT_TRUE(services.boxes.boxes.empty());
  const int32_t first = Scene::ImageSprite(0), second = Scene::ImageSecondSprite(0);
  ASSERT_NE(first, 0);
  ASSERT_NE(second, 0);
  EXPECT_EQ(Scene::ImageSprite(1), 0);
  EXPECT_EQ(elDraw::SpriteImageWidth[first], 5);
  // The key's parts 0x10, 0x20 and 0x30 are packed with the first one lowest, which gives
  // 0x302010.
  EXPECT_EQ(elDraw::SpriteTable[second].colorKey, 0x302010);
  // The view asks for 1000 by 20 on a 64 by 48 screen, so only its right edge is cut.
  EXPECT_EQ(elDraw::clipRect.right, 64);
  EXPECT_EQ(elDraw::clipRect.bottom, 20);

  ASSERT_EQ(load(2), Scene::LoadFrameResult::Complete);
  EXPECT_EQ(elDraw::ObjectSurface(first), nullptr);
  EXPECT_EQ(elDraw::ObjectSurface(second), nullptr);
  // Image 1's entries stayed 0: releasing them freed none of the work sprites.
  for (int32_t slot = 0; slot < elDraw::kWorkSprites; ++slot) EXPECT_NE(elDraw::ObjectSurface(slot), nullptr) << slot;

  Scene::Release();
  Scene::ReleaseSceneFile();
  Scene::loaders = saved;
  elDraw::Release();
  Engine::popupWindow = 1;
}

}  // namespace
