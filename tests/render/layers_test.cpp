/*
 * Exercises the three layer updates, which pick the sprites of one layer id from the child range,
 * order them, shift them by the layer's scroll and zoom, and pass each to its draw function. The
 * fixture puts a recorder in the draw table, so a test sets up entries, calls one update directly
 * and reads back the order and the values seen at draw time. The recorded lists are shared by the
 * tests and emptied before each one. The last test instead draws real pixels through a whole frame
 * pass, at two pixel depths.
 */
#include "render/layers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dispatch.h"
#include "media/draw/display.h"
#include "render/draw_types.h"
#include "render/render_state.h"
#include "support/render_fixture.h"

namespace {

using probe::RenderScene;

struct Drawn {
  int32_t n;
  float x, y, zoom;
  platform::Rect clip;
};
std::vector<Drawn>& Log() {
  static std::vector<Drawn> log;
  return log;
}
// Copies the values at the moment of the draw, because the update changes the child's zoom and the
// clip only for the draw and puts them back afterwards. A test that looked at the record later
// would see the restored values.
void RecordDraw(int32_t n) {
  const ObjectRecord& r = RenderScene::R(n);
  Log().push_back({n, r.dXdwpos, r.dYdwpos, r.dZoom, elDraw::clipRect});
}

// Viewport and filter calls go into one list as text, so a single comparison checks their
// arguments and also their order relative to each other.
std::vector<std::string>& DeviceCalls() {
  static std::vector<std::string> calls;
  return calls;
}
void FakeViewport(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  DeviceCalls().push_back("view " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
                          std::to_string(y2));
}
void FakeFilter(int32_t a, int32_t b) { DeviceCalls().push_back("filter " + std::to_string(a) + " " + std::to_string(b)); }

class LayerTest : public ::testing::Test {
 protected:
  RenderScene scene{platform::kFormat565, 64, 48, 12};

  void SetUp() override {
    Log().clear();
    DeviceCalls().clear();
    ObjDraw::DrawFnTable[0] = RecordDraw;
    ObjDraw::DrawFnTable[35] = RecordDraw;
    // Set before RestoreClip, which takes the clip back to this view: 4, 2, 60, 40.
    Event::SceneView = SceneViewRecord{4, 2, 60, 40, 0, {}};
    ObjDraw::RestoreClip();
    // Children are entries 0..9, so a layer placed at 11 is never one of its own children.
    Event::childFirst = 0;
    Event::childCount = 10;
  }
  // Drops the fake device functions a test may have installed, so that they do not carry over into
  // the next one.
  void TearDown() override { ObjDraw::device3D = ObjDraw::Device3D{}; }

