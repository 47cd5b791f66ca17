// Morph meshes of model nodes: a shader mesh whose vertex shader reads one constant vector per morph
// channel, its stored and built forms and its resource. The model instance they are drawn for is
// seen through IShaderMeshInstance.
#pragma once
#include <generic/mvu_DObject.h>
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>
#include <shaders/mvu_shStcode.h>
#include <shaders/mvu_shaderMesh.h>

class IGenLoad;
class GlobalVertexDataCache;
class ShaderMaterialsLoader;

// What a posed model instance tells the meshes of its nodes.
class IShaderMeshInstance
{
public:
  // The identity matrix for a node the instance does not have.
  virtual TMatrix getNodeTm(int node) = 0;
  virtual float getMorphWeight(int channel) = 0;

protected:
  ~IShaderMeshInstance() = default;
};

class ShaderMorphMeshData
{
public:
  ShaderMeshData mesh;
  Tab<int32_t> channels;
  float first = 0, second = 0;

  // A negative channel count is fatal, as are the errors of the mesh record and of the stream.
  void load(IGenLoad &stream, IShaderMeshLoadContext &ctx);
};

class ShaderMorphMesh
{
public:
  ShaderMesh mesh;
  Tab<int32_t> channels;
  float first = 0, second = 0;
  Tab<Point4> vectors; // one per channel

  ShaderMorphMesh() = default;
  // Materials that still hold the vectors (they may outlive the mesh) are told to drop them.
  ~ShaderMorphMesh() noexcept(false);
  ShaderMorphMesh(const ShaderMorphMesh &) = delete;
  ShaderMorphMesh &operator=(const ShaderMorphMesh &) = delete;

  void build(ShaderMorphMeshData &data, GlobalVertexDataCache *cache);
  // Every channel vector becomes (first, 0, second, 0).
  void update(IShaderMeshInstance &instance);
  void render() { handVectors(mesh.elems), mesh.render(); }
  void renderTrans() { handVectors(mesh.transElems), mesh.renderTrans(); }

private:
  VprArray vpr = {nullptr, 0};
  void handVectors(Tab<ShaderMesh::RElem> &list);
};

class ShaderMorphMeshResource : public DObject
{
public:
  static const unsigned classId = 0x20CB50AE;
  static constexpr int KEEP_SOURCE = 1;

  ShaderMorphMeshResource() = default;
  ~ShaderMorphMeshResource() noexcept(false) override;
  bool isSubOf(unsigned id) override { return id == classId || DObject::isSubOf(id); }
  const char *getClassName() override { return "ShaderMorphMeshResource"; }
  virtual void reservedPair(int, int) {}
  virtual ShaderMorphMeshResource *clone();
  // Builds from data (which must be given) and drops the kept source.
  virtual void buildMesh(ShaderMorphMeshData *data, GlobalVertexDataCache *cache);
  virtual void load(IGenLoad &stream, ShaderMaterialsLoader &loader, int flags, GlobalVertexDataCache *cache);

  static ShaderMorphMeshResource *makeFromStream(
    IGenLoad &stream, ShaderMaterialsLoader &loader, int flags, GlobalVertexDataCache *cache);
  bool replaceTexture(TextureId oldId, TextureId newId);

  ShaderMorphMesh *getMesh() const { return mesh; }
  ShaderMorphMeshData *getSource() const { return source; }

private:
  ShaderMorphMesh *mesh = nullptr;
  ShaderMorphMeshData *source = nullptr;
};
