#include "commands/command_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "commands/flow.h"
#include "core/dispatch.h"

namespace {

using Script::CommandFn;
constexpr CommandFn kNoOp = Dispatch::NoOp;

}  // namespace

// Every slot but 0 and the waiting ones holds its own command; waiting slots run as no operation.
TEST(CommandTable, EverySlotNotWaitingHoldsItsOwnCommand) {
  Script::BuildCommandTable();
  const auto waiting = Script::WaitingSlots();
  EXPECT_TRUE(std::is_sorted(waiting.begin(), waiting.end()));
  EXPECT_TRUE(std::adjacent_find(waiting.begin(), waiting.end()) == waiting.end());
  EXPECT_EQ(Script::CommandTable[0], kNoOp);
  std::set<CommandFn> seen;
  for (int32_t op = 1; op < Script::kCommandCount; ++op) {
    const bool isWaiting = std::binary_search(waiting.begin(), waiting.end(), op);
    if (isWaiting) {
      EXPECT_EQ(Script::CommandTable[op], kNoOp) << op;
    } else {
      EXPECT_NE(Script::CommandTable[op], kNoOp) << op;
      EXPECT_TRUE(seen.insert(Script::CommandTable[op]).second) << op << " shares its handler";
    }
  }
  for (int32_t op : waiting) {
    EXPECT_GE(op, 1);
    EXPECT_LT(op, Script::kCommandCount);
  }
}

TEST(CommandTable, FlowCommandsSitInTheirSlots) {
  Script::BuildCommandTable();
  const struct {
    int32_t op;
    CommandFn fn;
  } slots[] = {
      {1, Cmd::BranchFirstRun},   {4, Cmd::BranchIf},          {5, Cmd::Jump},
      {8, Cmd::End},              {16, Cmd::LoopCount},        {20, Cmd::CallEvent},
      {39, Cmd::JumpIfNotEqual},  {40, Cmd::JumpIfEqual},      {41, Cmd::JumpIfGreater},
      {42, Cmd::JumpIfLess},      {43, Cmd::JumpIfGreaterEqual}, {44, Cmd::JumpIfLessEqual},
      {72, Cmd::JumpIfActive},    {126, Cmd::JumpIfInRange},   {127, Cmd::CallIfInRange},
      {206, Cmd::CallIfElse},     {233, Cmd::JumpIfStopped},   {234, Cmd::JumpIfInactive},
  };
  for (const auto& s : slots) EXPECT_EQ(Script::CommandTable[s.op], s.fn) << s.op;
}
