// gamebuild: turns a plain-text game description into the data files a game folder holds.
//   gamebuild DESCRIPTION OUTDIR
// See README.md beside this file for the statements.
#include "gamedata/description.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gamebuild DESCRIPTION OUTDIR\n");
    return 2;
  }
  try {
    gamedata::Bytes text = gamedata::readFileBytes(argv[1]);
    gamedata::GameData data = gamedata::parseDescription(std::string(text.begin(), text.end()));
    gamedata::writeGameData(data, argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gamebuild: %s: %s\n", argv[1], e.what());
    return 1;
  }
  return 0;
}
