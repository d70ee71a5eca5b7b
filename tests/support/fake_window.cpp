/*
 * Holds the window's state in plain fields that the test sets and reads. open() and resize() store
 * the client size, drawableSize() chooses between it and the desktop's, and present() checks its
 * surface and source rectangle before it copies the pixels into a new Frame. Messages and the
 * cursor flow the other way, from the test's fields to the engine.
 */
#include "support/fake_window.h"

namespace platform {

bool FakeWindow::open(std::string_view t, int32_t width, int32_t height, bool c) {
  // A failed open leaves the fields as they were.
  if (failOpen) return false;
  opened = true;
  title = std::string(t);
  clientW = width;
  clientH = height;
  covering = c;
  return true;
}

void FakeWindow::setIcon(const uint32_t* argb, int32_t width, int32_t height) {
  if (argb == nullptr) return;
  iconW = width;
  iconH = height;
}

void FakeWindow::resize(int32_t width, int32_t height) {
  clientW = width;
  clientH = height;
}

void FakeWindow::drawableSize(int32_t& width, int32_t& height) {
  width = covering ? desktopW : clientW;
  height = covering ? desktopH : clientH;
}

SurfaceResult FakeWindow::present(const Surface& back, const Rect& source, const Rect& dest, bool verticalSync) {
  if (back.isLost()) return SurfaceResult::lost;
  if (back.busy()) return SurfaceResult::busy;
  // Only the source is checked, as pixels are read from it; dest is just recorded. A refusal adds
  // no frame.
  if (source.left < 0 || source.top < 0 || source.right > back.width() || source.bottom > back.height() ||
      source.left >= source.right || source.top >= source.bottom)
    return SurfaceResult::invalidRect;
  Frame f;
  f.source = source;
  f.dest = dest;
  f.verticalSync = verticalSync;
  f.width = source.right - source.left;
  f.height = source.bottom - source.top;
  const uint32_t bpp = back.format().bytesPerPixel;
  for (int32_t y = source.top; y < source.bottom; ++y)
    for (int32_t x = source.left; x < source.right; ++x) {
      const uint8_t* p = back.data() + static_cast<size_t>(y) * back.pitch() + static_cast<size_t>(x) * bpp;
      uint32_t raw = 0;
      // The lowest byte comes first: in a 16-bit format the bytes 0x34, 0x12 give 0x1234.
      for (uint32_t i = 0; i < bpp; ++i) raw |= uint32_t{p[i]} << (8 * i);
      f.colors.push_back(pixelToColor(back.format(), raw));
    }
  frames.push_back(std::move(f));
  return SurfaceResult::ok;
}

bool FakeWindow::pollMessage(WindowMessage& message) {
  if (messages.empty()) return false;
  message = messages.front();
  messages.pop_front();
  return true;
}

bool FakeWindow::cursorPosition(int32_t& x, int32_t& y) {
  // Without a cursor x and y stay untouched, so the caller must look at the result first.
  if (!cursor) return false;
  x = cursor->first;
  y = cursor->second;
  return true;
}

}  // namespace platform