  // Layer `i` of kind `kind` with layer id 7.
  static ObjectRecord& MakeLayer(int32_t i, int32_t kind) {
    RenderScene::E(i).EventState = Event::State::Active;
    RenderScene::E(i).EventKind = kind;
    ObjectRecord& l = RenderScene::R(i);
    l.motionMode = RenderScene::kPausedMode;
    l.dLayer = 7;
    // The zoom is a percentage: 100 leaves the children's distances as they are, 50 halves them.
    l.dZoom = 100.0f;
    return l;
  }
  static ObjectRecord& Child(int32_t i, float x, float y, float z = 0.0f, int32_t layer = 7) {
    ObjectRecord& c = RenderScene::Sprite(i, 0, 0, x, y, 1, 1, layer);
    c.cZnpos = z;
    return c;
  }
  static std::string Order() {
    std::string s;
    for (const Drawn& d : Log()) s += std::to_string(d.n) + " ";
    return s;
  }
};

TEST_F(LayerTest, ThreeOrdersWithTies) {
  // Children 1..5 (index 0 is the layer itself for the index order; the sorted layers sit at 11).
  Child(1, 0, 10.7f, 3.0f).cHitY2 = 5;   // bottom 15
  Child(2, 0, 15.2f, 1.0f).cHitY2 = 0;   // bottom 15
  Child(3, 0, 2.0f, 3.0f).cHitY2 = 0;    // bottom 2
  Child(4, 0, 40.0f, -2.0f).cHitY2 = -30;  // bottom 10
  Child(5, 0, 1.0f, 1.0f).cHitY2 = 100;  // bottom 101
  MakeLayer(11, Event::Kind::Layer);
  Layer::Update(11);
  EXPECT_EQ(Order(), "1 2 3 4 5 ");
  Log().clear();
  MakeLayer(11, Event::Kind::LayerZ);
  Layer::UpdateZSorted(11);
  EXPECT_EQ(Order(), "4 2 5 1 3 ");  // 1 and 3 tie at 3: index order
  Log().clear();
  MakeLayer(11, Event::Kind::LayerY);
  // The bottom edge is the whole part of y plus cHitY2. Child 1 gives 10 + 5 and child 2 gives 15
  // + 0, a tie that index order settles. With fractions kept, 15.7 against 15.2 would put child 2
  // first.
  Layer::UpdateYSorted(11);
  EXPECT_EQ(Order(), "3 4 1 2 5 ");  // 1 and 2 tie at 15
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(RenderScene::R(i).layerLink, 0) << i;
}

TEST_F(LayerTest, DrawsOnlyActiveSpritesOfItsOwnLayerInTheChildRange) {
  Child(1, 5, 5);
  Child(2, 5, 5, 0, 8);           // another layer: left alone
  // The odd x values here and on child 2 are markers: if an update placed a child it should pass
  // over, the marker would be overwritten.
  Child(3, 5, 5).dXdwpos = 77.0f;
  RenderScene::E(3).EventState = Event::State::Stopped;
  Child(4, 5, 5);
  RenderScene::E(4).EventKind = Event::Kind::LayerZ;  // not a sprite
  Child(10, 5, 5);                // outside the child range 0..9
  RenderScene::R(2).dXdwpos = 55.0f;
  MakeLayer(11, Event::Kind::Layer);
  for (auto update : {Layer::Update, Layer::UpdateZSorted, Layer::UpdateYSorted}) {
    Log().clear();
    update(11);
    EXPECT_EQ(Order(), "1 ");
  }
  EXPECT_EQ(RenderScene::R(2).dXdwpos, 55.0f);
  EXPECT_EQ(RenderScene::R(3).dXdwpos, 77.0f);
}

TEST_F(LayerTest, StoppedOrSkippedLayerMovesButDrawsNothing) {
  Child(1, 5, 5);
  MakeLayer(11, Event::Kind::Layer);
  RenderScene::E(11).EventState = Event::State::Stopped;
  Layer::Update(11);
  RenderScene::E(11).EventState = Event::State::Active;
  // The layer is active again by now, so the skip flag alone has to hold back the second draw. The
  // log is not cleared in between, and one check covers both updates.
  ObjDraw::skipDraw = 1;
  Layer::Update(11);
  EXPECT_EQ(Order(), "");
}

struct ScrollCase {
  float layerX, childX, drawnX;
};

TEST_F(LayerTest, ScrollPlacesChildrenOnWholePixels) {
  // The expected x is the child's x minus the layer's x rounded down: 100 - 10 = 90, and 100 + 11
  // = 111 for a layer at -10.5. A negative result is lowered by a further 0.99, so that cutting
  // off the fraction rounds down there too: -0.5 becomes -1.49, which cuts to -1 and not to 0.
  const ScrollCase cases[] = {
      {10.5f, 100.0f, 90.0f}, {-10.5f, 100.0f, 111.0f}, {0.0f, -0.5f, -1.49f}, {3.0f, 1.0f, -2.99f}, {0.0f, 2.25f, 2.25f}};
  for (const ScrollCase& c : cases) {
    Log().clear();
    ObjectRecord& child = Child(1, c.childX, 0.0f);
    child.cZnpos = 4.0f;
    ObjectRecord& l = MakeLayer(11, Event::Kind::Layer);
    l.cXnpos = c.layerX;
    Layer::Update(11);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_FLOAT_EQ(Log()[0].x, c.drawnX) << c.layerX << " " << c.childX;
    // Scrolling affects only the drawn position; the child's own position stays unscrolled.
    EXPECT_EQ(child.cXpos, c.childX);
    EXPECT_EQ(child.cZpos, 4.0f);
  }
}

TEST_F(LayerTest, ZoomingDrawTypesScaleAboutTheLayerHotSpotAndKeepTheirZoom) {
  ObjectRecord& c = Child(1, 40.0f, 30.0f);
  // Slot 35 stands for a draw type that zooms.
  c.dDrawFn = 35;
  c.dZoom = 80.0f;
  c.centerX = 2;
  c.centerY = 4;
  ObjectRecord& l = MakeLayer(11, Event::Kind::Layer);
  l.dZoom = 50.0f;
  l.centerX = 10;
  l.centerY = 20;
  l.cXnpos = 6.0f;
  l.cYnpos = 0.0f;
  Layer::Update(11);
  ASSERT_EQ(Log().size(), 1u);
  // Half the distance from the layer's hot spot (16, 20) to the child's (42, 34).
  EXPECT_FLOAT_EQ(Log()[0].x, 10.0f + 0.5f * (42.0f - 16.0f) - 2.0f);
  // The layer's hot spot lies at 10 + 6 = 16 in the scene and at 10 on screen once the scroll of 6
  // is taken off. So x is 10 + 13 - 2 = 21 and y is 20 + 7 - 4 = 23.
  EXPECT_FLOAT_EQ(Log()[0].y, 20.0f + 0.5f * (34.0f - 20.0f) - 4.0f);
  // 80 percent of 50 percent, in force only during the draw; the child has its 80 back afterwards.
  EXPECT_FLOAT_EQ(Log()[0].zoom, 40.0f);
  EXPECT_EQ(c.dZoom, 80.0f);
  // With dFallSp the child's own zoom scales its distance too.
  Log().clear();
  l.dFallSp = 1;
  Layer::Update(11);
  // The factor is 0.5 x 0.8 = 0.4, which gives 18.4.
  EXPECT_FLOAT_EQ(Log()[0].x, 10.0f + 0.4f * (42.0f - 16.0f) - 2.0f);
}

TEST_F(LayerTest, OwnClipIsCutToTheViewAndPutBack) {
  Engine::s3DFlg = 1;
  ObjDraw::device3D = ObjDraw::Device3D{FakeViewport, FakeFilter};
  Child(1, 5, 5);
  ObjectRecord& l = MakeLayer(11, Event::Kind::LayerZ);
  l.dDwType = 1;
  // The layer's rectangle 0, 10, 30, 100 meets the view 4, 2, 60, 40 in 4, 10, 30, 40.
  l.dDrawX1 = 0;
  l.dDrawY1 = 10;
  l.dDrawX2 = 30;
  l.dDrawY2 = 100;
  l.dTilXSp = 1;
  Layer::UpdateZSorted(11);
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].clip.left, 4);
  EXPECT_EQ(Log()[0].clip.top, 10);
  EXPECT_EQ(Log()[0].clip.right, 30);
  EXPECT_EQ(Log()[0].clip.bottom, 40);
  EXPECT_EQ(elDraw::clipRect.left, 4);
  EXPECT_EQ(elDraw::clipRect.top, 2);
  EXPECT_EQ(elDraw::clipRect.right, 60);
  EXPECT_EQ(elDraw::clipRect.bottom, 40);
  // The viewport follows the clip both ways, to the cut rectangle and back to the view. The filter
  // is set once and stays at 2 and 1 after the update.
  const std::vector<std::string> expected = {"view 4 10 30 40", "filter 2 1", "view 4 2 60 40"};
  EXPECT_EQ(DeviceCalls(), expected);
  EXPECT_EQ(ObjDraw::texMinFilter, 2);
  EXPECT_EQ(ObjDraw::texMagFilter, 1);
}

