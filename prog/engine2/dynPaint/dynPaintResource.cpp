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
  for (DynPaintTexture *t : paintTextures)
  {
    // A baked texture has nothing left to paint; the clone keeps drawing it.
    if (!t->image)
      continue;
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
  if (get_shader_variable_id(name) < 0)
    MVU_FATAL("Shader variable '%s' not found.", name);
  // The stand-in LOD model has no meshes whose materials could take the value yet.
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

void register_dynpaint_resource_factory()
{
  static DynPaintReader *reader = new DynPaintReader;
  register_resource_file_factory(reader);
}
