// The running game's speed: soaks of a race with traffic and of the free drive (frame and act-step
// times; resident memory, open files and threads over game time, as growth per minute) and the
// start-up (launch to the first menu frame, and the level's load against reading the files it opens,
// once each), and the free drive's frame against an earlier build's. Each run starts the game as a child
// process with an autotest script.
// MVU_SOAK_SECONDS sets the soak's game time (60 s unless given; 600 for the full soak). The soak runs on
// a virtual X server (xvfb-run) where there is one: SDL's offscreen display cannot hold its 1280x720.
#include "gameRun.h"
#include "openTrace.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <math.h>
#include <sstream>
#include <stdlib.h>

namespace
{
constexpr double ACT_BUDGET_US = 10000; // one act step of game time

int env_count(const char *name, int fallback)
{
  const char *text = getenv(name);
  const int n = text ? atoi(text) : 0;
  return n > 0 ? n : fallback;
}

int soak_seconds() { return env_count("MVU_SOAK_SECONDS", 60); }

// Nearest rank; times not empty.
double percentile(std::vector<int> times, double p)
{
  std::sort(times.begin(), times.end());
  const size_t rank = size_t(ceil(p * double(times.size())));
  return times[std::max<size_t>(rank, 1) - 1];
}

bool starts(const std::string &line, const char *word) { return line.rfind(word, 0) == 0; }

void append_numbers(const std::string &line, std::vector<int> &to)
{
  std::istringstream in(line.substr(line.find(' ') == std::string::npos ? line.size() : line.find(' ')));
  for (int t; in >> t;)
    to.push_back(t);
}

bool passed(const GameRun &run) { return run.exitCode == 0 && std::find(run.log.begin(), run.log.end(), "passed") != run.log.end(); }

std::string failure(const GameRun &run)
{
  std::string text = "exit code " + std::to_string(run.exitCode);
  for (const std::string &line : run.log)
    if (starts(line, "FAILED") || starts(line, "size"))
      text += "; " + line;
  return text + "; " + run.output.substr(run.output.size() > 300 ? run.output.size() - 300 : 0);
}

// Samples of one quantity by game second.
using Samples = std::map<int, double>;

// The least-squares slope per minute of the samples from the first minute on (the start-up's
// allocations and the first level's caches are behind by then); 0 with fewer than two.
double growth_per_minute(const Samples &samples)
{
  double n = 0, st = 0, sv = 0, stt = 0, stv = 0;
  for (const auto &[t, v] : samples)
    if (t >= 60)
      n++, st += t, sv += v, stt += double(t) * t, stv += t * v;
  const double d = n * stt - st * st;
  return n < 2 || d == 0 ? 0 : 60 * (n * stv - st * sv) / d;
}

// args: 0 the race, 1 the free drive.
void soak(benchmark::State &state)
{
  const int seconds = soak_seconds();
  const bool race = state.range(0) == 0;
  state.SetLabel(race ? "race" : "free drive");
  for (auto _ : state)
  {
    const GameRun run = run_game("soak.nut", "SOAK_SECONDS <- " + std::to_string(seconds) + "\n",
      {race ? "-racemode:Race" : "-racemode:FreeDrive"}, virtual_screen_launcher());
    state.SetIterationTime(double(monotonic_usec() - run.launchUs) * 1e-6);
    if (!passed(run))
    {
      state.SkipWithError(("the soak did not pass: " + failure(run)).c_str());
      break;
    }
    std::vector<int> acts, frames;
    Samples rss_mib, files, threads;
    int width = 0, height = 0;
    for (const std::string &line : run.log)
      if (sscanf(line.c_str(), "size %dx%d", &width, &height) == 2)
        continue;
      else if (starts(line, "acts "))
        append_numbers(line, acts);
      else if (starts(line, "frames "))
        append_numbers(line, frames);
      else if (starts(line, "rss "))
      {
        int at = 0, kib = 0, open = 0, running = 0;
        if (sscanf(line.c_str(), "rss %d %d %d %d", &at, &kib, &open, &running) == 4)
          rss_mib[at] = kib / 1024.0, files[at] = open, threads[at] = running;
      }
    if (acts.empty() || frames.empty() || rss_mib.empty())
    {
      state.SkipWithError("the soak logged no times or no memory");
      break;
    }
    // The size the window asked for 1280x720 got (1024 wide on SDL's offscreen display, without xvfb-run).
    state.counters["width"] = width;
    state.counters["height"] = height;
    state.counters["frames"] = double(frames.size());
    state.counters["frame_median_ms"] = percentile(frames, 0.5) / 1000;
    state.counters["frame_p99_ms"] = percentile(frames, 0.99) / 1000;
    state.counters["act_median_ms"] = percentile(acts, 0.5) / 1000;
    state.counters["act_p99_ms"] = percentile(acts, 0.99) / 1000;
    state.counters["act_max_ms"] = percentile(acts, 1) / 1000;
    state.counters["acts_over_budget_pct"] =
      100.0 * double(std::count_if(acts.begin(), acts.end(), [](int t) { return t > ACT_BUDGET_US; })) / double(acts.size());
    for (int at : {60, 300, 600})
      if (rss_mib.count(at))
        state.counters["rss_" + std::to_string(at / 60) + "min_MiB"] = rss_mib[at];
    state.counters["rss_end_MiB"] = rss_mib.rbegin()->second;
    if (rss_mib.count(60) && rss_mib.rbegin()->first > 60)
      state.counters["rss_growth_after_1min_MiB"] = rss_mib.rbegin()->second - rss_mib[60];
    state.counters["rss_MiB_per_min"] = growth_per_minute(rss_mib);
    state.counters["files_end"] = files.rbegin()->second;
    state.counters["files_per_min"] = growth_per_minute(files);
    state.counters["threads_end"] = threads.rbegin()->second;
    state.counters["threads_per_min"] = growth_per_minute(threads);
  }
}
BENCHMARK(soak)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

double median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The free drive's frame of this build against another build of the game (MVU_GAME_BEFORE names its
// program; skipped without), in runs that take turns, at two sizes on SDL's offscreen display: each
// run's median frame, and the fixed part, the frame's time drawn out along the two sizes to zero
// pixels. MVU_FRAME_SECONDS sets a run's game time (20 s unless given), MVU_FRAME_ROUNDS the rounds (3).
void free_drive_frame_against_before(benchmark::State &state)
{
  const char *before = getenv("MVU_GAME_BEFORE");
  if (!before || !*before)
  {
    state.SkipWithError("MVU_GAME_BEFORE names no game program to compare with");
    return;
  }
  struct Size
  {
    const char *name, *resolution;
    double pixels;
  };
  const Size sizes[2] = {{"1024", "1024 x 768", 1024.0 * 768}, {"512", "512 x 384", 512.0 * 384}};
  const std::string games[2] = {MVU_GAME, before};
  const char *const sides[2] = {"ours", "before"};
  const std::string prelude = "SOAK_SECONDS <- " + std::to_string(env_count("MVU_FRAME_SECONDS", 20)) + "\n";
  const int rounds = env_count("MVU_FRAME_ROUNDS", 3);
  std::vector<double> frame_ms[2][2], fixed_ms[2], fixed_ratios;
  for (auto _ : state)
    for (int r = 0; r < rounds; r++)
    {
      double fixed[2] = {};
      for (int k = 0; k < 2; k++)
      {
        const int side = (r + k) % 2; // the side that goes first changes every round
        double ms[2] = {};
        for (int z = 0; z < 2; z++)
        {
          const GameRun run = run_game("soak.nut", prelude, {"-racemode:FreeDrive"}, {}, games[side], sizes[z].resolution);
          std::vector<int> frames;
          for (const std::string &line : run.log)
            if (starts(line, "frames "))
              append_numbers(line, frames);
          if (!passed(run) || frames.empty())
          {
            state.SkipWithError((std::string(sides[side]) + ": the free drive did not pass: " + failure(run)).c_str());
            return;
          }
          ms[z] = percentile(frames, 0.5) / 1000;
          frame_ms[side][z].push_back(ms[z]);
        }
        fixed[side] = (ms[1] * sizes[0].pixels - ms[0] * sizes[1].pixels) / (sizes[0].pixels - sizes[1].pixels);
        fixed_ms[side].push_back(fixed[side]);
      }
      fixed_ratios.push_back(fixed[0] / fixed[1]);
    }
  for (int side = 0; side < 2; side++)
  {
    for (int z = 0; z < 2; z++)
      state.counters[std::string(sides[side]) + "_" + sizes[z].name + "_ms"] = median(frame_ms[side][z]);
    state.counters[std::string(sides[side]) + "_fixed_ms"] = median(fixed_ms[side]);
  }
  state.counters["frame_ratio"] = median(frame_ms[0][0]) / median(frame_ms[1][0]);
  state.counters["fixed_ratio"] = median(fixed_ms[0]) / median(fixed_ms[1]);
  state.counters["round_fixed_ratio"] = median(fixed_ratios);
}
BENCHMARK(free_drive_frame_against_before)->Unit(benchmark::kSecond)->Iterations(1);

// What the start-up (launch to the first menu frame) and the level load open for reading: a traced
// run cut at the script's two memory reads around scene.load. Without strace, the level's files only
// (levels/<name>.bin or the streamed level's folder levels/<name>/) for both.
struct LoadFiles
{
  std::vector<std::filesystem::path> startup, level;
  bool traced = false;
};

LoadFiles level_files(const std::string &name)
{
  LoadFiles load;
  const std::vector<std::string> launcher = open_trace_launcher();
  for (int attempt = 0; attempt < 3 && !launcher.empty() && !load.traced; attempt++) // a traced run fails now and then
  {
    const GameRun run = run_game("startup.nut", "", {}, launcher);
    if (run.exitCode != 0)
      continue;
    load.startup = files_opened_between(run.trace, "/proc/self/statm", demo_folder(), 0);
    load.level = files_opened_between(run.trace, "/proc/self/statm", demo_folder(), 1);
    load.traced = !load.startup.empty() && !load.level.empty();
  }
  if (load.traced)
    return load;
  load.level.clear();
  const std::filesystem::path levels = std::filesystem::path(demo_folder()) / "levels";
  if (std::filesystem::is_directory(levels / name))
    for (const auto &entry : std::filesystem::recursive_directory_iterator(levels / name))
      if (entry.is_regular_file())
        load.level.push_back(entry.path());
  if (std::filesystem::is_regular_file(levels / (name + ".bin")))
    load.level.push_back(levels / (name + ".bin"));
  load.startup = load.level;
  return load;
}

// Reads every file whole; answers the bytes read.
size_t read_all(const std::vector<std::filesystem::path> &files)
{
  size_t bytes = 0;
  std::vector<char> buffer(1 << 16);
  for (const auto &path : files)
  {
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
      continue;
    for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), f)) > 0;)
      bytes += n;
    fclose(f);
  }
  benchmark::DoNotOptimize(buffer.data());
  return bytes;
}