TEST_F(LayerTest, WithoutThreeDOnlyTheClipIsPutBack) {
  // The fakes are installed although no call is expected, so that a stray device call would show
  // up in the list.
  ObjDraw::device3D = ObjDraw::Device3D{FakeViewport, FakeFilter};
  Child(1, 5, 5);
  ObjectRecord& l = MakeLayer(11, Event::Kind::Layer);
  l.dDwType = 1;
  l.dDrawX2 = 20;
  l.dDrawY2 = 20;
  Layer::Update(11);
  EXPECT_TRUE(DeviceCalls().empty());
  EXPECT_EQ(elDraw::clipRect.right, 60);
}

// A link of 0 marks the end of the chain, so entry 0 cannot be a member of it. It is left out, and
// the children behind it must still be drawn.
TEST_F(LayerTest, SortedLayerWithIndexZeroAmongItsChildrenDrawsTheOthers) {
  Child(0, 0, 0, -5.0f);  // smallest depth: would head the chain
  Child(1, 0, 0, 2.0f);
  Child(2, 0, 0, 1.0f);
  RenderScene::R(0).layerLink = 0;
  MakeLayer(11, Event::Kind::LayerZ);
  Layer::UpdateZSorted(11);
  EXPECT_EQ(Order(), "2 1 ");
  EXPECT_EQ(RenderScene::R(0).layerLink, 0);
}

