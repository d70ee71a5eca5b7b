// Fixed frame counts for instruction counting. Every benchmark here is registered with
// ->Apply(bench::FixedFrames): with TOVEK_BENCH_FRAMES=N in the environment it runs exactly N
// iterations instead of as many as fill the timer, so that two runs under callgrind with different N
// give the instructions of one frame as their difference (bench/instructions does that).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace bench {

inline void FixedFrames(benchmark::internal::Benchmark* b) {
  const char* frames = std::getenv("TOVEK_BENCH_FRAMES");
  if (frames == nullptr) return;
  const long n = std::strtol(frames, nullptr, 10);
  if (n > 0) b->Iterations(n);
}

}  // namespace bench
