#include <gameRes/mvu_standInResources.h>
#include <resFile/mvu_resFile.h>
#include <util/mvu_string.h>
#include <memory/mvu_mem.h>

#include <string.h>

StandInResource::~StandInResource() { data_allocator->free(data); }

bool StandInResource::loadBytes(IGenLoad &stream)
{
  int n = stream.readInt();
  if (n < 0)
    return false;
  dataSize = 0;
  if (!read_in_pieces(stream, n, data_allocator, data))
    return false;
  dataSize = n;
  return true;
}

void StandInResource::copyBytes(const StandInResource &other)
{
  data_allocator->free(data);
  data = nullptr;
  dataSize = 0;
  if (!other.dataSize)
    return;
  data = static_cast<uint8_t *>(data_allocator->alloc(size_t(other.dataSize)));
  memcpy(data, other.data, size_t(other.dataSize));
  dataSize = other.dataSize;
}

DynamicRenderableSceneLodsResource::~DynamicRenderableSceneLodsResource() = default;

void DynamicRenderableSceneLodsResource::copyFrom(const DynamicRenderableSceneLodsResource &other)
{
  copyBytes(other);
  textures.clear();
  for (TextureId t : other.textures)
    textures.append(t);
}

bool DynamicRenderableSceneLodsResource::load(IGenLoad &stream)
{
  int slots = stream.readInt();
  if (slots < 0 || slots > 256)
    return false;
  for (int i = 0; i < slots; i++)
  {
    DynString name;
    name.printf(8, "#%d", i);
    textures.append(texmgr_add_with_factory(name.str(), get_stub_texture_factory()));
  }
  return loadBytes(stream);
}

bool DynamicRenderableSceneLodsResource::replaceTexture(TextureId oldId, TextureId newId)
{
  bool changed = false;
  for (TextureId &t : textures)
    if (t == oldId && t != newId)
    {
      t = newId;
      changed = true;
    }
  return changed;
}

void DynamicRenderableSceneLodsResource::setTextureByResource(TextureId oldId, int) { replaceTexture(oldId, BAD_TEXTUREID); }

namespace
{
template <class T>
class StandInReader final : public ResourceFileFactory
{
public:
  explicit StandInReader(const char *name) : name(name) {}
  void getClassId(int *out) override { *out = int(T::classId); }
  bool isClass(const int *id) override { return unsigned(*id) == T::classId; }
  const char *className() override { return name; }
  DObject *load(IGenLoad &stream, int) override
  {
    T *object = new T;
    if (!readInto(*object, stream))
    {
      delete object;
      return nullptr;
    }
    return object;
  }

private:
  static bool readInto(DynamicRenderableSceneLodsResource &m, IGenLoad &s) { return m.load(s); }
  const char *name;
};
} // namespace

void register_dynobj_resource_factory()
{
  static StandInReader<DynamicRenderableSceneLodsResource> reader("dynobj");
  register_resource_file_factory(&reader);
}
