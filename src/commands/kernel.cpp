/*
 * Holds the command table and the run's line budget, which charging lowers to zero at most and
 * ResetRun refills.
 */
#include "commands/kernel.h"

#include "core/dispatch.h"

namespace Script {

CommandSlots CommandTable{Dispatch::NoOpTable<CommandFn, kCommandCount>()};

void Charge(int64_t lines) {
  if (lines <= 0) return;
  linesLeft = lines >= linesLeft ? 0 : linesLeft - static_cast<int32_t>(lines);
}

void ResetRun() {
  currentRun = CurrentRun{};
}

}  // namespace Script
