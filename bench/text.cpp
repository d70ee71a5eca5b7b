// Text as the text windows draw it every frame: a block of 4 lines of 24 double-byte characters in
// a 24-pixel Gothic, wrapped into a 640 x 480 sprite (font made, colours set, text drawn, font
// released), at 16 and 32 bits; the same block when its string changes every frame (decoded anew);
// and the message window's way of setting 96 glyphs one font each. Aim: well under 0.5 ms a frame.
// Each benchmark also counts the allocations a frame makes once the glyphs are cached (0 expected).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "media/draw/draw_state.h"
#include "media/text/fonts.h"
#include "media/text/sjis.h"
#include "platform/encoding.h"
#include "platform/services.h"
#include "platform/surface.h"

namespace {

std::atomic<long> allocations{0};

}  // namespace

// Out of line, so the compiler pairs each new with its delete and not with malloc and free.
[[gnu::noinline]] void* operator new(size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

constexpr int32_t kCell = 24, kPerLine = 24, kLines = 4;

// 96 characters of ordinary Japanese prose, without blanks: the box breaks it between characters.
const char* kProse =
    "吾輩は猫である名前はまだ無いどこで生れたかとんと見当がつかぬ何でも薄暗いじめじめした所で"
    "ニャーニャー泣いていた事だけは記憶している吾輩はここで始めて人間というものを見たしかもあ"
    "とで聞くとそれは書生という人間中で一番獰悪な種族であったそうだこの書生というのは時々我々";

struct Scene {
  std::unique_ptr<platform::Surface> sprite;
  std::string text;
  std::string other;  // the same length, one character different
  bool ready = false;

  explicit Scene(const platform::PixelFormat& f) {
    sprite = platform::Surface::create(640, 480, f);
    text = platform::utf8ToCp932(kProse).substr(0, 2 * kPerLine * kLines);
    other = text;
    other[other.size() - 1] = '\xa0';  // another character of the same lead byte
    elDraw::EnumFonts();
    elDraw::TargetScope scope(sprite.get());
    elDraw::CreateFontByKind(1, kCell, 0, 0, 0, 0);
    const platform::Rect m = elDraw::MeasureText(0, 0, kCell * kPerLine, 480, text);
    elDraw::ReleaseFont();
    ready = m.bottom == kCell * kLines && m.right == kCell * kPerLine;
  }
};

void DrawBlock(platform::Surface* sprite, const std::string& text) {
  elDraw::TargetScope scope(sprite);
  elDraw::CreateFontByKind(1, kCell, 0, 0, 0, 0);
  elDraw::SetTextColors(0xFFFFFF, 0, 1);
  elDraw::DrawText(0, 0, kCell * kPerLine, kCell * kLines, text, 0);
  elDraw::ReleaseFont();
}

void Run(benchmark::State& state, const platform::PixelFormat& f, bool changing) {
  Scene scene(f);
  if (!scene.ready) {
    state.SkipWithError("the Gothic font does not set 24 characters of 24 pixels a line");
    return;
  }
  DrawBlock(scene.sprite.get(), scene.text);
  DrawBlock(scene.sprite.get(), scene.other);
  const long before = allocations.load();
  bool flip = false;
  for (auto _ : state) {
    DrawBlock(scene.sprite.get(), changing && flip ? scene.other : scene.text);
    flip = !flip;
    benchmark::ClobberMemory();
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
}

void TextBlock32(benchmark::State& state) { Run(state, platform::kFormatX8R8G8B8, false); }
void TextBlock16(benchmark::State& state) { Run(state, platform::kFormat565, false); }
void TextBlockChanging32(benchmark::State& state) { Run(state, platform::kFormatX8R8G8B8, true); }

// The message window: every glyph its own font, colours and text-out.
void MessageGlyphs32(benchmark::State& state) {
  Scene scene(platform::kFormatX8R8G8B8);
  if (!scene.ready) {
    state.SkipWithError("the Gothic font does not set 24 characters of 24 pixels a line");
    return;
  }
  auto frame = [&] {
    elDraw::TargetScope scope(scene.sprite.get());
    for (size_t i = 0; i + 1 < scene.text.size(); i += 2) {
      const int32_t k = static_cast<int32_t>(i / 2);
      elDraw::CreateFontByKind(1, kCell, 0, 0, 0, 0);
      elDraw::SetTextColors(0xFFFFFF, 0, 1);
      elDraw::TextOut(kCell * (k % kPerLine), kCell * (k / kPerLine), std::string_view(scene.text).substr(i, 2));
      elDraw::ReleaseFont();
    }
  };
  frame();
  const long before = allocations.load();
  for (auto _ : state) {
    frame();
    benchmark::ClobberMemory();
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
}

BENCHMARK(TextBlock32)->Unit(benchmark::kMicrosecond);
BENCHMARK(TextBlock16)->Unit(benchmark::kMicrosecond);
BENCHMARK(TextBlockChanging32)->Unit(benchmark::kMicrosecond);
BENCHMARK(MessageGlyphs32)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
