#include "commands/text_window.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "commands/kernel.h"
#include "core/globals.h"
#include "core/numeric.h"
#include "core/scene_file.h"
#include "core/scene_loader.h"
#include "core/scene_tables.h"
#include "media/draw/blit_fast.h"
#include "media/draw/draw_state.h"
#include "media/draw/sprites.h"
#include "media/text/fonts.h"
#include "media/text/sjis.h"
#include "platform/text.h"

namespace Cmd {

namespace {

constexpr std::string_view kMoreMarker = "\x81\xA5";  // the down-pointing triangle in Shift-JIS
constexpr uint32_t kShadowColor = 0x101010;          // near black, so the image path's key keeps it

// The slot of word k of the block at `first`; -1 (no variable) past the range.
int32_t BlockSlot(int32_t first, int32_t k) {
  const int64_t slot = int64_t{first} + k;
  return slot >= 0 && slot <= INT32_MAX ? static_cast<int32_t>(slot) : -1;
}

int32_t ClampToInt(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// What one call reveals of the page.
struct Reveal {
  int32_t state = -1;        // the outcome to write, -1 none (still typing)
  size_t reached = 0;        // the next byte to reveal, relative to the page start in force
  size_t cut = 0;            // bytes of the page that are visible
  bool stop = false;         // cut at a stop tag (the marker may stand in for it)
  bool pageEnded = false;    // "%p": the page start in force is the next page's
  size_t nextPage = 0;       // after "%p": the next page's start, relative to the old one
};

// Steps from p over the page for at most n bytes (a character straddling the limit whole).
Reveal RevealPage(std::string_view page, size_t p, int64_t n) {
  Reveal out;
  const int64_t limit = static_cast<int64_t>(p) + n;
  while (static_cast<int64_t>(p) < limit) {
    if (p >= page.size()) {
      out.state = 3;
      out.reached = p;
      out.cut = page.size();
      return out;
    }
    if (page[p] == '%' && p + 1 < page.size()) {
      const char tag = page[p + 1];
      if (tag == 'p') {
        out.state = 1;
        out.pageEnded = true;
        out.nextPage = p + 2;
        out.reached = 0;
        out.cut = p;
        out.stop = true;
        return out;
      }
      if (tag == 's') {
        out.state = 2;
        out.reached = p + 2;
        out.cut = p;
        out.stop = true;
        return out;
      }
      p += 2;
      continue;
    }
    p += static_cast<size_t>(elDraw::SjisCharLength(page, p));
  }
  out.reached = p;
  out.cut = std::min(p, page.size());
  return out;
}

// A message-window tag shows as two blanks (a "%" before a line feed stays), a tab as one.
void CleanVisible(std::string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\t') {
      s[i] = ' ';
    } else if (s[i] == '%' && (i + 1 >= s.size() || s[i + 1] != '\n')) {
      s[i] = ' ';
      if (i + 1 < s.size()) s[++i] = ' ';
    }
  }
}

// The page shown, reused from call to call.
std::string visible;

// Draws the text in the box, with its shadow first when asked.
void DrawPass(const TextFont& font, uint32_t color, bool shadow, int64_t left, int64_t top, int64_t right,
              int64_t bottom, std::string_view text, int32_t alignment) {
  if (shadow) {
    MakeTextFont(font);
    elDraw::SetTextColors(kShadowColor, 0, 1);
    elDraw::DrawText(ClampToInt(left + 1), ClampToInt(top + 1), ClampToInt(right + 1), ClampToInt(bottom + 1), text,
                     alignment);
    elDraw::ReleaseFont();
  }
  MakeTextFont(font);
  elDraw::SetTextColors(color, 0, 1);
  elDraw::DrawText(ClampToInt(left), ClampToInt(top), ClampToInt(right), ClampToInt(bottom), text, alignment);
  elDraw::ReleaseFont();
}

// Words k, k + 1 and k + 2 of the block at `first` from three literal operands.
void SetThreeWords(int32_t n, int32_t first, int32_t k, int32_t a, int32_t b, int32_t c) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  SetBlockWord(*self, first, k, a);
  SetBlockWord(*self, first, k + 1, b);
  SetBlockWord(*self, first, k + 2, c);
}

