// The LOD set ("dynobj"): the shared block and name lists read once, then one scene per level of
// detail, with load flags that drop levels; operations over every level; its resource-file reader.
#include <shaders/mvu_dynSceneRes.h>
#include <shaders/mvu_globalVertexData.h>

#include <debug/mvu_fatal.h>
#include <ioSys/mvu_genIo.h>
#include <resFile/mvu_resFile.h>

#include <memory>

namespace
{
// Which file levels the flags keep, decided as the blocks come (a false count costs nothing). A
// level is always kept: when the half flag with an odd skip count leaves none, the last one is, as a
// skip count past the end does.
struct KeptLevels
{
  using R = DynamicRenderableSceneLodsResource;
  int count, skip;
  bool half, firstOnly, lastOnly = false;

  // With 4 levels, skip 1 and half, the first even level is 2, and only level 2 is kept. With 2
  // levels, skip 1 and half, it would also be 2, past the end, so lastOnly keeps level 1. Skip 5
  // of 3 levels is cut to 2.
  KeptLevels(int count, int flags) :
    count(count), skip((flags >> R::SKIP_SHIFT) & R::SKIP_MASK), half((flags & R::HALF_LODS) != 0),
    firstOnly((flags & R::FIRST_LOD_ONLY) != 0)
  {
    if (count - skip <= 0)
      skip = count - 1;
    const int firstEven = skip + (skip & 1);
    lastOnly = half && firstEven >= count;
  }
  // firstOnly comes before the other flags, so a skip count has no effect with it.
  bool keep(int i) const
  {
    if (firstOnly)
      return i == 0;
    if (lastOnly)
      return i == count - 1;
    return i >= skip && (!half || i % 2 == 0);
  }
};

class DynObjResourceFactory final : public ResourceFileFactory
{
public:
  void getClassId(int *out) override { *out = int(DynamicRenderableSceneLodsResource::classId); }
  bool isClass(const int *id) override { return unsigned(*id) == DynamicRenderableSceneLodsResource::classId; }
  const char *className() override { return "dynobj"; }
  // The unique_ptr frees the set if reading throws; on success the caller gets the bare pointer.
  DObject *load(IGenLoad &stream, int flags) override
  {
    auto lods = std::make_unique<DynamicRenderableSceneLodsResource>();
    lods->load(stream, flags);
    return lods.release();
  }
};
} // namespace

DynamicRenderableSceneLodsResource::~DynamicRenderableSceneLodsResource() noexcept(false)
{
  thirdNames = nullptr;
  meshNames = nullptr;
  nodeNames = nullptr;
  lods.clear();
}

void DynamicRenderableSceneLodsResource::load(IGenLoad &stream, int flags)
{
  // The tag is optional. Without it the four bytes just read belong to the texture list, so the
  // stream steps back, and the third name list is left empty because the file has none.
  const bool lod0 = uint32_t(stream.readInt()) == TAG_LOD0;
  if (!lod0)
    stream.seekRelative(-4);
  ShaderTexturesLoader textureList;
  ShaderMaterialsLoader materials;
  textureList.load(stream, (flags & OWNER_TEXTURES) != 0);
  materials.load(stream, textureList);
  textures.clear();
  for (int i = 0; i < textureList.count(); i++)
    textures.append(textureList.getTextureId(i));
  DObjectRef<NameMap> nn = new NameMap, mn = new NameMap;
  DObjectRef<NameMapCI> third = new NameMapCI;
  nn->load(stream);
  mn->load(stream);
  if (lod0)
    third->load(stream);
  // One cache for all levels, needed only while they load.
  GlobalVertexDataCache cache;
  loadData(stream, materials, nn.get(), mn.get(), third.get(), flags, &cache);
}

DynamicRenderableSceneResource *DynamicRenderableSceneLodsResource::createLodScene(IGenLoad &stream,
  ShaderMaterialsLoader &materials, NameMap *nn, NameMap *mn, NameMapCI *third, int flags, GlobalVertexDataCache *cache)
{
  auto scene = std::make_unique<DynamicRenderableSceneResource>();
  scene->loadData(stream, materials, nn, mn, third, flags, cache, nullptr);
  return scene.release();
}

