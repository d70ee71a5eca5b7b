// Sound benchmarks count in seconds of sound: each iteration renders one second of the output in the
// device's periods, and core_percent is what that second cost as a share of one core.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <vector>

#include "platform/mixer.h"

namespace bench {

inline constexpr int32_t kSoundPeriod = 1024;

// When a measure began: the wall clock and this thread's processor time.
struct Stopwatch {
  std::chrono::steady_clock::time_point wall;
  double cpuSeconds = 0;

  static double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  }
  static Stopwatch Now() { return {std::chrono::steady_clock::now(), ThreadCpuSeconds()}; }
};

// What the iterations since start cost as a share of one core, each standing for one second:
// core_percent by the wall clock, cpu_percent by this thread's processor time (the steadier figure on
// a busy machine, for work that stays on this thread).
inline void ReportCoreShare(benchmark::State& state, const Stopwatch& start) {
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start.wall;
  const double iterations = static_cast<double>(state.iterations());
  state.counters["core_percent"] = 100.0 * spent.count() / iterations;
  state.counters["cpu_percent"] = 100.0 * (Stopwatch::ThreadCpuSeconds() - start.cpuSeconds) / iterations;
}

// Runs the state's iterations, each one second of the mixer's output; afterPeriod runs after every
// period with the period's frame count (the work the device's periods pace). Reports core_percent.
template <typename AfterPeriod>
void RenderSeconds(benchmark::State& state, platform::Mixer& mixer, AfterPeriod afterPeriod) {
  std::vector<int16_t> out(kSoundPeriod * 2);
  int64_t sum = 0;
  const Stopwatch start = Stopwatch::Now();
  for (auto _ : state) {
    for (int32_t done = 0; done < platform::kOutputRate; done += kSoundPeriod) {
      const int32_t frames = std::min(kSoundPeriod, platform::kOutputRate - done);
      mixer.render(out.data(), frames);
      afterPeriod(frames);
      sum += out[0];
    }
    benchmark::DoNotOptimize(sum);
  }
  ReportCoreShare(state, start);
}

}  // namespace bench
