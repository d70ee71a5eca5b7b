// A game window without a window system: records what the engine asks of it, keeps a copy of every
// presented frame, hands out messages a test queues and plays the cursor a test places.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/services.h"
#include "platform/window.h"

namespace platform {

class FakeWindow final : public Window {
 public:
  int32_t desktopWidth() override { return desktopW; }
  int32_t desktopHeight() override { return desktopH; }
  int32_t desktopBitDepth() override { return desktopBpp; }

  bool open(std::string_view title, int32_t width, int32_t height, bool covering) override;
  bool isOpen() const override { return opened; }
  void show() override { shown = true; }
  void setTitle(std::string_view t) override { title = std::string(t); }
  void setIcon(const uint32_t* argb, int32_t width, int32_t height) override;
  void resize(int32_t width, int32_t height) override;
  void setCovering(bool c) override { covering = c; }
  void minimise() override { ++minimised; }
  void close() override { opened = false; }
  void drawableSize(int32_t& width, int32_t& height) override;
  SurfaceResult present(const Surface& backBuffer, const Rect& source, const Rect& dest,
                        bool verticalSync) override;
  void setPictureView(const PictureView& view) override { pictureView = view; }
  bool pollMessage(WindowMessage& message) override;
  void showCursor(bool show) override { cursorShows.push_back(show); }
  bool cursorPosition(int32_t& x, int32_t& y) override;
  void warpCursor(int32_t x, int32_t y) override { warps.emplace_back(x, y); }
  void confineCursor(const Rect& area) override { confines.emplace_back(area); }
  void releaseCursor() override { confines.emplace_back(std::nullopt); }

  // The desktop.
  int32_t desktopW = 1920, desktopH = 1080, desktopBpp = 32;
  bool failOpen = false;

  // What was asked.
  bool opened = false, shown = false, covering = false;
  std::string title;
  int32_t clientW = 0, clientH = 0;
  int32_t iconW = 0, iconH = 0;
  int minimised = 0;

  // Every presentation: the rectangles, the vertical-sync flag, and the source rectangle's pixels as
  // 0x00BBGGRR colours, rows top-down.
  struct Frame {
    Rect source, dest;
    bool verticalSync = false;
    int32_t width = 0, height = 0;
    std::vector<uint32_t> colors;
  };
  std::vector<Frame> frames;

  // The window system: messages handed out in order, and the cursor (client coordinates, or not over
  // the client area at all).
  std::deque<WindowMessage> messages;
  std::optional<std::pair<int32_t, int32_t>> cursor;

  // The cursor services asked for, in order: every show (true) and hide (false), every warp, and every
  // confine rectangle (nullopt for a release).
  PictureView pictureView;
  std::vector<bool> cursorShows;
  std::vector<std::pair<int32_t, int32_t>> warps;
  std::vector<std::optional<Rect>> confines;
};

// Puts a FakeWindow in services().window for one scope (after any ScopedServices of the same test).
class ScopedWindow {
 public:
  ScopedWindow() : previous_(services().window) { services().window = &window; }
  ~ScopedWindow() { services().window = previous_; }
  ScopedWindow(const ScopedWindow&) = delete;
  ScopedWindow& operator=(const ScopedWindow&) = delete;
  FakeWindow window;

 private:
  Window* previous_;
};

}  // namespace platform