// A newcomer goes in front of the first entry with a greater depth. Every ordered comparison with
// NaN is false, so a NaN child passes all entries and later ones pass it. The result depends on
// this exact scan; a library sort gives no defined order for such keys.
TEST_F(LayerTest, NaNDepthsKeepTheInsertionOrder) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Taken in index order: 1 -> [1]; 2 (NaN) goes last -> [1 2]; 3 (0.5) goes before 1 -> [3 1 2];
  // 4 (9) passes everyone -> [3 1 2 4]; 5 (5) goes before 4, after the NaN -> [3 1 2 5 4].
  Child(1, 0, 0, 1.0f);
  Child(2, 0, 0, nan);
  Child(3, 0, 0, 0.5f);
  Child(4, 0, 0, 9.0f);
  Child(5, 0, 0, 5.0f);
  MakeLayer(11, Event::Kind::LayerZ);
  Layer::UpdateZSorted(11);
  EXPECT_EQ(Order(), "3 1 2 5 4 ");
}

// The bottom edge is a sum of two data words: one far down the scene must not wrap to the top and be
// drawn under everything.
TEST_F(LayerTest, BottomEdgesFarDownDoNotWrap) {
  // In 32 bits this sum would wrap to -294967296 and the one of child 3 to 294967296, which would
  // turn the expected order around.
  Child(1, 0, 2.0e9f).cHitY2 = 2000000000;  // bottom edge 4e9
  Child(2, 0, 10.0f).cHitY2 = 0;
  Child(3, 0, -2.0e9f).cHitY2 = -2000000000;  // bottom edge -4e9
  MakeLayer(11, Event::Kind::LayerY);
  Layer::UpdateYSorted(11);
  EXPECT_EQ(Order(), "3 2 1 ");
}

TEST_F(LayerTest, ChildrenKeepNoStaleLinks) {
  // Both links start with leftovers that have nothing to do with this chain; the update has to
  // replace them and leave 0 behind.
  Child(1, 0, 0, 2.0f).layerLink = 99;
  Child(2, 0, 0, 1.0f).layerLink = 3;
  MakeLayer(11, Event::Kind::LayerY);
  Layer::UpdateYSorted(11);
  EXPECT_EQ(RenderScene::R(1).layerLink, 0);
  EXPECT_EQ(RenderScene::R(2).layerLink, 0);
}

}  // namespace

