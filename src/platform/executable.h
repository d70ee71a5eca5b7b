// Where the running program's own file lies: the one folder besides the system's that the runtime loads
// its libraries from.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The folder of the running executable (from /proc/self/exe) with a trailing '/'; empty when the system
// does not tell it.
std::string executableDirectory();

// The running executable's own path; empty when the system does not tell it.
std::string executablePath();

}  // namespace platform

namespace platform {

// Replaces the running process by a new run of its own executable with the argument vector given
// (argv[0] first), straight through execv with no shell in between. Returns only on failure.
void execExecutable(const std::vector<std::string>& args);

}  // namespace platform
