// Where the running program's own file lies: the one folder besides the system's that the runtime loads
// its libraries from.
#pragma once

#include <string>

namespace platform {

// The folder of the running executable (from /proc/self/exe) with a trailing '/'; empty when the system
// does not tell it.
std::string executableDirectory();

// The running executable's own path; empty when the system does not tell it.
std::string executablePath();

}  // namespace platform
