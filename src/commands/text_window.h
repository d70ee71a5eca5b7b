// Text windows: one string of the scene's text table shown in the running event's hit box, typed out
// a few bytes per call, word-wrapped, paged at "%p", stopped at "%s", scrolled when the text grows
// past the box. The command runs once a frame while its line runs and keeps its whole state in a
// block of script variables of the event (TextBlock below), so a script drives it by watching and
// writing the block's first word. Commands 131 to 133 fill the block's font, colour and extras; the
// message window's block shares their layout.
#pragma once

#include <cstdint>

#include "core/event_record.h"

namespace Cmd {

// Offsets of the 17 words of a text window's block, from its first slot.
namespace TextBlock {
inline constexpr int32_t state = 0;         // 0 typing, 1 page stop, 2 stop, 3 end; -1 restarts
inline constexpr int32_t revealPos = 1;     // byte offset of the next byte to reveal
inline constexpr int32_t textId = 2;        // the string shown
inline constexpr int32_t pageStart = 3;     // byte offset where the visible text begins
inline constexpr int32_t charsPerStep = 4;  // bytes revealed per call, at least 1
inline constexpr int32_t linesPerPage = 5;  // 0: computed from the box and written back
inline constexpr int32_t face = 6;          // a scene font name's index, else a built-in face kind
inline constexpr int32_t size = 7;          // font height in pixels, 0 = 24
inline constexpr int32_t bold = 8;
inline constexpr int32_t italic = 9;
inline constexpr int32_t underline = 10;
inline constexpr int32_t red = 11;
inline constexpr int32_t green = 12;
inline constexpr int32_t blue = 13;
inline constexpr int32_t escapement = 14;  // degrees
inline constexpr int32_t alignment = 15;   // 0 left, 1 centred, 2 right
inline constexpr int32_t moreMarker = 16;  // nonzero: a stop shows as a down-pointing triangle
inline constexpr int32_t words = 17;
}  // namespace TextBlock

inline constexpr int32_t kDefaultTextSize = 24;

// ---- Shared by the text windows and the message window.

// Word k of a block of script variables starting at slot `first`: a slot past the variable range
// reads 0 and drops writes.
int32_t BlockWord(ObjectRecord& r, int32_t first, int32_t k);
void SetBlockWord(ObjectRecord& r, int32_t first, int32_t k, int64_t v);
// A colour of three components as the text colours take it: the low byte of each.
uint32_t TextColorRef(int32_t red, int32_t green, int32_t blue);

struct TextFont {
  int32_t face, size, escapement, bold, italic, underline;
};
// Makes the current font: a scene font name's index names that face, any other value is a built-in
// face kind.
void MakeTextFont(const TextFont& f);

// The second sprite of the scene's image, loaded from the image's file on first use and kept in the
// image table; 0 when it cannot be had.
int32_t LoadedSecondSprite(int32_t image);

// A1 text index (when A2 is 0), A2 variable slot holding the text index, A3 the block's first slot.
void TextWindow(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);        // 130
// A1 the block's first slot; A2 face, A3 size (0 = 24), A4 bits: 1 bold, 2 italic, 4 underline.
void SetTextFont(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);       // 131
// A1 the block's first slot; A2, A3, A4 red, green, blue.
void SetTextColor(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);      // 132
// A1 the block's first slot; A2, A3, A4 escapement, alignment, more marker.
void SetTextExtras(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);     // 133
// As 130, each pass drawn first in near black one pixel right and down.
void TextWindowShadow(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);  // 140

}  // namespace Cmd
