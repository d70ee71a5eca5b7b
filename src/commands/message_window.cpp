/*
 * Each call first reads where the last one stopped from the event's block. In state 4 it only
 * moves the highlight. Otherwise it restarts or resumes the string, sits out any wait, opens a
 * page when the reveal position equals the page start, and scrolls or ends the page when the pen's
 * line no longer fits. Glyphs are then drawn on a work copy of the text layer, which is copied
 * back and laid over the window image. The new position and pen go into the block last, so steps
 * that return earlier must save what they changed themselves.
 */
#include "commands/message_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <string_view>

#include "commands/input.h"
#include "commands/kernel.h"
#include "commands/message_tags.h"
#include "commands/text_window.h"
#include "core/globals.h"
#include "core/numeric.h"
#include "core/scene_tables.h"
#include "media/draw/blit_fast.h"
#include "media/draw/draw_state.h"
#include "media/draw/sprites.h"
#include "media/text/fonts.h"
#include "media/text/sjis.h"
#include "platform/text.h"

namespace Cmd {

namespace MB = MessageBlock;

namespace {

// ---- Glyph styles: the passes of one glyph, offset from its place, in the order they are drawn.

enum PassColor : uint8_t { kText, kShadow, kDark, kMiddle };
// Offsets are never negative, so passes spread only right and down of the pen. An outlined glyph
// therefore has its text at (1, 1), one pixel off from where the plain style puts it.
struct Pass {
  int8_t dx, dy;
  // Used as an index into the colors array of DrawGlyph, so the order of the enumerators and of
  // that array must agree.
  PassColor color;
};

constexpr Pass kPlain[] = {{0, 0, kText}};
constexpr Pass kDropShadow[] = {{1, 1, kShadow}, {0, 0, kText}};
// The shadow ring comes first and the text last, because later passes paint over earlier ones.
constexpr Pass kOutline[] = {{0, 0, kShadow}, {1, 0, kShadow}, {2, 0, kShadow}, {0, 1, kShadow}, {2, 1, kShadow},
                             {0, 2, kShadow}, {1, 2, kShadow}, {2, 2, kShadow}, {1, 1, kText}};
constexpr Pass kUnderShadow[] = {{0, 1, kShadow}, {0, 0, kText}};
// The same ring as kOutline, with only the lower right corner in the darker colour.
constexpr Pass kOutlineDarkBelow[] = {{0, 0, kShadow}, {1, 0, kShadow}, {2, 0, kShadow}, {0, 1, kShadow},
                                      {2, 1, kShadow}, {0, 2, kShadow}, {1, 2, kShadow}, {2, 2, kDark},
                                      {1, 1, kText}};
// Here the upper left corner is the dark one. It is drawn after the rest of the ring but still
// before the text.
constexpr Pass kOutlineDarkAbove[] = {{1, 0, kShadow}, {2, 0, kShadow}, {0, 1, kShadow}, {2, 1, kShadow},
                                      {0, 2, kShadow}, {1, 2, kShadow}, {2, 2, kShadow}, {0, 0, kDark},
                                      {1, 1, kText}};
// Three copies one pixel apart thicken the strokes sideways by two pixels.
constexpr Pass kWide[] = {{0, 0, kText}, {1, 0, kText}, {2, 0, kText}};
constexpr Pass kWideShadow[] = {{1, 1, kShadow}, {2, 1, kShadow}, {3, 1, kShadow},
                                {0, 0, kText},   {1, 0, kText},   {2, 0, kText}};
constexpr Pass kWideOutline[] = {{0, 0, kShadow}, {1, 0, kShadow}, {2, 0, kShadow}, {3, 0, kShadow}, {4, 0, kShadow},
                                 {0, 1, kShadow}, {4, 1, kShadow}, {0, 2, kShadow}, {1, 2, kShadow}, {2, 2, kShadow},
                                 {3, 2, kShadow}, {4, 2, kShadow}, {1, 1, kText},   {2, 1, kText},   {3, 1, kText}};
constexpr Pass kDeepShadow[] = {{2, 2, kShadow}, {1, 1, kMiddle}, {0, 0, kText}};

// The block's glyphStyle word is the index into this table, so moving an entry changes what
// existing scripts show.
constexpr std::span<const Pass> kGlyphStyles[] = {kPlain,          kDropShadow,       kOutline, kUnderShadow,
                                                  kOutlineDarkBelow, kOutlineDarkAbove, kWide,   kWideShadow,
                                                  kWideOutline,    kDeepShadow};

// Saturates instead of wrapping, so a pen far outside the int32 range stays far outside the
// picture.
int32_t ClampToInt(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The sprites one call composes with, and the part of them it may touch: the event's cell, taken no
// larger than any of them, so that every whole-image copy lies inside all of them.
struct Pictures {
  int32_t window = 0;      // what the event shows
  int32_t layer = 0;       // the text layer: the glyphs of the page so far, over black
  int32_t background = 0;  // behind the text, when the block asks for it and the scene has it
  platform::Surface* work = nullptr;
  int32_t w = 0, h = 0;
  int32_t backgroundW = 0, backgroundH = 0;  // as much of the cell as the background covers

  // The background is optional and does not count here.
  bool Ready() const { return window != 0 && layer != 0 && work != nullptr; }
};

Pictures FindPictures(const ObjectRecord& r, bool withBackground) {
  Pictures p;
  p.window = Scene::ImageSprite(r.dBMPID);
  p.layer = LoadedSecondSprite(r.dBMPID);
  // The background is the second sprite of the following image number; the test keeps the + 1 from
  // overflowing.
  if (withBackground && r.dBMPID < INT32_MAX) p.background = LoadedSecondSprite(r.dBMPID + 1);
  const platform::Surface* background = elDraw::DrawSource(p.background);
  if (background == nullptr) p.background = 0;  // then the text shows over black
  const platform::Surface* window = elDraw::DrawSource(p.window);
  const platform::Surface* layer = elDraw::DrawSource(p.layer);
  p.work = Engine::workSprite != 0 ? elDraw::ObjectSurface(Engine::workSprite) : nullptr;
  if (window == nullptr || layer == nullptr || p.work == nullptr) {
    // All or nothing: one absent surface empties the whole record, so that Ready() alone decides
    // whether the call draws.
    p = Pictures{};
    return p;
  }
  // With a cell 320 wide, a window image of 320, a layer of 256 and a work sprite of 640, w
  // becomes 256. A negative cell size becomes 0.
  p.w = std::clamp(r.cellW, 0, std::min({window->width(), layer->width(), p.work->width()}));
  p.h = std::clamp(r.cellH, 0, std::min({window->height(), layer->height(), p.work->height()}));
  p.backgroundW = background ? std::min(p.w, background->width()) : 0;
  p.backgroundH = background ? std::min(p.h, background->height()) : 0;
  return p;
}

// The copy is opaque, so it also wipes the text composed earlier wherever the background reaches.
void LayBackground(const Pictures& p) {
  if (p.background != 0) elDraw::BltOpaqueToObject(p.window, 0, 0, p.background, 0, 0, p.backgroundW, p.backgroundH);
}

// Lays the text area of the layer onto the window image, over the background when there is one.
void Compose(const ObjectRecord& r, const Pictures& p, bool withBackground) {
  if (!p.Ready()) return;
  if (withBackground) LayBackground(p);
  // Clamped to the shared size, because the script's text area may reach beyond the pictures.
  const int32_t x1 = std::clamp(r.cHitX1, 0, p.w), y1 = std::clamp(r.cHitY1, 0, p.h);
  const int32_t x2 = std::clamp(r.cHitX2, 0, p.w), y2 = std::clamp(r.cHitY2, 0, p.h);
  elDraw::BltKeyedToObject(p.window, x1, y1, p.layer, x1, y1, x2, y2);
}

// Moves the layer's text up by `step` and shows the whole frame.
void Scroll(const ObjectRecord& r, const Pictures& p, int32_t step, bool withBackground) {
  if (!p.Ready()) return;
  const int32_t x1 = std::clamp(r.cHitX1, 0, p.w), y1 = std::clamp(r.cHitY1, 0, p.h);
  // Copies the layer onto itself from `step` rows further down. The left edge and the rows above
  // the text area stay as they are.
  elDraw::BltOpaqueToObject(p.layer, x1, y1, p.layer, x1, ClampToInt(int64_t{y1} + step), p.w, p.h);
  // With a background the text must be laid on keyed, or the layer's black would cover it. Without
  // one, the opaque copy of the whole layer replaces the old frame by itself.
  if (withBackground) {
    LayBackground(p);
    elDraw::BltKeyedToObject(p.window, 0, 0, p.layer, 0, 0, p.w, p.h);
  } else {
    elDraw::BltOpaqueToObject(p.window, 0, 0, p.layer, 0, 0, p.w, p.h);
  }
}

// Takes 64 from each colour byte separately, modulo 256, so no borrow reaches the next channel:
// 200 becomes 136, and 32 becomes 224.
uint32_t Darker(uint32_t s) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) out |= (((s >> shift & 0xFF) - 64) & 0xFF) << shift;
  return out;
}

// The mean of each channel, rounded down whichever colour is larger: t = 10, s = 13 gives 13 - 2 =
// 11, and t = 13, s = 10 gives 10 + 1 = 11.
uint32_t Between(uint32_t t, uint32_t s) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int32_t a = static_cast<int32_t>(t >> shift & 0xFF), b = static_cast<int32_t>(s >> shift & 0xFF);
    const int32_t half = (a - b) >= 0 ? (a - b) / 2 : -((b - a + 1) / 2);  // the floor of (a - b) / 2
    out |= static_cast<uint32_t>((b + half) & 0xFF) << shift;
  }
  return out;
}

