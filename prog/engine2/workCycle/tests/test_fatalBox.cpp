/*
 * Checks the fatal error box by capturing the text it writes to standard error and counting how
 * often a registered module is terminated. The fixture initialises that module before each test
 * and removes it afterwards, so the global list and flags do not leak into the next test. Two
 * further tests check the random generator's steps and the noise tables filled when it is seeded.
 */
#include <workCycle/mvu_fatalBox.h>
#include <workCycle/mvu_mainWindow.h>
#include <workCycle/mvu_startupModules.h>
#include <debug/mvu_fatal.h>
#include <gtest/gtest.h>
#include <math/mvu_noise.h>
#include <testing/mvu_captureStderr.h>
#include <testing/mvu_fileText.h>
#include <string>
#include <thread>

namespace
{
using mvu::file_text;
struct TermCounter final : StartupModule
{
  TermCounter() : StartupModule(1, 1) {}
  const char *getModuleName() override { return "counter"; }
  void init() override {}
  void term() override
  {
    terms++;
    if (fatalInTerm)
      fatal_error("second fatal error");
  }
  int terms = 0;
  bool fatalInTerm = false;
};

class FatalBox : public ::testing::Test
{
protected:
  void SetUp() override
  {
    register_startup_module(&module);
    // A termination pass skips modules that were not initialised, so without this the counts would
    // stay 0.
    init_startup_modules(1);
    fatal_box_quiet = false;
  }
  void TearDown() override
  {
    module.forceTerm();
    // The list holds a pointer to this fixture's member, which is about to be destroyed.
    unregister_startup_module(&module);
    windowed = false;
    fatal_box_quiet = false;
  }
  std::string box(const char *message)
  {
    mvu::StderrCapture capture;
    fatal_error_box("FATAL ERROR", message, "the stack");
    return capture.text();
  }
  TermCounter module;
};

} // namespace

TEST_F(FatalBox, FullScreenTerminatesTheModulesFirstWindowedDoesNot)
{
  windowed = true;
  EXPECT_EQ(box("boom"), "FATAL ERROR\nboom\nthe stack\n");
  EXPECT_EQ(module.terms, 0);
  // The module is still initialised from the windowed half, so this box can terminate it once.
  windowed = false;
  box("boom");
  EXPECT_EQ(module.terms, 1);
}

TEST_F(FatalBox, QuietShowsNothing)
{
  fatal_box_quiet = true;
  EXPECT_EQ(box("boom"), "");
  EXPECT_EQ(module.terms, 0);
}

TEST_F(FatalBox, LongTextIsCutAndStillShown)
{
  // The 8192-byte buffer keeps 8191 characters and the terminator, so the separator and the stack
  // are cut off. The last newline comes from the box itself.
  std::string message(9000, 'x');
  std::string shown = box(message.c_str());
  EXPECT_EQ(shown, "FATAL ERROR\n" + std::string(8191, 'x') + "\n");
}

TEST_F(FatalBox, AnotherThreadNeverRunsTheTerminationPass)
{
  std::string shown;
  mvu::StderrCapture capture;
  // Full-screen mode is in force here, so only the thread check prevents the pass. Joining first
  // makes the captured text complete.
  std::thread([] { fatal_error_box("FATAL ERROR", "from a polling thread", ""); }).join();
  shown = capture.text();
  EXPECT_EQ(shown, "FATAL ERROR\nfrom a polling thread\n\n");
  EXPECT_EQ(module.terms, 0);
}

TEST_F(FatalBox, FatalErrorDuringTheTerminationPassKeepsTheFirstReport)
{
  module.fatalInTerm = true;
  // The statement runs in a child process, so its exit and its installed hook do not affect this
  // one.
  EXPECT_EXIT(
    {
      set_fatal_display_hook(fatal_error_box);
      fatal_error("first fatal error");
    },
    ::testing::ExitedWithCode(1), "second fatal error");
  // Otherwise the forced termination in TearDown would raise the fatal error here.
  module.fatalInTerm = false;
  EXPECT_NE(file_text("fatalerr").find("first fatal error"), std::string::npos);
  EXPECT_EQ(file_text("fatalerr").find("second fatal error"), std::string::npos);
}

TEST(RandomState, StepsAsTheLinearCongruentialGenerator)
{
  random_seed = 0;
  // From seed 0 the state becomes 12345, which is below 65536, so the first result is 0.
  EXPECT_EQ(engine_rand(), int((12345u >> 16) & 0x7FFF));
  EXPECT_EQ(random_seed, 12345u);
  uint32_t next = 12345u * 1103515245u + 12345u;
  EXPECT_EQ(engine_rand(), int((next >> 16) & 0x7FFF));
  init_random_seed();
  init_early_startup();
}

// The noise tables are ready once the generator is seeded: values worked out by hand from the start-up
// seed 0x42C5FFB1 through the table-filling draws and Perlin's interpolation.
TEST(RandomState, SeedingAlsoFillsTheStartUpNoiseTables)
{
  // The seed comes from the tick counter, yet fixed values are expected below: the tables must not
  // depend on it.
  init_random_seed();
  const int perm[8] = {243, 244, 135, 66, 25, 14, 202, 246};
  for (int n = 0; n < 8; n++)
    EXPECT_EQ(noise_perm(n), perm[n]) << n;
  struct
  {
    float x, noise;
  } cases[] = {{0.5f, -0.0322265625f}, {0.25f, 0.021148681640625f}, {1.75f, -0.072235107421875f}, {3.0f, 0.0f}};
  // Gradient noise is zero at whole numbers, hence 0 at 3.0; the other inputs test the
  // interpolation between them.
  for (const auto &c : cases)
    EXPECT_FLOAT_EQ(noise1(c.x), c.noise) << c.x;
}
