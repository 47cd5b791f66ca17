// The engine's script machine as the game sets it up, started and stopped around every test, with
// helpers that write script files and run statements.
#pragma once
#include <bindSquirrel/mvu_sqBind.h>
#include <debug/mvu_fatal.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqplus/mvu_sqplus.h>
#include <testing/mvu_testing.h>
#include <string>

class SqBindTest : public ::testing::Test
{
protected:
  void SetUp() override;
  void TearDown() override { shutdown_squirrel_vm(); }

public:
  static SquirrelObject run(const std::string &text);
  // The error a statement raises, or "ok".
  static std::string error_of(const std::string &statement);
  // The float of an expression, or of a script that begins with "local" and returns one.
  static float value_of(const std::string &text) { return run(text.rfind("local", 0) == 0 ? text : "return " + text).ToFloat(); }
  static void write_file(const std::string &name, const std::string &text);
};

// A fatal error raised inside a native unwinds through the script machine, which stays usable.
#define EXPECT_SCRIPT_FATAL(statement, regex)                                                                          \
  do                                                                                                                   \
  {                                                                                                                    \
    EXPECT_THAT(mvu::fatal_text_of([&] { run(statement); }), ::testing::ContainsRegex(regex)) << statement;            \
    EXPECT_EQ(run("return 6 * 7").ToInteger(), 42) << "after " << statement;                                          \
  } while (0)
