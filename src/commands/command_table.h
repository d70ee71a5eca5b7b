// The commands of CommandTable (commands/kernel.h), one family per module, put in their slots.
#pragma once

#include <cstdint>
#include <span>

#include "commands/kernel.h"

namespace Script {

// Fills the table: slot 0 and every waiting slot get Dispatch::NoOp, every other slot its command.
void BuildCommandTable();

// The slots whose command is not in the engine yet, in ascending order. They run as no
// operation until their command lands and leaves this list.
std::span<const int32_t> WaitingSlots();

}  // namespace Script
