/*
 * Exercises the fatal path from both of its ends. Where the process really ends, a death-test
 * child raises the error and the parent checks its exit code, its standard error and the files it
 * left; hooks, callbacks and locations set in the child do not reach the parent. Where just the
 * text matters, the error is thrown as mvu::FatalError and caught in the same process. That second
 * way depends on the report state being reset while the exception unwinds, which the later tests
 * check too.
 */
#include "fatal_files.h"
#include <debug/mvu_fatal.h>
#include <testing/mvu_testing.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <algorithm>
#include <thread>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Death tests here check files the child wrote in the working folder; each test has a folder of
// its own, since ctest runs the tests of this program side by side.
class FatalReport : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string folder = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    mkdir(folder.c_str(), 0755);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    // A report left by an earlier run could otherwise pass for the one under test.
    unlink("fatalerr");
  }
  void TearDown() override { ASSERT_EQ(chdir(".."), 0); }
};

TEST_F(FatalReport, FileHoldsLocationMessageAndCallStack)
{
  EXPECT_EXIT(
    {
      set_fatal_location("../../prog/game/main.cpp", 42);
      fatal_error("cannot open %s (%d)", "level.blk", 7);
    },
    ExitedWithCode(1), "");
  std::string text = read_file("fatalerr");
  // The leading "../../" is stripped from the location, and the message starts on an indented line
  // of its own.
  EXPECT_THAT(text, StartsWith("prog/game/main.cpp,42:\n    cannot open level.blk (7)\nCall stack ("));
  EXPECT_THAT(text, HasSubstr(" frames):\n  0x"));
}

TEST_F(FatalReport, ExitCodes)
{
  EXPECT_EXIT(fatal_error("one"), ExitedWithCode(1), "");
  // -1 reaches the parent as its low byte.
  EXPECT_EXIT(fatal_error_no_callbacks("lowest layer"), ExitedWithCode(255), "");
  EXPECT_THAT(read_file("fatalerr"), HasSubstr(":\n    lowest layer\n"));
  // A plain exit passes its code through without making a report.
  EXPECT_EXIT(exit_program(2), ExitedWithCode(2), "");
}

TEST_F(FatalReport, ExitDeletesRunningMarker)
{
  write_file("running", "1");
  ASSERT_TRUE(file_exists("running"));
  EXPECT_EXIT(exit_program(0), ExitedWithCode(0), "");
  EXPECT_FALSE(file_exists("running"));
  // The first child has removed the marker, so the second one needs a new one.
  write_file("running", "1");
  EXPECT_EXIT(fatal_error("x"), ExitedWithCode(1), "");
  EXPECT_FALSE(file_exists("running"));
}

TEST_F(FatalReport, PreExitCallbacksRunLastFirstExceptForTheLowestLayer)
{
  // Runs inside the child, so the callbacks registered for one case do not pile up for the next.
  auto run_with_callbacks = [](auto end) {
    add_pre_exit_callback([] { fprintf(stderr, "[first]"); });
    add_pre_exit_callback([] { fprintf(stderr, "[second]"); });
    end();
  };
  EXPECT_EXIT(run_with_callbacks([] { exit_program(3); }), ExitedWithCode(3), "^\\[second\\]\\[first\\]$");
  EXPECT_EXIT(run_with_callbacks([] { fatal_error("x"); }), ExitedWithCode(1), "\\[second\\]\\[first\\]");
  // The code -1 makes exit_program skip the callbacks, so no bracket may appear.
  EXPECT_EXIT(run_with_callbacks([] { fatal_error_no_callbacks("x"); }), ExitedWithCode(255), testing::Not(testing::HasSubstr("[")));
}

TEST_F(FatalReport, DisplayHookGetsCaptionMessageAndStack)
{
  EXPECT_EXIT(
    {
      set_fatal_display_hook([](const char *caption, const char *message, const char *stack) {
        // Seventeen characters reach exactly to " fr" when the frame count has two digits: 12 for
        // "Call stack (", 2 for the number and 3 for " fr".
        fprintf(stderr, "[%s][%s][%.17s]", caption, message, stack);
      });
      set_fatal_location("hook.cpp", 3);
      fatal_error("shown");
    },
    ExitedWithCode(1), "\\[FATAL ERROR\\]\\[hook.cpp,3:\n    shown\\]\\[Call stack \\([0-9]+ fr\\]");
}

TEST_F(FatalReport, NoLocationSetGivesUnknownAndZero)
{
  // A fresh process: the location is still the one the program starts with.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(fatal_error("first"), ExitedWithCode(1), "");
  EXPECT_THAT(read_file("fatalerr"), StartsWith("<unknown>,0:\n    first\n"));
  // The style is a global flag, so it is put back for the tests that follow.
  GTEST_FLAG_SET(death_test_style, "fast");
}

