// The default texture factory: textures made from their files, or the shared "tex/missing".
#include <ioSys/mvu_loadStall.h>
#include <texPack/mvu_texPack.h>

#define STALL_POINT() load_stall_point("lib3d/texMgrFileFactory", __LINE__)

namespace
{
class TexFileFactory final : public TextureFactory
{
public:
  BaseTexture *createTexture(TextureId id) override
  {
    const char *name = texmgr_get_name(id);
    if (!name)
      return nullptr;
    STALL_POINT();
    BaseTexture *texture = create_texture(name, TEXCF_ALPHA8, 0, false);
    STALL_POINT();
    if (texture)
    {
      STALL_POINT();
      return texture;
    }
    // The id is looked up at the first failure and kept for the later ones.
    if (missingId == BAD_TEXTUREID)
      missingId = texmgr_add("tex/missing");
    // When "tex/missing" itself cannot be made, null ends the attempt; acquiring it here would ask
    // for the very texture being made.
    if (id == missingId)
      return nullptr;
    // Each texture that falls back takes its own reference, given back in releaseTexture.
    missingTex = texmgr_acquire(missingId);
    return missingTex;
  }

  void releaseTexture(BaseTexture *texture, TextureId id) override
  {
    // A fallback user only drops its reference, as others may still show the shared texture; it is
    // destroyed only under its own id.
    if (texture && texture == missingTex && id != missingId)
    {
      texmgr_release(missingId);
      return;
    }
    if (texture)
      texture->destroy();
    // Forgotten here, or a later texture at the same address would pass for the shared one.
    if (texture == missingTex)
      missingTex = nullptr;
  }

private:
  TextureId missingId = BAD_TEXTUREID;
  BaseTexture *missingTex = nullptr;
};

TexFileFactory file_factory;
} // namespace

void install_default_texture_factory() { texmgr_set_default_factory(&file_factory); }

void init_texture_factories()
{
  install_default_texture_factory();
  install_dtx_texture_creator();
}
