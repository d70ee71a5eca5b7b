// Text as the text windows draw it every frame: a block of 4 lines of 24 double-byte characters in
// a 24-pixel Gothic, wrapped into a 640 x 480 sprite (font made, colours set, text drawn, font
// released), at 16 and 32 bits; the same block when its string changes every frame (decoded anew);
// and the message window's way of setting 96 glyphs one font each. Then the two commands as a game
// runs them once a frame: a full message window (4 lines of 24 double-byte characters in a 600 x 120
// window image) revealed one glyph a call, starting over at its end, and a text window of the same
// text redrawn whole every call. Aim: well under 0.5 ms a frame.
// Each benchmark also counts the allocations a frame makes once the glyphs are cached (0 expected).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "commands/command_table.h"
#include "commands/message_block.h"
#include "commands/text_window.h"
#include "core/event_table.h"
#include "core/globals.h"
#include "core/scene_tables.h"
#include "core/variables.h"
#include "media/draw/draw_state.h"
#include "media/draw/sprites.h"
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

template <typename Frame>
void RunFrames(benchmark::State& state, int warmUps, Frame frame) {
  for (int k = 0; k < warmUps; ++k) frame();  // every glyph cached
  const long before = allocations.load();
  for (auto _ : state) {
    frame();
    benchmark::ClobberMemory();
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
}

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
  RunFrames(state, 1, frame);
}

// ---- The commands, on a scene of one scripted event.

constexpr int32_t kWindowSlot = 10, kLayerSlot = 11, kWorkSlot = 1;
constexpr int32_t kOpMessageWindow = 167, kOpTextWindow = 130;
constexpr int32_t kBlock = 200;  // i0..i60

struct CommandScene {
  std::unique_ptr<platform::Surface> backBuffer;
  bool ready = false;

  explicit CommandScene(const platform::PixelFormat& f) {
    Engine::ResetGlobals();
    Var::BuildGetTable();
    Var::BuildSetTable();
    Script::BuildCommandTable();
    if (!Event::AllocateTable(2)) return;
    Event::EventTable[1].EventState = 400;
    Event::EventTable[1].EventKind = 1;
    elDraw::EnumFonts();
    const std::pair<int32_t, std::pair<int, int>> sprites[] = {
        {kWindowSlot, {600, 120}}, {kLayerSlot, {600, 120}}, {kWorkSlot, {640, 640}}};
    for (const auto& [slot, size] : sprites) {
      elDraw::SpriteTable[slot].surface = platform::Surface::create(size.first, size.second, f);
      elDraw::SpriteTable[slot].width = static_cast<uint16_t>(size.first);
      elDraw::SpriteTable[slot].height = static_cast<uint16_t>(size.second);
      elDraw::SetObjectColorKey(slot, 0);
    }
    Engine::workSprite = kWorkSlot;
    elDraw::clipRect = platform::Rect{0, 0, 1024, 1024};
    backBuffer = platform::Surface::create(640, 480, f);
    elDraw::drawTarget = backBuffer.get();
    ::Scene::ImageTable = {kWindowSlot, kLayerSlot};
    ::Scene::imageCount = 1;
    ::Scene::ImageFlatTable.assign(1, ::Scene::ImageFlatRecord{});
    ::Scene::TextTable = {platform::utf8ToCp932(kProse).substr(0, 2 * kPerLine * kLines)};
    ::Scene::textCount = 1;
    ready = true;
  }
  ~CommandScene() {
    for (int32_t slot : {kWindowSlot, kLayerSlot, kWorkSlot}) elDraw::SpriteTable[slot] = elDraw::SpriteSlot{};
    ::Scene::ImageTable.clear();
    ::Scene::ImageFlatTable.clear();
    ::Scene::TextTable.clear();
    ::Scene::imageCount = ::Scene::textCount = 0;
    elDraw::drawTarget = nullptr;
    elDraw::ResetFonts();
    Event::ReleaseTable();
  }
  static ObjectRecord& Self() { return Event::EventTable[1].body.obj; }
};

void MessageWindowFrame32(benchmark::State& state) {
  CommandScene scene(platform::kFormatX8R8G8B8);
  if (!scene.ready) return state.SkipWithError("no event table");
  ObjectRecord& r = CommandScene::Self();
  namespace MB = Cmd::MessageBlock;
  r.dBMPID = 0;
  r.cellW = 600;
  r.cellH = 120;
  r.dDrawY2 = 120;
  r.cHitX1 = 8;
  r.cHitY1 = 8;
  r.cHitX2 = 8 + kCell * kPerLine + 1;
  r.cHitY2 = 8 + (kCell + 2) * kLines;
  r.i[MB::face] = 1;
  r.i[MB::size] = kCell;
  r.i[MB::charsPerStep] = 2;  // one double-byte glyph a call
  r.i[MB::red] = r.i[MB::green] = r.i[MB::blue] = 255;
  r.i[MB::glyphStyle] = 1;    // a glyph and its shadow
  r.i[MB::shadowRed] = 16;
  RunFrames(state, 2 * kPerLine * kLines, [&] {
    if (r.i[MB::state] == 3) r.i[MB::state] = -1;  // the whole window typed: start over
    Script::CommandTable[kOpMessageWindow](1, 0, 0, kBlock, 0);
  });
  // Four lines typed without a page end: the text fits the window.
  if (r.i[MB::state] == 1) state.SkipWithError("the text did not fit the window");
}

void TextWindowFrame32(benchmark::State& state) {
  CommandScene scene(platform::kFormatX8R8G8B8);
  if (!scene.ready) return state.SkipWithError("no event table");
  ObjectRecord& r = CommandScene::Self();
  r.dBMPID = -1;  // straight onto the back buffer
  r.cHitX1 = 0;
  r.cHitY1 = 0;
  r.cHitX2 = kCell * kPerLine - 1;
  r.cHitY2 = kCell * kLines - 1;
  r.i[Cmd::TextBlock::face] = 1;
  r.i[Cmd::TextBlock::size] = kCell;
  r.i[Cmd::TextBlock::charsPerStep] = 1000;  // the whole text at once, drawn again every call
  r.i[Cmd::TextBlock::red] = r.i[Cmd::TextBlock::green] = r.i[Cmd::TextBlock::blue] = 255;
  RunFrames(state, 1, [&] { Script::CommandTable[kOpTextWindow](1, 0, 0, kBlock, 0); });
  if (r.i[Cmd::TextBlock::state] != 3) state.SkipWithError("the text window did not show the whole text");
}

BENCHMARK(TextBlock32)->Unit(benchmark::kMicrosecond);
BENCHMARK(TextBlock16)->Unit(benchmark::kMicrosecond);
BENCHMARK(TextBlockChanging32)->Unit(benchmark::kMicrosecond);
BENCHMARK(MessageGlyphs32)->Unit(benchmark::kMicrosecond);
BENCHMARK(MessageWindowFrame32)->Unit(benchmark::kMicrosecond);
BENCHMARK(TextWindowFrame32)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
