// CommandTable: the 243 script commands, indexed by the opcode of a program line.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace Script {

// Every command takes the running event's index and the line's four operands as they stand.
using CommandFn = void (*)(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);

inline constexpr int32_t kCommandCount = 243;

// Filled once at start-up; every slot is callable from the start (Dispatch::NoOp).
extern std::array<CommandFn, kCommandCount> CommandTable;

// Fills the table: slot 0 and every waiting slot get Dispatch::NoOp, every other slot its command.
void BuildCommandTable();

// The slots whose command is not in the engine yet, in ascending order. They run as no
// operation until their command lands and leaves this list.
std::span<const int32_t> WaitingSlots();

}  // namespace Script
