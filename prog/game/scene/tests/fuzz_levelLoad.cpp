// The game's whole level load from a damaged level file: the input is "levels/fuzz.bin", loaded by
// load_level with every game section handler behind it, then unloaded; each load ends loaded or in a
// fatal error, never in a crash or an overrun.
#include <gamePhysWorld.h>
#include <levelLoad.h>

#include <3d/mvu_drv3d.h>
#include <scene/mvu_physMat.h>
#include <testing/mvu_demoShaders.h>
#include <testing/mvu_testing.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

// Vertex declarations and shader state blocks are process-wide caches that the first inputs fill (the
// level's meshes, the object shadows): they live for the run and are no input's leak.
extern "C" const char *__lsan_default_suppressions() { return "leak:find_or_add_vdecl\nleak:get_shader_state_block\n"; }

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  if (!open_demo_shader_device("fuzz level load"))
    abort();
  char tmpl[] = "/tmp/fuzzLevelLoadXXXXXX";
  if (!mkdtemp(tmpl) || chdir(tmpl) != 0)
    abort();
  mkdir("levels", 0755);
  PhysMat::init("config/physmat.blk"); // none here: the default material alone
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  FILE *f = fopen("levels/fuzz.bin", "wb");
  if (!f || fwrite(data, 1, size, f) != size)
    abort();
  fclose(f);
  mvu::FatalThrowScope scope;
  try
  {
    load_level("fuzz", level_dump);
  }
  catch (const mvu::FatalError &)
  {
  }
  unload_level();
  return 0;
}
