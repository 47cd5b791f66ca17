// A script error's report: the error and the script call stack, collected while the machine prints.
#include <scriptErrors.h>

#include <bindSquirrel/mvu_sqBind.h>
#include <sqplus/mvu_sqplus.h>
#include <testing/mvu_testing.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::HasSubstr;
using testing::StartsWith;

TEST(ScriptErrorReport, HoldsTheErrorAndTheCallStack)
{
  // Before the first failure the report is an empty string rather than null.
  init_squirrel_vm();
  install_script_error_handler(SquirrelVM::GetVMPtr());
  EXPECT_STREQ(get_script_error_text(), "");
  const struct
  {
    const char *script, *line;
  } cases[] = {
    {"function deep() { throw \"boom\"; } deep();", "\nAN ERROR HAS OCCURED [boom]\n"},
    {"throw 42;", "\nAN ERROR HAS OCCURED [unknown]\n"},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.script);
    // With this scope the fatal error comes out as an exception, which the catch drops so that the
    // report can be read.
    mvu::FatalThrowScope fatal_throws;
    try
    {
      run_script_buffer(c.script);
    }
    catch (const mvu::FatalError &)
    {
    }
    const std::string report = get_script_error_text();
    // The second case must start with its own line, so text left over from "boom" would fail here.
    EXPECT_THAT(report, StartsWith(c.line));
    EXPECT_THAT(report, HasSubstr("CALLSTACK"));
  }
  shutdown_squirrel_vm();
}
