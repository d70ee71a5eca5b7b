// The tags of message strings, each a "%" and a letter (or a digit), carried out where the message
// window's typesetting meets them; and the commands that set and read a message window's block.
//
// A number in a tag is the run of decimal digits at its place; an empty run is no number. Tags that
// name variables reach the event's b0..b63 and the globals g0..g99; a tag that does not fit its form
// drops its "%" and the rest is typeset as text.
#pragma once

#include <cstdint>
#include <string_view>

#include "commands/text_window.h"
#include "core/event_record.h"

namespace Cmd {

// What one call of the message window is doing, as the tags see and change it. Positions are byte
// offsets into the whole string.
struct MessageCall {
  ObjectRecord* self = nullptr;
  int32_t block = 0;    // the block's first slot
  int32_t textVar = 0;  // the text variable's slot, 0 none
  std::string_view text;
  int64_t pageStart = 0;
  int64_t pos = 0;  // the byte being typeset
  int64_t penX = 0, penY = 0;
  int64_t left = 0, right = 0;  // the text area's left edge, where lines start, and its right limit
  int64_t lineHeight = 0;
  TextFont font{};  // its size is the base size
  int32_t red = 0, green = 0, blue = 0;
  int32_t sizeChoice = 0;
  int32_t typeDelay = 0;
  int32_t wait = 0;  // the call's wait value

  // Nothing stands on the pen's line yet: whatever comes is placed there, however wide, so that a
  // glyph or a picture wider than the text area cannot send every call to a new line.
  bool AtLineStart() const { return penX <= left; }
  void NewLine() {
    penX = left;
    penY += lineHeight;
  }
};

// Carries out the tag at c.pos (a "%"), moving c.pos past what it consumes. true when the call ends
// there (c.pos then is where the next call goes on).
bool RunMessageTag(MessageCall& c);

// A1 the block's first slot; the other three operands are written as they stand.
void SetMessagePace(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);         // 168
void SetMessageSizes(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);        // 169
void SetMessageScroll(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);       // 170
void SetMessageShadowColor(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);  // 171
// Read event A3's (A2's) block (the caller's own when the event operand is below 1) into the caller's
// variables.
void GetMessagePen(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);          // 172
void GetMessageChoice(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);       // 173
void GetMessageChoicePos(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);    // 174

}  // namespace Cmd
