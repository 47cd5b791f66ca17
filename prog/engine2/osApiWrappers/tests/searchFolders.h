// A scratch game folder and a mods folder registered as the two search folders.
#pragma once
#include "../basePath_local.h"
#include "scratch.h"
#include <filesystem>
#include <gtest/gtest.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <stdio.h>
#include <string>

// Creates both folders with a config folder in each, registers game/ before mods/, and empties the
// global list again afterwards. The write and read helpers use plain stdio and bypass the search,
// so a test can prepare and check either folder directly.
class SearchFolders : public ScratchTest
{
protected:
  void SetUp() override
  {
    ScratchTest::SetUp();
    init_case_tables();
    std::filesystem::create_directories("game/config");
    std::filesystem::create_directories("mods/config");
    clear_base_paths();
    ASSERT_TRUE(add_base_path("game/"));
    ASSERT_TRUE(add_base_path("mods/"));
  }
  void TearDown() override
  {
    clear_base_paths();
    ScratchTest::TearDown();
  }

  static void write(const char *name, const std::string &text)
  {
    FILE *f = fopen(name, "wb");
    ASSERT_NE(f, nullptr) << name;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
  }
  static std::string read(const char *name)
  {
    std::string text;
    if (FILE *f = fopen(name, "rb"))
    {
      // c is an int so that a byte of 255 is not mistaken for EOF.
      for (int c; (c = fgetc(f)) != EOF;)
        text += char(c);
      fclose(f);
    }
    return text;
  }
};
