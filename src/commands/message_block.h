// The block of script variables that holds a message window's whole state: 61 words at consecutive
// slots of the event, from the first slot the script names.
#pragma once

#include <cstdint>

namespace Cmd {

// Offsets of the 61 words of a message window's block, from its first slot. The words 0 to 4 and 6
// to 13 mean what they mean in a text window's block.
namespace MessageBlock {
inline constexpr int32_t state = 0;         // -1 restart, 0 typesetting, 1 page end, 2 stop, 3 end, 4 choosing
inline constexpr int32_t revealPos = 1;     // byte offset of the next byte to typeset
inline constexpr int32_t textId = 2;        // the string shown
inline constexpr int32_t pageStart = 3;     // byte offset where the current page began
inline constexpr int32_t charsPerStep = 4;  // bytes typeset per call, at least 1
inline constexpr int32_t lineGap = 5;       // pixels between lines beyond size + 2
inline constexpr int32_t face = 6;          // a scene font name's index, else a built-in face kind
inline constexpr int32_t size = 7;          // base height, 0 = 24
inline constexpr int32_t bold = 8;
inline constexpr int32_t italic = 9;
inline constexpr int32_t underline = 10;
inline constexpr int32_t red = 11;          // text colour
inline constexpr int32_t green = 12;
inline constexpr int32_t blue = 13;
inline constexpr int32_t largeSize = 14;    // below 1: twice the base size
inline constexpr int32_t smallSize = 15;    // below 1: half the base size, at least 1
inline constexpr int32_t waitFrames = 16;   // calls still to wait before typesetting again
inline constexpr int32_t glyphStyle = 17;   // 0..9, any other value draws no glyphs
inline constexpr int32_t scrollStep = 18;   // pixels per scroll, at least 1, at most the band below the text
inline constexpr int32_t sizeChoice = 19;   // 0 base, 1 large, 2 small
inline constexpr int32_t penX = 20;         // where the next glyph goes, in image pixels
inline constexpr int32_t penY = 21;
inline constexpr int32_t backgroundMode = 22;  // nonzero: the scene's next image is behind the text
inline constexpr int32_t shadowRed = 23;       // second colour of the glyph styles
inline constexpr int32_t shadowGreen = 24;
inline constexpr int32_t shadowBlue = 25;
inline constexpr int32_t choice = 26;          // the highlighted choice 0..9
inline constexpr int32_t choiceX = 27;         // its anchor
inline constexpr int32_t choiceY = 28;
inline constexpr int32_t scrollMode = 29;      // a full window: 0 scroll, 1 end the page, 2 scroll every call
inline constexpr int32_t choiceAnchors = 30;   // 30 + 2k, 31 + 2k: anchor of choice k; y below 0: not defined
inline constexpr int32_t choiceValues = 50;    // 50 + k: the value of choice k; negative: the text shown
inline constexpr int32_t typeDelay = 60;       // waitFrames given after each typesetting call
inline constexpr int32_t words = 61;
inline constexpr int32_t choices = 10;
}  // namespace MessageBlock

}  // namespace Cmd
