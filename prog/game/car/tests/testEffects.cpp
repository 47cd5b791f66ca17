/*
 * Serves recording effects through the game resource system. A spec is stored by name, a pack with
 * that name is written and indexed, and the factory builds the effect from the spec when the
 * resource is first asked for. The factory must be installed before effects are requested.
 */
#include "testEffects.h"
#include <fx/mvu_commonFx.h>
#include <gameRes/mvu_animEffectGameRes.h>
#include <gameRes/mvu_gameResSystem.h>
#include <grpWriter.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <util/mvu_string.h>

void TestEffect::setParam(unsigned id, void *value)
{
  sets.push_back(id);
  if (id == HUID_EMITTER)
    emitterSet = value;
}

void *TestEffect::getParam(unsigned id, void *value)
{
  if (id == HUID_BURST)
    return spec.burst ? &burstByte : nullptr;
  // The state goes out through value; the non-null return tells the caller that the query was
  // answered.
  if (id == HUID_FINISHED && spec.finishable)
  {
    *static_cast<bool *>(value) = spec.finished;
    return value;
  }
  if (id == HUID_EMITTER)
    return spec.emitter;
  if (id == HUID_BATCH_KEY)
    return spec.batchKey;
  return nullptr;
}

int TestEffect::count(unsigned id) const
{
  int n = 0;
  for (unsigned s : sets)
    n += s == id;
  return n;
}

namespace
{
std::map<std::string, TestEffectSpec> specs;

class TestEffectFactory final : public GameResourceFactory
{
public:
  uint32_t classId() override { return EFFECT_GAMERES_CLASS; }
  const char *className() override { return "Effect"; }
  GameResource *getResource(int resId) override
  {
    // The load is expected to come back through createResource, so the map is searched again
    // afterwards.
    if (!effects.count(resId))
      load_game_resource_packs(resId);
    auto it = effects.find(resId);
    // The inner cast comes first so that the opaque pointer holds the address of the
    // BaseEffectObject part.
    return it == effects.end() ? nullptr : reinterpret_cast<GameResource *>(static_cast<BaseEffectObject *>(it->second.get()));
  }
  // Counting is not needed: the map owns the effects, and they live as long as the factory.
  void addRef(GameResource *) override {}
  void release(GameResource *) override {}
  void releaseById(int) override {}
  bool freeUnused() override { return false; }
  void loadData(int, IGenLoad &) override {}
  void createResource(int resId, int, const int *, int) override
  {
    DynString name;
    get_game_resource_name(resId, name);
    // A name without a stored spec gets a default one, which answers null to each query.
    effects[resId] = std::make_unique<TestEffect>(specs[name.str()]);
  }
  void reset() override {}
  std::map<int, std::unique_ptr<TestEffect>> effects;
};
} // namespace

void test_effects_install()
{
  static TestEffectFactory factory;
  static bool done = false;
  if (done)
    return;
  done = true;
  init_case_tables();
  add_base_path("./");
  register_game_resource_factory(&factory);
}

void test_effect_resource(const std::string &name, const TestEffectSpec &spec)
{
  specs[name] = spec;
  std::filesystem::create_directories("res");
  GrpWriter pack;
  pack.addData(EFFECT_GAMERES_CLASS, name, {});
  pack.addResource(name, EFFECT_GAMERES_CLASS, name);
  std::string path = "res/" + name + ".grp";
  pack.save(path.c_str());
  read_game_resource_pack_index(path.c_str());
}

void write_config_file(const std::string &path, const std::string &text)
{
  std::filesystem::path p(path);
  if (p.has_parent_path())
    std::filesystem::create_directories(p.parent_path());
  // The temporary stream closes at the end of the statement, so the file is complete on return.
  std::ofstream(path) << text;
}
