// Fuzz target of a whole level dump through the game's own section readers: the render scenes, the
// portal mesh and its SCNP placement, the ray-tracer sections and the "SH3L" level lights, each by
// the engine's real reader. A level that loads is traced, lit and queried for sectors, then unloaded;
// fatal errors of the readers are the expected end of a bad input.
#include "sceneTestSource.h"
#include "shaderTestDump.h"

#include <3d/mvu_drv3d.h>
#include <3d/mvu_portalVis.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <scene/mvu_binDump.h>
#include <scene/mvu_levelLights.h>
#include <scene/mvu_portalDump.h>
#include <scene/mvu_rayTracerSection.h>
#include <shaders/mvu_globalVertexData.h>
#include <shaders/mvu_renderScene.h>
#include <shaders/mvu_shMaterial.h>
#include <testing/mvu_headlessDriver.h>
#include <testing/mvu_testing.h>

#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>

// Vertex declarations and shader state blocks are process-wide caches that the first inputs fill:
// they live for the run and are no input's leak.
extern "C" const char *__lsan_default_suppressions() { return "leak:find_or_add_vdecl\nleak:get_shader_state_block\n"; }

namespace
{
class Client final : public BinDumpLoadClientBase
{
public:
  void addEnviScene(int, RenderScene *scene) override { scenes.push_back(scene); }
  void addScene(int, RenderScene *scene) override { scenes.push_back(scene); }
  // A failed load hands its scenes back here: the client owns what it was given.
  void unloadDump(int dumpId) override
  {
    BinDumpLoadClientBase::unloadDump(dumpId);
    for (RenderScene *scene : scenes)
      get_dump_scene_reader()->deleteScene(scene);
    scenes.clear();
  }
  std::vector<RenderScene *> scenes; // of the dump being loaded or the one loaded last
};

SceneRayTracers tracers;
RayTracerSectionHandler tracerSections(tracers);
LevelLightsSectionHandler lightSections;
Client client;

struct HalfBlocked : LightRayCallback
{
  int n = 0;
  bool rayHit(const Point3 &, const Point3 &, float) override { return n++ & 1; }
} rays;

bool set_up()
{
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  init_case_tables();
  add_base_path("");
  if (!open_headless_driver("fuzz level sections"))
    abort();
  if (!load_dump_bytes(compile_shader_dump(scene_test_source())))
    abort();
  stcode_reserve_registers(shader_dump.registerCount);
  install_render_scene_dump_reader(true);
  install_portal_dump_builder(true);
  if (!client.handlers.add(RAYTRACER_SECTION_TAG, &tracerSections) ||
      !client.handlers.add(LEVEL_LIGHTS_SECTION_TAG, &lightSections))
    abort();
  lightSections.setRayTest(&rays);
  atexit([] {
    shutdown_shader_material_pools();
    clear_vdecl_table();
  });
  return true;
}

void query(const Point3 &p)
{
  float t = 100;
  tracers.traceRay(p + Point3(0, 10, 0), Point3(0, -1, 0), t);
  SH3Lighting light;
  if (lightSections.current())
    lightSections.current()->getLightingAt(p, light);
  for (int i = 0; i < portal_visibility_count(); i++)
    get_portal_visibility(i)->findSector(p.x, p.y, p.z);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) { return set_up() ? 0 : 1; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size > (1 << 20))
    return 0;
  static const std::string path = "fuzz_level_" + std::to_string(getpid()) + ".bin";
  FILE *f = fopen(path.c_str(), "wb");
  if (!f)
    return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  mvu::FatalThrowScope fatalThrows;
  BinaryDump *dump = nullptr;
  try
  {
    dump = load_binary_dump(path.c_str(), client, 1, nullptr);
  }
  catch (const mvu::FatalError &)
  {
    dump = nullptr;
  }
  if (dump)
  {
    for (const Point3 &p : {Point3(0.5f, 0.5f, 0.5f), Point3(1.5f, 0.5f, 0.5f), Point3(-3, 0, 2)})
      query(p);
    for (RenderScene *scene : client.scenes)
      for (RenderSceneNode *n : scene->nodes)
        if (!n)
          __builtin_trap();
    unload_binary_dump(dump, true);
  }
  client.scenes.clear();
  client.unloadAll();
  release_shader_material_pool(SHADER_POOL_RSCN, false);
  return 0;
}
