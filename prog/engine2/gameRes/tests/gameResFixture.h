// Each test starts with empty tables, in a scratch folder of its own that is the one search folder.
#pragma once
#include "../gameResSystem_local.h"
#include "fakeFactory.h"
#include "scratch.h"
#include <blkWriter.h>
#include <filesystem>
#include <gmock/gmock.h>
#include <grpWriter.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>

inline constexpr uint32_t MESH = 0x10, TEX = 0x20;

class GameResTest : public ScratchTest
{
protected:
  void SetUp() override
  {
    ScratchTest::SetUp();
    init_case_tables();
    add_base_path("");
    clear_game_resource_system();
    std::filesystem::create_directories("res");
  }
  void TearDown() override
  {
    clear_game_resource_system();
    ScratchTest::TearDown();
  }
  static void save(const GrpWriter &w, const char *path)
  {
    std::filesystem::path p(path);
    if (p.has_parent_path())
      std::filesystem::create_directories(p.parent_path());
    ASSERT_TRUE(w.save(path)) << path;
  }
  static std::string packName(int p) { return gameres_tables().packs[p]->fileName.str(); }
};
