// Fuzz target of the scene section loader: the input is a scene section's payload, read as the
// level-dump loader hands it over (a section block open). A scene that loads has its nodes' meshes
// inside its blocks; fatal errors of the material, vertex data, mesh and inflate readers are the
// expected end of a bad input.
#include "sceneTestSource.h"
#include "shaderTestDump.h"

#include <3d/mvu_drv3d.h>
#include <ioSys/mvu_memIo.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <scene/mvu_binDump.h>
#include <shaders/mvu_globalVertexData.h>
#include <shaders/mvu_renderScene.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shaderMesh.h>
#include <testing/mvu_headlessDriver.h>
#include <testing/mvu_testing.h>

#include <levelWriter.h>
#include <sceneWriter.h>

#include <stdlib.h>
#include <string.h>

namespace
{
RenderScene *load_section(const uint8_t *data, size_t size);

// Loads one sample before the inputs: the process-wide tables it fills belong to no input.
bool set_up()
{
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  init_case_tables();
  add_base_path("");
  if (!open_headless_driver("fuzz scene"))
    abort();
  if (!load_dump_bytes(compile_shader_dump(scene_test_source())))
    abort();
  stcode_reserve_registers(shader_dump.registerCount);
  install_render_scene_dump_reader(true);
  constexpr uint32_t version = 0x20061207;
  const std::vector<uint8_t> sample =
    scene_section_payload(version, 1, scene_section_body(version, sample_scene_record(LIGHTMAP_DDS, 1)));
  RenderScene *scene = load_section(sample.data(), sample.size());
  if (!scene)
    abort();
  get_dump_scene_reader()->deleteScene(scene);
  atexit([] {
    shutdown_shader_material_pools();
    clear_vdecl_table();
  });
  return true;
}

RenderScene *load_section(const uint8_t *data, size_t size)
{
  std::vector<uint8_t> section(8 + size);
  const int32_t length = int32_t(size + 4);
  memcpy(section.data(), &length, 4);
  memcpy(section.data() + 4, "\0SCN", 4);
  if (size)
    memcpy(section.data() + 8, data, size);
  mvu::FatalThrowScope fatalThrows;
  MemoryLoadStream stream(section.data(), int(section.size()));
  stream.beginTaggedBlock();
  Tab<TextureId> ids;
  try
  {
    return create_render_scene_from_dump(stream, ids, true, 1, nullptr, false);
  }
  catch (const mvu::FatalError &)
  {
    return nullptr;
  }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) { return set_up() ? 0 : 1; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size > (1 << 20))
    return 0;
  if (RenderScene *scene = load_section(data, size))
  {
    for (RenderSceneNode *n : scene->nodes)
      for (const RenderSceneNode::Lod &l : n->lods)
        for (const ShaderMesh::RElem &e : l.mesh->elems)
          if (e.startVertex < 0 || e.numVertex < 0)
            __builtin_trap();
    get_dump_scene_reader()->deleteScene(scene);
  }
  release_shader_material_pool(SHADER_POOL_RSCN, false);
  return 0;
}
