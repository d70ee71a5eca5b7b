#include "media/text/fonts.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "media/draw/draw_state.h"
#include "media/text/sjis.h"
#include "platform/encoding.h"
#include "platform/services.h"
#include "platform/text.h"
#include "platform/text_layout.h"

namespace elDraw {

namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;

struct TextState {
  // EnumFonts has run and the faces are not listed yet: that waits for the first font made by name,
  // as listing them starts the system's font configuration, which most frames never need.
  bool facesPending = false;
  // Between a font's creation and its release.
  bool inUse = false;
  platform::Text* fonts = nullptr;  // the service that made the font
  platform::FontId font;
  platform::Surface* target = nullptr;  // held for text while the font is in use; null if refused
  platform::SurfaceLock lock;
  uint8_t charset = platform::kCharsetShiftJis;
  bool underline = false;
  // The held target's own colours and mode; each font starts with them afresh.
  uint32_t text = kBlack;
  uint32_t back = kWhite;
  bool opaque = true;

  // The UTF-8 form of the last face asked for, so a font made again per glyph converts nothing.
  std::string faceCp932;
  std::string faceUtf8;
  bool faceKnown = false;
  // The last string decoded, and what it gave.
  std::string decodedBytes;
  uint8_t decodedCharset = 0;
  bool decodedKnown = false;
  std::vector<platform::TextChar> chars;
  platform::TextLayout layout;
};

TextState state;

const std::string& builtInFace(std::string_view utf8) {
  // The two built-in faces, converted once.
  static const std::string mincho = platform::utf8ToCp932(kMinchoFace);
  static const std::string gothic = platform::utf8ToCp932(kGothicFace);
  return utf8 == kMinchoFace ? mincho : gothic;
}

void writeFace(LogicalFont& block, std::string_view cp932) {
  std::memset(block.face, 0, sizeof block.face);
  const size_t n = std::min(cp932.size(), kFaceNameMax);
  std::memcpy(block.face, cp932.data(), n);
}

const std::string& utf8Face(const char* faceCp932) {
  if (!state.faceKnown || state.faceCp932 != faceCp932) {
    state.faceCp932 = faceCp932;
    state.faceUtf8 = platform::cp932ToUtf8(faceCp932);
    state.faceKnown = true;
  }
  return state.faceUtf8;
}

std::span<const platform::TextChar> decodeOnce(std::string_view text) {
  const size_t zero = text.find('\0');
  if (zero != std::string_view::npos) text = text.substr(0, zero);
  if (!state.decodedKnown || state.decodedCharset != state.charset || state.decodedBytes != text) {
    state.decodedBytes.assign(text);
    state.decodedCharset = state.charset;
    state.decodedKnown = true;
    DecodeText(text, state.charset, state.chars);
  }
  return state.chars;
}

// Makes and selects the font described by the block (face and character set already set).
void openBlockFont(int32_t height, int32_t escapement, int32_t weight, int32_t italic, int32_t underline) {
  LogicalFont& block = *fontBlock;
  fontHeight = height;
  block.height = height;
  block.width = 0;
  block.weight = weight == 1 ? 700 : weight == 0 ? 400 : 0;
  block.escapement = static_cast<int32_t>(static_cast<uint32_t>(escapement) * 10u);
  block.italic = static_cast<uint8_t>(italic);
  block.underline = static_cast<uint8_t>(underline);

  state.inUse = true;
  state.charset = block.charset;
  state.underline = block.underline != 0;
  state.text = kBlack;
  state.back = kWhite;
  state.opaque = true;
  state.fonts = platform::services().text;
  state.font = platform::FontId{};
  if (state.fonts != nullptr) {
    platform::FontSpec spec;
    spec.face = utf8Face(block.face);
    spec.height = block.height;
    spec.weight = block.weight;
    spec.italic = block.italic != 0;
    spec.escapement = block.escapement;
    state.font = state.fonts->openFont(spec);
  }
  state.target = nullptr;
  if (drawTarget != nullptr && drawTarget->beginText(state.lock) == platform::SurfaceResult::ok)
    state.target = drawTarget;
}

// The font, the service and a held target to draw with, or false.
bool canDraw() { return state.inUse && state.target != nullptr && state.fonts != nullptr && state.font; }

platform::TextPen currentPen() {
  const platform::PixelFormat& f = *state.lock.format;
  return platform::TextPen{state.font, platform::colorToPixel(f, state.text & kWhite),
                           platform::colorToPixel(f, state.back & kWhite), state.opaque, state.underline};
}

}  // namespace

void EnumFonts() {
  fontBlock = std::make_unique<LogicalFont>();
  for (FontFaceEntry& e : FontFaceList) e = FontFaceEntry{};
  fontFaceCount = 0;
  state.facesPending = true;
}

