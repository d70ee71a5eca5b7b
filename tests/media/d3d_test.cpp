#include "media/d3d/device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "media/d3d/flats.h"
#include "media/d3d/textures.h"
#include "media/draw/sprites.h"
#include "support/display_fixture.h"
#include "support/fake_window.h"
#include "support/fakes.h"
#include "support/image_files.h"
#include "support/pixel_probe.h"

using platform::BlendFactor;
using platform::PixelFormat;
using platform::TextureFilter;

namespace {

const PixelFormat kA4R4G4B4 = platform::makePixelFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000);

// A 640 x 480 display at the parameter's depth with the device set up on its back buffer.
class DeviceTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_EQ(probe::StartDisplay(scoped, GetParam(), 640, 480), 1);
    el4D::device = {};
    ASSERT_EQ(el4D::Init(), 1);
  }
  void TearDown() override {
    el4D::Release();
    el4D::device = {};
    probe::StopDisplay();
  }
  const PixelFormat& textureFormat() const { return el4D::device.textureFormats[el4D::device.textureFormatIndex]; }
  platform::Surface& back() const { return *elDraw::drawTarget; }
  // A sprite slot holding a w x h surface of format f, its pixels from pixel(x, y).
  template <class Pixel>
  int32_t sprite(int32_t slot, int w, int h, const PixelFormat& f, Pixel pixel) {
    auto s = platform::Surface::create(w, h, f);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) probe::set(*s, x, y, pixel(x, y));
    elDraw::SpriteSlot& e = elDraw::SpriteTable[slot];
    e = elDraw::SpriteSlot{};
    e.width = static_cast<uint16_t>(w);
    e.height = static_cast<uint16_t>(h);
    std::snprintf(e.name, sizeof e.name, "tex");
    e.surface = std::move(s);
    elDraw::SpriteImageWidth[slot] = w;
    elDraw::SpriteImageHeight[slot] = h;
    return slot;
  }

  platform::ScopedServices services;
  platform::ScopedWindow scoped;
};

INSTANTIATE_TEST_SUITE_P(Depths, DeviceTest, ::testing::Values(16, 32),
                         [](const auto& info) { return std::to_string(info.param) + "bit"; });

}  // namespace

TEST_P(DeviceTest, StartsTheSoftwareDeviceWithItsStates) {
  const el4D::Device& d = el4D::device;
  // The only device rasterises in software: taken on the second listing, with selection bit 0.
  EXPECT_TRUE(d.ready);
  EXPECT_EQ(d.deviceFlags, el4D::kDeviceChosen);
  EXPECT_EQ(d.deviceSelectFlags, 1);
  EXPECT_EQ(d.textureCaps, 0);
  EXPECT_EQ(elDraw::textureRule.maxWidth, platform::kMaxTextureSide);
  EXPECT_EQ(d.canAlpha + d.canAdd + d.canDarken + d.canNegative + d.canMultiply, 5);
  EXPECT_EQ(std::memcmp(&textureFormat(), GetParam() == 16 ? &platform::kFormatA1R5G5B5 : &platform::kFormatA8R8G8B8,
                        sizeof(PixelFormat)),
            0);
  EXPECT_EQ(el4D::FlatTable[0].fvf, el4D::kFvfCamera);
  // Aspect 480 / 640 and a field of view of pi / 3: x scale 0.75 cot(pi / 6).
  EXPECT_NEAR(d.projection.m[0][0], 0.75 * std::sqrt(3.0), 1e-5);
  EXPECT_NEAR(d.projection.m[1][1], std::sqrt(3.0), 1e-5);
  EXPECT_FLOAT_EQ(d.projection.m[2][2], 1000.0f / 999.0f);
  EXPECT_FLOAT_EQ(d.projection.m[3][2], -1000.0f / 999.0f);
  EXPECT_EQ(d.projection.m[2][3], 1.0f);
  EXPECT_EQ(d.projection.m[3][3], 0.0f);
  EXPECT_EQ(d.clearColor, 0xFF000000u);
  EXPECT_EQ(d.ambient, 0xFF7F7F7Fu);
  EXPECT_EQ(d.viewportRect[2], 640);
  EXPECT_EQ(d.viewportRect[3], 480);
  EXPECT_FALSE(d.raster.blend);
  EXPECT_EQ(d.raster.minFilter, TextureFilter::linear);
  EXPECT_EQ(d.raster.magFilter, TextureFilter::linear);
  EXPECT_EQ(d.raster.alphaSource, platform::AlphaSource::modulate);
  EXPECT_EQ(d.textureManage, 1);
  EXPECT_TRUE(el4D::BeginScene());

  el4D::Release();
  EXPECT_FALSE(el4D::device.ready);
  EXPECT_FALSE(el4D::BeginScene());
}

