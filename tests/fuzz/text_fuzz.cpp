// Texts: the scene's text file cut into its strings by the loader, a frame played with them in the
// table, and the scene's release.
#include "fuzz/support/fuzz_game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::GameRun run;
  run.Put(fuzz::kTextFile, fuzz::AsBytes(data, size));
  if (run.StartUp()) run.Play(1);
  return 0;
}
