// The game window of the headless backend: no window system and no display. It presents into memory,
// keeping the last frame shown and counting the frames, writes the frames asked for to PNG files, hands
// out the messages of the input script, and can close itself after a number of frames as the close box
// would, so a run ends on its own.
//
// A frame is kept as the engine drew it: the source rectangle of the back buffer at its own size, not
// scaled to the window. Mouse positions of the script are client coordinates of that picture.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless_input.h"
#include "platform/surface.h"
#include "platform/window.h"

namespace platform {

struct HeadlessWindowSettings {
  std::vector<uint32_t> writeFrames;  // numbers of the frames to write (the first presented is 1)
  // Where frame N goes: the first "%d" replaced by N; without one, the path followed by N and ".png".
  std::string outputPattern = "frame_%d.png";
  uint32_t closeAfter = 0;  // the window closes itself after this many frames; 0: never
  int presentFd = -1;       // one byte is written here per presented frame; -1: none
  int32_t desktopWidth = 1920, desktopHeight = 1080, desktopBitDepth = 32;
};

class HeadlessWindow final : public Window {
 public:
  // The player must outlive the window.
  HeadlessWindow(HeadlessWindowSettings settings, InputScriptPlayer& player);

  int32_t desktopWidth() override { return settings_.desktopWidth; }
  int32_t desktopHeight() override { return settings_.desktopHeight; }
  int32_t desktopBitDepth() override { return settings_.desktopBitDepth; }
  bool open(std::string_view title, int32_t width, int32_t height, bool covering) override;
  bool isOpen() const override { return open_; }
  void show() override {}
  void setTitle(std::string_view title) override { title_ = std::string(title); }
  void setIcon(const uint32_t*, int32_t, int32_t) override {}
  void resize(int32_t width, int32_t height) override;
  void setCovering(bool covering) override { covering_ = covering; }
  void minimise() override {}
  void close() override { open_ = false; }
  void drawableSize(int32_t& width, int32_t& height) override;
  SurfaceResult present(const Surface& backBuffer, const Rect& source, const Rect& dest,
                        bool verticalSync) override;
  void setPictureView(const PictureView& view) override { view_ = view; }
  bool pollMessage(WindowMessage& message) override;
  void showCursor(bool show) override { cursorShown_ = show; }
  bool cursorPosition(int32_t& x, int32_t& y) override;
  void warpCursor(int32_t x, int32_t y) override;
  void confineCursor(const Rect& area) override { player_.confine(area); }
  void releaseCursor() override { player_.confine(std::nullopt); }

  // What it showed.
  const std::string& title() const { return title_; }
  bool cursorShown() const { return cursorShown_; }
  uint32_t presents() const { return presents_; }
  int32_t frameWidth() const { return frameW_; }
  int32_t frameHeight() const { return frameH_; }
  // A pixel of the last frame as 0x00BBGGRR (as the engine writes colours); 0 outside it.
  uint32_t frameColor(int32_t x, int32_t y) const;
  // The file frame N is written to.
  std::string framePath(uint32_t frame) const;
  // Writes the last frame as an 8-bit RGB PNG file; false when there is none or it cannot be written.
  bool writeFrame(const std::string& path);

 private:
  // The client size the script's mouse lies in.
  void clientSize(int32_t& width, int32_t& height) const;

  HeadlessWindowSettings settings_;
  InputScriptPlayer& player_;
  std::string title_;
  bool open_ = false, covering_ = false, cursorShown_ = true;
  bool closeDue_ = false;
  int32_t clientW_ = 0, clientH_ = 0;
  PictureView view_{};
  uint32_t presents_ = 0;
  // The last frame: rows of raw pixels in the back buffer's format, kept from one present to the next
  // (allocated again only when the size or the format changes).
  std::vector<uint8_t> frame_;
  int32_t frameW_ = 0, frameH_ = 0;
  PixelFormat frameFormat_{};
  std::vector<uint8_t> rgb_;  // the last frame as RGB rows, for the file writer
};

}  // namespace platform
