// Side-by-side timing: the two sides of a comparison take turns over several rounds, so a busy machine
// slows both alike; each side reports the median of its rounds' frame times with the min and max, and the
// ratio of the medians; the ratios of each round's pair (the project's round over the peer's right after
// it) give their median, min and max, which a load that changes between rounds moves least.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

struct BenchSide {
  std::string name;
  std::function<void()> enter; // makes this side's context current
  std::function<void()> frame;
};

inline void run_rounds(benchmark::State &state, BenchSide &project, BenchSide &peer, int rounds, int frames)
{
  using Clock = std::chrono::steady_clock;
  std::vector<double> times[2];
  BenchSide *sides[2] = {&project, &peer};
  for (auto _ : state) {
    for (BenchSide *side : sides) { // warm-up: programs compiled, buffers in place
      side->enter();
      side->frame();
    }
    for (int r = 0; r < rounds; r++)
      for (int s = 0; s < 2; s++) {
        sides[s]->enter();
        Clock::time_point start = Clock::now();
        for (int f = 0; f < frames; f++)
          sides[s]->frame();
        times[s].push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count() / frames);
      }
  }
  std::vector<double> ratios;
  for (size_t r = 0; r < times[0].size(); r++)
    ratios.push_back(times[0][r] / times[1][r]);
  std::sort(ratios.begin(), ratios.end());
  double median[2];
  for (int s = 0; s < 2; s++) {
    std::vector<double> &t = times[s];
    std::sort(t.begin(), t.end());
    median[s] = t[t.size() / 2];
    state.counters[sides[s]->name + "_ms"] = median[s];
    state.counters[sides[s]->name + "_min"] = t.front();
    state.counters[sides[s]->name + "_max"] = t.back();
  }
  state.counters["ratio"] = median[0] / median[1];
  state.counters["round_ratio"] = ratios[ratios.size() / 2];
  state.counters["round_ratio_min"] = ratios.front();
  state.counters["round_ratio_max"] = ratios.back();
}
