/*
 * Drives the elDraw sprite table through fakes for files, message boxes and the window: loading
 * pictures, creating blank sprites, swapping, colour keys, texture sizes and fills. Each test runs
 * on a 16-bit and a 32-bit desktop, so expected pixels mostly come from colorToPixel and the
 * current screen format instead of fixed numbers. The fixture opens a 64x48 screen and resets the
 * global tables around a test, so the first free slot is 4. A test puts its files in place first,
 * loads them by name, then reads the slot and its surface back.
 */
#include "media/draw/sprites.h"

#include <gtest/gtest.h>

#include <string>

#include "app/window_setup.h"
#include "core/runtime.h"
#include "media/draw/display.h"
#include "support/fake_window.h"
#include "support/fakes.h"
#include "support/image_files.h"

namespace {

using testimg::Coded;

// Joins the pixel's bytes lowest first, so the same code serves 2 and 4 bytes per pixel: bytes CD
// AB read as 0xABCD. Rows are stepped by pitch, which may exceed width times pixel size. x and y
// must lie inside the surface.
uint32_t RawAt(const platform::Surface& s, int x, int y) {
  const uint8_t* p = s.data() + size_t(y) * s.pitch() + size_t(x) * s.format().bytesPerPixel;
  uint32_t raw = 0;
  for (uint32_t i = 0; i < s.format().bytesPerPixel; ++i) raw |= uint32_t{p[i]} << (8 * i);
  return raw;
}

// 0x00RRGGBB as the COLORREF 0x00BBGGRR.
uint32_t Ref(uint32_t rgb) { return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); }

// The parameter is the desktop depth in bits. The fakes are members, so they exist before SetUp
// and outlive TearDown, where the engine still releases its surfaces.
class SpriteTableTest : public ::testing::TestWithParam<int> {
 protected:
  // The runtime and sprite table are global, so they are cleared before the screen opens. The
  // depth is set before Screen, as the tests count on a matching pixel format.
  void SetUp() override {
    Engine::ResetRuntime();
    elDraw::ResetSprites();
    Engine::popupWindow = 0;
    scoped.window.opened = true;
    scoped.window.desktopBpp = GetParam();
    // A fatal failure here makes gtest skip the test body, which would otherwise use a screen that
    // is not there.
    ASSERT_EQ(elDraw::Screen(64, 48, 1), 1);
  }
  void TearDown() override {
    elDraw::Release();
    Engine::ResetRuntime();
    elDraw::ResetSprites();
  }
  std::vector<std::string> Boxes() const { return services.boxes.texts(); }

  platform::ScopedServices services;
  platform::ScopedWindow scoped;
};

// The generator names the runs 16bit and 32bit, so a failure shows its depth instead of an index.
INSTANTIATE_TEST_SUITE_P(Depths, SpriteTableTest, ::testing::Values(16, 32),
                         [](const auto& info) { return std::to_string(info.param) + "bit"; });

// Every picture source lands in the lowest free slot with its pixels where they were.
TEST_P(SpriteTableTest, LoadsEverySourceWithItsPixels) {
  services.files.put("a.bmp", testimg::Bmp24(5, 3, Coded));
  services.files.put("b.bmp", testimg::Marked(testimg::Bmp24(5, 3, Coded)));
  services.files.put("c.png", testimg::Png(5, 3, false, Coded));
  // The alpha byte 0x80 must not alter the colour: the expected pixel below is that of the plain
  // Coded value.
  services.files.put("d.png", testimg::Marked(testimg::Png(5, 3, true, [](int x, int y) { return 0x80000000u | Coded(x, y); })));
  services.files.put("sub/E.Bmp", testimg::Bmp24(5, 3, Coded));
  // The last name differs from the stored "sub/E.Bmp" in case and separator, so the lookup has to
  // ignore both differences.
  const char* names[] = {"a.bmp", "b.bmp", "c.png", "d.png", "SUB\\e.bmp"};
  const platform::PixelFormat& f = elDraw::screenFormat;
  for (int i = 0; i < 5; ++i) {
    // Neither result is -1, so a load that leaves the flag untouched fails the check.
    int32_t flag = -1;
    const int32_t slot = elDraw::LoadObject(names[i], 1, &flag);
    ASSERT_EQ(slot, 4 + i) << names[i];
    EXPECT_EQ(flag, i == 3 ? 1 : 0) << names[i];  // the RGBA PNG only
    const elDraw::SpriteSlot& s = elDraw::SpriteTable[slot];
    EXPECT_STREQ(s.name, names[i]);
    EXPECT_EQ(s.width, 5);
    EXPECT_EQ(s.height, 3);
    EXPECT_EQ(elDraw::SpriteImageWidth[slot], 5);
    EXPECT_EQ(elDraw::SpriteImageHeight[slot], 3);
    // Coded gives 0x00RRGGBB but colorToPixel takes a COLORREF, so Ref swaps red and blue first:
    // 0x123456 becomes 0x563412.
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x)
        EXPECT_EQ(RawAt(*s.surface, x, y), platform::colorToPixel(f, Ref(Coded(x, y)))) << names[i] << " " << x << "," << y;
    EXPECT_EQ(s.surface->colorKey(), 0u);
  }
  EXPECT_TRUE(Boxes().empty());

  // The built-in glyph sheet loads by its bare name.
  const int32_t font = elDraw::LoadObject("SYSFONT", 2);
  ASSERT_EQ(font, 9);
  EXPECT_EQ(elDraw::SpriteTable[font].width, 128);
  EXPECT_EQ(elDraw::SpriteTable[font].height, 48);
}

