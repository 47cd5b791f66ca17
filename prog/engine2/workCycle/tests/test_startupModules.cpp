/*
 * Checks the list of start-up modules: its order, the passes that initialise and terminate by flag
 * mask, and the flag raised during a full start. Test modules write their init and term calls into
 * one shared trace, so order is checked by comparing lists of strings. A module's state goes from
 * 0 to -1 while init runs and to 1 after it, and termination brings it back to 0.
 */
#include <workCycle/mvu_startupModules.h>
#include <osApiWrappers/mvu_loadProgress.h>
#include <gtest/gtest.h>
#include <thread>
#include <string>
#include <vector>

namespace
{
// Shared by all the modules and cleared before each test of the fixture.
std::vector<std::string> trace;

struct TestModule final : StartupModule
{
  TestModule(const char *n, int priority, int flags = 1) : StartupModule(priority, flags), name(n) {}
  const char *getModuleName() override { return name; }
  void init() override
  {
    trace.push_back(std::string("init ") + name);
    stateDuringInit = state;
    startingDuringInit = startup_modules_starting();
    if (onInit)
      onInit();
  }
  void term() override { trace.push_back(std::string("term ") + name); }
  // Only the pointer is kept, so the text must outlive the module; the tests pass literals.
  const char *name;
  // 9 is none of the states -1, 0 and 1, so it shows that init has not run.
  int stateDuringInit = 9;
  bool startingDuringInit = false;
  // A plain function pointer takes only lambdas without captures, so whatever they touch must be
  // static.
  void (*onInit)() = nullptr;
};

class StartupModules : public ::testing::Test
{
protected:
  void SetUp() override { trace.clear(); }
  void TearDown() override
  {
    while (startup_module_count())
      unregister_startup_module(get_startup_module(0));
    load_progress_cb = nullptr;
  }
  static std::vector<std::string> names()
  {
    std::vector<std::string> out;
    for (int i = 0; i < startup_module_count(); i++)
      out.push_back(get_startup_module(i)->getModuleName());
    return out;
  }
};
} // namespace

TEST_F(StartupModules, OrderedByPriorityWithTiesInRegistrationOrder)
{
  TestModule a("100a", 100), b("200", 200), c("100b", 100), d("9", 9);
  for (StartupModule *m : {(StartupModule *)&a, (StartupModule *)&b, (StartupModule *)&c, (StartupModule *)&d})
    register_startup_module(m);
  EXPECT_EQ(names(), (std::vector<std::string>{"200", "100a", "100b", "9"}));

  // Registering again moves the module behind the others of its priority.
  register_startup_module(&a);
  EXPECT_EQ(names(), (std::vector<std::string>{"200", "100b", "100a", "9"}));
  // The new priority moves the module when it is registered again: 300 puts it ahead of 200.
  a.priority = 300;
  register_startup_module(&a);
  EXPECT_EQ(names(), (std::vector<std::string>{"100a", "200", "100b", "9"}));

  register_startup_module(nullptr);
  // Null was ignored, and registering a module again moved it without adding an entry.
  EXPECT_EQ(startup_module_count(), 4);
  EXPECT_TRUE(unregister_startup_module(&b));
  EXPECT_FALSE(unregister_startup_module(&b));
  EXPECT_FALSE(unregister_startup_module(nullptr));
}

TEST_F(StartupModules, PassesInitialiseOnceAndReachLaterModules)
{
  TestModule a("a", 100), b("b", 50, 4);
  register_startup_module(&a);
  init_startup_modules(0x7FFFFFFF);
  EXPECT_EQ(a.stateDuringInit, -1);
  EXPECT_EQ(a.state, 1);
  register_startup_module(&b);
  // The second pass finds the first module at state 1 and skips it, so the trace holds its init
  // once.
  init_startup_modules(0x7FFFFFFF);
  EXPECT_EQ(trace, (std::vector<std::string>{"init a", "init b"}));

  // A mask without the module's flags leaves it alone.
  TestModule c("c", 10, 2);
  register_startup_module(&c);
  // The masks share no bit: 2 & 1 is 0, so the module is passed over.
  init_startup_modules(1);
  EXPECT_EQ(c.state, 0);
}

TEST_F(StartupModules, ModuleRegisteredByAnInitBehindItRunsInTheSamePass)
{
  static TestModule late("late", 10);
  TestModule first("first", 100);
  // Priority 10 lies behind the running module's 100, in the part of the list the pass has yet to
  // reach.
  first.onInit = [] { register_startup_module(&late); };
  register_startup_module(&first);
  int progress = 0;
  static int *progress_count;
  progress_count = &progress;
  load_progress_cb = [] { ++*progress_count; };
  init_startup_modules(0x7FFFFFFF);
  EXPECT_EQ(trace, (std::vector<std::string>{"init first", "init late"}));
  EXPECT_EQ(progress, 3); // before each module and after the last
  // This module is static and keeps its state after the test, so it is terminated by hand.
  late.forceTerm();
}

TEST_F(StartupModules, TerminationRunsInReverseAndSkipsModulesNotInitialised)
{
  TestModule a("a", 300), b("b", 200), c("c", 100, 2);
  register_startup_module(&a);
  register_startup_module(&b);
  register_startup_module(&c);
  // Mask 1 reaches the two modules with the default flags of 1 and leaves out the one with flags
  // 2, whose state stays 0.
  init_startup_modules(1);
  trace.clear();
  term_startup_modules(0x7FFFFFFF);
  EXPECT_EQ(trace, (std::vector<std::string>{"term b", "term a"}));
  EXPECT_EQ(a.state, 0);

  trace.clear();
  c.forceTerm(); // not initialised: nothing
  EXPECT_TRUE(trace.empty());
  // Termination returned the first two to state 0, so the same mask initialises them again.
  init_startup_modules(1);
  a.forceTerm();
  EXPECT_EQ(trace, (std::vector<std::string>{"init a", "init b", "term a"}));
  EXPECT_EQ(a.state, 0);
  b.forceTerm();
}

TEST_F(StartupModules, InitAllRaisesTheStartingFlagWhileItRuns)
{
  // A module that carries just this high flag is still reached by the full start.
  TestModule a("a", 1, 0x40000000);
  register_startup_module(&a);
  EXPECT_FALSE(startup_modules_starting());
  init_all_startup_modules();
  EXPECT_TRUE(a.startingDuringInit);
  EXPECT_FALSE(startup_modules_starting());
  a.forceTerm();
}

TEST(MainThread, StaticConstructionThreadIsTheMainThread)
{
  EXPECT_TRUE(is_main_thread());
  bool other = true;
  // The thread is joined before the result is read, so its write is complete.
  std::thread([&] { other = is_main_thread(); }).join();
  EXPECT_FALSE(other);
}
