#include "core/command_table.h"

#include <algorithm>
#include <utility>

#include "commands/arithmetic.h"
#include "commands/collision.h"
#include "commands/flow.h"
#include "commands/system.h"
#include "commands/tile_map.h"
#include "core/dispatch.h"
#include "core/event_reset.h"

namespace Script {

namespace {

constexpr std::array<CommandFn, kCommandCount> EmptyTable() {
  std::array<CommandFn, kCommandCount> t{};
  for (CommandFn& f : t) f = Dispatch::NoOp;
  return t;
}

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
    {8, Cmd::End},
    {14, Cmd::AddVar},
    {15, Cmd::MulVar},
    {16, Cmd::LoopCount},
    {17, Cmd::ResetEvent},
    {19, Cmd::HitTest},
    {20, Cmd::CallEvent},
    {32, Cmd::SubVar},
    {36, Cmd::ChangeScene},
    {37, Cmd::Quit},
    {39, Cmd::JumpIfNotEqual},
    {40, Cmd::JumpIfEqual},
    {41, Cmd::JumpIfGreater},
    {42, Cmd::JumpIfLess},
    {43, Cmd::JumpIfGreaterEqual},
    {44, Cmd::JumpIfLessEqual},
    {52, Cmd::SetMapCell},
    {53, Cmd::HitTestCircle},
    {72, Cmd::JumpIfActive},
    {75, Cmd::BounceOffCircles},
    {76, Cmd::CollideTiles},
    {91, Cmd::PushOutOfEvents},
    {92, Cmd::SlopeFloor},
    {93, Cmd::PushEventsOut},
    {105, Cmd::HitTestDepth},
    {117, Cmd::KeepInsideCircles},
    {126, Cmd::JumpIfInRange},
    {127, Cmd::CallIfInRange},
    {128, Cmd::GetMapCellAt},
    {129, Cmd::SetMapCellAt},
    {136, Cmd::SetHitBox},
    {175, Cmd::HitTestRect},
    {196, Cmd::ReplaceMapCells},
    {206, Cmd::CallIfElse},
    {210, Cmd::HitTestZoomed},
    {211, Cmd::HitTestCircleZoomed},
    {212, Cmd::HitTestZoomedDepth},
    {215, Cmd::SlopeCeiling},
    {216, Cmd::GetMapSize},
    {227, Cmd::CollideTilesKeepVelocity},
    {228, Cmd::SlopeFloorEdge},
    {229, Cmd::SlopeCeilingEdge},
    {233, Cmd::JumpIfStopped},
    {234, Cmd::JumpIfInactive},
};

// The one list of opcodes whose command is still to come. A command that lands moves from here
// into kCommands; the command-table test checks that the two lists cover 1..242 exactly once.
constexpr int32_t kWaitingSlots[] = {
    2, 3, 7, 9, 10, 11, 12, 13, 18, 21, 22, 23, 24, 25, 26,
    27, 28, 29, 30, 31, 33, 34, 35, 38, 45, 46, 47, 48, 49,
    50, 51, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65,
    66, 67, 68, 69, 70, 71, 73, 74, 77, 78, 79, 80, 81, 82,
    83, 84, 85, 86, 87, 88, 89, 90, 94, 95, 96, 97, 98,
    99, 100, 101, 102, 103, 104, 106, 107, 108, 109, 110, 111, 112, 113, 114,
    115, 116, 118, 119, 120, 121, 122, 123, 124, 125, 130, 131, 132,
    133, 134, 135, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148,
    149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164,
    165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 176, 177, 178, 179, 180,
    181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195,
    197, 198, 199, 200, 201, 202, 203, 204, 205, 207, 208, 209, 213,
    214, 217, 218, 219, 220, 221, 222, 223, 224, 225, 226,
    230, 231, 232, 235, 236, 237, 238, 239, 240, 241, 242,
};

}  // namespace

std::array<CommandFn, kCommandCount> CommandTable = EmptyTable();

void BuildCommandTable() {
  CommandTable = EmptyTable();
  for (const Slot& s : kCommands) CommandTable[s.opcode] = s.command;
  for (int32_t op : kWaitingSlots) CommandTable[op] = Dispatch::NoOp;
  // Slot 13 (the wave-sound command) gets Dispatch::NoOp instead of its command when the sound
  // device is not ready at this point, so wave sounds are skipped for the whole run; that test
  // joins the slot when its command lands.
}

std::span<const int32_t> WaitingSlots() { return kWaitingSlots; }

}  // namespace Script
