// The event reset: puts a kind-1 record back to its initial position, animation and first-run
// state. The program runner applies it on an event's first frame; spawning and activation reuse it.
#pragma once

#include <cstdint>

#include "core/event_record.h"

namespace Event {

void ResetRecord(ObjectRecord& r);

}  // namespace Event

namespace Cmd {

// Command 17: resets the running event itself; the operands are ignored.
void ResetEvent(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);

}  // namespace Cmd
