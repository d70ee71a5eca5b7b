// Programs the end-to-end tests start: a child process in a folder of the test's, with an environment
// of the test's and its output in a file; waited for with a deadline, and ended by its own pid only.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace childproc {

using Clock = std::chrono::steady_clock;

// This process's environment ("NAME=value" entries) without the entries that start with one of
// `dropped` ("TOVEK_" drops every TOVEK_ variable, "DISPLAY=" the one variable).
std::vector<std::string> EnvironmentWithout(std::initializer_list<std::string_view> dropped);

// The path of an executable found on PATH; nullopt when there is none.
std::optional<std::string> FindOnPath(std::string_view name);

// Starts args[0] (a path) with the arguments and environment given, in `folder`, its standard output
// and error written to the file `output` (created or emptied). With passFd not -1 that descriptor is
// the child's descriptor 3. The child's pid; -1 when it cannot be started.
pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& folder,
            const std::string& output, int passFd = -1);

// Waits for the child to end until the deadline: its wait status, or nullopt when it still runs.
std::optional<int> WaitUntil(pid_t pid, Clock::time_point deadline);

// Ends a child that still runs (SIGKILL) and collects it.
void Kill(pid_t pid);

// Starts the child as Start does and waits for it until the deadline: its exit code; -1 when it did
// not exit normally, could not be started or still ran at the deadline (then it is killed), and for
// those last two *problem says which.
int RunToEnd(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& folder,
             const std::string& output, Clock::time_point deadline, std::string* problem);

// A file's whole text; empty when it cannot be read.
std::string ReadText(const std::string& path);

}  // namespace childproc
