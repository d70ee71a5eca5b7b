#include "media/draw/display.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <vector>

#include "core/runtime.h"
#include "media/draw/blit_fast.h"
#include "media/draw/error_box.h"
#include "media/draw/resources.h"
#include "media/draw/sprites.h"
#include "platform/services.h"
#include "platform/window.h"

namespace elDraw {

namespace {

std::unique_ptr<platform::Surface> backBuffer;
bool displayUp = false;
int32_t lastDrawableW = -1, lastDrawableH = -1;

// The work sprites' names, and the role each failure message gives them.
constexpr const char* kWorkNames[kWorkSprites] = {"内部用１", "内部用２", "内部用３", "内部用４"};
constexpr const char* kWorkFailures[kWorkSprites] = {
    "Bufferスプライトが生成できません", "Screenスプライトが生成できません", "Fontスプライトが生成できません",
    "Fontバッファスプライトが生成できません"};

int32_t Fail(const char* message) { return ErrorBox("elDraw::Screen", message, 0); }

// Full screen: the picture as large as the desktop allows at its own proportions, centred.
platform::Rect Letterbox(int32_t pictureW, int32_t pictureH, int32_t areaW, int32_t areaH) {
  if (pictureW <= 0 || pictureH <= 0 || areaW <= 0 || areaH <= 0) return {0, 0, pictureW, pictureH};
  int64_t w = areaW, h = areaH;
  if (int64_t{areaW} * pictureH <= int64_t{areaH} * pictureW) h = int64_t{areaW} * pictureH / pictureW;
  else w = int64_t{areaH} * pictureW / pictureH;
  const int32_t x = static_cast<int32_t>((areaW - w) / 2), y = static_cast<int32_t>((areaH - h) / 2);
  return {x, y, x + static_cast<int32_t>(w), y + static_cast<int32_t>(h)};
}

void PlacePicture(platform::Window& window) {
  int32_t w = 0, h = 0;
  window.drawableSize(w, h);
  lastDrawableW = w;
  lastDrawableH = h;
  // The window maps mouse positions from where the picture is into the engine's client terms.
  platform::PictureView view;
  if (Engine::popupWindow) {
    presentRect = Letterbox(Engine::scaledWidth, Engine::scaledHeight, w, h);
    view.pictureX = presentRect.left;
    view.pictureY = presentRect.top;
    view.pictureW = presentRect.right - presentRect.left;
    view.pictureH = presentRect.bottom - presentRect.top;
    view.clientW = screenWidth;
    view.clientH = screenHeight;
  } else {
    presentRect = {0, 0, Engine::scaledWidth, Engine::scaledHeight};
  }
  window.setPictureView(view);
}

}  // namespace

void SetFormatTables(const platform::PixelFormat& f) {
  for (int c = 0; c < 3; ++c) {
    channelShift[c] = static_cast<uint16_t>(f.shift[c]);
    channelMax[c] = f.max[c];
    rgb555Shift[c] = static_cast<uint16_t>(f.shift[c] + (f.max[c] == 0x3F ? 1 : 0));
  }
  halfMask16 = 0;
  fullColorMask = 0;
  for (int c = 0; c < 3; ++c) {
    halfMask16 |= (channelMax[c] >> 1) << channelShift[c];
    fullColorMask |= channelMax[c] << channelShift[c];
  }
  halfMask32 = halfMask16 | (halfMask16 << 16);
}

void BuildRotationSineTable() {
  // Degrees to radians by one factor (i * (pi / 180)), as the table was always built: with it entry
  // 30 is 179 and entry 390 is 180.
  constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
  for (int i = 0; i < 450; ++i)
    RotationSineTable[i] = static_cast<int32_t>(std::sin(i * kRadiansPerDegree) * 360.0);
}

int32_t GetDesktopBitDepth() {
  platform::Window* window = platform::services().window;
  if (window == nullptr) return 16;
  return window->desktopBitDepth() == 32 ? 32 : 16;
}

int32_t WorkSpriteSize() { return std::max(screenWidth, screenHeight); }

bool ScreenSizeFits(int32_t width, int32_t height) {
  if (width < 1 || height < 1) return false;
  const int64_t side = std::max(width, height);
  const int64_t square = side * side;  // at most 2^62, and width x height is no more than it
  return square <= kMaxScreenPixels &&
         (1 + kWorkSprites) * int64_t{width} * height + square <= kMaxScreenPixels;
}

int32_t Screen(int32_t width, int32_t height, int32_t /*mode*/) {
  if (width == -1) {
    width = Engine::windowWidth;
    height = Engine::windowHeight;
  }
  screenWidth = width;
  screenHeight = height;
  if (Engine::scaledWidth == 0) Engine::scaledWidth = width;
  if (Engine::scaledHeight == 0) Engine::scaledHeight = height;
  clipRect = {0, 0, width, height};

  // Set by the 3D device's own start below, once the back buffer it draws into exists.
  has3DDevice = 0;

  platform::Window* window = platform::services().window;
  if (window == nullptr || !window->isOpen()) return Fail("DirectDrawが使用できません");
  displayUp = true;

  // A window runs at the desktop's depth; full screen keeps the depth asked, as the display mode is
  // never changed. Either way the engine knows only 16 and 32 bits.
  if (!Engine::popupWindow) displayBpp = GetDesktopBitDepth();
  displayBpp = displayBpp == 32 ? 32 : 16;
  screenFormat = displayBpp == 32 ? platform::kFormatX8R8G8B8 : platform::kFormat565;

  // The game size comes from the scene file: one that no machine can hold is refused before the
  // first surface is made.
  if (!ScreenSizeFits(width, height)) return Fail("裏画面が生成できません");
  backBuffer = platform::Surface::create(width, height, screenFormat);
  if (!backBuffer) return Fail("裏画面が生成できません");
  drawTarget = backBuffer.get();

  for (int32_t i = 0; i < kWorkSprites; ++i) {
    SpriteSlot& s = SpriteTable[i];
    s.surface = platform::Surface::create(width, height, screenFormat);
    if (!s.surface) return Fail(kWorkFailures[i]);
    s.surface->setColorKey(0);
    std::snprintf(s.name, sizeof s.name, "%s", kWorkNames[i]);
    s.fromPack = 0;
    s.reloadKind = 2;
    s.colorKey = 0;
    s.width = static_cast<uint16_t>(width);
    s.height = static_cast<uint16_t>(height);
  }
  stretchCaps = 1;

  SetFormatTables(screenFormat);
  BuildRotationSineTable();
  EmptySlots(kWorkSprites);

  presentSource = {0, 0, width, height};
  PlacePicture(*window);

  if (deviceStarts.device3D != nullptr) has3DDevice = deviceStarts.device3D() != 0 ? 1 : 0;
  for (void (*start)() : {deviceStarts.sound, deviceStarts.music, deviceStarts.cd, deviceStarts.input,
                            deviceStarts.fonts})
    if (start != nullptr) start();
  return 1;
}

void Release() {
  if (displayUp) {
    EmptySlots(0);
    drawTarget = nullptr;
    backBuffer.reset();
    displayUp = false;
  }
  if (Engine::popupWindow || Engine::desktopSized)
    if (platform::Window* window = platform::services().window) window->minimise();
}

bool OpenGameWindow(std::string_view titleUtf8) {
  platform::Window* window = platform::services().window;
  if (window == nullptr) return false;
  const bool covering = Engine::popupWindow != 0 || Engine::desktopSized != 0;
  if (!window->open(titleUtf8, Engine::windowWidth, Engine::windowHeight, covering)) return false;
  const Bitmap& icon = MainIcon();
  std::vector<uint32_t> argb(static_cast<size_t>(icon.width) * icon.height);
  for (int32_t y = 0; y < icon.height; ++y)
    for (int32_t x = 0; x < icon.width; ++x) argb[static_cast<size_t>(y) * icon.width + x] = icon.PixelAt(x, y);
  window->setIcon(argb.data(), icon.width, icon.height);
  window->show();
  return true;
}

void Repaint() { Present(false); }

void Present(bool verticalSync) {
  platform::Window* window = platform::services().window;
  if (!backBuffer || window == nullptr) return;
  if (Engine::popupWindow) {
    int32_t w = 0, h = 0;
    window->drawableSize(w, h);
    if (w != lastDrawableW || h != lastDrawableH) PlacePicture(*window);
  }
  // A lost back buffer means video memory went: every lost surface comes back, pictures reloaded.
  if (window->present(*backBuffer, presentSource, presentRect, verticalSync) == platform::SurfaceResult::lost)
    RestoreSurfaces();
}

}  // namespace elDraw
