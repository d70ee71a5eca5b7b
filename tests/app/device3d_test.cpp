// The 3D device in the whole engine: started by the display set-up, probed by the first start-up
// frame (on unless "-no3d"), its fade quad and draw types, the event flats a scene load makes, the
// loader's texture keys and viewport, command 214's re-keying of textures, and the release.
#include <gtest/gtest.h>

#include <string>

#include "core/dispatch.h"
#include "core/event_table.h"
#include "core/scene_tables.h"
#include "media/d3d/device.h"
#include "media/d3d/flats.h"
#include "media/draw/blit_fast.h"
#include "media/draw/sprites.h"
#include "render/draw_types.h"
#include "render/render_state.h"
#include "render/flat_draw.h"
#include "support/engine_run.h"
#include "support/image_files.h"
#include "support/pixel_probe.h"

namespace {

using enginerun::EngineRun;

// Scene 1: an 8 x 8 red texture image (its top-left texel green) drawn by type 35 at (16, 8), and a
// plain image drawn by type 0; the scene keys green (mode 2), its view leaves the bottom 40 rows out.
// Both sprites run the program of entry 2 (empty). Scene 2: one sprite without images.
constexpr std::string_view kFlatGame = R"(
setting title "Flats"
setting width 320
setting height 240
scene 1 image3d "tex.png"
scene 1 image "pic.png"
scene 1 events "ev1.dat"
scene 2 events "ev2.dat"
view ev1.dat 0 0 320 200 key 2 0 255 0
event ev1.dat 0 state active kind sprite
field ev1.dat 0 dLayer -1
field ev1.dat 0 cInitX 16
field ev1.dat 0 cInitY 8
field ev1.dat 0 dBMPID 0
field ev1.dat 0 dDrawFn 35
field ev1.dat 0 dBlend 100
field ev1.dat 0 dZoom 100
field ev1.dat 0 initSrcX2 8
field ev1.dat 0 initSrcY2 8
field ev1.dat 0 cellW 8
field ev1.dat 0 cellH 8
field ev1.dat 0 motionMode 1
field ev1.dat 0 programEvent 2
event ev1.dat 1 state active kind sprite
field ev1.dat 1 dLayer -1
field ev1.dat 1 cInitX 100
field ev1.dat 1 cInitY 8
field ev1.dat 1 dBMPID 1
field ev1.dat 1 dDrawFn 0
field ev1.dat 1 initSrcX2 8
field ev1.dat 1 initSrcY2 8
field ev1.dat 1 cellW 8
field ev1.dat 1 cellH 8
field ev1.dat 1 motionMode 1
field ev1.dat 1 programEvent 2
line ev1.dat 2 0 NoOp
view ev2.dat 0 0 320 240
event ev2.dat 0 state active kind sprite
field ev2.dat 0 motionMode 1
field ev2.dat 0 programEvent 1
)";

class Device3D : public EngineRun {
 protected:
  void Pictures() {
    auto put = [&](const char* name, uint32_t corner, uint32_t rest) {
      const std::vector<uint8_t> png =
          testimg::Png(8, 8, false, [=](int x, int y) { return x == 0 && y == 0 ? corner : rest; });
      services.files.put(name, png);
    };
    put("tex.png", 0x00FF00, 0xFF0000);
    put("pic.png", 0x0000FF, 0x0000FF);
  }
  void Playing(std::string_view extraLines = {}) {
    Game(std::string(kFlatGame) + std::string(extraLines));
    Pictures();
    StartUp();
    FinishLoad();
  }
  static uint32_t Shown(int x, int y) { return probe::get(*elDraw::drawTarget, x, y); }
  static uint32_t Colour(uint32_t rgb) { return platform::argbToPixel(elDraw::drawTarget->format(), rgb); }
};

TEST_F(Device3D, IsOnByDefaultWithItsFadeQuadAndDrawTypes) {
  Game(enginerun::kTwoScenes);
  StartUp();
  EXPECT_EQ(elDraw::has3DDevice, 1);
  EXPECT_TRUE(el4D::device.ready);
  EXPECT_EQ(Engine::s3DFlg, 1);
  // The fade quad is the first flat, untextured.
  EXPECT_EQ(Engine::fadeFlat, 1);
  EXPECT_EQ(el4D::FlatTable[1].fvf, el4D::kFvfScreen);
  EXPECT_EQ(el4D::FlatTable[1].texture, -1);
  EXPECT_EQ(ObjDraw::DrawFnTable[DrawType::FlatAlpha], ObjDraw::FlatAlpha);
  EXPECT_EQ(ObjDraw::DrawFnTable[DrawType::FlatTwoPass], ObjDraw::FlatTwoPass);
  // Each frame's scene starts with the texture forgotten, so its first flat sets its own.
  FinishLoad();
  el4D::device.lastTexture = 5;
  App::GameFrame();
  EXPECT_EQ(el4D::device.lastTexture, 0xFFFF);
}

