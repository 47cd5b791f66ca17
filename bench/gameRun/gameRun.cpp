/*
 * Runs the game as a child process in a temporary folder and gathers what it leaves there.
 * run_game writes the settings and the script into the folder and forks; the child moves there and
 * turns into the launcher or the game. The parent waits, reads the log, output and trace back, and
 * then deletes the folder.
 */
#include "gameRun.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace
{
// A file that cannot be opened gives an empty string, so a run without a trace or log needs no
// special case.
std::string read_text(const std::filesystem::path &path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_text(const std::filesystem::path &path, const std::string &text) { std::ofstream(path, std::ios::binary) << text; }

// The demo's settings with the benchmark's window size.
std::string settings_text(const std::string &resolution)
{
  std::string text = read_text(std::filesystem::path(MVU_DEMO_DATA) / "settings.blk");
  const size_t video = text.find("video{");
  // 6 is the length of "video{", so the resolution lands right behind the brace. Without such a
  // block the settings stay as they are.
  if (video != std::string::npos)
    text.insert(video + 6, "\n  resolution:t=\"" + resolution + "\"");
  return text;
}
} // namespace

int64_t monotonic_usec()
{
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

const char *demo_folder() { return MVU_DEMO_DATA; }

std::vector<std::string> virtual_screen_launcher()
{
  const char *const xvfb_run = "/usr/bin/xvfb-run";
  if (access(xvfb_run, X_OK) != 0)
    return {};
  // env sets the video driver for the child again, overriding the "offscreen" default that
  // run_game puts in the environment.
  return {"/usr/bin/env", "SDL_VIDEODRIVER=x11", xvfb_run, "-a", "-s", "-screen 0 1920x1080x24"};
}

GameRun run_game(const std::string &script, const std::string &prelude, const std::vector<std::string> &options,
  const std::vector<std::string> &launcher, const std::string &game, const std::string &resolution)
{
  GameRun run;
  char folder_name[] = "/tmp/mvuGameRunXXXXXX";
  if (!mkdtemp(folder_name))
    return run;
  const std::filesystem::path folder(folder_name);
  write_text(folder / "settings.blk", settings_text(resolution));
  write_text(folder / script, prelude + read_text(std::filesystem::path(MVU_BENCH_SCRIPTS) / script));

  std::vector<std::string> args = launcher;
  args.insert(args.end(), {game.empty() ? std::string(MVU_GAME) : game, "-dev", "-quiet", "-frames:1000000000", std::string("-addpath:") + MVU_DEMO_DATA,
    "-autotest:" + script, "-autotest-log:log.txt"});
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char *> argv;
  // The pointers refer into the strings of args, which must not change from here until execv.
  for (std::string &a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);

  // The final 0 keeps a value the environment already has.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  const std::string output_path = (folder / "output.txt").string();
  run.launchUs = monotonic_usec();
  const pid_t child = fork();
  if (child == 0)
  {
    // The output path is absolute, so it still holds after chdir. Standard error joins standard
    // output in the same file.
    if (chdir(folder_name) != 0 || !freopen(output_path.c_str(), "w", stdout) || dup2(fileno(stdout), 2) < 0)
      _exit(127);
    execv(argv[0], argv.data());
    // Reached only when execv fails; _exit leaves the parent's copied stdio buffers unflushed.
    _exit(127);
  }
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
    run.exitCode = WEXITSTATUS(status);
  std::istringstream log(read_text(folder / "log.txt"));
  for (std::string line; std::getline(log, line);)
    run.log.push_back(line);
  run.output = read_text(output_path);
  run.trace = read_text(folder / "trace.txt");
  std::filesystem::remove_all(folder);
  return run;
}
