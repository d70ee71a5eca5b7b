// Text of the text windows and the message window, drawn with the platform's fonts into the draw
// target (the back buffer, or a sprite being composed): the list of installed faces, made once at
// start-up, and the one current font. A caller makes a font (one of the two built-in faces by kind, or
// a face by name), sets its colours, draws strings at a point or wrapped in a box, and releases the
// font. While a font is in use the draw target is held for text: it refuses locks and copies until
// the release, so it must not be changed (nor released) in between.
//
// Strings are Shift-JIS (or, for a font of another character set, that set's bytes), each decoded
// once per call; drawing the same string again decodes nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/surface.h"

namespace elDraw {

inline constexpr int32_t kFontFaces = 200;
inline constexpr size_t kFaceNameMax = 31;  // bytes of a face name

// One listed face: its name in code page 932 as the platform lists it (at most kFaceNameMax bytes,
// cut between characters), its kind (1 Shift-JIS, 3 symbol, 2 any other character set, -1 not
// filled) and its character set.
struct FontFaceEntry {
  char face[36] = {};
  int32_t kind = -1;
  uint8_t charset = 0;
};

inline FontFaceEntry FontFaceList[kFontFaces];
inline int32_t fontFaceCount = 0;

// The description every font is made from, in the layout of the display system's logical font.
// Written here: height, width (always 0), escapement (tenths of a degree), weight, italic, underline,
// character set and face; the other fields stay 0.
struct LogicalFont {
  int32_t height = 0;
  int32_t width = 0;
  int32_t escapement = 0;
  int32_t orientation = 0;
  int32_t weight = 0;
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strikeOut = 0;
  uint8_t charset = 0;
  uint8_t outPrecision = 0;
  uint8_t clipPrecision = 0;
  uint8_t quality = 0;
  uint8_t pitchAndFamily = 0;
  char face[32] = {};
};
static_assert(sizeof(LogicalFont) == 60);

// Made by EnumFonts, freed by FreeFontBlock at shut-down; no font is made without it.
inline std::unique_ptr<LogicalFont> fontBlock;

inline int32_t fontHeight = 0;  // the height last given to a font
inline uint32_t textColor = 0;  // the colours last set (0x00BBGGRR); the text windows read them back
inline uint32_t backColor = 0;

// The two built-in faces (UTF-8 here; the font block holds them in code page 932).
inline constexpr std::string_view kMinchoFace = "標準明朝";
inline constexpr std::string_view kGothicFace = "標準ゴシック";

// Start-up, after the work sprites exist: makes the font block and empties FontFaceList, which
// ListFontFaces fills when it is first needed.
void EnumFonts();
// Once after each EnumFonts, when a font is first made by name: lists the platform's faces into
// FontFaceList (the first kFontFaces of them) through EnumFontCallback. A face whose name has no form
// in code page 932 is not listed.
void ListFontFaces();
// Appends one face; 0 (stop) once kFontFaces are listed, else 1.
int32_t EnumFontCallback(std::string_view faceCp932, uint8_t charset);

// Makes the current font. Kind 0 is the built-in Mincho, 1 the built-in Gothic, any other kind keeps
// the face of the previous font; the character set is Shift-JIS. Weight 1 is bold (700), 0 normal
// (400), any other value the face's default; escapement is in degrees; italic and underline are
// flags in their low bytes. A font still in use is released first.
void CreateFontByKind(int32_t kind, int32_t height, int32_t escapement, int32_t weight, int32_t italic,
                      int32_t underline);
// As CreateFontByKind with a face name (its first kFaceNameMax bytes): a listed face takes its own
// character set (exact, case-sensitive match with the first listed entry); any other name gives the
// built-in Gothic with Shift-JIS.
void CreateFontByName(std::string_view face, int32_t height, int32_t escapement, int32_t weight, int32_t italic,
                      int32_t underline);
// Gives the draw target back and drops the current font. Nothing happens without one.
void ReleaseFont();
// A font is in use (made and not yet released).
bool FontInUse();

// Colours of the current font's text and background (0x00BBGGRR), stored in textColor and backColor;
// a non-zero flag makes the background transparent (zero leaves the mode as it is). Every font starts
// with black text on an opaque white background.
void SetTextColors(uint32_t text, uint32_t back, int32_t transparent);

// The whole string as one line, (x, y) the top-left corner of its first cell.
void TextOut(int32_t x, int32_t y, std::string_view text);
// The whole string wrapped in the rectangle (right and bottom exclusive) and clipped to it, alignment
// 0 left, 1 centred, 2 right; any other alignment draws nothing.
void DrawText(int32_t left, int32_t top, int32_t right, int32_t bottom, std::string_view text,
              int32_t alignment);
// What DrawText would fill: left and top of the rectangle, the widest line and the height of all
// lines (the font's cell height each). Without a font the rectangle is empty at (left, top).
platform::Rect MeasureText(int32_t left, int32_t top, int32_t right, int32_t bottom, std::string_view text);

// Shut-down: frees the font block (releasing a font still in use).
void FreeFontBlock();
// Everything back to the state before start-up.
void ResetFonts();

}  // namespace elDraw