void Window(int32_t n, int32_t a1, int32_t a2, int32_t b, bool shadow) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  ObjectRecord& r = *self;
  const int32_t id = a2 != 0 ? Script::GetInt(r, a2) : a1;
  const char* string = Scene::TextAt(id);
  if (string == nullptr) return;
  const std::string_view text(string, std::strlen(string));
  const int64_t length = static_cast<int64_t>(text.size());

  // A block the script left inconsistent is brought back inside the string.
  int64_t reveal = 0, pageStart = 0;
  if (id == BlockWord(r, b, TextBlock::textId) && BlockWord(r, b, TextBlock::state) != -1) {
    pageStart = std::clamp<int64_t>(BlockWord(r, b, TextBlock::pageStart), 0, length);
    reveal = std::clamp<int64_t>(BlockWord(r, b, TextBlock::revealPos), pageStart, length);
  } else {
    SetBlockWord(r, b, TextBlock::state, 0);
  }

  const int64_t step = std::max(BlockWord(r, b, TextBlock::charsPerStep), 1);
  TextFont font{BlockWord(r, b, TextBlock::face), BlockWord(r, b, TextBlock::size), 0, 0, 0, 0};
  if (font.size == 0) font.size = kDefaultTextSize;
  font.size = std::clamp(font.size, 1, platform::kMaxFontHeight);

  int64_t lines = BlockWord(r, b, TextBlock::linesPerPage);
  if (lines == 0) {
    const int64_t avail = int64_t{r.cHitY2} - r.cHitY1 + 1;
    if (avail < font.size) return;
    lines = avail / font.size;
    SetBlockWord(r, b, TextBlock::linesPerPage, lines);
  }
  const int64_t maxHeight = lines * font.size;

  font.bold = BlockWord(r, b, TextBlock::bold);
  font.italic = BlockWord(r, b, TextBlock::italic);
  font.underline = BlockWord(r, b, TextBlock::underline);
  const uint32_t color =
      TextColorRef(BlockWord(r, b, TextBlock::red), BlockWord(r, b, TextBlock::green), BlockWord(r, b, TextBlock::blue));
  font.escapement = BlockWord(r, b, TextBlock::escapement);
  const int32_t alignment = BlockWord(r, b, TextBlock::alignment);
  const bool marker = BlockWord(r, b, TextBlock::moreMarker) != 0;

  const std::string_view page = text.substr(static_cast<size_t>(pageStart));
  const Reveal got = RevealPage(page, static_cast<size_t>(reveal - pageStart), step);
  if (got.state >= 0) SetBlockWord(r, b, TextBlock::state, got.state);
  if (got.pageEnded) {
    pageStart += static_cast<int64_t>(got.nextPage);
    SetBlockWord(r, b, TextBlock::pageStart, pageStart);
  }
  SetBlockWord(r, b, TextBlock::revealPos, pageStart + static_cast<int64_t>(got.reached));
  SetBlockWord(r, b, TextBlock::textId, id);

  visible.assign(page.substr(0, got.cut));
  if (got.stop && marker) visible += kMoreMarker;
  CleanVisible(visible);

  // Scroll: drop characters from the front until the text fits the page's lines. The end of the text
  // always fits, so this ends. Past a page end the page start already is the next page's, which the
  // old page's scrolling must not move.
  const int64_t left = r.cHitX1, top = r.cHitY1, right = int64_t{r.cHitX2} + 1, bottom = int64_t{r.cHitY2} + 1;
  MakeTextFont(font);
  size_t first = 0;
  while (first < visible.size()) {
    const std::string_view shown = std::string_view(visible).substr(first);
    Script::ChargePoints(static_cast<int64_t>(shown.size()));
    const platform::Rect m =
        elDraw::MeasureText(ClampToInt(left), ClampToInt(top), ClampToInt(right), ClampToInt(bottom), shown);
    if (int64_t{m.bottom} - m.top <= maxHeight) break;
    const size_t skip = static_cast<size_t>(std::max(elDraw::SjisCharLength(visible, first), 1));
    first += skip;
    if (!got.pageEnded) pageStart += static_cast<int64_t>(skip);
  }
  elDraw::ReleaseFont();
  SetBlockWord(r, b, TextBlock::pageStart, pageStart);

  const std::string_view shown = std::string_view(visible).substr(first);
  if (r.dBMPID < 0) {
    const int64_t x = Num::TruncToInt(r.dXdwpos), y = Num::TruncToInt(r.dYdwpos);
    DrawPass(font, color, shadow, x + left, y + top, x + right, y + bottom, shown, alignment);
    return;
  }

  // Into the event's image: the untouched picture first, so the last frame's text goes, then the text
  // composed over black in the work sprite and laid on with black as the key.
  // The cell from the event is taken no larger than the work sprite and the picture.
  const int32_t picture = Scene::ImageSprite(r.dBMPID);
  platform::Surface* work = Engine::workSprite != 0 ? elDraw::ObjectSurface(Engine::workSprite) : nullptr;
  const platform::Surface* pictureSurface = elDraw::DrawSource(picture);
  if (work == nullptr || pictureSurface == nullptr) return;
  const int32_t untouched = LoadedSecondSprite(r.dBMPID);
  const int32_t w = std::clamp(r.cellW, 0, std::min(work->width(), pictureSurface->width()));
  const int32_t h = std::clamp(r.cellH, 0, std::min(work->height(), pictureSurface->height()));
  Script::ChargePixels(3 * int64_t{w} * h);
  elDraw::BltOpaqueToObject(picture, 0, 0, untouched, 0, 0, w, h);
  {
    elDraw::TargetScope scope(work);
    elDraw::FillTargetRect(0, 0, w, h, 0);
    DrawPass(font, color, shadow, left, top, right, bottom, shown, alignment);
  }
  elDraw::BltKeyedToObject(picture, 0, 0, Engine::workSprite, 0, 0, w, h);
}

}  // namespace

