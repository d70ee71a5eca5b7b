// Maps: the scene's map read by the loader, then drawn once by its tile-map event into the 64 x 48
// back buffer.
#include <cstring>

#include "fuzz/support/fuzz_game.h"

namespace {

// The reader takes any header up to 2^31 - 1 cells and zero-fills the cells the file lacks, so a
// 32-byte file may rightly cost two gigabytes; such runs would only fill memory, and are left out.
constexpr int64_t kMaxCells = int64_t{1} << 22;

bool Fillable(const uint8_t* data, size_t size) {
  if (size < 8) return true;
  int32_t width = 0, height = 0;
  std::memcpy(&width, data, 4);
  std::memcpy(&height, data + 4, 4);
  return width <= 0 || height <= 0 || int64_t{width} * height <= kMaxCells;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!Fillable(data, size)) return 0;
  fuzz::GameRun run;
  run.Put(fuzz::kMapFile, fuzz::AsBytes(data, size));
  if (run.StartUp()) run.Play(1);
  return 0;
}
