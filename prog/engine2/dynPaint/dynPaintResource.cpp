// The paintable LOD model: templates made while the resource system links the model's textures,
// clones with their own materials and paint textures, painting and baking, and its resource-file reader.
#include <dynPaint/mvu_dynPaint.h>

#include <debug/mvu_fatal.h>
#include <gameRes/mvu_gameResFactories.h>
#include <gameRes/mvu_gameResSystem.h>
#include <osApiWrappers/mvu_strCase.h>
#include <resFile/mvu_resFile.h>
#include <shaders/mvu_shaders.h>

#include <memory>

DynPaintResource::~DynPaintResource() noexcept(false)
{
  for (DynPaintTexture *t : paintTextures)
    delete t;
  paintTextures.clear();
}

void DynPaintResource::addPaintableTexture(TextureId tex, int resId)
{
  // Another class's handle is no PaintableTexture.
  if (get_game_resource_class_id(resId) != PAINTABLE_TEXTURE_GAMERES_CLASS)
    return;
  GameResource *res = get_game_resource_by_id(resId);
  if (!res)
    return;
  DynPaintTexture *t = new DynPaintTexture(reinterpret_cast<PaintableTexture *>(res));
  paintTextures.append(t);
  replaceTexture(tex, t->texId);
  release_game_resource(res);
}

DynPaintResource *DynPaintResource::clone()
{
  DynPaintResource *c = new DynPaintResource;
  c->copyFrom(*this);
  // One copy per distinct material across the whole clone, so the template and other clones keep theirs.
  Tab<ShaderMaterial *> sources, copies;
  for (DynPaintTexture *t : paintTextures)
  {
    // A baked texture has nothing left to paint; the clone keeps drawing it.
    if (!t->image)
      continue;
    for (DynSceneLod &lod : c->lods)
      if (lod.scene)
        lod.scene->makeMaterialsUnique(t->texId, sources, copies);
    DynPaintTexture *own = new DynPaintTexture(*t);
    c->paintTextures.append(own);
    c->replaceTexture(t->texId, own->texId);
  }
  return c;
}

void DynPaintResource::setColorParam(const char *name, const Color4 &c)
{
  if (compare_strings_nocase(name, "diffuse") == 0)
  {
    const E3DCOLOR color(paint_color_byte(c.r), paint_color_byte(c.g), paint_color_byte(c.b), 255);
    for (DynPaintTexture *t : paintTextures)
    {
      t->setColor(color);
      t->updateTexture();
    }
    return;
  }
  const int id = get_shader_variable_id(name);
  if (id < 0)
    MVU_FATAL("Shader variable '%s' not found.", name);
  const int meshIds = meshNames ? meshNames->nameCount() : 0;
  for (DynSceneLod &lod : lods)
    for (int meshId = 0; lod.scene && meshId < meshIds; meshId++)
    {
      ShaderMeshResource *mesh = lod.scene->findMesh(meshId);
      if (mesh && mesh->getMesh())
        for (ShaderMesh::RElem &e : mesh->getMesh()->elems)
          if (e.mat)
            e.mat->setColor4Variable(id, c);
    }
}

void DynPaintResource::compressTextures(bool toDxt)
{
  for (DynPaintTexture *t : paintTextures)
  {
    const TextureId old = t->texId;
    t->compress(toDxt);
    if (t->texId != old)
      replaceTexture(old, t->texId);
  }
}

namespace
{
class DynPaintReader final : public ResourceFileFactory
{
public:
  void getClassId(int *out) override { *out = int(DynPaintResource::classId); }
  bool isClass(const int *id) override { return unsigned(*id) == DynPaintResource::classId; }
  const char *className() override { return "DynPaint"; }
  DObject *load(IGenLoad &stream, int flags) override
  {
    stream.readInt();
    std::unique_ptr<DynPaintResource> r = std::make_unique<DynPaintResource>();
    r->load(stream, flags);
    return r.release();
  }
};
} // namespace

void register_dynpaint_factory()
{
  static DynPaintReader *reader = new DynPaintReader;
  register_resource_file_factory(reader);
}
