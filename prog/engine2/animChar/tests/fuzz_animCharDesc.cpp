// Fuzz target of the character description loader: the input is the description file, loaded
// beside the walker's scene and clip files on the headless device; a
// loaded character acts, is cloned, chooses its drawing and is destroyed. Fatal errors are the
// expected end of a bad input; the caches are emptied after each input.
#include "walkerFiles.h"

#include <3d/mvu_drv3d.h>
#include <anim/mvu_animGraph.h>
#include <animChar/mvu_animCharacter2.h>
#include <fx/mvu_gameView.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <shaderDump.h>
#include <shaders/mvu_dynSceneRes.h>
#include <shaders/mvu_shaders.h>
#include <testing/mvu_headlessDriver.h>
#include <testing/mvu_testing.h>
#include <workCycle/mvu_startupModules.h>

#include <stddef.h>
#include <stdint.h>

namespace
{
bool start()
{
  init_case_tables();
  add_base_path("");
  if (!open_headless_driver("fuzz_animCharDesc"))
    return false;
  const std::vector<uint8_t> dump = compile_shader_dump(read_shader_source_folder(MVU_DEMO_SHADER_SOURCE));
  std::filesystem::create_directories("compiledShaders");
  if (dump.empty() || !write_bytes_file("compiledShaders/game.ps20.shdump.bin", dump))
    return false;
  init_shaders("compiledShaders/game", 4);
  init_startup_modules(1);
  init_dynscene_shader_vars();
  register_dynobj_resource_factory();
  register_dynscene_resource_factory();
  write_walker("chars");
  game_camera_pos = Point3();
  Driver3d::settm(Driver3d::TM_VIEW, &Matrix44::IDENT);
  Driver3d::setpersp(1, 1, 0.1f, 1000);
  return true;
}

void exercise(IAnimCharacter2 *c)
{
  c->setPos(Point3(0, 0, 3));
  anim_char_prepare_frame();
  c->act(0.1f);
  c->beforeRender();
  c->getBoundingSphere();
  IAnimCharacter2 *copy = c->clone(true);
  copy->act(0.2f);
  copy->prepareRender(true);
  copy->destroy();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static const bool started = start();
  if (!started)
    __builtin_trap();
  write_bytes_file("chars/fuzz.blk", std::vector<uint8_t>(data, data + size));
  IAnimCharacter2 *c = create_anim_char(size % 2 == 1);
  {
    mvu::FatalThrowScope scope;
    try
    {
      if (c->load("chars/fuzz.blk", nullptr, true, nullptr, nullptr))
        exercise(c);
    }
    catch (const mvu::FatalError &)
    {
    }
  }
  c->destroy();
  anim_char_free_scene_cache();
  anim_graph_cache_destroy();
  return 0;
}