// The settings of one call that the tags do not change.
struct Look {
  // Both are already defaulted and capped by MessageWindow, so SizeInUse can return them
  // unchecked.
  int32_t large = 0, small = 0;
  int32_t style = 0;
  uint32_t shadow = 0;
};

int32_t SizeInUse(const MessageCall& c, const Look& look) {
  return c.sizeChoice == 1 ? look.large : c.sizeChoice == 2 ? look.small : c.font.size;
}

// One glyph at the pen, in every pass of the glyph style.
void DrawGlyph(const MessageCall& c, const Look& look, int32_t u, std::string_view glyph) {
  // An unknown style draws nothing, but Typeset still advances the pen and the text runs on to its
  // end.
  if (look.style < 0 || look.style >= static_cast<int32_t>(std::size(kGlyphStyles))) return;
  const int64_t x = c.penX;
  // Lines up the bottoms of mixed sizes: with a base size of 16, a large glyph of 32 starts 16
  // above the pen and a small one of 8 starts 8 below it.
  const int64_t y = c.sizeChoice == 1 || c.sizeChoice == 2 ? c.penY - u + c.font.size : c.penY;
  const uint32_t text = TextColorRef(c.red, c.green, c.blue);
  const uint32_t colors[] = {text, look.shadow, Darker(look.shadow), Between(text, look.shadow)};
  // A copy, so that the base size in c.font survives for line placement and tabs.
  TextFont font = c.font;
  font.size = u;
  font.escapement = 0;
  MakeTextFont(font);
  for (const Pass& pass : kGlyphStyles[look.style]) {
    elDraw::SetTextColors(colors[pass.color], 0, 1);
    elDraw::TextOut(ClampToInt(x + pass.dx), ClampToInt(y + pass.dy), glyph);
  }
  elDraw::ReleaseFont();
}

