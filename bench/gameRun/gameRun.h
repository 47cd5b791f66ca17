// Runs the built game as a child process, headless, on the demo data with an autotest script, in a
// fresh folder of its own at 1280x720, and hands back its exit code and the script's log.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>

struct GameRun
{
  int exitCode = -1; // -1: not started or killed by a signal
  int64_t launchUs = 0; // the monotonic clock just before the launch
  std::vector<std::string> log;
  std::string output; // the game's standard output and error, for reports of a failed run
  std::string trace; // what the launcher wrote to "trace.txt" in the run's folder (empty without)
};

// The monotonic clock in microseconds, the same the script's autotest.clockUs reads.
int64_t monotonic_usec();
// script: a file of this folder; prelude: text put in front of it (settings of the script);
// launcher: a program and its arguments that run the game (none when empty), in the run's folder;
// game: the program to run (the built game when empty); resolution: the settings' window size.
GameRun run_game(const std::string &script, const std::string &prelude, const std::vector<std::string> &options,
  const std::vector<std::string> &launcher = {}, const std::string &game = {},
  const std::string &resolution = "1280 x 720");
// A launcher that runs the game on a virtual X server's screen larger than 1280x720 (SDL's offscreen
// display is 1024x768, and a window's back buffer is held to its display); empty without xvfb-run.
std::vector<std::string> virtual_screen_launcher();
// The demo data folder the game runs on.
const char *demo_folder();
