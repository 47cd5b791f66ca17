// Fuzz target: a dump file through the loader, then every pass program of every class once against
// the recording driver, and a material of every class through the pool, its element drawn at once
// and from a prepared snapshot. Fatal errors (illegal instructions, divisions by zero, variants the
// maps do not know) end a run through the throwing handler; anything else is a crash.
#include <ioSys/mvu_memIo.h>
#include <shaders/mvu_shDriver.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shStcode.h>
#include <testing/mvu_testing.h>

#include <stddef.h>
#include <stdint.h>
#include <vector>

namespace
{
void run_program(StcodeElement &elem, int id)
{
  ShaderStcode &p = shader_dump.stcode.data[id];
  try
  {
    exec_stcode(elem, p.words, p.count, nullptr, nullptr);
  }
  catch (const mvu::FatalError &)
  {
  }
}

void run_classes(RecordingShaderDriver &drv)
{
  for (int c = 0; c < shader_dump.classes.count; c++)
  {
    const ShaderClass &cls = shader_dump.classes.data[c];
    for (int v = 0; v < cls.variantCount; v++)
    {
      const ShaderVariantCode &variant = cls.variants[v];
      std::vector<uint8_t> block(size_t(variant.varBlockSize) + 16, 0);
      for (int d = 0; d < variant.dynVariantCount; d++)
        for (const ShaderPassCode *pass : variant.dynVariants[d].pass)
          if (pass)
          {
            StcodeElement elem = {block.data(), &variant, &cls, &variant.dynVariants[d], nullptr, 0, nullptr, 0};
            run_program(elem, pass->blockStcode);
            run_program(elem, pass->drawStcode);
            drv.calls.clear();
          }
    }
  }
}
struct Ids final : ITextureIdMapper, ITextureIdSaveMapper
{
  TextureId map(int stored) override { return stored; }
  int toStored(TextureId id) override { return id; }
};

void draw_material(const ShaderClass &cls)
{
  MaterialData data;
  data.setClassName(cls.name);
  DObjectRef<ShaderMaterial> made(new_shader_material(data));
  if (!made)
    return;
  Ids ids;
  MemorySaveStream out;
  made->save(out, ids);
  MemoryLoadStream in(out.bytes().data(), int(out.bytes().size()));
  ShaderMaterial *m = new_pooled_shader_material(in, ids, SHADER_POOL_RSCN);
  ShaderElement *e = m->makeElem();
  if (!e)
    return;
  e->render(0, 3, -1, 1);
  PreparedState ps;
  if (e->prepareState(ps, 4, 8))
  {
    const CachedInstance one = {e, ps.snapshot, &TMatrix::IDENT, 1};
    e->drawPrepared(0, 3, 0, 1, true, true, ps, 4, 8, &one, 1);
  }
}

void run_materials()
{
  for (int c = 0; c < shader_dump.classes.count; c++)
    try
    {
      draw_material(shader_dump.classes.data[c]);
    }
    catch (const mvu::FatalError &)
    {
    }
  shutdown_shader_material_pools();
  shutdown_shader_state_blocks(true);
  reset_shader_snapshot_pools();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static RecordingShaderDriver drv;
  static mvu::FatalThrowScope fatalThrows;
  drv.recordConstValues = false;
  set_shader_driver(&drv);
  MemoryLoadStream stream(data, int(size));
  if (shader_dump.load(stream, int(size)))
  {
    stcode_reserve_registers(shader_dump.registerCount);
    shader_lview_cache_valid = shader_wtm_cache_valid = false;
    run_classes(drv);
    run_materials();
    drv.calls.clear();
  }
  shader_dump.clear();
  return 0;
}
