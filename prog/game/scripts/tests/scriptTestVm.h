// The game's script machine as "racers" sets it up (engine bindings, then the game's), started and
// stopped around every test, with helpers that run statements and collect what scripts log.
#pragma once
#include <bindSquirrel/mvu_sqBind.h>
#include <gameScripts.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqplus/mvu_sqplus.h>
#include <testing/mvu_testing.h>
#include <string>

class GameScriptTest : public ::testing::Test
{
protected:
  void SetUp() override;
  void TearDown() override;

public:
  static SquirrelObject run(const std::string &text);
  // The error a statement raises, or "ok".
  static std::string error_of(const std::string &statement);
  // The script's log: log(text) appends text and a space.
  static std::string log;
};
