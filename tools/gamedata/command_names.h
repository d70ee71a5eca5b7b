// Names of the 243 command slots of a program line, so descriptions can say "Jump" for opcode 5.
#pragma once

#include <cstdint>
#include <string_view>

namespace gamedata {

constexpr int32_t kCommandCount = 243;

// Slot 0 is "NoOp". Returns an empty view for a slot outside 0..242.
std::string_view commandName(int32_t opcode);
// "Jump" or "Cmd::Jump" (and "NoOp" or "Dispatch::NoOp" for 0) -> opcode; -1 when unknown.
int32_t opcodeByName(std::string_view name);

}  // namespace gamedata
