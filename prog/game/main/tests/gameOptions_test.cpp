// The option scans of the command line and the search folders they register.
#include <gameOptions.h>
#include <processSetup.h>

#include <osApiWrappers/mvu_basePath.h>
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Owns the words and an argv of pointers into them. A CommandLine from cmd() points into the same
// object, so it holds only while the Args lives; a copy's argv would still point at the original's
// words.
struct Args
{
  explicit Args(std::vector<std::string> words) : text(std::move(words))
  {
    // The program's name goes in before the pointers are taken: inserting moves the strings, and
    // short ones may keep their characters inside the string object, so earlier pointers would go
    // stale.
    text.insert(text.begin(), "Kestrovan2");
    for (std::string &w : text)
      argv.push_back(w.data());
  }
  CommandLine cmd() { return {int(argv.size()), argv.data()}; }
  std::vector<std::string> text;
  std::vector<char *> argv;
};
} // namespace

TEST(GameOptions, SwitchesNeedTheirPrefixAndIgnoreCase)
{
  // An option matches as a whole word, so -devx is not dev. -noeh and -debug both switch the crash
  // filter off.
  const struct
  {
    std::vector<std::string> args;
    bool dev, noFilter, quiet;
  } cases[] = {
    {{"-DEV"}, true, false, false},
    {{"/dev"}, true, false, false},
    {{"-Dev"}, true, false, false},
    {{"dev"}, false, false, false},
    {{"-devx"}, false, false, false},
    {{"-noeh"}, false, true, false},
    {{"-debug"}, false, true, false},
    {{"/DEBUG", "-Quiet"}, false, true, true},
    {{"quiet"}, false, false, false},
  };
  for (const auto &c : cases)
  {
    Args a(c.args);
    SCOPED_TRACE(a.text[1]);
    EXPECT_EQ(has_option(a.cmd(), "dev"), c.dev);
    EXPECT_EQ(no_crash_filter(a.cmd()), c.noFilter);
    EXPECT_EQ(has_option(a.cmd(), "quiet"), c.quiet);
  }
}

TEST(GameOptions, HotkeyFile)
{
  // The option matches by its start, with or without a prefix: -hotkeys does, -hotke does not. The
  // last one followed by an argument wins, so a trailing -hotkey leaves a.blk in place.
  const struct
  {
    std::vector<std::string> args;
    const char *file;
  } cases[] = {
    {{}, "config/hotkey.blk"},
    {{"hotkey", "my.blk"}, "my.blk"},
    {{"-hotkey", "my.blk"}, "my.blk"},
    {{"/HOTKEY", "my.blk"}, "my.blk"},
    {{"-hotkeys", "x.blk"}, "x.blk"},
    {{"-hotkey"}, "config/hotkey.blk"},
    {{"-hotkey", "a.blk", "-hotkey", "b.blk"}, "b.blk"},
    {{"-hotkey", "a.blk", "-hotkey"}, "a.blk"},
    {{"-hotkey", "-hotkey"}, "-hotkey"}, // the next argument is the file, whatever it looks like
    {{"-hotke", "x.blk"}, "config/hotkey.blk"},
  };
  for (const auto &c : cases)
  {
    Args a(c.args);
    EXPECT_STREQ(hotkey_file_option(a.cmd()), c.file) << testing::PrintToString(c.args);
  }
}

TEST(GameOptions, LogLevelsAndFrames)
{
  // The last log option decides, so -nolog -log gives 3; without one the level is 1, the same as
  // for -logerr. A bare number is a frame count too: 45 works as -frames:45 would.
  const struct
  {
    std::vector<std::string> args;
    int level;
    long frames;
  } cases[] = {
    {{}, 1, 0},
    {{"-log"}, 3, 0},
    {{"-logwarn"}, 2, 0},
    {{"-logerr"}, 1, 0},
    {{"/NOLOG"}, 0, 0},
    {{"-nolog", "-log"}, 3, 0},
    {{"-frames:30"}, 1, 30},
    {{"45"}, 1, 45},
    {{"-frames:7", "-quiet"}, 1, 7},
  };
  for (const auto &c : cases)
  {
    Args a(c.args);
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(log_level_option(a.cmd()), c.level);
    EXPECT_EQ(frames_option(a.cmd()), c.frames);
  }
}

