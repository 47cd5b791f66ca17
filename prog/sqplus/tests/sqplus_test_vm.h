// The machine for binding tests: started and stopped around every test, with helpers that run script
// text and catch the fatal text of a call.
#pragma once
#include <gtest/gtest.h>
#include <sqplus/mvu_sqplus.h>
#include <testing/mvu_testing.h>
#include <string>

inline void print_nothing(HSQUIRRELVM, const SQChar *, ...) {}

class SqPlusTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    SquirrelVM::Init();
    SquirrelVM::SetPrintFunc(print_nothing); // error reports are expected here
  }
  void TearDown() override { SquirrelVM::Shutdown(); }
  // Runs the text and returns the script's result.
  static SquirrelObject run(const char *text) { return SquirrelVM::RunScript(SquirrelVM::CompileBuffer(text, "test")); }
  // The error a script statement raises, or "ok".
  static std::string error_of(const std::string &statement);
};
