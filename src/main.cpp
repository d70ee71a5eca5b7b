// tovek: plays a game described by data files. tovek [--game DIR] [switches]
#include <cstdio>
#include <string>
#include <vector>

#include "core/entry.h"
#include "core/switches.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // The game folder is ours, not a switch of the engine: it goes before the switch search sees it.
  const App::GameFolder game = App::TakeGameFolder(args);
  if (game.missing) {
    std::fprintf(stderr, "tovek: --game needs a folder\n");
    return 2;
  }
  if (!App::EnterGameFolder(game.folder.value_or("."))) {
    std::fprintf(stderr, "tovek: cannot enter the game folder %s\n", game.folder.value_or(".").c_str());
    return 1;
  }
  if (!App::entryHooks.createWindow) {
    std::fprintf(stderr, "tovek: the window and the frame loop are not connected yet; nothing to play.\n");
    return 1;
  }
  return App::ProgramMain(argc > 0 ? argv[0] : "tovek", args);
}