TEST(DeviceFormats, TextureFormatChoice) {
  struct Case {
    const char* what;
    std::vector<PixelFormat> formats;
    int bpp;
    int want;
  };
  const Case cases[] = {
      {"4444, 1555, 8888 on 16 bits", {kA4R4G4B4, platform::kFormatA1R5G5B5, platform::kFormatA8R8G8B8}, 16, 1},
      {"4444, 8888 on 16 bits: 4444 in the second pass", {kA4R4G4B4, platform::kFormatA8R8G8B8}, 16, 0},
      {"4444, 1555, 8888 on 32 bits", {kA4R4G4B4, platform::kFormatA1R5G5B5, platform::kFormatA8R8G8B8}, 32, 2},
      {"1555 only on 32 bits: the third pass", {platform::kFormatA1R5G5B5}, 32, 0},
      {"no alpha at all", {platform::kFormat565, platform::kFormatX8R8G8B8}, 16, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(el4D::ChooseTextureFormat(c.formats.data(), int32_t(c.formats.size()), c.bpp), c.want) << c.what;
}

TEST_P(DeviceTest, SettersChangeTheRenderStates) {
  platform::RasterState& r = el4D::device.raster;
  struct Filter {
    int32_t min, mag;
    TextureFilter wantMin, wantMag;
  };
  const Filter filters[] = {{1, 1, TextureFilter::point, TextureFilter::point},
                            {2, -1, TextureFilter::linear, TextureFilter::linear},
                            {1, 2, TextureFilter::point, TextureFilter::linear},
                            {3, -1, TextureFilter::point, TextureFilter::linear}};  // 3 changes nothing
  for (const Filter& f : filters) {
    el4D::SetTextureFilter(f.min, f.mag);
    EXPECT_EQ(r.minFilter, f.wantMin) << f.min << "," << f.mag;
    EXPECT_EQ(r.magFilter, f.wantMag) << f.min << "," << f.mag;
  }

  struct Blend {
    int32_t mode;
    bool on;
    BlendFactor src, dest;
  };
  const Blend blends[] = {{2, true, BlendFactor::srcAlpha, BlendFactor::invSrcAlpha},
                          {1, false, BlendFactor::srcAlpha, BlendFactor::invSrcAlpha},  // off, factors kept
                          {3, true, BlendFactor::srcAlpha, BlendFactor::one},
                          {4, true, BlendFactor::zero, BlendFactor::invSrcAlpha},
                          {5, true, BlendFactor::invDestColor, BlendFactor::zero},
                          {6, true, BlendFactor::destColor, BlendFactor::srcAlpha},
                          {7, true, BlendFactor::destColor, BlendFactor::srcAlpha}};  // nothing changes
  for (const Blend& b : blends) {
    el4D::SetBlendMode(b.mode);
    EXPECT_EQ(r.blend, b.on) << b.mode;
    EXPECT_EQ(r.srcBlend, b.src) << b.mode;
    EXPECT_EQ(r.destBlend, b.dest) << b.mode;
  }
  // Without the pair the factors are set and blending stays off.
  el4D::device.canAdd = 0;
  el4D::SetBlendMode(3);
  EXPECT_FALSE(r.blend);
  EXPECT_EQ(r.destBlend, BlendFactor::one);

  el4D::SetAlphaSource(1);
  EXPECT_EQ(r.alphaSource, platform::AlphaSource::texture);
  el4D::SetAlphaSource(0);
  EXPECT_EQ(r.alphaSource, platform::AlphaSource::modulate);
  el4D::SetShadeMode(2);
  EXPECT_EQ(r.shade, platform::ShadeMode::flat);
  el4D::SetShadeMode(9);
  EXPECT_EQ(r.shade, platform::ShadeMode::flat);
  el4D::SetShadeMode(1);
  EXPECT_EQ(r.shade, platform::ShadeMode::gouraud);

  // Channels truncated: 255, 127, 63.
  el4D::SetClearColor(1.0f, 0.5f, 0.25f);
  EXPECT_EQ(el4D::device.clearColor, 0xFFFF7F3Fu);
  el4D::SetViewport(2, 3, 5, 4);
  el4D::Clear();
  const uint32_t cleared = platform::argbToPixel(back().format(), 0xFFFF7F3F);
  EXPECT_EQ(probe::get(back(), 2, 3), cleared);
  EXPECT_EQ(probe::get(back(), 4, 3), cleared);
  EXPECT_EQ(probe::get(back(), 5, 3), 0u);
  EXPECT_EQ(probe::get(back(), 2, 4), 0u);
  EXPECT_EQ(probe::get(back(), 1, 3), 0u);

  // The camera record's world matrix becomes the view and goes back to identity.
  el4D::FlatTable[0].world.m[3][0] = 7;
  el4D::SetView();
  EXPECT_EQ(el4D::device.view.m[3][0], 7);
  EXPECT_EQ(el4D::FlatTable[0].world.m[3][0], 0);
}

// A key colour made from a picture's colour matches the texels the picture copy makes of it, for
// every 8-bit value of every channel.
TEST_P(DeviceTest, KeyColoursMatchTheirTexels) {
  const PixelFormat& f = textureFormat();
  for (int channel = 0; channel < 3; ++channel)
    for (uint32_t c = 0; c < 256; ++c) {
      const float v = static_cast<float>(c) / 255.0f;
      el4D::SetKeyColor(channel == 0 ? v : 0, channel == 1 ? v : 0, channel == 2 ? v : 0);
      ASSERT_EQ(el4D::device.keyColor, platform::colorToPixel(f, c << (8 * channel))) << channel << " " << c;
    }
}

TEST_P(DeviceTest, AlphaFromTheKeyAndFromAMask) {
  const PixelFormat& f = textureFormat();
  const uint32_t alpha = f.mask[platform::kAlpha];
  const uint32_t key = platform::argbToPixel(f, 0x00FF00FF);
  // Texels: the key colour on the diagonal, others coded; alpha bits scattered beforehand.
  auto texel = [&](int x, int y) {
    const uint32_t colour = x == y ? key : platform::argbToPixel(f, 0x00102030u + uint32_t(x * 16 + y) * 0x010101u);
    return colour | ((x + y) % 2 ? alpha : 0);
  };
  const int32_t t = sprite(10, 4, 3, f, texel);
  el4D::SetKeyColor(1, 0, 1);
  ASSERT_EQ(el4D::ColorKeyToAlpha(t), 1);
  const platform::Surface& s = *elDraw::SpriteTable[t].surface;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(probe::get(s, x, y), (texel(x, y) & ~alpha) | (x == y ? 0 : alpha)) << x << "," << y;

  // A display-format mask: its blue channel gives the alpha (all or nothing at 16 bits).
  const PixelFormat& display = elDraw::screenFormat;
  auto maskPixel = [&](int x, int y) { return platform::argbToPixel(display, uint32_t(x * 80 + y * 3)); };
  const int32_t m = sprite(11, 4, 3, display, maskPixel);
  ASSERT_EQ(el4D::AlphaFromObject(t, m), 1);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      const uint32_t blue = maskPixel(x, y) & display.mask[platform::kBlue];
      const uint32_t want = f.bytesPerPixel == 2 ? (blue != 0 ? alpha : 0) : blue << 24;
      EXPECT_EQ(probe::get(s, x, y), (texel(x, y) & ~alpha) | want) << x << "," << y;
    }
  const int32_t small = sprite(12, 2, 3, display, maskPixel);
  EXPECT_EQ(el4D::AlphaFromObject(t, small), 0);
  EXPECT_EQ(el4D::ColorKeyToAlpha(999), 0);
  EXPECT_FALSE(elDraw::SpriteTable[t].surface->locked());
  for (int32_t slot : {10, 11, 12}) elDraw::ReleaseObject(slot);
}

TEST_P(DeviceTest, TexturesFromPicturesWithTheirAlpha) {
  const PixelFormat& f = textureFormat();
  auto colour = [](int x, int y) { return 0x00400000u | uint32_t(x * 40) << 8 | uint32_t(y * 40); };
  // Black is the key; x == 0 is black.
  services.files.put("tree.bmp", testimg::Bmp24(4, 2, [&](int x, int y) { return x == 0 ? 0u : colour(x, y); }));
  services.files.put("leaf.bmp", testimg::Bmp24(4, 2, colour));
  services.files.put("leaf.bmpa.png", testimg::Png(4, 2, false, [](int x, int) { return x < 2 ? 0xFFu : 0u; }));
  services.files.put("glow.png", testimg::Png(4, 2, true, [&](int x, int y) { return uint32_t(x * 60) << 24 | colour(x, y); }));
  const uint32_t alpha = f.mask[platform::kAlpha];
  auto texelOf = [&](int x, int y) { return platform::colorToPixel(f, ((colour(x, y) & 0xFF) << 16) | (colour(x, y) & 0xFF00) | (colour(x, y) >> 16)); };

  el4D::SetKeyColor(0, 0, 0);
  int32_t hasAlpha = -1;
  const int32_t tree = el4D::LoadTexture("tree.bmp", 1, &hasAlpha);
  ASSERT_NE(tree, 0);
  EXPECT_EQ(hasAlpha, 0);
  const platform::Surface& ts = *elDraw::SpriteTable[tree].surface;
  EXPECT_EQ(std::memcmp(&ts.format(), &f, sizeof f), 0);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(probe::get(ts, x, 1), x == 0 ? 0u : texelOf(x, 1) | alpha) << x;

  hasAlpha = -1;
  const int32_t leaf = el4D::LoadTexture("leaf.bmp", 1, &hasAlpha);
  ASSERT_NE(leaf, 0);
  EXPECT_EQ(hasAlpha, 1);
  const platform::Surface& ls = *elDraw::SpriteTable[leaf].surface;
  for (int x = 0; x < 4; ++x) EXPECT_EQ(probe::get(ls, x, 0), texelOf(x, 0) | (x < 2 ? alpha : 0)) << x;
  // The mask was loaded first, into the slot before the texture's, and is gone again.
  EXPECT_EQ(leaf, tree + 2);
  EXPECT_EQ(elDraw::SpriteTable[leaf - 1].name[0], '\0');

  hasAlpha = -1;
  const int32_t glow = el4D::LoadTexture("glow.png", 1, &hasAlpha);
  ASSERT_NE(glow, 0);
  const platform::Surface& gs = *elDraw::SpriteTable[glow].surface;
  if (f.bytesPerPixel == 4) {
    // A 32-bit picture in a 32-bit texture keeps its alpha.
    EXPECT_EQ(hasAlpha, 1);
    EXPECT_EQ(probe::get(gs, 3, 1), 180u << 24 | texelOf(3, 1));
  } else {
    EXPECT_EQ(hasAlpha, 0);
    EXPECT_EQ(probe::get(gs, 3, 1), texelOf(3, 1) | alpha);
  }

  // Without alpha mode 1 the texture is in the display's format and hasAlpha is not written.
  hasAlpha = -1;
  const int32_t plain = el4D::LoadTexture("leaf.bmp", 0, &hasAlpha);
  ASSERT_NE(plain, 0);
  EXPECT_EQ(hasAlpha, -1);
  EXPECT_EQ(elDraw::SpriteTable[plain].surface->format().mask[platform::kAlpha], 0u);
  EXPECT_EQ(el4D::LoadTexture("missing.bmp", 1, &hasAlpha), 0);

  // A mask of another size gives no alpha: the texture is keyed as without a mask and reports it.
  services.files.put("bark.bmp", testimg::Bmp24(4, 2, [&](int x, int y) { return x == 0 ? 0u : colour(x, y); }));
  services.files.put("bark.bmpa.png", testimg::Png(2, 2, false, [](int, int) { return 0xFFu; }));
  hasAlpha = -1;
  const int32_t bark = el4D::LoadTexture("bark.bmp", 1, &hasAlpha);
  ASSERT_NE(bark, 0);
  EXPECT_EQ(hasAlpha, 0);
  const platform::Surface& bs = *elDraw::SpriteTable[bark].surface;
  for (int x = 0; x < 4; ++x) EXPECT_EQ(probe::get(bs, x, 1), x == 0 ? 0u : texelOf(x, 1) | alpha) << x;
  for (int32_t slot : {tree, leaf, glow, plain, bark}) elDraw::ReleaseObject(slot);
}

TEST_P(DeviceTest, FlatsFillTheTableFromOne) {
  EXPECT_EQ(el4D::Flat::Create(), 1);
  for (int32_t id = 2; id < el4D::kFlatSlots; ++id) ASSERT_EQ(el4D::Flat::Create(), id);
  EXPECT_TRUE(services.boxes.texts().empty());
  EXPECT_EQ(el4D::Flat::Create(), 0);
  EXPECT_EQ(el4D::Flat::Load(20), 0);
  ASSERT_EQ(services.boxes.texts().size(), 2u);
  EXPECT_EQ(services.boxes.texts()[0], "オブジェクト数が多過ぎます");
  el4D::Flat::Release(77);
  EXPECT_EQ(el4D::Flat::Create(), 77);

  // A new flat: white, opaque, rhw 0.99, texture coordinates 0..1 by corner.
  const el4D::FlatSlot& f = el4D::FlatTable[1];
  EXPECT_EQ(f.fvf, el4D::kFvfScreen);
  EXPECT_EQ(f.texture, -1);
  const float us[4] = {0, 0, 1, 1}, vs[4] = {1, 0, 1, 0};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(f.vertices[k].diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(f.vertices[k].specular, 0xFF000000u);
    EXPECT_EQ(f.vertices[k].rhw, 0.99f);
    EXPECT_EQ(f.vertices[k].u, us[k]) << k;
    EXPECT_EQ(f.vertices[k].v, vs[k]) << k;
  }
  // Alpha and colour are packed per corner from trunc(value * 255): 0.3 -> 76, 0.5 -> 127.
  el4D::Flat::SetAlpha(1, 0.3f);
  el4D::Flat::SetColor(1, 0.5f, 0, 1);
  EXPECT_EQ(f.vertices[2].diffuse, 0x4C7F00FFu);

  // Locks nest; a slot that is no flat refuses.
  EXPECT_EQ(el4D::Flat::Lock(1, 0), 1);
  EXPECT_EQ(el4D::Flat::Lock(1, 0), 1);
  EXPECT_EQ(f.lockCount, 1);
  el4D::Flat::Unlock(1);
  el4D::Flat::Unlock(1);
  EXPECT_EQ(f.lockCount, -1);
  EXPECT_EQ(el4D::Flat::Lock(0, 0), 0);
  EXPECT_EQ(el4D::FlatTable[0].lockCount, -1);
  EXPECT_EQ(el4D::Flat::Lock(5000, 0), 0);
}

TEST_P(DeviceTest, ValuesFromTheDataStayInBounds) {
  const int32_t flat = el4D::Flat::Create();
  ASSERT_EQ(flat, 1);
  const el4D::FlatSlot& f = el4D::FlatTable[flat];
  // Each diffuse channel is held to 0..255: a colour or alpha past 1 does not spill into the next.
  el4D::Flat::SetColor(flat, 2.0f, -1.0f, 0.5f);
  el4D::Flat::SetAlpha(flat, 3.0f);
  EXPECT_EQ(f.vertices[0].diffuse, 0xFFFF007Fu);
  el4D::Flat::SetAlpha(flat, std::nanf(""));
  EXPECT_EQ(f.vertices[0].diffuse, 0x00FF007Fu);

  // The camera record (0), free slots and ids outside the table are no flats: nothing changes them.
  const el4D::FlatSlot camera = el4D::FlatTable[0];
  for (int32_t id : {0, 300, -1, 4096, 1 << 30}) {
    el4D::Flat::Release(id);
    el4D::Flat::SetAlpha(id, 0.5f);
    el4D::Flat::SetPositions(id, 0, 0, 640, 0, 0, 480, 640, 480);
    el4D::Flat::Draw(id);
    el4D::Flat::PutRotated(0, 0, 1, id, 0, 0, 4, 4, 640, 480);
  }
  EXPECT_EQ(std::memcmp(&el4D::FlatTable[0], &camera, sizeof camera), 0);
  EXPECT_EQ(el4D::FlatTable[300].fvf, 0);
  EXPECT_EQ(el4D::FlatTable[300].alpha[0], 0.0f);
  EXPECT_EQ(probe::get(back(), 10, 10), 0u);

  // A flat of a texture slot outside the sprite table, or of an empty slot, draws nothing.
  for (int32_t slot : {5000, -7, 900}) {
    const int32_t bad = el4D::Flat::Load(slot);
    ASSERT_NE(bad, 0);
    el4D::Flat::Put(0, 0, bad, 0, 0, 64, 64);
    el4D::Flat::Release(bad);
  }
  EXPECT_EQ(probe::get(back(), 10, 10), 0u);

  // Viewports come from the scene's view: an inverted or huge one draws nowhere or everywhere on the
  // back buffer, never beside it.
  el4D::Flat::SetAlpha(flat, 1.0f);
  el4D::Flat::SetPositions(flat, -50000, -50000, 50000, -50000, -50000, 50000, 50000, 50000);
  el4D::SetViewport(INT32_MAX, 5, INT32_MIN, 2);
  el4D::Flat::Draw(flat);
  el4D::Clear();
  EXPECT_EQ(probe::get(back(), 10, 10), 0u);
  el4D::SetViewport(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  el4D::Flat::Draw(flat);
  EXPECT_EQ(probe::get(back(), 0, 0), platform::argbToPixel(back().format(), 0xFF007F));
  EXPECT_EQ(probe::get(back(), 639, 479), platform::argbToPixel(back().format(), 0xFF007F));
}

TEST_P(DeviceTest, APictureLargerThanTheTextureLimitIsRefused) {
  const int32_t limit = platform::kMaxTextureSide;
  services.files.put("wide.png", testimg::Png(limit + 1, 1, false, [](int, int) { return 0xFF0000u; }));
  services.files.put("edge.png", testimg::Png(limit, 1, false, [](int, int) { return 0xFF0000u; }));
  int32_t hasAlpha = -1;
  EXPECT_EQ(el4D::LoadTexture("wide.png", 1, &hasAlpha), 0);
  ASSERT_EQ(services.boxes.texts().size(), 1u);
  EXPECT_EQ(services.boxes.texts()[0], "BMPファイルを読み込めません。:wide.png:code:80004005");
  EXPECT_EQ(hasAlpha, -1);
  // The slot it took is free again; a picture at the limit loads at its own size.
  const int32_t edge = el4D::LoadTexture("edge.png", 1, &hasAlpha);
  ASSERT_NE(edge, 0);
  EXPECT_EQ(elDraw::SpriteTable[edge].width, limit);
  elDraw::ReleaseObject(edge);
}

TEST_P(DeviceTest, FlatPlacementAndTextureCoordinates) {
  // A 32 x 32 picture stretched over a 64 x 64 texture surface.
  const int32_t tex = sprite(20, 64, 64, textureFormat(), [](int, int) { return 0u; });
  elDraw::SpriteImageWidth[tex] = 32;
  elDraw::SpriteImageHeight[tex] = 32;
  const int32_t flat = el4D::Flat::Load(tex);
  ASSERT_NE(flat, 0);
  const el4D::FlatSlot& f = el4D::FlatTable[flat];
  EXPECT_EQ(f.width, 64);
  EXPECT_EQ(f.vertices[1].u, 0.01f);
  EXPECT_EQ(f.vertices[2].v, 0.99f);

  el4D::Flat::Put(10, 20, flat, 0, 0, 32, 32);
  EXPECT_EQ(f.vertices[1].u, 0.5f / 32.5f);
  EXPECT_EQ(f.vertices[2].u, 32.5f / 32.5f);
  EXPECT_EQ(f.vertices[0].x, 10);
  EXPECT_EQ(f.vertices[0].y, 52);
  EXPECT_EQ(f.vertices[3].x, 42);
  EXPECT_EQ(f.vertices[3].y, 20);
  el4D::Flat::SetSourceRect(flat, 0, 0, 32, 32);
  EXPECT_EQ(f.vertices[1].u, 0.5f / 64.5f);
  EXPECT_EQ(f.vertices[2].v, 32.5f / 64.5f);

  // Turned by 0 the corners are PutScaled's; by pi / 2 the bottom-left goes to (cx - hh, cy - hw).
  el4D::Flat::PutScaled(10, 20, flat, 0, 0, 32, 32, 40, 20);
  const auto scaled = f.vertices;
  el4D::Flat::PutRotated(10, 20, 0, flat, 0, 0, 32, 32, 40, 20);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(f.vertices[k].x, scaled[k].x) << k;
    EXPECT_EQ(f.vertices[k].y, scaled[k].y) << k;
  }
  el4D::Flat::PutRotated(10, 20, 1.5707964f, flat, 0, 0, 32, 32, 40, 20);
  EXPECT_NEAR(f.vertices[0].x, 30 - 10, 1e-4);
  EXPECT_NEAR(f.vertices[0].y, 30 - 20, 1e-4);

  // The corners in the top-left, top-right, bottom-left, bottom-right order go to vertices 1, 3, 0, 2.
  el4D::Flat::SetPositions(flat, 1, 2, 3, 4, 5, 6, 7, 8);
  EXPECT_EQ(f.vertices[1].x, 1);
  EXPECT_EQ(f.vertices[3].y, 4);
  EXPECT_EQ(f.vertices[0].x, 5);
  EXPECT_EQ(f.vertices[2].y, 8);
  el4D::Flat::SetUVs(flat, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f);
  EXPECT_EQ(f.uv[0], 0.5f);  // u of vertex 0 (bottom-left)
  EXPECT_EQ(f.uv[4 + 3], 0.4f);  // v of vertex 3 (top-right)
  EXPECT_EQ(f.vertices[1].v, 0.2f);
  el4D::Flat::SetRhw(flat, 1, 2, 3, 4);
  EXPECT_EQ(f.vertices[2].rhw, 3);
  elDraw::ReleaseObject(tex);
}

// Through the whole layer: a coordinate picture put at zoom 100 with point filters lands texel for
// pixel on the back buffer; the last texture is set once until the frame asks for it again.
TEST_P(DeviceTest, SpritePutLandsPixelForTexel) {
  const PixelFormat& f = textureFormat();
  auto texel = [&](int x, int y) { return platform::argbToPixel(f, 0xFF000000u | uint32_t(x * 8 + 8) << 16 | uint32_t(y * 8 + 8) << 8 | 0x40); };
  const int32_t tex = sprite(20, 6, 4, f, texel);
  const int32_t flat = el4D::Flat::Load(tex);
  el4D::SetTextureFilter(1, 1);
  el4D::SetBlendMode(el4D::kBlendAlpha);
  el4D::Flat::SetAlpha(flat, 1.0f);
  el4D::Flat::Put(100, 50, flat, 1, 1, 5, 4);
  const PixelFormat& display = back().format();
  for (int y = 49; y < 54; ++y)
    for (int x = 99; x < 105; ++x) {
      const bool in = x >= 100 && x < 104 && y >= 50 && y < 53;
      const uint32_t want = in ? platform::argbToPixel(display, platform::pixelToArgb(f, texel(x - 99, y - 49))) : 0;
      EXPECT_EQ(probe::get(back(), x, y), want) << x << "," << y;
    }
  EXPECT_EQ(el4D::device.lastTexture, tex);
  el4D::device.lastTexture = 0xFFFF;
  el4D::Flat::Draw(flat);
  EXPECT_EQ(el4D::device.lastTexture, tex);

  // The fade: an untextured flat, black at alpha 0.5 over white through the alpha blend, then blending
  // is off again.
  const int32_t fade = el4D::Flat::Create();
  el4D::FlatTable[fade].x = 0;
  platform::fill(back(), platform::Rect{0, 0, 4, 4}, platform::argbToPixel(display, 0xFFFFFF));
  el4D::Flat::SetColor(fade, 0, 0, 0);
  el4D::Flat::SetAlpha(fade, 0.5f);
  el4D::Flat::SetPositions(fade, 0, 0, 4, 0, 0, 4, 4, 4);
  el4D::Flat::DrawBlended(fade, el4D::kBlendAlpha);
  EXPECT_FALSE(el4D::device.raster.blend);
  EXPECT_EQ(el4D::device.lastTexture, -1);
  // round(255 * 128 / 255) = 128 per channel (alpha 127 leaves 255 * 128 / 255).
  EXPECT_EQ(probe::get(back(), 3, 3), platform::argbToPixel(display, 0x808080));
  elDraw::ReleaseObject(tex);
}
