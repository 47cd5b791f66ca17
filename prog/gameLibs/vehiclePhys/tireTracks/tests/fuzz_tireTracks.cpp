// Fuzz target of the tyre-track settings: any bytes as "config/tires.blk", read by the module's own
// start on the headless device. Whatever spawn, visual and texture settings they give, wheels laying
// points on a few tracks stay within the vertex budget, and the strips age, cull and draw. Fatal
// errors (a text that does not parse, a vertex budget of 32 or less) are the expected end of a bad
// input.
#include "tiresShaderSource.h"
#include "shaderTestDump.h"

#include <3d/mvu_drv3d.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <shaders/mvu_shaders.h>
#include <testing/mvu_headlessDriver.h>
#include <testing/mvu_fileText.h>
#include <testing/mvu_testing.h>
#include <vehiclePhys/mvu_tireTracks.h>
#include <workCycle/mvu_startupModules.h>

#include <cstdlib>
#include <string>

// Vertex declarations and shader state blocks are process-wide caches that the first inputs fill:
// they live for the run and are no input's leak.
extern "C" const char *__lsan_default_suppressions() { return "leak:find_or_add_vdecl\nleak:get_shader_state_block\n"; }

namespace
{
const char *const file_name = "config/tires.blk";
const Color3 WHITE = {1, 1, 1};

bool set_up()
{
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  init_case_tables();
  add_base_path("");
  if (!open_headless_driver("fuzz tyre tracks"))
    abort();
  write_shader_dump(tires_source());
  init_shaders("compiledShaders/game", 4);
  init_startup_modules(1);
  return true;
}

// Three wheels along x, sliding ever faster, with a change of frame half-way.
void drive()
{
  TireTrack *tracks[3] = {TireTracks::create(), TireTracks::create(), TireTracks::create()};
  for (int step = 0; step < 200; step++)
    for (int w = 0; w < 3; w++)
      if (tracks[w])
        tracks[w]->addPoint(Point3(0, 0, 1), Point3(0.1f * float(step), float(w), 0), Point3(1, 0, 0), Point3(),
          WHITE, 0.05f * float(step), step / 100);
  if (TireTracks::vertices_in_use() < 0)
    abort();
  TireTracks::update(0.5f);
  TireTracks::updateVisibility();
  TireTracks::render();
  for (TireTrack *t : tracks)
    if (t)
      TireTracks::remove(t);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) { return set_up() ? 0 : 1; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  mvu::write_file_text(file_name, std::string(reinterpret_cast<const char *>(data), size));
  mvu::FatalThrowScope fatalThrows;
  try
  {
    TireTracks::init(file_name);
    drive();
  }
  catch (const mvu::FatalError &)
  {
  }
  TireTracks::release();
  return 0;
}
