// Small helpers for pixel-exact tests: read and write single pixels of a surface and fill one with
// values that encode their coordinates, so a result shows which source pixel landed where.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "platform/surface.h"

namespace probe {

// Seeded inputs for the tests that hold a fast path to the one it replaced: a linear congruential
// generator whose high half is turned down, since its low bits alone repeat with short periods.
struct Seeded {
  uint32_t seed;
  uint32_t next() {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 16) | (seed << 16);
  }
  // A whole number from lo to hi inclusive.
  int32_t in(int32_t lo, int32_t hi) { return lo + static_cast<int32_t>(next() % static_cast<uint32_t>(hi - lo + 1)); }
};

inline uint32_t get(const platform::Surface& s, int x, int y) {
  const uint8_t* p = s.data() + static_cast<ptrdiff_t>(y) * s.pitch() + x * static_cast<int>(s.format().bytesPerPixel);
  if (s.format().bytesPerPixel == 2) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  }
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline void set(platform::Surface& s, int x, int y, uint32_t value) {
  platform::SurfaceLock l;
  if (s.lock(l) != platform::SurfaceResult::ok) return;
  uint8_t* p = l.bits + static_cast<ptrdiff_t>(y) * l.pitch + x * static_cast<int>(s.format().bytesPerPixel);
  if (s.format().bytesPerPixel == 2) {
    const uint16_t v = static_cast<uint16_t>(value);
    std::memcpy(p, &v, 2);
  } else {
    std::memcpy(p, &value, 4);
  }
  s.unlock();
}

// Non-zero value naming (x, y); fits 16 bits for x, y below 128.
inline uint32_t coord(int x, int y) { return static_cast<uint32_t>(((y + 1) << 8) | (x + 1)); }

inline std::unique_ptr<platform::Surface> coordSurface(int w, int h, const platform::PixelFormat& f) {
  auto s = platform::Surface::create(w, h, f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) set(*s, x, y, coord(x, y));
  return s;
}

inline void fillAll(platform::Surface& s, uint32_t v) {
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) set(s, x, y, v);
}

inline bool sameContents(const platform::Surface& a, const platform::Surface& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (get(a, x, y) != get(b, x, y)) return false;
  return true;
}

// The surface as rows of hex values, for failure messages.
inline std::string dump(const platform::Surface& s) {
  std::string out;
  char buf[16];
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) {
      std::snprintf(buf, sizeof buf, "%6X", get(s, x, y));
      out += buf;
    }
    out += '\n';
  }
  return out;
}

}  // namespace probe
