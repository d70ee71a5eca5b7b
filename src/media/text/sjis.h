// Shift-JIS strings of game data, stepped through character by character and decoded for drawing.
//
// A string ends at its first zero byte or at the end of its view, whichever comes first. The two-byte
// characters start with a lead byte (0x81..0x9F, 0xE0..0xFC) and take the byte after it, whatever it
// is (trail bytes run through 0x40..0xFC and include 0x5C and the lead range). A lead byte right before
// the end is a character of one byte: no step passes the end of a string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/text_layout.h"

namespace elDraw {

// Bytes of the character at byte i: 0 at the end (or past it), 2 for a lead byte with a byte after it,
// else 1.
int32_t SjisCharLength(std::string_view s, size_t i);

// The typesetting step at byte i: as SjisCharLength, but a CR takes the byte after it along (the line
// feed of its pair), unless the string ends there.
int32_t SjisStep(std::string_view s, size_t i);

// Decodes a string for a font of the given character set: Shift-JIS through code page 932 (one
// conversion for the whole string), a symbol font's bytes as its own codes, any other set through code
// page 1252. A character that does not convert becomes "・" (U+30FB), as do the lone lead byte at the
// end and the single bytes that code page 932 leaves undefined. out is reused: decoding allocates
// only when a string is longer than any before.
void DecodeText(std::string_view s, uint8_t charset, std::vector<platform::TextChar>& out);

}  // namespace elDraw
