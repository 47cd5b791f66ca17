// Option scans of the command line.
#include "gameOptions.h"

#include <stdlib.h>
#include <strings.h>

namespace
{
// Gives the text behind one prefix character, or null for a bare word. Only one character is
// dropped: "-log" gives "log", but "--log" gives "-log", which matches no option. A lone "-" gives
// an empty string, not null.
const char *option_text(const char *arg) { return (arg[0] == '-' || arg[0] == '/') ? arg + 1 : nullptr; }
} // namespace

bool has_option(const CommandLine &cmd, const char *name)
{
  for (int i = 1; i < cmd.argc; i++)
    if (const char *option = option_text(cmd.argv[i]); option && !strcasecmp(option, name))
      return true;
  return false;
}

bool no_crash_filter(const CommandLine &cmd) { return has_option(cmd, "noeh") || has_option(cmd, "debug"); }

int log_level_option(const CommandLine &cmd)
{
  // Whole words are compared, so "logerr" does not match the "log" entry and the table's order is
  // free.
  static const struct
  {
    const char *name;
    int level;
  } levels[] = {{"log", 3}, {"logwarn", 2}, {"logerr", 1}, {"nolog", 0}};
  int level = 1;
  for (int i = 1; i < cmd.argc; i++)
    if (const char *option = option_text(cmd.argv[i]))
      for (const auto &l : levels)
        if (!strcasecmp(option, l.name))
          level = l.level;
  return level;
}

bool sse_option(const CommandLine &cmd, bool detected)
{
  bool on = detected;
  for (int i = 1; i < cmd.argc; i++)
    if (const char *option = option_text(cmd.argv[i]))
    {
      // Each match overwrites the one before: with SSE detected, "-nosse -sse" goes false, then
      // true again.
      if (!strcasecmp(option, "nosse"))
        on = false;
      else if (!strcasecmp(option, "sse"))
        on = detected;
    }
  return on;
}

const char *hotkey_file_option(const CommandLine &cmd)
{
  const char *file = "config/hotkey.blk";
  for (int i = 1; i < cmd.argc; i++)
  {
    const char *word = option_text(cmd.argv[i]) ? cmd.argv[i] + 1 : cmd.argv[i];
    // The increment consumes the file name, so it is not tested as a switch itself: in "-hotkey
    // hotkey2.blk" the second word is only a value.
    if (!strncasecmp(word, "hotkey", 6) && i + 1 < cmd.argc)
      file = cmd.argv[++i];
  }
  return file;
}

int addpath_options(const CommandLine &cmd, const char **folders, int max_folders)
{
  int count = 0;
  // The character at 8 is read only after the eight of "addpath:" matched, so it is at worst the
  // terminator. The results point into argv and own nothing.
  for (int i = 1; i < cmd.argc && count < max_folders; i++)
    if (const char *option = option_text(cmd.argv[i]); option && !strncasecmp(option, "addpath:", 8) && option[8])
      folders[count++] = option + 8;
  return count;
}

long frames_option(const CommandLine &cmd)
{
  long frames = 0;
  for (int i = 1; i < cmd.argc; i++)
  {
    const char *option = option_text(cmd.argv[i]);
    // A later "frames:0" cancels an earlier count, while a bare word counts only when its number
    // is positive. "-5" has a prefix, so it is neither.
    if (option && !strncasecmp(option, "frames:", 7))
      frames = strtol(option + 7, nullptr, 10);
    else if (!option && strtol(cmd.argv[i], nullptr, 10) > 0)
      frames = strtol(cmd.argv[i], nullptr, 10);
  }
  return frames;
}

const char *race_mode_option(const CommandLine &cmd)
{
  const char *mode = nullptr;
  for (int i = 1; i < cmd.argc; i++)
    if (const char *option = option_text(cmd.argv[i]); option && !strncasecmp(option, "racemode:", 9) && option[9])
      mode = option + 9;
  return mode;
}