namespace {

using probe::RenderScene;

// One whole frame through the pass: a scrolled tile map, a depth-sorted layer whose children overlap
// and are clipped to the layer's rectangle, and top-level sprites turned, stretched and keyed. The
// picture is the same at both depths.
class WholeFrameTest : public ::testing::TestWithParam<platform::PixelFormat> {};

TEST_P(WholeFrameTest, MapLayerAndSprites) {
  RenderScene scene(GetParam(), 24, 12, 12);
  auto pic = probe::coordSurface(4, 4, GetParam());
  pic->setColorKey(probe::coord(0, 0));
  const int32_t img = scene.addImage(*pic);
  elDraw::SpriteTable[RenderScene::kWorkSlot].surface->setColorKey(probe::coord(0, 0));
  // Cell value 0 draws nothing, while 1 to 3 pick 2 x 2 tiles of the picture: 3 is the block kl
  // over op, first seen at column 3, row 1 because of the map's scroll of -3, -1.
  const int32_t map = scene.addMap(4, 2, {3, 0, 1, 2, 0, 2, 0, 3}, 2, img, 2);

  // Entries 0..3 are top level and 5..8 are children, so the sprites at 5 to 8 reach the screen
  // only through the layer.
  Event::topCount = 4;
  Event::childFirst = 5;
  Event::childCount = 4;
  EventEntry& m = RenderScene::E(0);
  m.EventState = Event::State::Active;
  m.EventKind = Event::Kind::TileMap;
  m.body.obj.motionMode = RenderScene::kPausedMode;
  m.body.obj.b[0] = map;
  m.body.obj.cXnpos = -3.0f;
  m.body.obj.cYnpos = -1.0f;

  EventEntry& l = RenderScene::E(1);
  l.EventState = Event::State::Active;
  l.EventKind = Event::Kind::LayerZ;
  ObjectRecord& lr = l.body.obj;
  lr.motionMode = RenderScene::kPausedMode;
  lr.dLayer = 3;
  lr.dZoom = 100.0f;
  // Rounded down to -11, this moves the children to columns 15, 17 and 20.
  lr.cXnpos = -10.5f;
  lr.dDwType = 1;
  lr.dDrawX1 = 12;
  lr.dDrawY1 = 0;
  // Right and bottom are exclusive: the sprite at column 20, row 3 shows only columns 20 and 21
  // and loses its last row.
  lr.dDrawX2 = 22;
  lr.dDrawY2 = 6;
  RenderScene::Sprite(5, img, DrawType::Opaque, 4.0f, 1.0f, 4, 4, 3).cZnpos = 2.0f;
  // The smallest depth is drawn first, so sprite 5 covers the left part of this one and sprite 7
  // covers its right edge.
  RenderScene::Sprite(6, img, DrawType::Keyed, 6.0f, 2.0f, 4, 4, 3).cZnpos = 1.0f;
  RenderScene::Sprite(7, img, DrawType::Opaque, 9.5f, 3.0f, 4, 4, 3).cZnpos = 5.0f;
  RenderScene::Sprite(8, img, DrawType::Opaque, 0.0f, 0.0f, 4, 4, 4);  // another layer's

  // An angle of 128 is half a turn, so the letters run backwards.
  RenderScene::Sprite(2, img, DrawType::Rotate, 1.0f, 7.0f, 4, 4).dAngle = 128;
  ObjectRecord& s = RenderScene::Sprite(3, img, DrawType::ScaledKeyed, 7.0f, 8.0f, 4, 4);
  // The 4 x 4 sprite is stretched to 8 x 2 about its middle at 9, 10 and so starts at column 5,
  // row 9. The keyed letter a leaves its first two pixels open.
  s.dSXsiz = 8;
  s.dSYsiz = 2;

  Event::FramePass();
  EXPECT_EQ(probe::Letters(*scene.draw.target, *pic),
            "........................\n"
            "...kl..cdij....abcd.....\n"
            "...op..ghmn....efghcd...\n"
            ".....ij..kl....ijklgab..\n"
            ".....mn..op....mnopkef..\n"
            ".................mnoij..\n"
            "........................\n"
            "........................\n"
            "..pon...................\n"
            "..lkj..bbccdd...........\n"
            "..hgfiijjkkll...........\n"
            "........................\n");
}

INSTANTIATE_TEST_SUITE_P(Depths, WholeFrameTest, ::testing::Values(platform::kFormat565, platform::kFormatX8R8G8B8),
                         [](const auto& info) { return info.param.bytesPerPixel == 2 ? "Bits16" : "Bits32"; });

}  // namespace
