// Skinned meshes of model nodes: a shader mesh deformed by bones on the GPU, each bone part handing
// its material three constant rows per bone; the stored form of one skin variant, the built form and
// the resource that reads the variant fitting the device's vertex-shader constants.
#pragma once
#include <generic/mvu_DObject.h>
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shStcode.h>
#include <shaders/mvu_shaderMorphMesh.h>

#include <vector>

class ShaderSkinnedMeshData
{
public:
  struct Bone
  {
    TMatrix bind;
    int32_t node;
  };
  struct Part
  {
    DObjectRef<ShaderMaterial> mat;
    std::vector<uint8_t> boneIndices;
  };

  ShaderMeshData mesh;
  Tab<Bone> bones;
  std::vector<Part> parts;
  int32_t keptValue = 0;

  // Negative counts and bone indices past the bones are fatal ("invalid skinned mesh: ..."), as are
  // the errors of the mesh record and of the stream.
  void load(IGenLoad &stream, IShaderMeshLoadContext &ctx);
};

class ShaderSkinnedMesh
{
public:
  struct Bone
  {
    TMatrix bind, skin;
    int32_t node;
  };
  struct Part
  {
    DObjectRef<ShaderMaterial> mat;
    std::vector<Point4> constants; // three rows per bone index
    std::vector<uint8_t> boneIndices;
    VprArray vpr = {nullptr, 0};
  };

  Tab<Bone> bones;
  std::vector<Part> parts;
  ShaderMesh mesh;

  ShaderSkinnedMesh() = default;
  // Materials that still hold a part's constants (they may outlive the mesh) are told to drop them.
  ~ShaderSkinnedMesh() noexcept(false);
  ShaderSkinnedMesh(const ShaderSkinnedMesh &) = delete;
  ShaderSkinnedMesh &operator=(const ShaderSkinnedMesh &) = delete;

  void build(ShaderSkinnedMeshData &data, GlobalVertexDataCache *cache);
  void updateBones(IShaderMeshInstance &instance);
  void render() { handConstants(), mesh.render(); }
  void renderTrans() { handConstants(), mesh.renderTrans(); }

private:
  void handConstants();
};

class ShaderSkinnedMeshResource : public DObject
{
public:
  static const unsigned classId = 0x37DB46E3;
  static constexpr int KEEP_SOURCE = 1;

  ShaderSkinnedMeshResource() = default;
  ~ShaderSkinnedMeshResource() noexcept(false) override;
  bool isSubOf(unsigned id) override { return id == classId || DObject::isSubOf(id); }
  const char *getClassName() override { return "ShaderSkinnedMeshResource"; }
  virtual void reservedPair(int, int) {}
  virtual ShaderSkinnedMeshResource *clone();
  // Builds from data (which must be given) and drops the kept source.
  virtual void buildMesh(ShaderSkinnedMeshData *data, GlobalVertexDataCache *cache);
  // Reads the last variant whose constant need fits the driver's; none fitting is fatal.
  virtual void load(IGenLoad &stream, ShaderMaterialsLoader &loader, int flags, GlobalVertexDataCache *cache);

  static ShaderSkinnedMeshResource *makeFromStream(
    IGenLoad &stream, ShaderMaterialsLoader &loader, int flags, GlobalVertexDataCache *cache);
  bool replaceTexture(TextureId oldId, TextureId newId);

  ShaderSkinnedMesh *getMesh() const { return mesh; }
  ShaderSkinnedMeshData *getSource() const { return source; }

private:
  ShaderSkinnedMesh *mesh = nullptr;
  ShaderSkinnedMeshData *source = nullptr;
};
