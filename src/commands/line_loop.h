// The line loop of commands/kernel.h runs the commands that nearly every line is (the ones of
// commands/line_commands.h) in place of a call through CommandTable, as long as their slots hold them.
#pragma once

namespace Script {

// Whether every slot that the loop runs in place still holds its command. A run that starts while
// one does not (a test, or a build that puts another command there) calls every line through the
// table, and so do the runs nested in it.
bool TableHoldsInPlace();

}  // namespace Script
