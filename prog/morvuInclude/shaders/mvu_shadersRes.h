// Model resource pieces of the shader system: the shared block of texture names, materials and
// vertex data that a model resource stores ahead of its meshes (two loaders that live for one load
// and answer the meshes' index lookups), and the rigid mesh resource built from such a load.
#pragma once
#include <3d/mvu_texMgr.h>
#include <generic/mvu_DObject.h>
#include <generic/mvu_dynArray.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shaderMesh.h>

class IGenLoad;
class GlobalVertexDataSrc;
class GlobalVertexDataCache;

class ShaderTexturesLoader : public ITextureIdMapper
{
public:
  ShaderTexturesLoader() = default;
  virtual ~ShaderTexturesLoader() = default;

  // Registers every name of the list; ownerTextures registers them with the stub factory as written,
  // else a name starting "./" is taken from the folder of the resource file being loaded. The texture
  // table normalises what it is given: "./tex" is "tex" there, and the empty name is no texture (-1).
  void load(IGenLoad &stream, bool ownerTextures);
  // -1 outside the list.
  virtual TextureId getTextureId(int index);
  TextureId map(int stored) override { return getTextureId(stored); }
  int count() const { return ids.size(); }

private:
  Tab<TextureId> ids;
};

// Each entry holds one reference, dropped with the loader.
class ShaderMaterialsLoader : public IShaderMeshLoadContext
{
public:
  ShaderMaterialsLoader() = default;
  virtual ~ShaderMaterialsLoader() noexcept(false);
  ShaderMaterialsLoader(const ShaderMaterialsLoader &) = delete;
  ShaderMaterialsLoader &operator=(const ShaderMaterialsLoader &) = delete;

  // Replaces the materials and appends the vertex data. A negative count is fatal, as are the
  // errors of the material and vertex-data records and of the stream.
  void load(IGenLoad &stream, ShaderTexturesLoader &textures);
  // Null outside the list.
  ShaderMaterial *getMaterial(int index) override;
  // Fatal outside the list.
  GlobalVertexDataSrc *getGlobVData(int index) override;
  int materialCount() const { return materials.size(); }
  int vertexDataCount() const { return vdata.size(); }

private:
  Tab<ShaderMaterial *> materials;
  Tab<GlobalVertexDataSrc *, 8> vdata;

  void resizeMaterials(int count);
};

// A rigid mesh of a model node: the drawable mesh, or (loaded with KEEP_SOURCE) its stored form
// until buildMesh.
class ShaderMeshResource : public DObject
{
public:
  static const unsigned classId = 0xD89B17A4;
  static constexpr int KEEP_SOURCE = 1;

  ShaderMeshResource() = default;
  ~ShaderMeshResource() noexcept(false) override;
  bool isSubOf(unsigned id) override { return id == classId || DObject::isSubOf(id); }
  const char *getClassName() override { return "ShaderMeshResource"; }
  virtual void reservedPair(int, int) {}
  // A new resource (reference count 0) with copies of what this one holds.
  virtual ShaderMeshResource *clone();
  // Builds from data, or from the kept source (then dropped); with neither it is fatal.
  virtual void buildMesh(ShaderMeshData *data, GlobalVertexDataCache *cache);
  virtual void load(IGenLoad &stream, ShaderMaterialsLoader &loader, int flags, GlobalVertexDataCache *cache);

  static ShaderMeshResource *makeFromStream(
    IGenLoad &stream, ShaderMaterialsLoader &loader, int flags, GlobalVertexDataCache *cache);
  bool replaceTexture(TextureId oldId, TextureId newId);

  ShaderMesh *getMesh() const { return mesh; }
  ShaderMeshData *getSource() const { return source; }

private:
  ShaderMesh *mesh = nullptr;
  ShaderMeshData *source = nullptr;
};

// Copies with references of their own to every material, element and vertex data they name; the
// drawable one goes into an empty mesh only.
void copy_shader_mesh_data(const ShaderMeshData &from, ShaderMeshData &to);
void copy_shader_mesh(const ShaderMesh &from, ShaderMesh &to);
