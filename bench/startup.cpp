// Start-up: the real program, from exec to its first game frame on the headless backend, run as a
// child process per iteration: `tovek --game <build>/demo` with TOVEK_PLATFORM=headless and
// TOVEK_HEADLESS_QUIT_AFTER=7 (the demo's title scene is on the seventh presented frame: two start-up
// frames, then one frame per resource of the scene load). The program and the demo are the ones built
// beside this benchmark; TOVEK_STARTUP_FRAMES changes the frame count.
//
// The time is from the spawn to the moment that frame is presented: the program writes a byte per
// presented frame to a pipe (TOVEK_HEADLESS_PRESENT_FD) and the time stops at the last one wanted. The
// shut-down that follows is not the start's, and is shown apart: the counter to_exit_ms is the mean
// time from the spawn to the program's end.
#include <benchmark/benchmark.h>

#include "bench_frames.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

// The presented frames' bytes on the pipe: reads until `frames` have come or the program has ended.
bool WaitForFrames(int fd, long frames) {
  char bytes[64];
  for (long seen = 0; seen < frames;) {
    const ssize_t n = read(fd, bytes, sizeof bytes);
    if (n <= 0) return false;
    seen += n;
  }
  return true;
}

void StartupToFirstFrame(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::string folder = BuildFolder();
  const std::string program = folder + "/tovek", game = folder + "/demo";
  const char* framesSet = std::getenv("TOVEK_STARTUP_FRAMES");
  const std::string frames = framesSet != nullptr ? framesSet : "7";
  const long frameCount = std::strtol(frames.c_str(), nullptr, 10);
  // The frames' pipe is descriptor 3 in the child.
  constexpr int kChildFd = 3;
  // The child's environment: ours, with the headless backend chosen.
  std::vector<std::string> env = {"TOVEK_PLATFORM=headless", "TOVEK_HEADLESS_QUIT_AFTER=" + frames,
                                  "TOVEK_HEADLESS_PRESENT_FD=" + std::to_string(kChildFd)};
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string v = *e;
    if (v.rfind("TOVEK_PLATFORM=", 0) != 0 && v.rfind("TOVEK_HEADLESS_", 0) != 0) env.push_back(v);
  }
  std::vector<char*> envp;
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string arg0 = program, arg1 = "--game", arg2 = game;
  char* argv[] = {arg0.data(), arg1.data(), arg2.data(), nullptr};
  double toExit = 0;
  for (auto _ : state) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
      state.SkipWithError("cannot make the frames' pipe");
      break;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The program's notes (the full-screen question answered on standard error) would only add noise.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], kChildFd);
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (spawned != 0) {
      close(ends[0]);
      state.SkipWithError(("cannot start " + program).c_str());
      break;
    }
    const bool presented = WaitForFrames(ends[0], frameCount);
    const Clock::time_point frame = Clock::now();
    int status = 0;
    waitpid(pid, &status, 0);
    const Clock::time_point end = Clock::now();
    close(ends[0]);
    if (!presented || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the program did not present its frames and end cleanly");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(frame - start).count());
    toExit += std::chrono::duration<double, std::milli>(end - start).count();
  }
  if (state.iterations() > 0) state.counters["to_exit_ms"] = toExit / static_cast<double>(state.iterations());
}

BENCHMARK(StartupToFirstFrame)->Apply(bench::FixedFrames)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
