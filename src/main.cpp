// tovek: plays a game described by data files. tovek [--game DIR] [switches]
#include <cstdio>

int main(int, char**) {
  std::fprintf(stderr, "tovek: the frame loop is not built yet; nothing to play.\n");
  return 1;
}