TEST_F(FatalReport, MissingFileStillReachesDisplayHook)
{
  mkdir("fatalerr", 0755); // a folder of that name: the file cannot be created
  // unlink does not remove a folder, and the exclusive create refuses a name that exists. The
  // report then goes to standard error before the hook runs; the angle brackets mark the copy that
  // came from the hook.
  EXPECT_EXIT(
    {
      set_fatal_display_hook([](const char *, const char *message, const char *) { fprintf(stderr, "<%s>", message); });
      set_fatal_location("f.cpp", 1);
      fatal_error("still shown");
    },
    ExitedWithCode(1), "<f.cpp,1:\n    still shown>");
  rmdir("fatalerr");
}

TEST_F(FatalReport, UnwritableFileSendsTheReportToStandardError)
{
  mkdir("fatalerr", 0755); // no display hook either, as with "quiet"
  EXPECT_EXIT(
    {
      set_fatal_location("q.cpp", 2);
      fatal_error("not lost");
    },
    ExitedWithCode(1), "q.cpp,2:\n    not lost\nCall stack \\(");
  rmdir("fatalerr");
}

TEST_F(FatalReport, PlantedLinkIsReplacedNotFollowed)
{
  write_file("elsewhere", "keep me");
  // One link has a target that could be overwritten, the other points into a folder that does not
  // exist.
  for (const char *target : {"elsewhere", "missing/target"})
  {
    ASSERT_EQ(symlink(target, "fatalerr"), 0) << target;
    EXPECT_EXIT(
      {
        set_fatal_location("l.cpp", 3);
        fatal_error("here");
      },
      ExitedWithCode(1), "");
    struct stat info;
    // lstat looks at the name itself, where stat would follow a link and report on its target.
    ASSERT_EQ(lstat("fatalerr", &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode)) << target;
    EXPECT_THAT(read_file("fatalerr"), StartsWith("l.cpp,3:\n    here\nCall stack ("));
    EXPECT_EQ(read_file("elsewhere"), "keep me");
    // symlink fails on a name that is taken, so the report is removed before the next round.
    unlink("fatalerr");
  }
  EXPECT_FALSE(file_exists("missing"));
}

TEST_F(FatalReport, FatalInsideFatalKeepsFirstReport)
{
  EXPECT_EXIT(
    {
      set_fatal_display_hook([](const char *, const char *, const char *) {
        // The first message is already composed and written to the file when the hook runs, so a
        // new location cannot alter it. The nested report prints its bare text without a location,
        // so the match below comes from "second".
        set_fatal_location("hook.cpp", 9);
        fatal_error("second");
      });
      set_fatal_location("site.cpp", 5);
      fatal_error("first");
    },
    ExitedWithCode(1), "fatal error while reporting a fatal error:\nhook.cpp,9:|second");
  std::string text = read_file("fatalerr");
  EXPECT_THAT(text, StartsWith("site.cpp,5:\n    first\nCall stack"));
  EXPECT_THAT(text, ::testing::Not(HasSubstr("second")));
}

TEST_F(FatalReport, NestedNoCallbacksKeepsTheFirstExitCode)
{
  EXPECT_EXIT(
    {
      set_fatal_display_hook([](const char *, const char *, const char *) { fatal_error("second"); });
      fatal_error_no_callbacks("first");
    },
    ExitedWithCode(255), "second");
}

struct LocationCase
{
  const char *file;
  int line;
  const char *prefix;
};

class FatalLocation : public ::testing::TestWithParam<LocationCase>
{
};

TEST_P(FatalLocation, PrefixesTheMessage)
{
  // A known earlier location shows whether a refused one left both the file and the line
  // untouched.
  set_fatal_location("previous.cpp", 11);
  set_fatal_location(GetParam().file, GetParam().line);
  std::string text = mvu::fatal_text_of([] { fatal_error("msg"); });
  EXPECT_EQ(text, std::string(GetParam().prefix) + ":\n    msg");
}

INSTANTIATE_TEST_SUITE_P(Cases, FatalLocation,
  ::testing::Values(LocationCase{"a/b.cpp", 10, "a/b.cpp,10"}, LocationCase{"../../x/y.cpp", 0, "x/y.cpp,0"},
    LocationCase{"./\\.\\z.cpp", 7, "z.cpp,7"}, LocationCase{"c.cpp", -1, "previous.cpp,11"},
    LocationCase{nullptr, 5, "previous.cpp,11"}));