TEST_F(Device3D, SceneLoadMakesTheEventFlatsKeysTexturesAndSetsTheViewport) {
  Playing();
  // Event 0 draws through the device: its flat shows the image's texture; event 1 has none.
  const Scene::ImageFlatRecord* texture = Scene::ImageFlat(0);
  ASSERT_NE(texture, nullptr);
  ASSERT_NE(texture->texture, 0);
  EXPECT_EQ(texture->hasAlpha, 0);  // keyed, not masked
  const int32_t flat = Scene::EventFlat(0);
  ASSERT_NE(flat, 0);
  EXPECT_NE(flat, Engine::fadeFlat);
  EXPECT_EQ(el4D::FlatTable[flat].texture, texture->texture);
  EXPECT_EQ(Scene::EventFlat(1), 0);
  // A texture image used only by a 3D type has no sprite of its own.
  EXPECT_EQ(Scene::ImageSprite(0), 0);
  // The view is the viewport, as it stands.
  EXPECT_EQ(el4D::device.viewportRect[2], 320);
  EXPECT_EQ(el4D::device.viewportRect[3], 200);

  App::GameFrame();
  // The scene's key colour (green) is transparent; the rest of the texture is drawn where the sprite
  // stands, beside the 2D sprite.
  EXPECT_EQ(Shown(16, 8), 0u);
  EXPECT_EQ(Shown(17, 8), Colour(0xFF0000));
  EXPECT_EQ(Shown(23, 15), Colour(0xFF0000));
  EXPECT_EQ(Shown(24, 15), 0u);
  EXPECT_EQ(Shown(100, 8), Colour(0x0000FF));

  // A surface loss makes the flats' vertex buffers again.
  el4D::FlatTable[flat].vertexBuffer = false;
  elDraw::RestoreSurfaces();
  EXPECT_TRUE(el4D::FlatTable[flat].vertexBuffer);

  // The next scene's load releases the flats of this one; the fade quad stays.
  Engine::sScene = 2;
  Engine::sceneLoadPending = 1;
  FinishLoad();
  EXPECT_EQ(el4D::FlatTable[flat].fvf, 0);
  EXPECT_EQ(el4D::FlatTable[Engine::fadeFlat].fvf, el4D::kFvfScreen);
  EXPECT_EQ(Scene::EventFlat(0), 0);

  // The shut-down releases the fade quad and the device.
  App::Shutdown();
  EXPECT_FALSE(el4D::device.ready);
  EXPECT_EQ(el4D::FlatTable[1].fvf, 0);
  EXPECT_EQ(Engine::fadeFlat, 0);
}

TEST_F(Device3D, ColorKeyCommandKeysTheTexturesAgain) {
  // Mode 2 with red: now the red texels are transparent and the green corner is drawn.
  Playing("line ev1.dat 2 1 SetColorKeyMode 2 255 0 0\n");
  App::GameFrame();
  EXPECT_EQ(Shown(16, 8), Colour(0x00FF00));
  EXPECT_EQ(Shown(17, 8), 0u);
}

TEST_F(Device3D, KeyModeOneKeysATextureByItsImagesCornerPixel) {
  // Event 1 draws the texture image in 2D as well, so the image has a sprite whose top-left pixel
  // (green) keys both the sprite and the texture.
  std::string game(kFlatGame);
  game.replace(game.find("key 2 0 255 0"), 13, "key 1 0 0 0");
  game.replace(game.find("field ev1.dat 1 dBMPID 1"), 24, "field ev1.dat 1 dBMPID 0");
  Game(game);
  Pictures();
  StartUp();
  FinishLoad();
  ASSERT_NE(Scene::ImageSprite(0), 0);
  App::GameFrame();
  EXPECT_EQ(Shown(16, 8), 0u);
  EXPECT_EQ(Shown(17, 8), Colour(0xFF0000));
  EXPECT_EQ(Shown(100, 8), 0u);
  EXPECT_EQ(Shown(101, 8), Colour(0xFF0000));
}

TEST_F(Device3D, No3dSwitchLeavesTheDeviceUnused) {
  App::SetCommandLine("tovek", {"-no3d"});
  App::EvaluateSwitches();
  Game(kFlatGame);
  Pictures();
  StartUp();
  FinishLoad();
  // The device is there, but 3D drawing is off: no fade quad, no 3D draw types, no textures or flats.
  EXPECT_EQ(elDraw::has3DDevice, 1);
  EXPECT_EQ(Engine::s3DFlg, 0);
  EXPECT_EQ(Engine::fadeFlat, 0);
  EXPECT_EQ(ObjDraw::DrawFnTable[DrawType::FlatAlpha], static_cast<ObjDraw::DrawFn>(Dispatch::NoOp));
  EXPECT_TRUE(Scene::EventFlatTable.empty());
  EXPECT_EQ(Scene::ImageFlat(0)->texture, 0);
  EXPECT_EQ(Scene::ImageSprite(0), 0);  // nor a sprite: only the 3D type uses the image
  for (int32_t f = 1; f < el4D::kFlatSlots; ++f) EXPECT_EQ(el4D::FlatTable[f].fvf, 0) << f;
  App::GameFrame();
  EXPECT_EQ(Shown(17, 8), 0u);
  EXPECT_EQ(Shown(100, 8), Colour(0x0000FF));
}

TEST_F(Device3D, WithoutADeviceStartUpLeaves3DOff) {
  Game(enginerun::kTwoScenes);
  App::ConnectEngine();
  elDraw::deviceStarts.device3D = [] { return int32_t{0}; };  // the device refuses to start
  App::InitScreen();
  App::StartClocks();
  App::windowVisible = 1;
  App::inputActive = 1;
  App::StartupFrame();
  EXPECT_EQ(elDraw::has3DDevice, 0);
  EXPECT_EQ(Engine::s3DFlg, 0);
  EXPECT_EQ(Engine::fadeFlat, 0);
}

}  // namespace
