// The engine's script machine as the game sets it up, started and stopped around every test, with
// helpers that write script files and run statements.
#pragma once
#include <bindSquirrel/mvu_sqBind.h>
#include <debug/mvu_fatal.h>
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

// Death tests end in the fatal text on standard error and exit code 1.
void print_fatal_and_exit(const char *message, int exit_code);

#define EXPECT_SCRIPT_FATAL(statement, regex)                                                                          \
  EXPECT_EXIT(                                                                                                         \
    {                                                                                                                  \
      set_fatal_handler(print_fatal_and_exit);                                                                         \
      run(statement);                                                                                                  \
    },                                                                                                                 \
    ::testing::ExitedWithCode(1), regex)
