// The state file a restart leaves: read as the engine started with "-reload" reads it, its scene
// number by the second start-up frame, then the whole file over that scene once it has loaded; then
// a frame runs over the state it left.
#include "fuzz/support/fuzz_game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::GameRun run;
  run.Put(fuzz::kStateFile, fuzz::AsBytes(data, size));
  if (run.StartUp(/*reload=*/true)) run.Play(1);
  return 0;
}
