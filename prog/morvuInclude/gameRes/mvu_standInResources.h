// Stand-ins for the objects of subsystems that do not exist yet (dynamic models):
// DObjects of the real class id that hold the bytes they were loaded from, so the factories' sharing
// rules are real now.
// Stand-in data form: int32 byte count, then the bytes (a model puts an int32 texture-slot count first).
#pragma once
#include <generic/mvu_DObject.h>
#include <ioSys/mvu_genIo.h>
#include <3d/mvu_texMgr.h>

class StandInResource : public DObject
{
public:
  ~StandInResource() override;
  const char *getClassName() override { return className; }
  bool isSubOf(unsigned id) override { return id == classIdOf || DObject::isSubOf(id); }
  // Reads the byte count and the bytes; false for a negative count.
  bool loadBytes(IGenLoad &stream);
  void copyBytes(const StandInResource &other);

  const uint8_t *bytes() const { return data; }
  int size() const { return dataSize; }

protected:
  StandInResource(unsigned id, const char *name) : classIdOf(id), className(name) {}

private:
  unsigned classIdOf;
  const char *className;
  uint8_t *data = nullptr;
  int dataSize = 0;
};

class DynamicRenderableSceneLodsResource : public StandInResource
{
public:
  static const unsigned classId = 0xC03E9CC2;
  DynamicRenderableSceneLodsResource() : StandInResource(classId, "DynamicRenderableSceneLodsResource") {}
  ~DynamicRenderableSceneLodsResource() override;
  // The materials' textures: slot i starts as the texture named "#i".
  bool load(IGenLoad &stream);
  bool replaceTexture(TextureId oldId, TextureId newId);
  // The texture-by-resource hook: this class clears the slot.
  virtual void setTextureByResource(TextureId oldId, int resId);
  int textureCount() const { return textures.size(); }
  TextureId texture(int i) const { return textures[i]; }

protected:
  // The bytes and texture slots of other: a copy that owns its own materials.
  void copyFrom(const DynamicRenderableSceneLodsResource &other);

private:
  Tab<TextureId> textures;
};

// The legacy resource-file reader of the model ("dynobj") class.
void register_dynobj_resource_factory();
