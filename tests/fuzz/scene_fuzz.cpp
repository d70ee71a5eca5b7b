// The scene file: read at start-up with its start-up settings and the window decision, then scene 1's
// records loaded one a frame by the loader, and a frame played over what they named.
#include "fuzz/support/fuzz_game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::GameRun run;
  run.Put(fuzz::kSceneFile, fuzz::AsBytes(data, size));
  if (run.StartUp()) run.Play(1);
  return 0;
}