// The median of a few reads of the files, in milliseconds.
double read_ms(const std::vector<std::filesystem::path> &files, size_t &bytes)
{
  std::vector<int> times;
  for (int i = 0; i < 5; i++)
  {
    const int64_t start = monotonic_usec();
    bytes = read_all(files);
    times.push_back(int(monotonic_usec() - start));
  }
  return percentile(times, 0.5) / 1000;
}

// The start-up runs from the launch to the first frame under the main menu, its peer reads the files
// it opened. The level's load proper runs from its loading screen's begin to the end of scene.load (the mode's
// start included); the unload of the level before it is counted apart.
void startup(benchmark::State &state)
{
  static LoadFiles load;
  for (auto _ : state)
  {
    const GameRun run = run_game("startup.nut", "", {});
    long long menu = 0, before = 0, screen = 0, after = 0;
    char level[256] = "";
    for (const std::string &line : run.log)
      if (sscanf(line.c_str(), "menu %lld", &menu) != 1)
        sscanf(line.c_str(), "load %lld %lld %lld %255s", &before, &screen, &after, level);
    if (run.exitCode != 0 || !menu || !after || screen < before || screen > after)
    {
      state.SkipWithError(("the start-up run failed: " + failure(run)).c_str());
      break;
    }
    if (load.level.empty())
      load = level_files(level);
    size_t bytes = 0, startup_bytes = 0;
    const double read = read_ms(load.level, bytes), startup_read = read_ms(load.startup, startup_bytes);
    if (!bytes || !startup_bytes)
    {
      state.SkipWithError("the level's files did not read");
      break;
    }
    state.SetIterationTime(double(menu - run.launchUs) * 1e-6);
    const double load_ms = double(after - screen) / 1000, to_menu_ms = double(menu - run.launchUs) / 1000;
    state.counters["to_menu_ms"] = to_menu_ms;
    state.counters["startup_read_ms"] = startup_read;
    state.counters["startup_files"] = double(load.startup.size());
    state.counters["startup_MiB"] = double(startup_bytes) / (1 << 20);
    state.counters["to_menu_over_read"] = to_menu_ms / startup_read;
    state.counters["level_unload_ms"] = double(screen - before) / 1000;
    state.counters["level_load_ms"] = load_ms;
    state.counters["level_read_ms"] = read;
    state.counters["level_files"] = double(load.level.size());
    state.counters["files_traced"] = load.traced;
    state.counters["level_MiB"] = double(bytes) / (1 << 20);
    state.counters["load_over_read"] = load_ms / read;
  }
}
BENCHMARK(startup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
} // namespace