TEST(GameOptions, NosseSwitchesOffTheDetectedSseAndTheLastOptionCounts)
{
  // The options can take SSE away but not add it: -sse undoes an earlier -nosse, yet does not turn
  // on what was not detected.
  const struct
  {
    std::vector<std::string> args;
    bool detected, sse;
  } cases[] = {
    {{}, true, true},
    {{}, false, false},
    {{"-nosse"}, true, false},
    {{"/NOSSE", "-sse"}, true, true},
    {{"-sse", "-nosse"}, true, false},
    {{"-sse"}, false, false},
    {{"nosse"}, true, true},
  };
  for (const auto &c : cases)
  {
    Args a(c.args);
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(sse_option(a.cmd(), c.detected), c.sse);
  }
}

TEST(GameOptions, AddpathFoldersInOrderAndEmptyOnesDropped)
{
  Args a({"-addpath:data", "/ADDPATH:more/", "-addpath:", "addpath:bare", "-addpath:x\\"});
  const char *folders[16];
  // Two of the five words drop out, one for having no folder and one for having no prefix. This is
  // an assert because the reads below need three filled entries.
  ASSERT_EQ(addpath_options(a.cmd(), folders, 16), 3);
  EXPECT_STREQ(folders[0], "data");
  EXPECT_STREQ(folders[1], "more/");
  EXPECT_STREQ(folders[2], "x\\");
}

TEST(GameOptions, RaceModeTheLastGivenAndNoneWhenEmpty)
{
  const struct
  {
    std::vector<std::string> args;
    const char *mode;
  } cases[] = {
    {{}, nullptr},
    {{"-racemode:FreeDrive"}, "FreeDrive"},
    {{"/RACEMODE:Race", "-racemode:FreeDrive"}, "FreeDrive"},
    {{"-racemode:"}, nullptr},
    {{"racemode:FreeDrive"}, nullptr},
  };
  for (const auto &c : cases)
  {
    Args a(c.args);
    const char *mode = race_mode_option(a.cmd());
    // Null becomes "(none)" on both sides, so a missing mode matches nothing but a missing mode.
    EXPECT_STREQ(mode ? mode : "(none)", c.mode ? c.mode : "(none)") << testing::PrintToString(c.args);
  }
}

// Registering changes the process's search folders: one case, in a process of its own. Each folder
// holds a file of its own name, so what is found tells what was registered.
TEST(SearchFolders, WorkingFolderThenAddpathsOnceEachAtMostSixteen)
{
  std::vector<std::string> args = {"-addpath:data", "-addpath:data/", "-addpath:data\\", "-addpath:"};
  // Twenty folders are more than the places there are, so the last of them try the limit.
  for (int i = 0; i < 20; i++)
  {
    std::string folder = "f" + std::to_string(i);
    std::filesystem::create_directory(folder);
    std::ofstream(folder + "/in_" + folder) << "x";
    args.push_back("-addpath:" + folder);
  }
  std::filesystem::create_directory("data");
  std::ofstream("data/in_data") << "x";
  std::ofstream("in_cwd") << "x";
  // The list must be complete by now, as Args works on a copy of it.
  Args a(args);
  register_search_folders(a.cmd());
  EXPECT_TRUE(find_file_in_base_paths("in_cwd"));
  EXPECT_TRUE(find_file_in_base_paths("in_data"));
  // The working folder, data and f0..f13 fill the 16 places: data given three ways takes one.
  for (int i = 0; i < 20; i++)
    EXPECT_EQ(find_file_in_base_paths(("in_f" + std::to_string(i)).c_str()) != nullptr, i <= 13) << i;
  // The empty addpath did not make the root a search folder.
  EXPECT_FALSE(find_file_in_base_paths("etc/passwd"));
}
