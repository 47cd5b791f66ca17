// Each test works in a folder of its own: ctest runs the tests of one program side by side.
// Shared with the tests of the modules above the stand-in (they add this folder to their includes).
#pragma once
#include <filesystem>
#include <gtest/gtest.h>

class ScratchTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    home = std::filesystem::current_path();
    std::filesystem::path folder = std::string(info->test_suite_name()) + "." + info->name();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
  }
  void TearDown() override { std::filesystem::current_path(home); }

private:
  std::filesystem::path home;
};
