// The message window: the dialogue box of a game. One string of the scene's text table is typeset a
// few bytes per call, glyph by glyph, into the image of the running event, which the event's own draw
// type then shows. Tags in the string (commands/message_tags.h) pause, end pages, stop for a key,
// change colour, font and size, set and test variables, jump to other strings, place pictures of other
// events and define up to ten choices; after "%?" the window chooses: keys, pad 1 and the mouse move a
// highlight over the choices and the value of the highlighted one goes into the text variable.
//
// The command keeps no state of its own: all of it is a block of 61 script variables of the event
// (commands/message_block.h), which the script fills beforehand (commands 131 to 133 and 168 to 171),
// watches (its first word: typing, page end, stop, end of text, choosing) and reads back (172 to 174).
#pragma once

#include <cstdint>

#include "commands/message_block.h"

namespace Cmd {

// A1 text index (when A2 is 0), A2 slot of the text variable (0: none), A3 the block's first slot,
// A4 choice input bits: 1 up and down, 2 left and right, 4 the mouse.
void MessageWindow(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);  // 167

}  // namespace Cmd
