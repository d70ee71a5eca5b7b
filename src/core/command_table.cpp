/*
 * Builds the table that maps an opcode straight to its command function. Two lists feed it:
 * kCommands pairs opcodes with functions, and kWaitingSlots names those that run as no operation.
 * The table is already filled with Dispatch::NoOp when it is defined, so a lookup before
 * BuildCommandTable finds a callable function; after that call the real commands are in place.
 * WaitingSlots exposes the second list for checking against the first.
 */
#include "core/command_table.h"

#include <algorithm>
#include <utility>

#include "commands/animation.h"
#include "commands/arithmetic.h"
#include "commands/event_control.h"
#include "commands/flow.h"
#include "commands/spawn.h"
#include "commands/system.h"
#include "core/dispatch.h"
#include "core/event_reset.h"

namespace Script {

namespace {

// The braces alone would leave every entry null, and calling one would be undefined; the loop
// replaces each null with Dispatch::NoOp.
constexpr std::array<CommandFn, kCommandCount> EmptyTable() {
  std::array<CommandFn, kCommandCount> t{};
  for (CommandFn& f : t) f = Dispatch::NoOp;
  return t;
}

// The opcode is used as an array index without a range check, so it must lie in 0..242. If an
// opcode were listed twice, the later entry would win.
struct Slot {
  int32_t opcode;
  CommandFn command;
};

// The commands the engine has, by opcode.
constexpr Slot kCommands[] = {
    {1, Cmd::BranchFirstRun},
    {4, Cmd::BranchIf},
    {5, Cmd::Jump},
    {6, Cmd::SetVar},
    {7, Cmd::GetEventVar},
    {8, Cmd::End},
    {9, Cmd::DeactivateEvent},
    {10, Cmd::StopEvent},
    {11, Cmd::ActivateEvent},
    {14, Cmd::AddVar},
    {15, Cmd::MulVar},
    {16, Cmd::LoopCount},
    {17, Cmd::ResetEvent},
    {18, Cmd::RandomVar},
    {20, Cmd::CallEvent},
    {22, Cmd::AndVar},
    {23, Cmd::XorVar},
    {24, Cmd::FindInactiveEvent},
    {25, Cmd::FindFreeEvent},
    {26, Cmd::AddVarLimited},
    {30, Cmd::ActivateInMapArea},
    {31, Cmd::StopOutsideMapArea},
    {32, Cmd::SubVar},
    {33, Cmd::SubVarLimited},
    {34, Cmd::SpawnEvent},
    {36, Cmd::ChangeScene},
    {37, Cmd::Quit},
    {38, Cmd::DeactivateOutsideMapArea},
    {39, Cmd::JumpIfNotEqual},
    {40, Cmd::JumpIfEqual},
    {41, Cmd::JumpIfGreater},
    {42, Cmd::JumpIfLess},
    {43, Cmd::JumpIfGreaterEqual},
    {44, Cmd::JumpIfLessEqual},
    {45, Cmd::DecayVar},
    {47, Cmd::AddRandomVar},
    {50, Cmd::FindNearestEvent},
    {54, Cmd::SetAnimation},
    {68, Cmd::GetDigit},
    {69, Cmd::ShiftRightVar},
    {70, Cmd::ShiftLeftVar},
    {72, Cmd::JumpIfActive},
    {73, Cmd::OrVar},
    {74, Cmd::SetEventVar},
    {77, Cmd::SpawnEventAtOffset},
    {78, Cmd::PauseEvents},
    {79, Cmd::ResumeEvents},
    {80, Cmd::AnimateLoop},
    {81, Cmd::AnimateOnce},
    {82, Cmd::StopEventsInRange},
    {87, Cmd::SpawnEventBackward},
    {88, Cmd::SpawnEventAtOffsetBackward},
    {89, Cmd::CountActiveEvents},
    {98, Cmd::DivVar},
    {109, Cmd::ClampVarMagnitude},
    {112, Cmd::SetSizePercent},
    {114, Cmd::MulAddVar},
    {116, Cmd::FindNearestInLayer},
    {123, Cmd::SpawnEventRing},
    {126, Cmd::JumpIfInRange},
    {127, Cmd::CallIfInRange},
    {141, Cmd::AbsVar},
    {144, Cmd::SpawnUnlinkedEvent},
    {177, Cmd::ActivateInEventArea},
    {178, Cmd::StopOutsideEventArea},
    {179, Cmd::ApplyFrame},
    {180, Cmd::SpawnChildEvent},
    {181, Cmd::SpawnChildEventBackward},
    {184, Cmd::SetArrayItem},
    {185, Cmd::SetArrayItemAt},
    {186, Cmd::GetArrayItem},
    {187, Cmd::GetDateTime},
    {193, Cmd::ModVar},
    {194, Cmd::GetSin256},
    {195, Cmd::GetCos256},
    {204, Cmd::GetSin4096},
    {205, Cmd::GetCos4096},
    {206, Cmd::CallIfElse},
    {213, Cmd::RandomBetween},
    {225, Cmd::AnimateLoopBackward},
    {226, Cmd::AnimateOnceBackward},
    {232, Cmd::CopyParentState},
    {233, Cmd::JumpIfStopped},
    {234, Cmd::JumpIfInactive},
    {236, Cmd::ShowWithParentFrame},
    {237, Cmd::SetDrawTextChar},
    {238, Cmd::SwitchAnimation},
};

// The one list of opcodes whose command is still to come. A command that lands moves from here
// into kCommands; the command-table test checks that the two lists cover 1..242 exactly once.
constexpr int32_t kWaitingSlots[] = {
    2, 3, 12, 13, 19, 21,
    27, 28, 29, 35, 46, 48, 49,
    51, 52, 53, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65,
    66, 67, 71, 75, 76,
    83, 84, 85, 86, 90, 91, 92, 93, 94, 95, 96, 97,
    99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 110, 111, 113,
    115, 117, 118, 119, 120, 121, 122, 124, 125, 128, 129, 130, 131, 132,
    133, 134, 135, 136, 137, 138, 139, 140, 142, 143, 145, 146, 147, 148,
    149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164,
    165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176,
    182, 183, 188, 189, 190, 191, 192, 196,
    197, 198, 199, 200, 201, 202, 203, 207, 208, 209, 210, 211, 212,
    214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 224, 227, 228, 229,
    230, 231, 235, 239, 240, 241, 242,
};

}  // namespace

// EmptyTable can be evaluated at compile time, so the slots are filled before initializers that
// run at start-up could use them.
std::array<CommandFn, kCommandCount> CommandTable = EmptyTable();

// Starts from an empty table, so a repeated call gives the same result and discards changes made
// to slots in between. Slot 0 is in neither list and keeps the NoOp from this first step.
void BuildCommandTable() {
  CommandTable = EmptyTable();
  for (const Slot& s : kCommands) CommandTable[s.opcode] = s.command;
  // This pass runs last, so an opcode present in both lists ends up as NoOp. Adding 76 to
  // kCommands while leaving it in kWaitingSlots, for example, would store the command above and
  // overwrite it here. A new command therefore needs both edits: the entry added there and the
  // number removed here.
  for (int32_t op : kWaitingSlots) CommandTable[op] = Dispatch::NoOp;
  // Slot 13 (the wave-sound command) gets Dispatch::NoOp instead of its command when the sound
  // device is not ready at this point, so wave sounds are skipped for the whole run; that test
  // joins the slot when its command lands.
}

// The span views a constant array with static lifetime, so callers may keep it; nothing is copied.
std::span<const int32_t> WaitingSlots() { return kWaitingSlots; }

}  // namespace Script
