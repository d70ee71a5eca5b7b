// Start-up: the real program, from exec to its first game frame on the headless backend, run as a
// child process per iteration: `tovek --game <build>/demo` with TOVEK_PLATFORM=headless and
// TOVEK_HEADLESS_QUIT_AFTER=7 (the demo's title scene is on the seventh presented frame: two start-up
// frames, then one frame per resource of the scene load). The program and the demo are the ones built
// beside this benchmark; TOVEK_STARTUP_FRAMES changes the frame count.
#include <benchmark/benchmark.h>

#include "bench_frames.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string BuildFolder() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string p(path, static_cast<size_t>(n));
  const size_t slash = p.rfind('/');
  return slash == std::string::npos ? "." : p.substr(0, slash);
}

void StartupToFirstFrame(benchmark::State& state) {
  const std::string folder = BuildFolder();
  const std::string program = folder + "/tovek", game = folder + "/demo";
  const char* frames = std::getenv("TOVEK_STARTUP_FRAMES");
  // The child's environment: ours, with the headless backend chosen.
  std::vector<std::string> env = {"TOVEK_PLATFORM=headless",
                                  std::string("TOVEK_HEADLESS_QUIT_AFTER=") + (frames != nullptr ? frames : "7")};
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string v = *e;
    if (v.rfind("TOVEK_PLATFORM=", 0) != 0 && v.rfind("TOVEK_HEADLESS_", 0) != 0) env.push_back(v);
  }
  std::vector<char*> envp;
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string arg0 = program, arg1 = "--game", arg2 = game;
  char* argv[] = {arg0.data(), arg1.data(), arg2.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The program's notes (the full-screen question answered on standard error) would only add noise.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", 0, 0);
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) {
      state.SkipWithError(("cannot start " + program).c_str());
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the program did not end cleanly");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
}

BENCHMARK(StartupToFirstFrame)->Apply(bench::FixedFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