// Typesets from c.pos for at most `budget` bytes; every line break ends the call, so that the next
// call first sees whether the new line fits.
void Typeset(MessageCall& c, const Look& look, int64_t budget) {
  // The bytes of tags count against the budget too. A two-byte character that starts before the
  // end is still drawn whole, so a budget of 1 can move the position by 2.
  const int64_t end = c.pos + budget;
  const int64_t length = static_cast<int64_t>(c.text.size());
  while (c.pos < end) {
    // Past the last byte the text reads as a zero, which ends it just below.
    const uint8_t ch = c.pos < length ? static_cast<uint8_t>(c.text[static_cast<size_t>(c.pos)]) : 0;
    if (ch == '%') {
      if (RunMessageTag(c)) return;
      continue;
    }
    if (ch == 0) {
      // State 3 is above 0, so MessageWindow types nothing more until the state word changes.
      SetBlockWord(*c.self, c.block, MB::state, 3);
      return;
    }
    const size_t at = static_cast<size_t>(c.pos);
    if (ch == '\r') {
      c.NewLine();
      c.pos += elDraw::SjisStep(c.text, at);
      return;
    }
    if (ch == '\t') {
      // A tab is one base size wide, whatever size is in use, and checks no limit; the next glyph
      // does that.
      c.penX += c.font.size;
      ++c.pos;
      continue;
    }
    const int32_t bytes = elDraw::SjisCharLength(c.text, at);
    const int32_t u = SizeInUse(c, look);
    const int64_t advance = bytes == 2 ? u : u / 2;
    // A glyph that would just touch the right limit already wraps: with right = 200 and an advance
    // of 20, a pen at 180 starts a new line. c.pos stays put, so the next call draws this glyph
    // there.
    if (c.penX + advance >= c.right && !c.AtLineStart()) {
      c.NewLine();
      return;
    }
    DrawGlyph(c, look, u, c.text.substr(at, static_cast<size_t>(bytes)));
    c.penX += advance;
    c.pos += bytes;
  }
}

