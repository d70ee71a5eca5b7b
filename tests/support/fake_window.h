// A game window without a window system: records what the engine asks of it, keeps a copy of every
// presented frame and hands out events a test queues.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <string>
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
  bool pollEvent(SDL_Event& event) override;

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

  std::deque<SDL_Event> events;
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
