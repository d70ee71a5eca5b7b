/*
 * Keeps a raw copy of the last presented picture and converts it to RGB only when a file or a
 * single colour is wanted. A successful present drives the rest: it copies the picture, counts it,
 * writes it if its number is listed, marks a due close and moves the script on. pollMessage then
 * hands out what the script queued, and the close after that. The cursor calls work on the script
 * player's mouse, within the size clientSize gives.
 */
#include "platform/headless_window.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <utility>

namespace platform {

namespace {

// libpng reports errors by a long jump back here, so nothing in this function owns anything with a
// destructor: the caller holds the rows.
bool writePng(std::FILE* file, int32_t width, int32_t height, const uint8_t* const* rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // setjmp gives 0 when first called; a later libpng error returns here with a nonzero value, so
  // both failures share this clean-up. The file stays open for the caller to close.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int32_t y = 0; y < height; ++y) png_write_row(png, rows[y]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// bytesPerPixel must be at most 4, the size of raw. Bytes not filled stay 0: the two bytes 34 12
// (hex) give 0x1234.
uint32_t rawPixel(const uint8_t* p, uint32_t bytesPerPixel) {
  uint32_t raw = 0;
  std::memcpy(&raw, p, bytesPerPixel);  // little-endian
  return raw;
}

// Compares raw bytes, padding included. A needless mismatch only makes present set up its buffer
// again, and the picture is copied in full afterwards anyway.
bool sameFormat(const PixelFormat& a, const PixelFormat& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

HeadlessWindow::HeadlessWindow(HeadlessWindowSettings settings, InputScriptPlayer& player)
    : settings_(std::move(settings)), player_(player) {
  // present looks frame numbers up by binary search, which needs them sorted; duplicates do no
  // harm.
  std::sort(settings_.writeFrames.begin(), settings_.writeFrames.end());
}

bool HeadlessWindow::open(std::string_view title, int32_t width, int32_t height, bool covering) {
  title_ = std::string(title);
  clientW_ = std::max(width, 1);
  clientH_ = std::max(height, 1);
  covering_ = covering;
  open_ = true;
  return true;
}

void HeadlessWindow::resize(int32_t width, int32_t height) {
  clientW_ = std::max(width, 1);
  clientH_ = std::max(height, 1);
}

// A closed window reports 0 by 0. Covering reports the desktop size but leaves clientW_ and
// clientH_ alone, so they apply again once covering ends.
void HeadlessWindow::drawableSize(int32_t& width, int32_t& height) {
  width = height = 0;
  if (!open_) return;
  width = covering_ ? settings_.desktopWidth : clientW_;
  height = covering_ ? settings_.desktopHeight : clientH_;
}

// The destination and the vertical sync flag are ignored. A refused present returns before
// anything changes: the old picture stays, the frame is not counted and the script does not move.
SurfaceResult HeadlessWindow::present(const Surface& back, const Rect& source, const Rect&, bool) {
  if (back.isLost()) return SurfaceResult::lost;
  if (back.busy()) return SurfaceResult::busy;
  if (source.left < 0 || source.top < 0 || source.right > back.width() || source.bottom > back.height() ||
      source.left >= source.right || source.top >= source.bottom)
    return SurfaceResult::invalidRect;

  const int32_t w = source.right - source.left, h = source.bottom - source.top;
  const uint32_t bpp = back.format().bytesPerPixel;
  const size_t rowBytes = static_cast<size_t>(w) * bpp;
  if (w != frameW_ || h != frameH_ || !sameFormat(back.format(), frameFormat_)) {
    frame_.assign(rowBytes * static_cast<size_t>(h), 0);
    frameW_ = w;
    frameH_ = h;
    frameFormat_ = back.format();
  }
  // Copied row by row because the surface's pitch may exceed the row's bytes, while frame_ is
  // packed. With a source from (10, 5) to (330, 245) at 2 bytes a pixel, rows are 640 bytes and
  // the first starts at 5 * pitch + 20.
  for (int32_t y = 0; y < h; ++y)
    std::memcpy(frame_.data() + static_cast<size_t>(y) * rowBytes,
                back.data() + static_cast<size_t>(source.top + y) * back.pitch() + static_cast<size_t>(source.left) * bpp,
                rowBytes);

  ++presents_;
  if (std::binary_search(settings_.writeFrames.begin(), settings_.writeFrames.end(), presents_)) {
    const std::string path = framePath(presents_);
    if (!writeFrame(path)) std::fprintf(stderr, "tovek: frame %u could not be written to %s\n", presents_, path.c_str());
  }
  // Equality, not "at least", raises the close for one frame only, so it does not come back after
  // pollMessage has delivered it.
  if (settings_.closeAfter != 0 && presents_ == settings_.closeAfter) closeDue_ = true;
  player_.advance(presents_);
  if (settings_.presentFd >= 0) {
    // The frame is presented whether or not the byte went out (the reader keeps its end open).
    [[maybe_unused]] const ssize_t written = ::write(settings_.presentFd, "p", 1);
  }
  return SurfaceResult::ok;
}

// Waiting script messages go first, so input due by the closing frame is delivered ahead of the
// close. Clearing closeDue_ makes the close a single message.
bool HeadlessWindow::pollMessage(WindowMessage& message) {
  if (player_.nextMessage(message)) return true;
  if (!closeDue_) return false;
  closeDue_ = false;
  message = WindowMessage{};
  message.kind = WindowMessageKind::Close;
  return true;
}

// The picture view's client size counts only when all four of its sizes are positive; otherwise
// the size from open or resize is used.
void HeadlessWindow::clientSize(int32_t& width, int32_t& height) const {
  const bool scaled = view_.pictureW > 0 && view_.pictureH > 0 && view_.clientW > 0 && view_.clientH > 0;
  width = scaled ? view_.clientW : clientW_;
  height = scaled ? view_.clientH : clientH_;
}

// On false, x and y are left untouched. The right and bottom edges are outside: at width 640, 639
// is accepted and 640 is not.
bool HeadlessWindow::cursorPosition(int32_t& x, int32_t& y) {
  if (!open_) return false;
  int32_t w = 0, h = 0;
  clientSize(w, h);
  const int32_t mx = player_.mouseX(), my = player_.mouseY();
  if (mx < 0 || my < 0 || mx >= w || my >= h) return false;
  x = mx;
  y = my;
  return true;
}

void HeadlessWindow::warpCursor(int32_t x, int32_t y) {
  int32_t w = 0, h = 0;
  clientSize(w, h);
  // At width 640, 700 becomes 639 and -5 becomes 0. The inner max keeps the upper bound from
  // falling below 0, which std::clamp does not allow, when the size is still 0.
  player_.warp(std::clamp(x, 0, std::max(w - 1, 0)), std::clamp(y, 0, std::max(h - 1, 0)));
}

uint32_t HeadlessWindow::frameColor(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= frameW_ || y >= frameH_) return 0;
  const uint32_t bpp = frameFormat_.bytesPerPixel;
  const uint8_t* p = frame_.data() + (static_cast<size_t>(y) * frameW_ + x) * bpp;
  return pixelToColor(frameFormat_, rawPixel(p, bpp));
}

std::string HeadlessWindow::framePath(uint32_t frame) const {
  const std::string& pattern = settings_.outputPattern;
  const std::string n = std::to_string(frame);
  const size_t at = pattern.find("%d");
  if (at == std::string::npos) return pattern + n + ".png";
  // Only the first "%d" is replaced and nothing else is interpreted: "a_%d_%d.png" for frame 7
  // gives "a_7_%d.png".
  return pattern.substr(0, at) + n + pattern.substr(at + 2);
}

bool HeadlessWindow::writeFrame(const std::string& path) {
  if (frameW_ <= 0 || frameH_ <= 0) return false;
  const uint32_t bpp = frameFormat_.bytesPerPixel;
  // The whole picture as RGB rows first, so the writer's long jump leaves nothing behind.
  rgb_.resize(static_cast<size_t>(frameW_) * 3 * frameH_);
  // Holds pointers into rgb_, so rgb_ must not be resized again until the file is written.
  std::vector<const uint8_t*> rows(static_cast<size_t>(frameH_));
  for (int32_t y = 0; y < frameH_; ++y) {
    uint8_t* out = rgb_.data() + static_cast<size_t>(y) * frameW_ * 3;
    rows[static_cast<size_t>(y)] = out;
    const uint8_t* in = frame_.data() + static_cast<size_t>(y) * frameW_ * bpp;
    for (int32_t x = 0; x < frameW_; ++x, in += bpp, out += 3) {
      const uint32_t c = pixelToColor(frameFormat_, rawPixel(in, bpp));
      // Red is the lowest byte: 0x00336699 is stored as 99, 66, 33 (hex).
      out[0] = static_cast<uint8_t>(c & 0xFF);
      out[1] = static_cast<uint8_t>((c >> 8) & 0xFF);
      out[2] = static_cast<uint8_t>((c >> 16) & 0xFF);
    }
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = writePng(file, frameW_, frameH_, rows.data());
  // fclose stands first so that the file is closed even when writing failed; its own failure
  // counts too, since buffered data may only reach the disk then.
  return std::fclose(file) == 0 && written;
}

}  // namespace platform
