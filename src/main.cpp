// tovek: plays a game described by data files. tovek [--game DIR] [switches]
//
// DIR (by default the current folder) is the game folder: the program changes into it, and it is both
// the folder media files are found in and the current folder of the scene file, event data and saves.
//
// The machine's services are SDL's, or the headless backend's when the environment asks for it
// (TOVEK_PLATFORM=headless: see platform/headless_services.h).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/program.h"
#include "app/shutdown.h"
#include "app/switches.h"
#include "core/runtime.h"
#include "platform/executable.h"
#include "platform/files.h"
#include "platform/services.h"

#if defined(__SANITIZE_ADDRESS__)
// The desktop session's message bus library keeps a buffer for the life of the process; the leak
// checker of the sanitizer build is told so instead of failing every run under a display.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

int main(int argc, char** argv) {
  // The services first, so that paths they take from the environment are read from the starting folder.
  if (const std::string& problem = platform::servicesProblem(); !problem.empty()) {
    std::fprintf(stderr, "tovek: %s\n", problem.c_str());
    return 2;
  }
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const App::GameFolder game = App::TakeGameFolder(args);
  if (game.missing) {
    std::fprintf(stderr, "tovek: --game needs a folder: tovek [--game DIR] [switches]\n");
    return 2;
  }
  if (game.folder) {
    if (chdir(game.folder->c_str()) != 0) {
      std::fprintf(stderr, "tovek: cannot enter the game folder %s: %s\n", game.folder->c_str(),
                   std::strerror(errno));
      return 2;
    }
  }
  char cwd[4096];
  const std::string folder = getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string(".");
  Engine::SetProgramDir(folder);
  if (platform::Files* files = platform::services().files) files->setBase(folder);

  const int rc = App::WinMain(argc > 0 ? argv[0] : "tovek", args);
  // A restart shut this run down; the new one starts in the same game folder.
  if (!App::restartArguments.empty()) platform::execExecutable(App::restartArguments);
  return rc;
}
