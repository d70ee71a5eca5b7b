// Event data: the scene's event file decoded into the table with its include placeholders expanded,
// then a frame of the object pass over it (kind handlers, programs, drawing). An input holds the
// scene's file, optionally followed by kIncludeMark and the included file "inc.dat".
#include <algorithm>
#include <string_view>

#include "fuzz/support/fuzz_game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input = fuzz::AsBytes(data, size);
  const std::span<const uint8_t> mark = fuzz::AsBytes(fuzz::kIncludeMark);
  const auto at = std::search(input.begin(), input.end(), mark.begin(), mark.end());
  fuzz::GameRun run;
  run.Put(fuzz::kEventFile, std::span(input.begin(), at));
  if (at != input.end()) run.Put(fuzz::kIncludedFile, std::span(at + mark.size(), input.end()));
  if (run.StartUp()) run.Play(1);
  return 0;
}
