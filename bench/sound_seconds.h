// Sound benchmarks count in seconds of sound: each iteration renders one second of the output in the
// device's periods, and core_percent is what that second cost as a share of one core.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/mixer.h"

namespace bench {

inline constexpr int32_t kSoundPeriod = 1024;

// What the iterations since start cost as a share of one core, each standing for one second.
inline void ReportCoreShare(benchmark::State& state, std::chrono::steady_clock::time_point start) {
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  state.counters["core_percent"] = 100.0 * spent.count() / static_cast<double>(state.iterations());
}

// Runs the state's iterations, each one second of the mixer's output; afterPeriod runs after every
// period (the work the device's periods pace). Reports core_percent.
template <typename AfterPeriod>
void RenderSeconds(benchmark::State& state, platform::Mixer& mixer, AfterPeriod afterPeriod) {
  std::vector<int16_t> out(kSoundPeriod * 2);
  int64_t sum = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int32_t done = 0; done < platform::kOutputRate; done += kSoundPeriod) {
      mixer.render(out.data(), std::min(kSoundPeriod, platform::kOutputRate - done));
      afterPeriod();
      sum += out[0];
    }
    benchmark::DoNotOptimize(sum);
  }
  ReportCoreShare(state, start);
}

}  // namespace bench
