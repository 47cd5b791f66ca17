/*
 * Makes paintable textures available as game resources through the record keeping of
 * SimpleGameResFactory. A data record reads the texture from the pack, and resource records hand
 * out that same object as their handle.
 */
#include <dynPaint/mvu_dynPaint.h>
#include <gameRes/mvu_gameResFactories.h>
#include <gameRes/mvu_simpleFactory.h>
#include "factoryUtil.h"

namespace
{
// Every game resource made from one data shares the data's paintable texture.
class PaintableTextureFactory final : public SimpleGameResFactory
{
  struct Data final : DataRecord
  {
    bool load(IGenLoad &stream) override
    {
      PaintableTexture *paint = load_paintable_texture(stream);
      if (!paint)
        return false;
      // This is the data record's own reference, which the DataRecord destructor gives back.
      paint->addRef();
      object = paint;
      return true;
    }
  };
  struct Res final : ResRecord
  {
    void init(const int *, int) override {}
    // The data record outlives this one's use of it, because its useCount includes this resource.
    GameResource *handle() override { return as_handle(data->object); }
  };

public:
  uint32_t classId() override { return PAINTABLE_TEXTURE_GAMERES_CLASS; }
  const char *className() override { return "PaintableTexture"; }

protected:
  DataRecord *newDataRecord() override { return new Data; }
  ResRecord *newResRecord() override { return new Res; }
};
} // namespace

void register_paintable_texture_gameres_factory() { register_game_resource_factory(gameres_singleton<PaintableTextureFactory>()); }
