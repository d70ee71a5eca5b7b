#include "commands/message_tags.h"

#include <algorithm>

#include "commands/kernel.h"
#include "commands/message_block.h"
#include "core/scene_tables.h"
#include "media/draw/blit_fast.h"
#include "media/draw/sprites.h"

namespace Cmd {

namespace MB = MessageBlock;

namespace {

constexpr int32_t kBVars = 64, kGVars = 100;
constexpr int32_t kBSlot = 100, kGSlot = 500;
constexpr int64_t kValueLimit = 100000;  // values and jump targets of tags stay below this
constexpr int64_t kWaitLimit = 10000;    // and waits below this
// A run of digits counts at most up to this: every limit above lies below it, so a longer run is
// simply too large, never a wrapped number.
constexpr int64_t kNumberCap = 1000000000;

// The byte at i, 0 at and past the end: a tag cut short by the end of its string reads the string's
// terminating zero, never what lies beyond it.
uint8_t ByteAt(std::string_view s, int64_t i) {
  return i >= 0 && i < static_cast<int64_t>(s.size()) ? static_cast<uint8_t>(s[static_cast<size_t>(i)]) : 0;
}

struct Number {
  int64_t value = 0;
  int64_t digits = 0;  // 0: no number
};

Number NumberAt(std::string_view s, int64_t i) {
  Number n;
  for (uint8_t c = ByteAt(s, i); c >= '0' && c <= '9'; c = ByteAt(s, i + n.digits)) {
    n.value = std::min(n.value * 10 + (c - '0'), kNumberCap);
    ++n.digits;
  }
  return n;
}

int32_t Word(const MessageCall& c, int32_t k) { return BlockWord(*c.self, c.block, k); }
void SetWord(const MessageCall& c, int32_t k, int64_t v) { SetBlockWord(*c.self, c.block, k, v); }

// The variable slot of b n or g n, -1 when n is outside its range.
int32_t VarSlot(uint8_t kind, int64_t n) {
  const int32_t count = kind == 'b' ? kBVars : kGVars;
  if (n < 0 || n >= count) return -1;
  return (kind == 'b' ? kBSlot : kGSlot) + static_cast<int32_t>(n);
}

// Jump to string t: the text variable names it and the window starts over there. A string the scene
// does not have is no target: the window would stop on a text id it can never show.
bool Jump(MessageCall& c, int64_t t) {
  if (t < 0 || t >= kValueLimit || t >= Scene::textCount) return false;
  if (c.textVar != 0) Script::Set(*c.self, c.textVar, static_cast<float>(t));
  c.pageStart = 0;
  c.pos = 0;
  SetWord(c, MB::revealPos, 0);
  SetWord(c, MB::pageStart, 0);
  return true;
}

// "%" digit k, optionally ":" and a value.
void ChoiceAnchor(MessageCall& c, int32_t k) {
  SetWord(c, MB::choiceAnchors + 2 * k, c.penX);
  SetWord(c, MB::choiceAnchors + 2 * k + 1, c.penY);
  SetWord(c, MB::choiceValues + k, -1);
  if (ByteAt(c.text, c.pos + 2) == ':') {
    const Number v = NumberAt(c.text, c.pos + 3);
    if (v.digits > 0) {
      if (v.value < kValueLimit) SetWord(c, MB::choiceValues + k, v.value);
      c.pos += 3 + v.digits;
      return;
    }
  }
  c.pos += 2;
}

// "%?": choosing from the first defined choice on.
void EnterChoice(MessageCall& c) {
  SetWord(c, MB::state, 4);
  for (int32_t k = 0; k < MB::choices; ++k) {
    if (Word(c, MB::choiceAnchors + 2 * k + 1) < 0) continue;
    SetWord(c, MB::choice, k);
    SetWord(c, MB::choiceX, Word(c, MB::choiceAnchors + 2 * k));
    SetWord(c, MB::choiceY, Word(c, MB::choiceAnchors + 2 * k + 1));
    break;
  }
  c.pos += 2;
}

// "%b" and "%g": n alone toggles, n=v sets.
void SetVariable(MessageCall& c, uint8_t kind) {
  const Number n = NumberAt(c.text, c.pos + 2);
  if (n.digits == 0) {
    c.pos += 2;
    return;
  }
  const int32_t slot = VarSlot(kind, n.value);
  if (ByteAt(c.text, c.pos + 2 + n.digits) == '=') {
    const Number v = NumberAt(c.text, c.pos + 3 + n.digits);
    if (slot >= 0 && v.value < kValueLimit) Script::Set(*c.self, slot, static_cast<float>(v.value));
    c.pos += 3 + n.digits + v.digits;
    return;
  }
  if (slot >= 0) Script::Set(*c.self, slot, Script::GetInt(*c.self, slot) == 0 ? 1.0f : 0.0f);
  c.pos += 2 + n.digits;
}

// "%c" letter; false for a letter that names no colour.
bool SetColor(MessageCall& c, uint8_t letter) {
  struct Named {
    uint8_t letter;
    int32_t r, g, b;
  };
  static constexpr Named kColors[] = {
      {'k', 16, 16, 16},   {'w', 255, 255, 255}, {'r', 255, 16, 16},  {'g', 16, 255, 16},
      {'b', 16, 16, 255},  {'y', 255, 255, 16},  {'p', 255, 16, 255}, {'s', 16, 255, 255},
  };
  const auto named = std::find_if(std::begin(kColors), std::end(kColors),
                                  [letter](const Named& n) { return n.letter == letter; });
  if (named != std::end(kColors)) {
    c.red = named->r;
    c.green = named->g;
    c.blue = named->b;
  } else if (letter == 'l') {
    for (int32_t* v : {&c.red, &c.green, &c.blue}) *v = std::min(*v + 32, 255);
  } else if (letter == 'd') {
    for (int32_t* v : {&c.red, &c.green, &c.blue}) *v = std::max(*v - 32, 16);
  } else {
    return false;
  }
  SetWord(c, MB::red, c.red);
  SetWord(c, MB::green, c.green);
  SetWord(c, MB::blue, c.blue);
  return true;
}

// "%f" letter; false for a letter that names no font change.
bool SetFont(MessageCall& c, uint8_t letter) {
  switch (letter) {
    case 'B': c.font.bold = 1; break;
    case 'I': c.font.italic = 1; break;
    case 'L': c.font.underline = 1; break;
    case 'N': c.font.bold = c.font.italic = c.font.underline = 0; break;
    case 'G': c.font.face = 1; break;
    case 'M': c.font.face = 0; break;
    case 'l': c.sizeChoice = 1; break;
    case 'm': c.sizeChoice = 0; break;
    case 's': c.sizeChoice = 2; break;
    default: return false;
  }
  SetWord(c, MB::bold, c.font.bold);
  SetWord(c, MB::italic, c.font.italic);
  SetWord(c, MB::underline, c.font.underline);
  SetWord(c, MB::face, c.font.face);
  SetWord(c, MB::sizeChoice, c.sizeChoice);
  return true;
}

// "%e" n: the current frame of event n at the pen. true when the call ends before the tag (the
// picture goes on the next line).
bool Picture(MessageCall& c) {
  const Number n = NumberAt(c.text, c.pos + 2);
  const ObjectRecord* e = n.digits > 0 && n.value < Event::eventCount ? Event::Obj(static_cast<int32_t>(n.value))
                                                                      : nullptr;
  if (e != nullptr && Script::StateOf(static_cast<int32_t>(n.value)) > 299) {
    if (c.penX + e->cellW >= c.right && !c.AtLineStart()) {
      c.NewLine();
      return true;
    }
    const auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    // An event without a picture of the scene takes its room on the line all the same.
    const int32_t picture = Scene::ImageSprite(e->dBMPID);
    if (elDraw::DrawSource(picture) != nullptr)
      elDraw::BltKeyed(clamp(c.penX), clamp(c.penY), picture, e->dDrawX1, e->dDrawY1, e->dDrawX2, e->dDrawY2);
    c.penX += e->cellW;
  }
  c.pos += 2 + n.digits;
  return false;
}

// "%ib" and "%ig": n:t or n:t:f. true when it jumped.
bool Branch(MessageCall& c, uint8_t kind) {
  const Number n = NumberAt(c.text, c.pos + 3);
  int64_t at = c.pos + 3 + n.digits;
  if (n.digits == 0 || ByteAt(c.text, at) != ':') {
    c.pos = at;
    return false;
  }
  const Number t = NumberAt(c.text, at + 1);
  at += 1 + t.digits;
  Number f;
  if (ByteAt(c.text, at) == ':') {
    f = NumberAt(c.text, at + 1);
    at += 1 + f.digits;
  }
  c.pos = at;
  const int32_t slot = VarSlot(kind, n.value);
  if (slot < 0) return false;
  const Number& chosen = Script::GetInt(*c.self, slot) != 0 ? t : f;
  return chosen.digits > 0 && Jump(c, chosen.value);
}

}  // namespace

bool RunMessageTag(MessageCall& c) {
  const uint8_t letter = ByteAt(c.text, c.pos + 1);
  if (letter >= '0' && letter <= '9') {
    ChoiceAnchor(c, letter - '0');
    return false;
  }
  switch (letter) {
    case '?':
      EnterChoice(c);
      return true;
    case 'p':
      c.pageStart = c.pos + 2;
      c.pos = c.pageStart;
      SetWord(c, MB::pageStart, c.pageStart);
      SetWord(c, MB::state, 1);
      return true;
    case 's':
      c.pos += 2;
      SetWord(c, MB::state, 2);
      return true;
    case 't':
    case 'T': {
      const Number n = NumberAt(c.text, c.pos + 2);
      if (n.digits > 0 && n.value < kWaitLimit) {
        if (letter == 't') {
          c.wait = static_cast<int32_t>(n.value);
          SetWord(c, MB::waitFrames, n.value);
        } else {
          c.typeDelay = static_cast<int32_t>(n.value);
          SetWord(c, MB::typeDelay, n.value);
        }
      }
      c.pos += 2 + n.digits;
      return false;
    }
    case 'b':
    case 'g':
      SetVariable(c, letter);
      return false;
    case 'c':
      if (!SetColor(c, ByteAt(c.text, c.pos + 2))) break;
      c.pos += 3;
      return false;
    case 'f':
      if (!SetFont(c, ByteAt(c.text, c.pos + 2))) break;
      c.pos += 3;
      return false;
    case 'e':
      return Picture(c);
    case 'i': {
      const uint8_t kind = ByteAt(c.text, c.pos + 2);
      if (kind != 'b' && kind != 'g') break;
      return Branch(c, kind);
    }
    case 'j': {
      const Number n = NumberAt(c.text, c.pos + 2);
      c.pos += 2 + n.digits;
      return n.digits > 0 && Jump(c, n.value);
    }
    default:
      break;
  }
  // Not a tag: the "%" is dropped and what follows is typeset.
  c.pos += 1;
  return false;
}

namespace {

// Three literal operands into words k[0], k[1], k[2] of the caller's block at `first`.
void SetWords(int32_t n, int32_t first, const int32_t (&k)[3], int32_t a, int32_t b, int32_t c) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  SetBlockWord(*self, first, k[0], a);
  SetBlockWord(*self, first, k[1], b);
  SetBlockWord(*self, first, k[2], c);
}

// The block's owner named by an event operand: the caller below 1.
ObjectRecord* Owner(int32_t n, int32_t e) { return Script::Record(e < 1 ? n : e); }

// Words k1 and k2 of event e's block at `first` into the caller's variables a1 and a2.
void CopyTwoWords(int32_t n, int32_t a1, int32_t a2, int32_t e, int32_t first, int32_t k1, int32_t k2) {
  ObjectRecord* self = Script::Record(n);
  ObjectRecord* owner = Owner(n, e);
  if (self == nullptr || owner == nullptr) return;
  Script::Set(*self, a1, static_cast<float>(BlockWord(*owner, first, k1)));
  Script::Set(*self, a2, static_cast<float>(BlockWord(*owner, first, k2)));
}

}  // namespace

void SetMessagePace(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  SetWords(n, a1, {MB::charsPerStep, MB::lineGap, MB::backgroundMode}, a2, a3, a4);
}

void SetMessageSizes(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  SetWords(n, a1, {MB::largeSize, MB::smallSize, MB::glyphStyle}, a2, a3, a4);
}

void SetMessageScroll(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  SetWords(n, a1, {MB::scrollStep, MB::scrollMode, MB::typeDelay}, a2, a3, a4);
}

void SetMessageShadowColor(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  SetWords(n, a1, {MB::shadowRed, MB::shadowGreen, MB::shadowBlue}, a2, a3, a4);
}

void GetMessagePen(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  CopyTwoWords(n, a1, a2, a3, a4, MB::penX, MB::penY);
}

void GetMessageChoice(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  ObjectRecord* self = Script::Record(n);
  ObjectRecord* owner = Owner(n, a2);
  if (self == nullptr || owner == nullptr) return;
  Script::Set(*self, a1, static_cast<float>(BlockWord(*owner, a3, MB::choice)));
}

void GetMessageChoicePos(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  CopyTwoWords(n, a1, a2, a3, a4, MB::choiceX, MB::choiceY);
}

}  // namespace Cmd
