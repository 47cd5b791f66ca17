// Running script files: the list of run scripts, includeOnce, console text, and files running themselves again.
#include "sqbind_test_vm.h"
#include <memory/mvu_mem.h>
#include <vector>

namespace
{
using RunnerTest = SqBindTest;

std::vector<std::string> recorded()
{
  std::vector<std::string> names;
  for (int i = 0; i < run_script_count(); i++)
    names.push_back(run_script_name(i) ? run_script_name(i) : "(null)");
  return names;
}

std::string order() { return SquirrelVM::GetRootTable().GetValue("order").ToString(); }

TEST_F(RunnerTest, MainScriptIncludesOthersOnce)
{
  write_file("scripts/common/main.nut",
    "order <- \"\";\n"
    "morvu.includeOnce(\"scripts/common/a\");\n" // runs a.nut, records a.nut
    "morvu.includeOnce(\"scripts/common/a.nut\");\n" // recorded: nothing
    "morvu.includeOnce(\"Scripts\\\\Common\\\\A.nut\");\n" // the same path in another form: nothing
    "morvu.includeOnce(\"scripts/common/a\");\n" // a is not a.nut: runs again
    "morvu.includeOnce(\" ./scripts//common/../common/b.nut \");\n"
    "morvu.includeOnce(\"scripts/common/b.nut\");\n"
    "morvu.includeOnce(\"Scripts\\\\Common\\\\C.nut\");\n" // opened whatever the case on disk
    "order += \"m\";\n");
  write_file("scripts/common/a.nut", "order += \"a\";");
  write_file("scripts/common/b.nut", "order += \"b\";");
  write_file("scripts/common/c.nut", "order += \"c\";");
  EXPECT_TRUE(runScript("scripts/common/main.nut"));
  EXPECT_EQ(order(), "aabcm");
  EXPECT_EQ(recorded(), (std::vector<std::string>{"scripts/common/a.nut", "scripts/common/b.nut",
                          "Scripts/Common/C.nut", "scripts/common/main.nut"}));
}

TEST_F(RunnerTest, RunScriptRunsEveryTimeAndRecordsOnce)
{
  write_file("a.nut", "if (!(\"n\" in getroottable())) n <- 0; n++;");
  write_file("empty.nut", "");
  EXPECT_TRUE(runScript("a"));
  EXPECT_TRUE(runScript("A.NUT"));
  EXPECT_EQ(SquirrelVM::GetRootTable().GetValue("n").ToInteger(), 2);
  EXPECT_EQ(recorded(), std::vector<std::string>{"a.nut"});
  testing::internal::CaptureStderr();
  EXPECT_TRUE(runScript("empty.nut"));
  EXPECT_FALSE(runScript("scripts/missing.nut"));
  // What fails later names a script function, not the file: standard error names it.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "scripts/missing.nut: cannot be opened (nor with \".nut\"): the script is not run\n");
  EXPECT_FALSE(runScript("missing"));
  EXPECT_EQ(run_script_count(), 1);
  includeOnce("missing"); // silently nothing
  EXPECT_EQ(run_script_count(), 1);
  EXPECT_EQ(run("return morvu.runScript(\"a\") && !morvu.runScript(\"missing\")").ToBool(), true);
}

TEST_F(RunnerTest, ListGrowsAndIsFreedAtShutdown)
{
  for (int i = 0; i < 20; i++)
    write_file("s" + std::to_string(i) + ".nut", "x <- " + std::to_string(i) + ";");
  for (int i = 0; i < 20; i++)
    runScript(("s" + std::to_string(i)).c_str());
  EXPECT_EQ(run_script_count(), 20);
  EXPECT_EQ(std::string(run_script_name(19)), "s19.nut");
  shutdown_squirrel_vm();
  EXPECT_EQ(run_script_count(), 0);
  EXPECT_EQ(run_script_name(0), nullptr);
  SetUp(); // the fixture shuts down again
}

TEST_F(RunnerTest, ScriptBufferReturnsNullAndIsNotRecorded)
{
  EXPECT_EQ(run_script_buffer("answer <- 42; return 5"), nullptr);
  EXPECT_EQ(SquirrelVM::GetRootTable().GetValue("answer").ToInteger(), 42);
  EXPECT_EQ(run_script_count(), 0);
}

TEST_F(RunnerTest, ScriptErrorsAreFatal)
{
  write_file("broken.nut", "local x = ;");
  write_file("throws.nut", "morvu.debug(1);");
  EXPECT_NE(mvu::fatal_text_of([] { runScript("broken"); }).find("exception: SquirrelError()"), std::string::npos);
  std::string raised = mvu::fatal_text_of([] { runScript("throws"); });
  EXPECT_NE(raised.find("exception: SquirrelError()\nIncorrect function argument"), std::string::npos) << raised;
  EXPECT_NE(mvu::fatal_text_of([] { run_script_buffer("function ("); }).find("exception: SquirrelError()"),
    std::string::npos);
  EXPECT_EQ(run_script_count(), 0);
  // neither the failed runs nor their files linger: the same file runs once it is mended
  write_file("throws.nut", "mended <- true;");
  EXPECT_TRUE(runScript("throws"));
  EXPECT_EQ(run_script_count(), 1);
}

TEST_F(RunnerTest, FileRunsItselfAgainWhileRunning)
{
  // directly, and through another file; includeOnce finds no entry while the file still runs
  write_file("again.nut", "if (!(\"depth\" in getroottable())) depth <- 0;\n"
                          "depth++;\n"
                          "if (depth < 3) morvu.runScript(\"again\");\n");
  write_file("ping.nut", "if (!(\"hops\" in getroottable())) hops <- \"\";\n"
                         "hops += \"p\";\n"
                         "if (hops.len() < 5) morvu.includeOnce(\"pong.nut\");\n");
  write_file("pong.nut", "hops += \"q\"; morvu.includeOnce(\"Ping.nut\");");
  EXPECT_TRUE(runScript("again"));
  EXPECT_EQ(SquirrelVM::GetRootTable().GetValue("depth").ToInteger(), 3);
  includeOnce("ping.nut");
  EXPECT_EQ(SquirrelVM::GetRootTable().GetValue("hops").ToString(), std::string("pqpqp"));
  // a file is recorded when its innermost run ends, once whatever the case of its name
  EXPECT_EQ(recorded(), (std::vector<std::string>{"again.nut", "Ping.nut", "pong.nut"}));
}

// A chain of files each running the next: n files nested.
void write_chain(int n)
{
  for (int i = 0; i < n; i++)
    SqBindTest::write_file("chain" + std::to_string(i) + ".nut",
      i + 1 < n ? "morvu.runScript(\"chain" + std::to_string(i + 1) + "\");" : "deepest <- " + std::to_string(i) + ";");
}

TEST_F(RunnerTest, ThirtyTwoNestedRunsFinish)
{
  write_chain(32);
  EXPECT_TRUE(runScript("chain0"));
  EXPECT_EQ(SquirrelVM::GetRootTable().GetValue("deepest").ToInteger(), 31);
  EXPECT_EQ(run_script_count(), 32);
}

using RunnerFatalTest = RunnerTest;

TEST_F(RunnerFatalTest, RunsNestedDeeperThanThirtyTwoAreFatal)
{
  write_file("self.nut", "morvu.includeOnce(\"self.nut\");");
  std::string text = mvu::fatal_text_of([] { runScript("self"); });
  std::string chain;
  for (int i = 0; i < 32; i++)
    chain += "self.nut -> ";
  EXPECT_NE(text.find("Squirrel scripts nested deeper than 32 runs: self.nut\n" + chain + "self.nut"), std::string::npos)
    << text;
  write_chain(33);
  EXPECT_SCRIPT_FATAL("morvu.runScript(\"chain0\")", "nested deeper than 32 runs: chain32.nut\nchain0.nut -> chain1.nut");
  // no unwound run was recorded or stays running: the 32 files from the second one run and are recorded
  EXPECT_EQ(run_script_count(), 0);
  EXPECT_TRUE(runScript("chain1"));
  EXPECT_EQ(run_script_count(), 32);
}
} // namespace
