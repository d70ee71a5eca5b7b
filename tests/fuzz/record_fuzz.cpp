// Input recordings: "record1.dat", read by the game's program on its first frame (random seed, then
// the entries over the end marker), then replayed frame by frame as the player's input.
#include "fuzz/support/fuzz_game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::GameRun run;
  run.Put(fuzz::kRecordFile, fuzz::AsBytes(data, size));
  if (run.StartUp()) run.Play(8);
  return 0;
}