TEST(FatalThrow, CarriesFullTextAndExitCode)
{
  int code = 0;
  std::string text = mvu::fatal_text_of(
    [] {
      set_fatal_location("t.cpp", 1);
      fatal_error_no_callbacks("value %d", 5);
    },
    &code);
  EXPECT_EQ(text, "t.cpp,1:\n    value 5");
  // The handler gets the code as it was given, before the system cuts it to a byte.
  EXPECT_EQ(code, -1);
}

TEST(FatalThrow, ReportAfterAThrownOneStartsAfresh)
{
  mvu::FatalThrowScope scope;
  EXPECT_THROW(MVU_FATAL("x %d", 1), mvu::FatalError);
  // Works only because unwinding the first throw cleared both reporting flags; otherwise this call
  // would count as a nested error and end the process.
  EXPECT_THROW(MVU_FATAL("y"), mvu::FatalError);
}

TEST(FatalThrow, MacroNamesThisSourceUnit)
{
  std::string text = mvu::fatal_text_of([] { MVU_FATAL("here"); });
  EXPECT_THAT(text, StartsWith("baseUtil/tests/test_fatal_report,"));
  EXPECT_THAT(text, ::testing::EndsWith(":\n    here"));
}

// The unit is the path below the engine (or program) folder without its extension, however the build names the file.
TEST(FatalThrow, SourceUnitOfEveryFormOfPath)
{
  // With several "prog" folders the last one counts, and "myprog" is not taken for one. A path
  // without such a folder keeps its last folder and the file name, and a bare name stands alone.
  struct Case
  {
    const char *path, *unit;
  } cases[] = {
    {"/home/builder/kestrovan/prog/engine2/ioSys/fileIo.cpp", "ioSys/fileIo"},
    {"../../prog/engine2/drv/drvDX9/drvDraw.cpp", "drv/drvDX9/drvDraw"},
    {"prog/engine2/mesh/mesh.cpp", "mesh/mesh"},
    {"/srv/prog/x/prog/game/main/main.cpp", "game/main/main"},
    {"C:\\src\\prog\\engine2\\math\\math3d.cpp", "math/math3d"},
    {"/elsewhere/tools/dds/ddsWriter.cpp", "dds/ddsWriter"},
    {"/opt/myprog/engine2/a.cpp", "engine2/a"},
    {"unit.h", "unit"},
  };
  for (const Case &c : cases)
  {
    int start = mvu::source_unit_start(c.path), length = mvu::source_unit_length(c.path);
    std::string unit(c.path + start, size_t(length));
    // The unit is a slice of the original path, so backslashes are still in it and are evened out
    // just for the comparison.
    std::replace(unit.begin(), unit.end(), '\\', '/');
    EXPECT_EQ(unit, c.unit) << c.path;
  }
  // Also proves that the length can be computed at compile time: "ioSys/zlibIo" has 12 characters.
  static_assert(mvu::source_unit_length("/a/prog/engine2/ioSys/zlibIo.cpp") == 12);
}

TEST(FatalThrow, LongMessageIsCutToTheBuffer)
{
  std::string big(10000, 'x');
  std::string text = mvu::fatal_text_of([&] {
    set_fatal_location("l.cpp", 1);
    fatal_error("%s", big.c_str());
  });
  // The location line counts towards the 4095 characters, so the message itself is cut a little
  // earlier.
  EXPECT_EQ(text.size(), 4095u);
  EXPECT_THAT(text, StartsWith("l.cpp,1:\n    xxx"));
}

TEST(FatalThrow, ReportsOnTwoThreadsDoNotMix)
{
  // One scope on the main thread serves both threads, since the fatal handler is a single global.
  mvu::FatalThrowScope scope;
  std::string texts[2];
  auto raise = [&](int i) {
    // Both threads compose into the same static buffer, so many rounds are run to give an overlap
    // the chance to show. A thread has to find its own number and round in the text it catches.
    for (int n = 0; n < 200; n++)
      try
      {
        fatal_error("thread %d report %d", i, n);
      }
      catch (const mvu::FatalError &e)
      {
        std::string text = e.what();
        // Each thread writes only its own element, and the main thread reads them after both
        // joins, so no lock is needed. An empty string means that no foreign text was seen.
        if (text.find("thread " + std::to_string(i) + " report " + std::to_string(n)) == std::string::npos)
          texts[i] = text;
      }
  };
  std::thread a(raise, 0), b(raise, 1);
  a.join();
  b.join();
  EXPECT_EQ(texts[0], "");
  EXPECT_EQ(texts[1], "");
}
