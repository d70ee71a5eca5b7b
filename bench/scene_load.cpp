// The picture part of a scene load: 100 PNG pictures of 256 x 256 read from the game folder into
// sprites of the 32-bit display format, as the loader's image records load them (one LoadObject each),
// then released. Each iteration is one whole scene's pictures.
#include <benchmark/benchmark.h>

#include "bench_frames.h"

#include <cstdint>
#include <string>

#include "media/draw/display.h"
#include "media/draw/sprites.h"
#include "support/fakes.h"
#include "support/image_files.h"

namespace {

constexpr int kImages = 100, kSide = 256;

void LoadHundredPictures(benchmark::State& state) {
  platform::ScopedServices services;
  elDraw::screenFormat = platform::kFormatX8R8G8B8;
  elDraw::SetFormatTables(platform::kFormatX8R8G8B8);
  for (int i = 0; i < kImages; ++i) {
    // Every picture different: a gradient shifted by its number, with flat runs as drawn art has.
    const auto png = testimg::Png(kSide, kSide, false, [i](int x, int y) {
      return 0xFF000000u | (static_cast<uint32_t>((x + i) & 0xF0) << 16) | (static_cast<uint32_t>(y & 0xFC) << 8) |
             static_cast<uint32_t>((x ^ y) & 0x80);
    });
    services.files.put("pic" + std::to_string(i) + ".png", png);
  }
  int32_t slots[kImages] = {};
  for (auto _ : state) {
    for (int i = 0; i < kImages; ++i) slots[i] = elDraw::LoadObject("pic" + std::to_string(i) + ".png", 2);
    for (int i = 0; i < kImages; ++i) elDraw::ReleaseObject(slots[i]);
  }
  if (slots[0] == 0) state.SkipWithError("the pictures did not load");
}

BENCHMARK(LoadHundredPictures)->Apply(bench::FixedFrames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