TEST_P(SpriteTableTest, FailuresReportAndLeaveTheSlotFree) {
  // Length 17 is the 8-byte PNG signature, the 8 characters of " garbage" and the terminating NUL:
  // it looks like a PNG but holds no valid chunk.
  services.files.put("bad.png", std::string("\x89PNG\r\n\x1a\n garbage", 17));
  services.files.put("t.bin", std::string("Tnothing at all here"));
  struct Case { const char* name; std::string message; };
  // The first three fail on reading, the last on its 31 characters, one more than the limit. Its
  // message carries no code.
  const Case cases[] = {
      {"missing.bmp", "BMPファイルを読み込めません。:missing.bmp:code:0"},
      {"bad.png", "BMPファイルを読み込めません。:bad.png:code:0"},
      {"t.bin", "BMPファイルを読み込めません。:t.bin:code:0"},
      {"0123456789012345678901234567890", "ファイル名またはリソース名が長すぎます。:0123456789012345678901234567890"},
  };
  for (const Case& c : cases) {
    // Emptied per case, so that the size of 1 and index 0 below refer to this load alone.
    services.boxes.boxes.clear();
    int32_t flag = -1;
    EXPECT_EQ(elDraw::LoadObject(c.name, 1, &flag), 0) << c.name;
    EXPECT_EQ(flag, 0);
    ASSERT_EQ(Boxes().size(), 1u) << c.name;
    EXPECT_EQ(Boxes()[0], c.message);
    // An empty name marks a free slot; the successful load at the end then gets this same slot 4.
    EXPECT_EQ(elDraw::SpriteTable[4].name[0], '\0') << c.name;
  }
  // Thirty characters are allowed.
  const std::string thirty = "abcdefghijabcdefghijabcdef.bmp";
  services.files.put(thirty, testimg::Bmp24(1, 1, Coded));
  EXPECT_EQ(elDraw::LoadObject(thirty, 1), 4);
}

TEST_P(SpriteTableTest, SlotsFillFromFourAndAFullTableRefuses) {
  services.files.put("p.bmp", testimg::Bmp24(2, 2, Coded));
  // Takes each slot from 4 up to the last, leaving none for the calls below.
  for (int i = 4; i < elDraw::kSpriteSlots; ++i) ASSERT_EQ(elDraw::CreateObject(1, 1, 1), i);
  // The file exists and is valid, so the refusal comes from the full table.
  EXPECT_EQ(elDraw::LoadObject("p.bmp", 1), 0);
  EXPECT_EQ(elDraw::CreateObject(1, 1, 1), 0);
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[0], "オブジェクト数が多過ぎます");
  EXPECT_EQ(Boxes()[1], "オブジェクト数が多過ぎます");
  // Opens one gap in the middle; the next load must find 7 while its neighbour 8 keeps "*", the
  // name given to created sprites.
  elDraw::ReleaseObject(7);
  EXPECT_EQ(elDraw::SpriteTable[7].name[0], '\0');
  EXPECT_EQ(elDraw::LoadObject("p.bmp", 1), 7);
  EXPECT_STREQ(elDraw::SpriteTable[8].name, "*");
}

