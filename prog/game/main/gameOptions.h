// The command line of the game: an option begins with '-' or '/' and the rest is compared without
// regard to case. The entry scans the arguments for each of its switches; these are those scans.
// "frames:N" (or a bare number N) ends a run after N presented frames: headless runs use it.
#pragma once

struct CommandLine
{
  int argc;
  char **argv;
};

// True when some argument is the option (prefix required: the bare word is no option).
bool has_option(const CommandLine &cmd, const char *name);
// "noeh" or "debug": no crash filter.
bool no_crash_filter(const CommandLine &cmd);
// "log" 3, "logwarn" 2, "logerr" 1, "nolog" 0; the last given counts; 1 when none is.
int log_level_option(const CommandLine &cmd);
// The SSE flag of the processor detection: detected, unless the last of "sse" and "nosse" is "nosse"
// ("sse" switches on nothing the processor lacks).
bool sse_option(const CommandLine &cmd, bool detected);
// The argument after the last "hotkey..." (its first 6 characters, any case, prefix optional) that is not
// the last argument; "config/hotkey.blk" when there is none.
const char *hotkey_file_option(const CommandLine &cmd);
// The folders given after "addpath:", in command-line order. An empty one is dropped: it would make the
// file system's root a search folder, open to the game's writes and deletes.
int addpath_options(const CommandLine &cmd, const char **folders, int max_folders);
// The frame count of "frames:N" or a bare number; 0 when none (run until the window closes).
long frames_option(const CommandLine &cmd);
// The game mode of "racemode:NAME" in place of the one settings.blk names (the last given counts);
// null when none is given. Runs that skip the demo's menu name its drive this way.
const char *race_mode_option(const CommandLine &cmd);
