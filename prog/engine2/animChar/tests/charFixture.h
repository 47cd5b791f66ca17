// Characters on the headless device with the demo's shader classes: the walker's files written into
// the test's folder, and the frame's camera set up in front of it.
#pragma once
#include <3d/mvu_drv3d.h>
#include <animChar/mvu_animCharacter2.h>
#include "walkerFiles.h"

#include <shaderDump.h>
#include <shaders/mvu_dynSceneRes.h>
#include <shaders/mvu_shaders.h>
#include <fx/mvu_gameView.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <testing/mvu_headlessDriver.h>
#include <testing/mvu_testing.h>
#include <workCycle/mvu_startupModules.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

// Each test gets a new device. Characters put into made belong to the fixture, so a test must not
// destroy them itself.
class CharacterDevice : public ::testing::Test
{
protected:
  void SetUp() override
  {
    init_case_tables();
    add_base_path("");
    ASSERT_TRUE(open_headless_driver("animChar")) << Driver3d::get_last_error();
    const std::vector<uint8_t> bytes = compile_shader_dump(read_shader_source_folder(MVU_DEMO_SHADER_SOURCE));
    ASSERT_FALSE(bytes.empty());
    std::filesystem::create_directories("compiledShaders");
    std::ofstream("compiledShaders/game.ps20.shdump.bin", std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    // Takes the path without its ending, so the dump has to be on disk under the full name before
    // this call.
    init_shaders("compiledShaders/game", 4);
    init_startup_modules(1);
    init_dynscene_shader_vars();
    register_dynobj_resource_factory();
    register_dynscene_resource_factory();
    write_walker("chars");
  }
  void TearDown() override
  {
    // Characters go before the scene cache they draw from, and both before the modules and the
    // driver.
    for (IAnimCharacter2 *c : made)
      c->destroy();
    made.clear();
    anim_char_free_scene_cache();
    term_startup_modules(1);
    Driver3d::release_driver();
  }

  IAnimCharacter2 *loaded(const char *file = "chars/walker.blk")
  {
    // Kept before loading, so a character whose load fails is destroyed too. EXPECT is used
    // because ASSERT cannot return from a function with a result.
    IAnimCharacter2 *c = keep(create_anim_char(false));
    EXPECT_TRUE(c->load(file, nullptr, true, nullptr, nullptr));
    return c;
  }
  IAnimCharacter2 *keep(IAnimCharacter2 *c)
  {
    made.push_back(c);
    return c;
  }

  // Camera at the origin looking along +z; hk 2 makes the distance factor (0.75 hk)^2 = 2.25.
  static void frontCamera(float hk = 2)
  {
    game_camera_pos = Point3();
    Driver3d::settm(Driver3d::TM_VIEW, &Matrix44::IDENT);
    // A smaller hk shortens the limits: 1.5 gives 1.265625, so a distance of 10 reaches 11.25.
    Driver3d::setpersp(hk, hk, 0.1f, 1000);
    // Comes last, once the eye position and both matrices of the frame are set.
    anim_char_prepare_frame();
  }

  std::vector<IAnimCharacter2 *> made;
};