TEST_P(SpriteTableTest, ChecksSlotNumbersAndSparesTheWorkSprites) {
  // Numbers outside the table on both sides, mixed with work sprites from the range 0 to 3.
  for (int32_t slot : {-1, 0, 1, 3, 1024, 99999}) {
    elDraw::ReleaseObject(slot);  // a scene image entry of 0 (a failed load) among them
    elDraw::SetObjectColorKey(slot, 0xFF);
    // Work sprites are replaced by 5000 here, so this call sees only out-of-range numbers.
    elDraw::SetObjectColorKeyFromPixel(slot >= 0 && slot < 4 ? 5000 : slot);
    elDraw::ClearObject(slot);
    if (slot < 1 || slot > 3) {
      EXPECT_EQ(elDraw::DrawSource(slot), nullptr) << slot;
    }
  }
  for (int i = 0; i < 4; ++i) EXPECT_NE(elDraw::ObjectSurface(i), nullptr);
  EXPECT_NE(elDraw::DrawSource(1), nullptr);  // only 0, the failure value, is kept from drawing
  EXPECT_EQ(elDraw::SwapObject("x.bmp", 0, 1), 0);  // never into a work sprite
  EXPECT_NE(elDraw::ObjectSurface(0), nullptr);
  EXPECT_EQ(elDraw::ObjectSurface(4), nullptr);
}

TEST_P(SpriteTableTest, ColourKeys) {
  // Magenta and the pure green below read the same with red and blue swapped, so they serve as
  // picture colour and COLORREF without Ref.
  const uint32_t magenta = 0xFF00FF;
  services.files.put("k.bmp", testimg::Bmp24(3, 2, [](int x, int y) { return x == 0 && y == 0 ? 0xFF00FFu : Coded(x, y); }));
  services.files.put("k2.bmp", testimg::Bmp24(3, 2, [](int x, int y) { return x == 0 && y == 0 ? 0x00FF00u : Coded(x, y); }));
  const platform::PixelFormat& f = elDraw::screenFormat;

  // The load key goes to every new sprite.
  elDraw::loadColorKey = 0x0000FF;  // red as a COLORREF
  const int32_t a = elDraw::LoadObject("k.bmp", 1);
  const int32_t b = elDraw::CreateObject(4, 4, 1);
  for (int32_t s : {a, b}) {
    // The slot keeps the COLORREF as given, while the surface holds it converted to the screen's
    // pixel format.
    EXPECT_EQ(elDraw::SpriteTable[s].colorKey, 0x0000FF);
    EXPECT_EQ(elDraw::ObjectSurface(s)->colorKey(), platform::colorToPixel(f, 0x0000FF));
  }
  // The top-left pixel as key: magenta becomes transparent, the slot records -1.
  elDraw::SetObjectColorKeyFromPixel(a);
  EXPECT_EQ(elDraw::SpriteTable[a].colorKey, -1);
  EXPECT_EQ(elDraw::ObjectSurface(a)->colorKey(), platform::colorToPixel(f, magenta));
  // A reload with the slot's own key (-1) takes the new picture's corner.
  elDraw::loadColorKey = elDraw::SpriteTable[a].colorKey;
  ASSERT_EQ(elDraw::SwapObject("k2.bmp", a, 2), 1);
  EXPECT_EQ(elDraw::ObjectSurface(a)->colorKey(), platform::colorToPixel(f, 0x00FF00));
  EXPECT_STREQ(elDraw::SpriteTable[a].name, "k2.bmp");
  // A given colour.
  elDraw::SetObjectColorKey(b, 0x123456);
  EXPECT_EQ(elDraw::SpriteTable[b].colorKey, 0x123456);
  EXPECT_EQ(elDraw::ObjectSurface(b)->colorKey(), platform::colorToPixel(f, 0x123456));
  // A locked surface cannot be matched: all ones.
  platform::SurfaceLock lock;
  ASSERT_EQ(elDraw::ObjectSurface(b)->lock(lock), platform::SurfaceResult::ok);
  EXPECT_EQ(elDraw::MatchColor(*elDraw::ObjectSurface(b), 0x123456), 0xFFFFFFFFu);
  elDraw::ObjectSurface(b)->unlock();
}

TEST_P(SpriteTableTest, FailedReloadKeepsTheNameUntilReleased) {
  services.files.put("r.bmp", testimg::Bmp24(2, 2, Coded));
  const int32_t slot = elDraw::LoadObject("r.bmp", 2);
  ASSERT_EQ(slot, 4);
  // The swap records the new name before the load fails, so the slot counts as taken although it
  // has nothing to draw.
  EXPECT_EQ(elDraw::SwapObject("gone.bmp", slot, 2), 0);
  EXPECT_EQ(services.boxes.texts().back(), "BMPファイルを読み込めません。:gone.bmp:code:0");
  EXPECT_STREQ(elDraw::SpriteTable[slot].name, "gone.bmp");
  EXPECT_EQ(elDraw::DrawSource(slot), nullptr);  // draws nothing
  EXPECT_EQ(elDraw::LoadObject("r.bmp", 2), 5);   // the slot stays reserved for its image
  elDraw::ReleaseObject(slot);
  EXPECT_EQ(elDraw::SpriteTable[slot].name[0], '\0');
  EXPECT_EQ(elDraw::LoadObject("r.bmp", 2), slot);  // and is free again after the release
  EXPECT_EQ(elDraw::SwapObject("0123456789012345678901234567890", slot, 2), 0);
  // Unlike LoadObject, SwapObject reports a name that is too long without appending it.
  EXPECT_EQ(services.boxes.texts().back(), "ファイル名またはリソース名が長すぎます");
}