int32_t BlockWord(ObjectRecord& r, int32_t first, int32_t k) { return Script::GetInt(r, BlockSlot(first, k)); }
void SetBlockWord(ObjectRecord& r, int32_t first, int32_t k, int64_t v) {
  Script::Set(r, BlockSlot(first, k), static_cast<float>(v));
}

uint32_t TextColorRef(int32_t red, int32_t green, int32_t blue) {
  return static_cast<uint32_t>(red & 0xFF) | static_cast<uint32_t>(green & 0xFF) << 8 |
         static_cast<uint32_t>(blue & 0xFF) << 16;
}

void MakeTextFont(const TextFont& f) {
  if (const char* name = Scene::FontNameOf(f.face))
    elDraw::CreateFontByName(name, f.size, f.escapement, f.bold, f.italic, f.underline);
  else
    elDraw::CreateFontByKind(f.face, f.size, f.escapement, f.bold, f.italic, f.underline);
}

int32_t LoadedSecondSprite(int32_t image) {
  if (int32_t second = Scene::ImageSecondSprite(image)) return second;
  const Scene::ImageFlatRecord* flat = Scene::ImageFlat(image);
  const SceneResource* record = flat ? Scene::Resource(flat->recordIndex) : nullptr;
  if (record == nullptr) return 0;
  const int32_t slot = elDraw::LoadObject(Scene::ResourceName(*record), 1);
  Scene::ImageTable[Scene::ImageTable.size() / 2 + static_cast<size_t>(image)] = slot;
  return slot;
}

void TextWindow(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) { Window(n, a1, a2, a3, false); }
void TextWindowShadow(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) { Window(n, a1, a2, a3, true); }

void SetTextFont(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  SetBlockWord(*self, a1, TextBlock::face, a2);
  SetBlockWord(*self, a1, TextBlock::size, a3 == 0 ? kDefaultTextSize : a3);
  SetBlockWord(*self, a1, TextBlock::bold, a4 & 1);
  SetBlockWord(*self, a1, TextBlock::italic, a4 >> 1 & 1);
  SetBlockWord(*self, a1, TextBlock::underline, a4 >> 2 & 1);
}

void SetTextColor(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  SetThreeWords(n, a1, TextBlock::red, a2, a3, a4);
}

void SetTextExtras(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  SetThreeWords(n, a1, TextBlock::escapement, a2, a3, a4);
}

}  // namespace Cmd