// Choosing: the mouse, then the keys, move the highlight; the text variable takes its value.
void Choose(int32_t n, ObjectRecord& r, int32_t textVar, int32_t b, int32_t inputs, int32_t size) {
  const auto anchorX = [&](int32_t k) { return BlockWord(r, b, MB::choiceAnchors + 2 * k); };
  const auto anchorY = [&](int32_t k) { return BlockWord(r, b, MB::choiceAnchors + 2 * k + 1); };
  int32_t c = BlockWord(r, b, MB::choice);
  // Keeps the choice, its position words and the local c in step; the key handling below relies on
  // c being current.
  const auto pick = [&](int32_t k) {
    SetBlockWord(r, b, MB::choice, k);
    SetBlockWord(r, b, MB::choiceX, anchorX(k));
    SetBlockWord(r, b, MB::choiceY, anchorY(k));
    c = k;
  };
  // The first defined choice from `from` down to 0, or up to 9; -1 none.
  const auto defined = [&](int32_t k) { return k >= 0 && k < MB::choices && anchorY(k) >= 0; };
  const auto findDown = [&](int32_t from) {
    for (int32_t k = std::min(from, MB::choices - 1); k >= 0; --k)
      if (defined(k)) return k;
    return -1;
  };
  const auto findUp = [&](int32_t from) {
    for (int32_t k = std::max(from, 0); k < MB::choices; ++k)
      if (defined(k)) return k;
    return -1;
  };

  // Runs on every call, so a mouse resting on a choice takes the highlight back after a key has
  // moved it away.
  if (inputs & 4) {
    int32_t best = -1;
    // A choice must be nearer than this to be picked; on equal distances the lower number wins.
    int64_t bestDistance = 9999;
    for (int32_t k = 0; k < MB::choices; ++k) {
      if (anchorY(k) < 0) continue;
      // Anchors are relative to the event's image, the mouse is not, so the event's position is
      // added.
      const float ax = static_cast<float>(anchorX(k)) + r.cXnpos;
      const float ay = static_cast<float>(anchorY(k)) + r.cYnpos;
      const int32_t mx = Engine::sMse_X, my = Engine::sMse_Y;
      // A choice reaches from its anchor rightwards without limit, one text size high. With
      // anchors at x = 20 and 120 on one line and the mouse at 150, both match, and the distance
      // picks the second.
      if (!(mx >= ax && my >= ay && my <= ay + static_cast<float>(size))) continue;
      const double dx = static_cast<double>(Num::TruncToInt(ax)) - mx;
      const double dy = static_cast<double>(Num::TruncToInt(ay)) - my;
      const int64_t distance = static_cast<int64_t>(std::sqrt(dx * dx + dy * dy));
      if (distance < bestDistance) {
        bestDistance = distance;
        best = k;
      }
    }
    if (best >= 0) pick(best);
  }

  // The result arrives in cRetVal, so whatever the script had there is overwritten while choosing.
  InputChanged(n, 0, 0, 0, 0);
  if (r.cRetVal != 0) {
    const uint8_t bits = InputBits::Combined();
    if (((bits & InputBits::Up) && (inputs & 1)) || ((bits & InputBits::Left) && (inputs & 2))) {
      // Skips undefined choices and wraps around. With 0, 2 and 5 defined, going back from 2
      // reaches 0, and from 0 the search restarts at the top and finds 5.
      int32_t k = c > 0 ? findDown(c - 1) : -1;
      if (k < 0) k = findDown(MB::choices - 1);
      if (k >= 0) pick(k);
    }
    if (((bits & InputBits::Down) && (inputs & 1)) || ((bits & InputBits::Right) && (inputs & 2))) {
      int32_t k = c < MB::choices - 1 ? findUp(c + 1) : -1;
      if (k < 0) k = findUp(0);
      if (k >= 0) pick(k);
    }
  }

  // A highlight the script set outside the ten choices has no value to give.
  if (textVar == 0 || c < 0 || c >= MB::choices) return;
  // A choice without a value still holds the -1 of the page's start and gives the number of the
  // string shown.
  const int32_t v = BlockWord(r, b, MB::choiceValues + c);
  Script::Set(r, textVar, static_cast<float>(v < 0 ? BlockWord(r, b, MB::textId) : v));
}

}  // namespace