TEST_P(SpriteTableTest, TexturesFollowTheDeviceRule) {
  services.files.put("t.bmp", testimg::Bmp24(100, 60, Coded));
  elDraw::textureRule = {true, true, 128, 128, 1024, 1024};
  const int32_t tex = elDraw::LoadObject("t.bmp", 3);
  ASSERT_GT(tex, 0);
  // The slot holds the texture size, 128x128, while SpriteImageWidth and SpriteImageHeight keep
  // the picture's own 100x60.
  EXPECT_EQ(elDraw::SpriteTable[tex].width, 128);
  EXPECT_EQ(elDraw::SpriteTable[tex].height, 128);
  EXPECT_EQ(elDraw::SpriteImageWidth[tex], 100);
  EXPECT_EQ(elDraw::SpriteImageHeight[tex], 60);
  // The picture is stretched over the whole texture: its last pixel reaches the far corner.
  const platform::PixelFormat& f = elDraw::screenFormat;
  // Scaling back, 127*100/128 gives 99 and 127*60/128 gives 59, the picture's last pixel.
  EXPECT_EQ(RawAt(*elDraw::ObjectSurface(tex), 127, 127), platform::colorToPixel(f, Ref(Coded(99, 59))));
  EXPECT_EQ(RawAt(*elDraw::ObjectSurface(tex), 0, 0), platform::colorToPixel(f, Ref(Coded(0, 0))));
  // Kinds 1 and 2 keep the picture size.
  const int32_t plain = elDraw::LoadObject("t.bmp", 2);
  EXPECT_EQ(elDraw::SpriteTable[plain].width, 100);
  // Plants a recognisable value in the slot that the next creation will take, to show that it
  // survives.
  elDraw::SpriteImageWidth[plain + 1] = 77;
  const int32_t empty = elDraw::CreateObject(100, 60, 3);
  ASSERT_EQ(empty, plain + 1);
  EXPECT_EQ(elDraw::SpriteTable[empty].width, 128);
  EXPECT_EQ(elDraw::SpriteImageWidth[empty], 77);  // creations leave the picture size alone

  int32_t w = 3, h = 1000;
  // Width 3 is raised to the minimum of 8 and height 1000 is cut to the maximum of 256; both are
  // changed in place.
  elDraw::TextureSize({true, false, 8, 1, 256, 256}, w, h);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 256);
}

TEST_P(SpriteTableTest, Fills) {
  const platform::PixelFormat& f = elDraw::screenFormat;
  elDraw::FillTargetWhite();
  // (63, 47) is the last pixel of the 64x48 target, so the fill has to reach the far corner.
  EXPECT_EQ(RawAt(*elDraw::drawTarget, 63, 47), elDraw::fullColorMask);
  elDraw::ClearTarget();
  EXPECT_EQ(RawAt(*elDraw::drawTarget, 63, 47), 0u);
  // Right and bottom are exclusive: the rectangle covers x 2 to 3 and y 3 to 4, so (3,4) is
  // painted while (4,4) and (3,5) are not.
  elDraw::FillTargetRect(2, 3, 4, 5, 0xABCDEF);  // a 16-bit target takes the low half, a 32-bit one all
  EXPECT_EQ(RawAt(*elDraw::drawTarget, 3, 4), GetParam() == 32 ? 0xABCDEFu : 0xCDEFu);
  EXPECT_EQ(RawAt(*elDraw::drawTarget, 4, 4), 0u);
  EXPECT_EQ(RawAt(*elDraw::drawTarget, 3, 5), 0u);
  // The rectangle is dropped whole, not clipped: (62,42) lies inside both it and the screen, yet
  // stays 0.
  elDraw::FillTargetRect(60, 40, 70, 50, 0x1234);  // leaves the back buffer: nothing drawn
  EXPECT_EQ(RawAt(*elDraw::drawTarget, 62, 42), 0u);
  const int32_t s = elDraw::CreateObject(3, 3, 1);
  // Painted white first, so that a 0 afterwards can only come from ClearObject.
  platform::fill(*elDraw::ObjectSurface(s), platform::colorToPixel(f, 0xFFFFFF));
  elDraw::ClearObject(s);
  EXPECT_EQ(RawAt(*elDraw::ObjectSurface(s), 2, 2), 0u);
}

}  // namespace
