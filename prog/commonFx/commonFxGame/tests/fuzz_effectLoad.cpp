// Fuzz target of the effect loaders: any bytes as the data of an "Effect" resource (uint16 name
// length, class name, int32 blob size, blob). A class of this library loads the blob, then a clone
// is moved through a few frames. Fatal errors are the expected end of a bad input.
#include "commonFxFactories.h"

#include <fx/mvu_commonFx.h>
#include <fx/mvu_effectFactory.h>
#include <gameRes/mvu_gameResFactories.h>
#include <testing/mvu_testing.h>

#include <memory>
#include <string>

namespace
{
// Reference 0 is a texture, the others are empty.
class FuzzResolver final : public EffectRefResolver
{
public:
  GameResource *getReference(int index) override { return index == 0 ? reinterpret_cast<GameResource *>(7) : nullptr; }
  uint32_t getReferenceClassId(int index) override { return index == 0 ? TEXTURE_GAMERES_CLASS : 0; }
  const char *resourceName() override { return "fuzz"; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size < 2)
    return 0;
  const size_t nameLen = data[0] | size_t(data[1]) << 8;
  if (size < 2 + nameLen + 4)
    return 0;
  const std::string name(reinterpret_cast<const char *>(data + 2), nameLen);
  EffectFactory *factory = find_common_fx_factory(name.c_str());
  if (!factory)
    return 0;
  const size_t at = 2 + nameLen + 4;
  mvu::FatalThrowScope fatalThrows;
  FuzzResolver resolver;
  try
  {
    std::unique_ptr<BaseEffectObject> proto(factory->create());
    if (!proto)
      return 0;
    proto->loadParamsData(data + at, int(size - at), &resolver);
    std::unique_ptr<BaseEffectObject> fx(proto->clone());
    TMatrix tm = TMatrix::IDENT;
    fx->setParam(HUID_TM, &tm);
    fx->setParam(HUID_EMITTER_TM, &tm);
    for (int i = 0; i < 8; i++)
      fx->update(0.25f);
  }
  catch (const mvu::FatalError &)
  {
  }
  return 0;
}
