// Resource packs from outside: the index is read, then every resource it names is requested, so the
// whole-pack load and its creation list run too. Fatal errors are the expected end of bad packs.
#include "../gameResSystem_local.h"
#include <ioSys/mvu_genIo.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <stdio.h>
#include <string>
#include <testing/mvu_testing.h>
#include <unistd.h>

namespace
{
// Reads one int of its data and hands out its own records.
class SmallFactory : public GameResourceFactory
{
public:
  explicit SmallFactory(uint32_t id) : id(id) {}
  uint32_t classId() override { return id; }
  const char *className() override { return "Small"; }
  GameResource *getResource(int resId) override
  {
    if (!made(resId))
      load_game_resource_packs(resId);
    return made(resId) ? reinterpret_cast<GameResource *>(this) : nullptr;
  }
  void addRef(GameResource *) override {}
  void release(GameResource *) override {}
  void releaseById(int) override {}
  bool freeUnused() override { return false; }
  void loadData(int dataId, IGenLoad &crd) override
  {
    crd.readInt();
    data.append(dataId);
  }
  void createResource(int resId, int, const int *refIds, int refCount) override
  {
    for (int i = 0; i < refCount; i++)
      if (refIds[i] >= 0)
        get_game_resource_by_id(refIds[i]);
    if (!made(resId))
      resources.append(resId);
  }
  void reset() override {}

  uint32_t id;
  Tab<int> data, resources;

private:
  bool made(int resId)
  {
    for (int r : resources)
      if (r == resId)
        return true;
    return false;
  }
};

std::string pack_path()
{
  return "fuzz_grp_" + std::to_string(getpid()) + ".grp";
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
  static bool ready = [] {
    init_case_tables();
    add_base_path("");
    return true;
  }();
  (void)ready;
  static const std::string path = pack_path();
  FILE *f = fopen(path.c_str(), "wb");
  if (!f)
    return 0;
  fwrite(bytes, 1, size, f);
  fclose(f);

  clear_game_resource_system();
  SmallFactory a(0x10), b(0x20);
  register_game_resource_factory(&a);
  register_game_resource_factory(&b);
  mvu::FatalThrowScope scope;
  try
  {
    read_game_resource_pack_index(path.c_str());
    for (int i = 0; i < gameres_tables().resDescs.size(); i++)
      get_game_resource(gameres_name_text(gameres_tables().resDescs[i].nameId), false);
  }
  catch (const mvu::FatalError &)
  {
  }
  clear_game_resource_system();
  return 0;
}
