#include "core/command_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string_view>

#include "commands/flow.h"
#include "core/dispatch.h"
#include "support/gamedata/command_names.h"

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
    std::string_view name;  // the slot by the game-data writer's name
    CommandFn fn;
  } slots[] = {
      {"BranchFirstRun", Cmd::BranchFirstRun},   {"BranchIf", Cmd::BranchIf},
      {"Jump", Cmd::Jump},                       {"End", Cmd::End},
      {"LoopCount", Cmd::LoopCount},             {"CallEvent", Cmd::CallEvent},
      {"JumpIfNotEqual", Cmd::JumpIfNotEqual},   {"JumpIfEqual", Cmd::JumpIfEqual},
      {"JumpIfGreater", Cmd::JumpIfGreater},     {"JumpIfLess", Cmd::JumpIfLess},
      {"JumpIfGreaterEqual", Cmd::JumpIfGreaterEqual}, {"JumpIfLessEqual", Cmd::JumpIfLessEqual},
      {"JumpIfActive", Cmd::JumpIfActive},       {"JumpIfInRange", Cmd::JumpIfInRange},
      {"CallIfInRange", Cmd::CallIfInRange},     {"CallIfElse", Cmd::CallIfElse},
      {"JumpIfStopped", Cmd::JumpIfStopped},     {"JumpIfInactive", Cmd::JumpIfInactive},
  };
  for (const auto& s : slots) {
    const int32_t op = gamedata::slotNamed(s.name);
    ASSERT_GE(op, 0) << s.name;
    EXPECT_EQ(Script::CommandTable[op], s.fn) << s.name;
  }
}
