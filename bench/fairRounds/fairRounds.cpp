#include "fairRounds.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstring>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
constexpr const char *DEFAULT_FLAGS[] = {"--benchmark_repetitions=7", "--benchmark_enable_random_interleaving=true"};

std::vector<std::pair<std::string, std::string>> &pairs()
{
  static std::vector<std::pair<std::string, std::string>> list;
  return list;
}

std::vector<std::string> &phases()
{
  static std::vector<std::string> list;
  return list;
}

struct Rounds
{
  std::vector<double> ns; // time per iteration of each round
  std::string label, error;
  int64_t phase = 0, family = 0, instance = 0; // registration order within the phase
  double median() const { return ns[ns.size() / 2]; }
};

std::string shown(double ns)
{
  char tmp[32];
  if (ns >= 1e6)
    snprintf(tmp, sizeof(tmp), "%.2f ms", ns / 1e6);
  else if (ns >= 1e3)
    snprintf(tmp, sizeof(tmp), "%.2f us", ns / 1e3);
  else
    snprintf(tmp, sizeof(tmp), "%.1f ns", ns);
  return tmp;
}

// Keeps the rounds of every benchmark and prints them all at the end, in the order registered.
class RoundsReporter final : public benchmark::ConsoleReporter
{
public:
  void ReportRuns(const std::vector<Run> &report) override
  {
    for (const Run &run : report)
    {
      if (run.run_type != Run::RT_Iteration)
        continue;
      const std::string name = run.run_name.str();
      auto [it, added] = rounds.try_emplace(name);
      if (added)
        order.push_back(name);
      it->second.phase = phase, it->second.family = run.family_index, it->second.instance = run.per_family_instance_index;
      if (run.error_occurred)
        it->second.error = run.error_message;
      else
      {
        // One thread: its CPU time, which other programs on the machine disturb less; more, or a
        // benchmark timed by real or manual time: real time (which holds the manual time).
        const bool cpu = run.threads == 1 && run.run_name.time_type.empty();
        const double t = cpu ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
        it->second.ns.push_back(t / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9);
      }
      it->second.label = run.report_label;
    }
  }

  // Once per phase: the table waits for the last.
  void Finalize() override { phase++; }

  void print()
  {
    std::sort(order.begin(), order.end(), [&](const std::string &a, const std::string &b) {
      const Rounds &x = rounds[a], &y = rounds[b];
      return std::tuple(x.phase, x.family, x.instance) < std::tuple(y.phase, y.family, y.instance);
    });
    size_t width = 10;
    for (const std::string &name : order)
      width = std::max(width, name.size());
    printf("%-*s %6s %12s %12s %12s\n", int(width), "benchmark", "rounds", "median", "min", "max");
    for (const std::string &name : order)
    {
      Rounds &r = rounds[name];
      std::sort(r.ns.begin(), r.ns.end());
      if (r.ns.empty())
        printf("%-*s skipped: %s\n", int(width), name.c_str(), r.error.c_str());
      else
        printf("%-*s %6zu %12s %12s %12s %s\n", int(width), name.c_str(), r.ns.size(), shown(r.median()).c_str(),
          shown(r.ns.front()).c_str(), shown(r.ns.back()).c_str(), r.label.c_str());
    }
    if (!pairs().empty())
      printf("\nours / peer (medians; min over min in brackets)\n");
    for (const auto &[ours, peer] : pairs())
    {
      auto a = rounds.find(ours), b = rounds.find(peer);
      if (a == rounds.end() || b == rounds.end() || a->second.ns.empty() || b->second.ns.empty())
        continue; // filtered out or skipped
      printf("  %-*s / %-*s %6.2fx  (%.2fx)\n", int(width), ours.c_str(), int(width), peer.c_str(),
        a->second.median() / b->second.median(), a->second.ns.front() / b->second.ns.front());
    }
  }

private:
  std::map<std::string, Rounds> rounds;
  std::vector<std::string> order;
  int64_t phase = 0;
};
} // namespace

bool fair_compare(std::string ours, std::string peer)
{
  pairs().emplace_back(std::move(ours), std::move(peer));
  return true;
}

bool fair_phase(std::string filter)
{
  phases().push_back(std::move(filter));
  return true;
}

int main(int argc, char **argv)
{
  // A filter of the command line's is looked for before Initialize takes the benchmark flags out.
  bool filtered = false;
  for (int i = 1; i < argc; i++)
    filtered = filtered || strncmp(argv[i], "--benchmark_filter=", 19) == 0;
  // Our defaults first: a flag given on the command line comes later and wins.
  std::vector<char *> args = {argv[0]};
  for (const char *flag : DEFAULT_FLAGS)
    args.push_back(const_cast<char *>(flag));
  args.insert(args.end(), argv + 1, argv + argc);
  int count = int(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data()))
    return 1;
  RoundsReporter reporter;
  if (filtered || phases().empty())
    benchmark::RunSpecifiedBenchmarks(&reporter);
  else
    for (const std::string &filter : phases())
      benchmark::RunSpecifiedBenchmarks(&reporter, filter);
  reporter.print();
  benchmark::Shutdown();
  return 0;
}
