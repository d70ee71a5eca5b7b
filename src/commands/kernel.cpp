#include "commands/kernel.h"

#include "core/command_table.h"

namespace Script {

void RunLines(int32_t n, ObjectRecord& self, const EventEntry& holder) {
  if (callDepth > kMaxCallDepth) {
    // Calls nested past the limit: the whole run ends for this frame.
    linesLeft = 0;
    EndRun(self);
    return;
  }
  ++callDepth;
  const ScriptLine* lines = holder.body.program.lines;
  self.pc = 0;
  uint32_t next;
  do {
    if (--linesLeft < 0) {
      linesLeft = 0;
      self.pc = kEndRun;
      break;
    }
    // Read from the body every time: a command may rewrite any entry, the holder included.
    const ScriptLine& line = lines[self.pc];
    const uint32_t op = static_cast<uint32_t>(line.opcode);
    if (op < static_cast<uint32_t>(kCommandCount)) CommandTable[op](n, line.A1, line.A2, line.A3, line.A4);
    // One unsigned test ends the run both at 50 and beyond and for a negative line.
    next = static_cast<uint32_t>(self.pc) + 1u;
    self.pc = static_cast<int32_t>(next);
  } while (next < static_cast<uint32_t>(kEndRun));
  if (self.pc < 0) self.pc = kEndRun;
  --callDepth;
}

}  // namespace Script
