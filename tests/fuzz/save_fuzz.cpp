// Saves: slot 0's file, which the game's program asks for on its first frame. The load command reads
// its scene number, the scene loads again and the whole file is read over it (globals, entries, view,
// particle and map blocks); then a frame runs over the state it left.
#include "fuzz/support/fuzz_game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::GameRun run;
  run.Put(fuzz::kSaveFile, fuzz::AsBytes(data, size));
  if (run.StartUp()) run.Play(2);
  return 0;
}
