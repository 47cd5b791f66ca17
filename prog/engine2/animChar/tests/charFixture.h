// Characters on the headless device with the demo's shader classes: a small walker (a pelvis and
// two legs as boxes, one walk clip that steps the legs along z) written with the project's writers
// into the test's folder, and the frame's camera set up in front of it.
#pragma once
#include <3d/mvu_drv3d.h>
#include <animChar/mvu_animCharacter2.h>
#include <animWriter.h>
#include <modelWriter.h>
#include <nodeTreeWriter.h>
#include <resFileWriter.h>
#include <byteWriter.h>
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

inline void write_text(const std::string &path, const std::string &text) { std::ofstream(path, std::ios::binary) << text; }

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
    init_shaders("compiledShaders/game", 4);
    init_startup_modules(1);
    init_dynscene_shader_vars();
    register_dynobj_resource_factory();
    register_dynscene_resource_factory();
    writeWalker("chars");
  }
  void TearDown() override
  {
    for (IAnimCharacter2 *c : made)
      c->destroy();
    made.clear();
    anim_char_free_scene_cache();
    term_startup_modules(1);
    Driver3d::release_driver();
  }

  static std::string walkerModelText()
  {
    return "resource:t=\"walker\"\n"
           "node:t=\"@root\"; node:t=\"Pelvis\"; node:t=\"Leg_L\"; node:t=\"Leg_R\"\n"
           "material{ class:t=\"dynamic_sh\"; value:p4=0.8, 0.2, 0.2, 1; }\n"
           "lod{ range:r=1000\n"
           " node{ id:i=1; mesh{ name:i=-1; material:i=0; box{ min:p3=-0.2, -0.1, -0.1; max:p3=0.2, 0.1, 0.1; } } }\n"
           " node{ id:i=2; mesh{ name:i=-1; material:i=0; box{ min:p3=-0.05, -0.9, -0.05; max:p3=0.05, 0, 0.05; } } }\n"
           " node{ id:i=3; mesh{ name:i=-1; material:i=0; box{ min:p3=-0.05, -0.9, -0.05; max:p3=0.05, 0, 0.05; } } }\n"
           "}\n";
  }
  static std::vector<NodeTreeWriterNode> walkerBones()
  {
    std::vector<NodeTreeWriterNode> b = {{"Root", -1}, {"Pelvis", 0}, {"Leg_L", 1}, {"Leg_R", 1}};
    b[1].local.col[3] = Point3(0, 1, 0);
    b[2].local.col[3] = Point3(-0.1f, 0, 0);
    b[3].local.col[3] = Point3(0.1f, 0, 0);
    return b;
  }
  // Keys 0 and 50 of 100 (one second): the left leg forward then back.
  static std::vector<uint8_t> walkClip()
  {
    AnimWriterClip clip;
    clip.track(ANIM_KIND_POINT3, CHANNEL_POS, "Leg_L").point3(0, {-0.1f, 0, 0.3f}).point3(50, {-0.1f, 0, -0.3f}).point3(100, {-0.1f, 0, 0.3f});
    clip.track(ANIM_KIND_POINT3, CHANNEL_POS, "Leg_R").point3(0, {0.1f, 0, -0.3f}).point3(50, {0.1f, 0, 0.3f}).point3(100, {0.1f, 0, -0.3f});
    return anim_clip_bytes(clip, 0x200);
  }
  static std::vector<uint8_t> walkerSceneFile()
  {
    ModelRecord model;
    std::string name, error;
    EXPECT_TRUE(model_from_text(walkerModelText(), "walker", model, name, error)) << error;
    return resource_file_bytes(DYNSCENE_CLASS_ID, dynscene_bytes(node_tree_bytes(walkerBones()), DYNOBJ_CLASS_ID, model_bytes(model)));
  }
  static std::string graphText(const std::string &extra = "")
  {
    return "animGraph{ AnimBlendNodeLeaf{ a2d:t=\"./walk.a2d\"; continuous{ name:t=\"walk\"; start:i=0; end:i=100; time:r=1; } }"
           " root:t=\"walk\" }\n" +
           extra;
  }
  // chars/walker.dsc, chars/walk.a2d and the description chars/walker.blk.
  static void writeWalker(const std::string &folder)
  {
    std::filesystem::create_directories(folder);
    write_bytes_file((folder + "/walker.dsc").c_str(), walkerSceneFile());
    write_bytes_file((folder + "/walk.a2d").c_str(), walkClip());
    write_text(folder + "/walker.blk", "scene{ dat:t=\"./walker.dsc\"; centerForLod:t=\"elv\"; no_anim_dist:r=4; no_render_dist:r=10;"
                                       " bsphere_rad:r=1; }\n" + graphText());
  }

  IAnimCharacter2 *loaded(const char *file = "chars/walker.blk")
  {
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
    Driver3d::setpersp(hk, hk, 0.1f, 1000);
    anim_char_prepare_frame();
  }

  std::vector<IAnimCharacter2 *> made;
};
