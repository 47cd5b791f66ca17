// Fuzz target of resource packs through the engine's own factories: the pack index is read, then
// every resource it names is requested from the real factory of its class (models, paintable
// textures, physics systems and ragdolls, node trees, fast physics, clips, image-space lights,
// physics objects, animation bundles and graphs, animated characters with their graph plug-in
// stream, characters, effects, textures on a headless device), released and freed again.
// Fatal errors are the expected end of a bad pack.
#include "../../gameRes/gameResSystem_local.h"
#include <fx/mvu_baseEffectObject.h>
#include <fx/mvu_effectFactory.h>
#include <gameRes/mvu_animEffectGameRes.h>
#include <gameRes/mvu_gameResFactories.h>
#include <gameRes/mvu_gameResSystem.h>
#include <ioSys/mvu_memIo.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <pdl/mvu_pdl.h>
#include <sanitizer/lsan_interface.h>
#include <anim/mvu_animGraphPlugins.h>
#include <modelWriter.h>
#include <shaderDump.h>
#include <shaders/mvu_dynSceneRes.h>
#include <shaders/mvu_shaders.h>
#include <testing/mvu_headlessDriver.h>
#include <testing/mvu_testing.h>

#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
class FuzzEffect final : public BaseEffectObject
{
public:
  void loadParamsData(const void *params, int size, EffectRefResolver *resolver) override
  {
    const uint8_t *p = static_cast<const uint8_t *>(params);
    for (int i = 0; i < size && i < 4; i++)
      resolver->getReference(p[i]);
  }
};

class FuzzEffectClass final : public EffectFactory
{
public:
  BaseEffectObject *create() override { return new FuzzEffect; }
  const char *getClassName() override { return "FuzzFx"; }
  bool isSubOf(unsigned id) override { return id == BaseEffectObject::classId; }
} effect_class;

bool plugin_entry() { return true; }
IAnimStateDirector *plugin_make_graph() { return nullptr; }
void plugin_set_translator(IAnimGraphTranslator *) {}
const PdlBuiltinExport plugin_exports[] = {{"entry", reinterpret_cast<void *>(&plugin_entry)},
  {"make_graph", reinterpret_cast<void *>(&plugin_make_graph)},
  {"set_translator", reinterpret_cast<void *>(&plugin_set_translator)}};
const PdlBuiltinModule graph_plugin = {"graphplug.pdl", plugin_exports, 3, nullptr};

bool set_up()
{
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  init_case_tables();
  add_base_path("");
  if (!open_headless_driver("fuzz factories"))
    abort();
  // The model reader looks up its shader variables when it is registered.
  const std::vector<uint8_t> dump = compile_shader_dump("registers:i=64\n" + model_pass_globals_source());
  MemoryLoadStream stream(dump.data(), int(dump.size()));
  if (!shader_dump.load(stream, int(dump.size())))
    abort();
  register_pdl_builtin_module(&graph_plugin);
  register_effect_factory(&effect_class);
  return true;
}

const uint32_t factory_classes[] = {TEXTURE_GAMERES_CLASS, PAINTABLE_TEXTURE_GAMERES_CLASS, DYNMODEL_GAMERES_CLASS,
  ISL_LIGHT_GAMERES_CLASS, ANIM2DATA_GAMERES_CLASS, GEOM_NODE_TREE_GAMERES_CLASS, PHYS_SYS_GAMERES_CLASS,
  RAGDOLL_GAMERES_CLASS, FAST_PHYS_GAMERES_CLASS, PHYS_OBJ_GAMERES_CLASS, ANIM_BNL_GAMERES_CLASS,
  ANIM_GRAPH_GAMERES_CLASS, ANIM_CHAR_GAMERES_CLASS, CHARACTER_GAMERES_CLASS, EFFECT_GAMERES_CLASS};

void register_factories()
{
  register_dynobj_resource_factory();
  register_texture_gameres_factory();
  register_paintable_texture_gameres_factory();
  register_dynmodel_gameres_factory();
  register_anim2data_gameres_factory();
  register_geom_node_tree_gameres_factory();
  register_ragdoll_gameres_factory();
  register_fast_phys_gameres_factory();
  register_phys_sys_gameres_factory();
  register_isl_light_gameres_factory();
  register_phys_obj_gameres_factory();
  register_character_gameres_factory();
  register_anim_gameres_factories();
  register_effect_gameres_factory();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) { return set_up() ? 0 : 1; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static const std::string path = "fuzz_factories_" + std::to_string(getpid()) + ".grp";
  FILE *f = fopen(path.c_str(), "wb");
  if (!f)
    return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  mvu::FatalThrowScope fatalThrows;
  // Several factories' resets drop records without releasing what they hold (clips, graphs, paintable
  // textures, as they are meant to), so what one input leaves behind is not looked for as a leak.
  __lsan_disable();
  try
  {
    clear_game_resource_system();
    register_factories();
    read_game_resource_pack_index(path.c_str());
    std::vector<std::string> names;
    for (int i = 0; i < gameres_tables().resDescs.size(); i++)
      names.push_back(gameres_name_text(gameres_tables().resDescs[i].nameId));
    for (const std::string &name : names)
      if (GameResource *res = get_game_resource(name.c_str(), false))
        release_game_resource(res);
    free_unused_game_resources();
  }
  catch (const mvu::FatalError &)
  {
  }
  // Every input starts from empty factories: what one pack made must not meet the next one's ids.
  for (uint32_t id : factory_classes)
    if (GameResourceFactory *factory = find_game_resource_factory(id))
      factory->reset();
  clear_game_resource_system();
  __lsan_enable();
  return 0;
}
