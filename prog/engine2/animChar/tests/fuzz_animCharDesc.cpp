// Fuzz target of the character description loader: the input is the description file, loaded
// beside the walker's scene and clip files on the headless device; a
// loaded character acts, is cloned, chooses its drawing and is destroyed. Fatal errors are the
// expected end of a bad input; the caches are emptied after each input.
#include "walkerFiles.h"

#include <3d/mvu_drv3d.h>
#include <anim/mvu_animGraph.h>
#include <animChar/mvu_animCharacter2.h>
#include <fx/mvu_gameView.h>
#include <shaders/mvu_dynSceneRes.h>
#include <shaders/mvu_vertexChannels.h>
#include <testing/mvu_demoShaders.h>
#include <testing/mvu_testing.h>

#include <sanitizer/lsan_interface.h>

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

namespace
{
bool start()
{
  if (!open_demo_shader_device("fuzz_animCharDesc"))
    return false;
  atexit(clear_vdecl_table); // process-wide, filled by the warm-up
  init_dynscene_shader_vars();
  register_dynobj_resource_factory();
  register_dynscene_resource_factory();
  write_walker("chars");
  game_camera_pos = Point3();
  Driver3d::settm(Driver3d::TM_VIEW, &Matrix44::IDENT);
  Driver3d::setpersp(1, 1, 0.1f, 1000);
  return true;
}

void exercise(IAnimCharacter2 *c);

// The walker once before the inputs: the process-wide tables it fills (vertex declarations of its
// model) belong to no input.
void warm_up()
{
  __lsan::ScopedDisabler processWide; // its cache entries are reported as leaks when an input adds one
  IAnimCharacter2 *c = create_anim_char(0);
  if (c->load("chars/walker.blk", nullptr, true, nullptr, nullptr))
    exercise(c);
  c->destroy();
  anim_char_free_scene_cache();
  anim_graph_cache_destroy();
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

// Before the inputs, so that what the start and the warm-up keep is no input's leak.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  if (!start())
    return 1;
  warm_up();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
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
