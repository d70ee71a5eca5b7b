#include "media/d3d/fill_modes.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/raster.h"
#include "support/pixel_probe.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;
constexpr uint16_t kQuad[6] = {0, 1, 2, 1, 3, 2};

platform::ScreenVertex At(float x, float y, uint32_t diffuse) {
  platform::ScreenVertex v;
  v.x = x;
  v.y = y;
  v.diffuse = diffuse;
  return v;
}

class FillModeTest : public ::testing::TestWithParam<platform::PixelFormat> {
 protected:
  std::unique_ptr<platform::Surface> target = platform::Surface::create(12, 8, GetParam());
  platform::RasterState state;

  FillModeTest() { state.shade = platform::ShadeMode::flat; }

  // The flats' quad from (2, 2) to (8, 6): bottom-left red, top-left green, the right corners blue.
  void Draw(el4D::FillMode fill, const uint16_t* indices = kQuad, int32_t count = 6) {
    const platform::ScreenVertex v[4] = {At(2, 6, kRed), At(2, 2, kGreen), At(8, 6, kBlue), At(8, 2, kBlue)};
    platform::fill(*target, 0);
    ASSERT_EQ(el4D::DrawFilled(*target, state, nullptr, v, 4, indices, count, fill), platform::SurfaceResult::ok);
  }
  // R, G, B for the three colours, '.' for black.
  std::string Shown() const {
    std::string out;
    for (int y = 0; y < target->height(); ++y) {
      for (int x = 0; x < target->width(); ++x) {
        const uint32_t argb = platform::pixelToArgb(GetParam(), probe::get(*target, x, y)) & 0xFFFFFF;
        out += argb == 0 ? '.' : argb == 0xFF0000 ? 'R' : argb == 0x00FF00 ? 'G' : argb == 0x0000FF ? 'B' : '?';
      }
      out += '\n';
    }
    return out;
  }
};

// Each triangle's three edges one pixel wide, up to but not including the far end, in the colour of
// its first vertex; the second triangle (first vertex top-left) draws the diagonal last.
TEST_P(FillModeTest, WireframeDrawsTheEdgesOfEachFrontFacingTriangle) {
  Draw(el4D::FillMode::wireframe);
  EXPECT_EQ(Shown(),
            "............\n"
            "............\n"
            "..GGGGGGG...\n"
            "..RGG...G...\n"
            "..R..G..G...\n"
            "..R...GGG...\n"
            "..RRRRRR....\n"
            "............\n");
  // A triangle wound the other way faces away and draws nothing, as in the solid fill.
  const uint16_t away[3] = {0, 2, 1};
  Draw(el4D::FillMode::wireframe, away, 3);
  std::string blank;
  for (int y = 0; y < 8; ++y) blank += "............\n";
  EXPECT_EQ(Shown(), blank);
}

TEST_P(FillModeTest, PointsDrawTheCornersOfEachTriangle) {
  Draw(el4D::FillMode::points);
  EXPECT_EQ(Shown(),
            "............\n"
            "............\n"
            "..G.....G...\n"
            "............\n"
            "............\n"
            "............\n"
            "..R.....G...\n"
            "............\n");
  // Gouraud shading keeps each corner's own colour; an index past the vertices drops its triangle.
  state.shade = platform::ShadeMode::gouraud;
  const uint16_t broken[6] = {0, 1, 2, 1, 9, 2};
  Draw(el4D::FillMode::points, broken, 6);
  EXPECT_EQ(Shown(),
            "............\n"
            "............\n"
            "..G.........\n"
            "............\n"
            "............\n"
            "............\n"
            "..R.....B...\n"
            "............\n");
}

INSTANTIATE_TEST_SUITE_P(Depths, FillModeTest, ::testing::Values(platform::kFormat565, platform::kFormatX8R8G8B8),
                         [](const auto& info) { return info.param.bytesPerPixel == 4 ? "Bits32" : "Bits16"; });

}  // namespace
