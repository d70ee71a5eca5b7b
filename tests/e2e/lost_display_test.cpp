// The real program on a real display that goes away under it: a virtual X server of the test's own,
// the bundled demo playing on it, and the server ended as a session end or a dropped remote display
// ends it. The program must end by itself, at once and in order: no hang, no crash, no sanitizer
// report. Skipped where no virtual X server is installed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"

namespace {

namespace fs = std::filesystem;
using childproc::Clock;

const std::string kTovek = std::string(TOVEK_BINARY_DIR) + "/tovek";
const fs::path kDemo = fs::path(TOVEK_BINARY_DIR) / "demo";
// A lost display is found at the next call into the window system, so a frame or two after it goes.
constexpr auto kEndLimit = std::chrono::seconds(5);
// Long enough for the sanitizer build to open its window and play.
constexpr auto kPlayTime = std::chrono::milliseconds(2000);

class LostDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfb_ = childproc::FindOnPath("Xvfb");
    if (!xvfb_) GTEST_SKIP() << "no Xvfb installed (scripts/setup installs it)";
    dir_ = fs::temp_directory_path() / ("tovek_lost_display_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // A copy of the demo, so nothing the run leaves lands in the build's own.
    fs::copy(kDemo, dir_ / "game", fs::copy_options::recursive);
  }
  void TearDown() override {
    if (tovek_ > 0) childproc::Kill(tovek_);
    if (server_ > 0) childproc::Kill(server_);
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Starts a virtual X server on a display number it picks itself (it writes the number to the pipe
  // once it takes connections); the display's name, or nullopt with a failure added.
  std::optional<std::string> StartServer() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    server_ = childproc::Start({*xvfb_, "-displayfd", "3", "-screen", "0", "2560x1600x24", "-nolisten", "tcp"},
                               childproc::EnvironmentWithout({}), dir_.string(), (dir_ / "xvfb.txt").string(),
                               fds[1]);
    close(fds[1]);
    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (server_ > 0 && number.find('\n') == std::string::npos && Clock::now() < deadline) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char c[16];
      const ssize_t n = read(fds[0], c, sizeof c);
      if (n <= 0) break;
      number.append(c, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
      ADD_FAILURE() << "Xvfb gave no display\n" << childproc::ReadText((dir_ / "xvfb.txt").string());
      return std::nullopt;
    }
    std::string name(1, ':');
    name.append(number, 0, number.find('\n'));
    return name;
  }

  std::string Output() const { return childproc::ReadText((dir_ / "out.txt").string()); }

  std::optional<std::string> xvfb_;
  fs::path dir_;
  pid_t server_ = -1, tovek_ = -1;
};

// Framed, scaled and full screen: the display goes while the demo plays, and the program ends within
// the limit, by its own exit rather than a signal, without a sanitizer's report.
TEST_F(LostDisplay, ProgramEndsPromptlyWhenTheServerGoes) {
  for (const char* mode : {"window", "w4", "full"}) {
    SCOPED_TRACE(mode);
    const std::optional<std::string> display = StartServer();
    ASSERT_TRUE(display.has_value());
    std::vector<std::string> env =
        childproc::EnvironmentWithout({"TOVEK_", "DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "SDL_AUDIODRIVER="});
    env.insert(env.end(), {"DISPLAY=" + *display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"});
    tovek_ = childproc::Start({kTovek, "--game", (dir_ / "game").string(), "-wm", mode}, env, dir_.string(),
                              (dir_ / "out.txt").string());
    ASSERT_GT(tovek_, 0);
    std::this_thread::sleep_for(kPlayTime);
    ASSERT_FALSE(childproc::WaitUntil(tovek_, Clock::now()).has_value()) << "ended before the display went\n"
                                                                          << Output();

    kill(server_, SIGTERM);
    if (!childproc::WaitUntil(server_, Clock::now() + std::chrono::seconds(10))) childproc::Kill(server_);
    server_ = -1;
    const auto gone = Clock::now();
    const std::optional<int> status = childproc::WaitUntil(tovek_, gone + kEndLimit);
    if (!status) {
      childproc::Kill(tovek_);
      tovek_ = -1;
      FAIL() << "still running " << kEndLimit.count() << " s after the display went\n" << Output();
    }
    tovek_ = -1;
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << "\n" << Output();
    const std::string out = Output();
    EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
    EXPECT_EQ(out.find("runtime error"), std::string::npos) << out;
  }
}

}  // namespace