// Keeps the name lists, then reads the level blocks. Also needs materials already loaded, since
// the meshes refer to them.
void DynamicRenderableSceneLodsResource::loadData(IGenLoad &stream, ShaderMaterialsLoader &materials, NameMap *nn,
  NameMap *mn, NameMapCI *third, int flags, GlobalVertexDataCache *cache)
{
  nodeNames = nn;
  meshNames = mn;
  thirdNames = third;
  const int count = stream.readInt();
  if (count < 1)
  {
    set_fatal_location("engine2/shaders/DynSceneRes", 435);
    fatal_error("exception: IGenLoad::LoadException(\"bad dynobj LOD count %d\", cb.tell())", count);
  }
  // Only the levels actually read get entries, so no entry is ever without a scene.
  lods.clear();
  const KeptLevels kept(count, flags);
  for (int i = 0; i < count; i++)
  {
    // Each level sits in its own block, so a level that is not kept is left unread and endBlock()
    // carries the stream to the next one.
    stream.beginBlock();
    if (kept.keep(i))
    {
      DynSceneLod lod;
      // The stored range is read even when it is replaced, because the scene data follows it. A
      // first level that stands alone gets 3000, to serve at distances its own range would not
      // reach.
      lod.range = (flags & FIRST_LOD_ONLY) ? (stream.readReal(), 3000.0f) : stream.readReal();
      lods.push_back(lod);
      lods.back().scene = createLodScene(stream, materials, nn, mn, third, flags, cache);
    }
    stream.endBlock();
  }
}

// Takes the first level whose range reaches the distance, so ranges must rise from level to level.
// With ranges 20 and 60, distance 20 gives the first, 21 the second and 61 null, meaning no model.
DynamicRenderableSceneResource *DynamicRenderableSceneLodsResource::getLod(float distance) const
{
  for (const DynSceneLod &lod : lods)
    if (distance <= lod.range)
      return lod.scene.get();
  return nullptr;
}

void DynamicRenderableSceneLodsResource::setMeshHidden(int nameId, bool hidden)
{
  for (DynSceneLod &lod : lods)
    if (lod.scene)
      lod.scene->setMeshHidden(nameId, hidden);
}

// The result tells whether a scene changed; the set's own id list is brought in line without
// affecting it.
bool DynamicRenderableSceneLodsResource::replaceTexture(TextureId oldId, TextureId newId)
{
  bool changed = false;
  for (DynSceneLod &lod : lods)
    if (lod.scene && lod.scene->replaceTexture(oldId, newId))
      changed = true;
  for (TextureId &t : textures)
    if (t == oldId)
      t = newId;
  return changed;
}

// After this, hiding a mesh or replacing a texture in this set does not reach another set that
// held the same scenes.
void DynamicRenderableSceneLodsResource::makeScenesUnique()
{
  for (DynSceneLod &lod : lods)
    if (lod.scene)
      lod.scene = lod.scene->clone();
}

// Copying the levels first shares their scenes, and makeScenesUnique() then gives this set its
// own. The name lists stay shared.
void DynamicRenderableSceneLodsResource::copyFrom(const DynamicRenderableSceneLodsResource &other)
{
  lods = other.lods;
  nodeNames = other.nodeNames;
  meshNames = other.meshNames;
  thirdNames = other.thirdNames;
  textures.clear();
  for (TextureId t : other.textures)
    textures.append(t);
  makeScenesUnique();
}

DynamicRenderableSceneLodsResource *DynamicRenderableSceneLodsResource::clone()
{
  auto copy = std::make_unique<DynamicRenderableSceneLodsResource>();
  copy->copyFrom(*this);
  return copy.release();
}

// The variable ids are looked up before the factory is registered, so they are known before it can
// load a model to draw. The static pointer keeps it to one factory however often this is called.
void register_dynobj_resource_factory()
{
  init_dynscene_shader_vars();
  static DynObjResourceFactory *factory = new DynObjResourceFactory;
  register_resource_file_factory(factory);
}
