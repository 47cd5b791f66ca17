// Anim2Data: one list of animation clips, handed out without counting and never freed by request.
#include <anim/mvu_animData.h>
#include <ioSys/mvu_genIo.h>
#include <gameRes/mvu_gameResFactories.h>
#include "oneListFactory.h"

namespace
{
struct ClipRecord
{
  int dataId;
  AnimData *object; // one reference held, or null
};

class Anim2DataFactory final : public OneListFactory<ClipRecord, 100>
{
public:
  uint32_t classId() override { return ANIM2DATA_GAMERES_CLASS; }
  const char *className() override { return "Anim2Data"; }
  GameResource *getResource(int resId) override
  {
    ClipRecord *r = findResource(resId);
    return r ? as_handle(r->object) : nullptr;
  }
  // Users are not counted: the reference held by the record keeps the clip alive, so these do
  // nothing.
  void addRef(GameResource *) override {}
  void release(GameResource *) override {}
  void releaseById(int) override {}
  bool freeUnused() override { return false; }
  void loadData(int dataId, IGenLoad &stream) override
  {
    if (findData(dataId))
      return;
    // It has to be read all the same, because the clip's own data starts after it.
    stream.readInt(); // not used
    AnimData *clip = new AnimData;
    if (clip->load(stream))
      clip->addRef();
    else
    {
      delete clip;
      clip = nullptr;
    }
    // A clip that failed to load is recorded with null, so findData finds the id and the stream is
    // not parsed again for it; requests then hand out that null.
    records.append({dataId, clip});
  }
  void reset() override { records.clear(); }
};
} // namespace

void register_anim2data_gameres_factory() { register_game_resource_factory(gameres_singleton<Anim2DataFactory>()); }