void ListFontFaces() {
  if (!state.facesPending) return;
  state.facesPending = false;
  platform::Text* fonts = platform::services().text;
  if (fonts == nullptr) return;
  for (const platform::FontFace& face : fonts->faces()) {
    const std::string cp932 = platform::utf8ToCp932(face.name);
    // A name that code page 932 cannot hold comes back with question marks it did not have.
    if (std::count(cp932.begin(), cp932.end(), '?') != std::count(face.name.begin(), face.name.end(), '?'))
      continue;
    if (cp932.empty()) continue;
    if (EnumFontCallback(cp932, face.charset) == 0) break;
  }
}

int32_t EnumFontCallback(std::string_view faceCp932, uint8_t charset) {
  if (fontFaceCount >= kFontFaces) return 0;
  FontFaceEntry& e = FontFaceList[fontFaceCount];
  // Cut between characters, as a listed name never ends in half a character.
  size_t n = 0;
  while (n < faceCp932.size()) {
    const size_t step = static_cast<size_t>(SjisCharLength(faceCp932, n));
    if (step == 0 || n + step > kFaceNameMax) break;
    n += step;
  }
  e = FontFaceEntry{};
  std::memcpy(e.face, faceCp932.data(), n);
  e.charset = charset;
  e.kind = charset == platform::kCharsetShiftJis ? 1 : charset == platform::kCharsetSymbol ? 3 : 2;
  ++fontFaceCount;
  return fontFaceCount >= kFontFaces ? 0 : 1;
}

void CreateFontByKind(int32_t kind, int32_t height, int32_t escapement, int32_t weight, int32_t italic,
                      int32_t underline) {
  if (!fontBlock) return;
  ReleaseFont();
  if (kind == 0) writeFace(*fontBlock, builtInFace(kMinchoFace));
  else if (kind == 1) writeFace(*fontBlock, builtInFace(kGothicFace));
  fontBlock->charset = platform::kCharsetShiftJis;
  openBlockFont(height, escapement, weight, italic, underline);
}

void CreateFontByName(std::string_view face, int32_t height, int32_t escapement, int32_t weight, int32_t italic,
                      int32_t underline) {
  if (!fontBlock) return;
  ReleaseFont();
  ListFontFaces();
  const size_t zero = face.find('\0');
  if (zero != std::string_view::npos) face = face.substr(0, zero);
  writeFace(*fontBlock, face);
  const FontFaceEntry* found = nullptr;
  for (int32_t i = 0; i < fontFaceCount && found == nullptr; ++i)
    if (std::strcmp(FontFaceList[i].face, fontBlock->face) == 0) found = &FontFaceList[i];
  if (found != nullptr) {
    fontBlock->charset = found->charset;
  } else {
    writeFace(*fontBlock, builtInFace(kGothicFace));
    fontBlock->charset = platform::kCharsetShiftJis;
  }
  openBlockFont(height, escapement, weight, italic, underline);
}

void ReleaseFont() {
  if (!state.inUse) return;
  if (state.target != nullptr) state.target->endText();
  state.target = nullptr;
  state.lock = platform::SurfaceLock{};
  state.font = platform::FontId{};
  state.fonts = nullptr;
  state.inUse = false;
}

bool FontInUse() { return state.inUse; }

void SetTextColors(uint32_t text, uint32_t back, int32_t transparent) {
  textColor = text;
  backColor = back;
  if (state.target == nullptr) return;
  state.text = text;
  state.back = back;
  if (transparent != 0) state.opaque = false;
}

void TextOut(int32_t x, int32_t y, std::string_view text) {
  if (!canDraw()) return;
  const platform::Rect whole{0, 0, state.lock.width, state.lock.height};
  platform::drawTextLine(state.lock, *state.fonts, currentPen(), x, y, decodeOnce(text), whole);
}

void DrawText(int32_t left, int32_t top, int32_t right, int32_t bottom, std::string_view text,
              int32_t alignment) {
  if (alignment < 0 || alignment > 2 || !canDraw()) return;
  platform::drawTextBox(state.lock, *state.fonts, currentPen(), platform::Rect{left, top, right, bottom},
                        static_cast<platform::TextAlign>(alignment), decodeOnce(text), state.layout);
}

platform::Rect MeasureText(int32_t left, int32_t top, int32_t right, int32_t bottom, std::string_view text) {
  if (!canDraw()) return platform::Rect{left, top, left, top};
  return platform::measureTextBox(*state.fonts, state.font, decodeOnce(text), platform::Rect{left, top, right, bottom},
                                  state.layout);
}

void FreeFontBlock() {
  ReleaseFont();
  fontBlock.reset();
}

void ResetFonts() {
  FreeFontBlock();
  for (FontFaceEntry& e : FontFaceList) e = FontFaceEntry{};
  fontFaceCount = 0;
  fontHeight = 0;
  textColor = backColor = 0;
  state = TextState{};
}

}  // namespace elDraw