void MessageWindow(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  ObjectRecord& r = *self;
  const int32_t b = a3;
  const auto V = [&](int32_t k) { return BlockWord(r, b, k); };
  const auto Write = [&](int32_t k, int64_t v) { SetBlockWord(r, b, k, v); };

  int32_t size = V(MB::size);
  if (size == 0) size = kDefaultTextSize;
  // Keeps size at 1 or more and low enough for the doubling below not to overflow.
  size = std::clamp(size, 1, platform::kMaxFontHeight);
  const int32_t s = V(MB::state);
  // Choosing works on the string shown, whatever the text variable holds by now: a choice whose
  // value names no string must not leave the window choosing for ever without input.
  if (s == 4) {
    Choose(n, r, a2, b, a4, size);
    return;
  }

  const int32_t id = a2 != 0 ? Script::GetInt(r, a2) : a1;
  const char* string = Scene::TextAt(id);
  // Only 0 (go on) and -1 (start over) type. Page end, stop and end of text hold the window until
  // the state word is changed.
  if (string == nullptr || s > 0 || s < -1) return;
  const std::string_view text(string, std::strlen(string));
  const int64_t length = static_cast<int64_t>(text.size());

  // Continue, or start the text over; positions the script left outside the string are brought back.
  int64_t reveal = 0, pageStart = 0;
  if (id == V(MB::textId) && s == 0) {
    pageStart = std::clamp<int64_t>(V(MB::pageStart), 0, length);
    // The page start is the lower bound: with pageStart 40 and revealPos 10 the call resumes at
    // 40, which opens the page afresh.
    reveal = std::clamp<int64_t>(V(MB::revealPos), pageStart, length);
  } else {
    if (s == -1) Write(MB::state, 0);
    Write(MB::revealPos, 0);
    Write(MB::pageStart, 0);
    Write(MB::waitFrames, 0);
  }
  // Stored before the wait may return, so that the next call recognises the string and does not
  // start over.
  Write(MB::textId, id);

  // Read after a restart has zeroed it. A value of 3 makes three calls that type nothing, and the
  // fourth types.
  const int32_t w0 = V(MB::waitFrames);
  if (w0 > 0) {
    Write(MB::waitFrames, w0 - 1);
    return;
  }

  MessageCall c;
  c.self = &r;
  c.block = b;
  c.textVar = a2;
  c.text = text;
  c.pageStart = pageStart;
  c.pos = reveal;
  c.typeDelay = V(MB::typeDelay);
  c.wait = w0;
  // At least one byte, or a zero in the block would stall the text for good.
  const int64_t budget = std::max(V(MB::charsPerStep), 1);
  c.font = TextFont{V(MB::face), size, 0, V(MB::bold), V(MB::italic), V(MB::underline)};
  c.lineHeight = int64_t{V(MB::lineGap)} + 2 + size;
  c.red = V(MB::red);
  c.green = V(MB::green);
  c.blue = V(MB::blue);
  Look look;
  look.large = V(MB::largeSize) < 1 ? 2 * size : V(MB::largeSize);
  look.small = V(MB::smallSize) < 1 ? std::max(size / 2, 1) : V(MB::smallSize);
  look.large = std::min(look.large, platform::kMaxFontHeight);
  look.small = std::min(look.small, platform::kMaxFontHeight);
  look.style = V(MB::glyphStyle);
  look.shadow = TextColorRef(V(MB::shadowRed), V(MB::shadowGreen), V(MB::shadowBlue));
  // Limited to the strip between the text area's bottom and the frame's: scrollStep 30 with cHitY2
  // = 100 and dDrawY2 = 120 gives 20.
  const int64_t step = std::min<int64_t>(std::max(V(MB::scrollStep), 1), int64_t{r.dDrawY2} - r.cHitY2);
  c.sizeChoice = V(MB::sizeChoice);
  c.penX = V(MB::penX);
  c.penY = V(MB::penY);
  c.left = r.cHitX1;
  c.right = r.cHitX2;
  const bool withBackground = V(MB::backgroundMode) != 0;
  const int32_t scrollMode = V(MB::scrollMode);

  const Pictures pictures = FindPictures(r, withBackground);
  // Without pictures the call still typesets, so the script sees the text advance and end as
  // usual.
  const bool ready = pictures.Ready();
  if (ready) Script::ChargePixels(4 * int64_t{pictures.w} * pictures.h);

  if (reveal == pageStart) {
    if (ready) {
      elDraw::ClearObject(pictures.window);
      elDraw::ClearObject(pictures.layer);
    }
    c.penX = r.cHitX1;
    c.penY = r.cHitY1;
    // One run covers anchors and values, which relies on the values following the anchors in the
    // block. -1 marks an anchor as undefined.
    for (int32_t k = MB::choiceAnchors; k < MB::choiceValues + MB::choices; ++k) Write(k, -1);
    Write(MB::choice, 0);
    Write(MB::choiceX, 0);
    Write(MB::choiceY, 0);
  }

  // With size 16 and cHitY2 = 100, a pen at 82 still fits and one at 83 does not. Mode 2 scrolls
  // on every call that gets this far, fit or not.
  if (c.penY + size + 2 > r.cHitY2 || scrollMode == 2) {
    if (scrollMode == 1) {
      Write(MB::revealPos, reveal);
      // Page start and reveal position become equal, which is what makes the call after the
      // script's release open a new page.
      Write(MB::pageStart, reveal);
      Write(MB::state, 1);
      return;
    }
    Scroll(r, pictures, ClampToInt(step), withBackground);
    c.penY -= step;
    for (int32_t k = 0; k < MB::choices; ++k) {
      const int32_t y = V(MB::choiceAnchors + 2 * k + 1);
      // Anchors travel with the text. One pushed above the image turns negative (10 - 16 = -6) and
      // so can no longer be chosen.
      if (y > 0) Write(MB::choiceAnchors + 2 * k + 1, y - step);
    }
    Write(MB::penX, c.penX);
    Write(MB::penY, c.penY);
    // Other modes spend the whole call on one step and repeat it until the line fits; typing
    // resumes after that.
    if (scrollMode != 2) return;
    c.penY = std::max<int64_t>(c.penY, r.cHitY1);
    // In mode 2 text may be set below the text area and scroll into it. With size 16 and dDrawY2 =
    // 120, typing waits while the pen is below 86.
    if (c.penY + size + 2 > int64_t{r.dDrawY2} - size) return;
  }

  // The work sprite starts as a copy of the page so far, because the whole of it replaces the
  // layer afterwards.
  if (ready) elDraw::BltOpaqueToObject(Engine::workSprite, 0, 0, pictures.layer, 0, 0, pictures.w, pictures.h);
  {
    // The braces end the redirected drawing before the finished page is copied back.
    elDraw::TargetScope canvas(ready ? pictures.work : nullptr);
    Typeset(c, look, budget);
  }
  if (ready) {
    elDraw::BltOpaqueToObject(pictures.layer, 0, 0, Engine::workSprite, 0, 0, pictures.w, pictures.h);
    Compose(r, pictures, withBackground);
  }

  Write(MB::revealPos, c.pos);
  Write(MB::pageStart, c.pageStart);
  Write(MB::penX, c.penX);
  Write(MB::penY, c.penY);
  // A nonzero c.wait left by a tag keeps the typing delay from being written over the wait.
  if (c.wait == 0) Write(MB::waitFrames, c.typeDelay);
}

}  // namespace Cmd
