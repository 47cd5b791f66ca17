// Texture: one list of DDS textures registered with the texture manager as "dtx:<data id>"; the
// handle is the TextureId and the manager keeps the count.
#include <3d/mvu_texMgr.h>
#include <gameRes/mvu_gameResFactories.h>
#include <stdio.h>
#include <texPack/mvu_texPack.h>
#include "oneListFactory.h"

namespace
{
struct TexRecord
{
  int dataId;
  TextureId texId; // -1 when the data held no texture
};

TextureId as_texture(GameResource *handle) { return TextureId(intptr_t(handle)); }

class TextureGameResFactory final : public OneListFactory<TexRecord, 100>
{
public:
  uint32_t classId() override { return TEXTURE_GAMERES_CLASS; }
  const char *className() override { return "Texture"; }
  GameResource *getResource(int resId) override
  {
    TexRecord *r = findResource(resId);
    if (!r)
      return reinterpret_cast<GameResource *>(intptr_t(BAD_TEXTUREID));
    texmgr_acquire(r->texId);
    return reinterpret_cast<GameResource *>(intptr_t(r->texId));
  }
  void addRef(GameResource *handle) override { texmgr_acquire(as_texture(handle)); }
  void release(GameResource *handle) override
  {
    for (const TexRecord &r : records)
      if (r.texId == as_texture(handle))
        texmgr_release(r.texId);
  }
  // getResource adds the reference this takes away, so callers that get by id and release by id
  // keep one.
  void releaseById(int resId) override { texmgr_release(as_texture(getResource(resId))); }
  bool freeUnused() override
  {
    bool freed = false;
    for (int i = records.size() - 1; i >= 0; i--)
    {
      TextureId id = records[i].texId;
      if (texmgr_get_refcount(id) != 0)
        continue;
      BaseTexture *texture = texmgr_acquire(id);
      texmgr_release(id);
      texmgr_evict(id);
      records.erase(i);
      if (texture)
        texture->destroy();
      freed = true;
    }
    return freed;
  }
  void loadData(int dataId, IGenLoad &stream) override
  {
    if (findData(dataId))
      return;
    TextureId id = BAD_TEXTUREID;
    if (BaseTexture *texture = ddstexture::load_from_stream(stream, -1, -1, 0x400 | TEXCF_ALPHA8, 0, false, nullptr, ""))
    {
      char name[32];
      snprintf(name, sizeof(name), "dtx:%d", dataId);
      id = texmgr_add_texture(name, texture);
    }
    records.append({dataId, id});
  }
  void reset() override { records.clear(); }
};
} // namespace

void register_texture_gameres_factory() { register_game_resource_factory(gameres_singleton<TextureGameResFactory>()); }
