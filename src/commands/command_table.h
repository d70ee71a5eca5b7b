// The commands of CommandTable (commands/kernel.h), one family per module, put in their slots.
#pragma once

#include <cstdint>

#include "commands/kernel.h"

namespace Script {

// Fills the table: slot 0 gets Dispatch::NoOp, every other slot its command.
void BuildCommandTable();

}  // namespace Script
