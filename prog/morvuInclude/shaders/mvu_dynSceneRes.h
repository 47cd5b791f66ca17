// Model resources of movable objects: a dynamic renderable scene (one level of detail: nodes with
// rigid and morph meshes, and skinned meshes over several nodes), the LOD set that the resource
// files call "dynobj", the scene with its node tree ("DynScene"), and the per-object instance that
// poses, lights and draws one of them. The resources hold no per-object state and are shared by
// reference counting; the instance is owned by whoever made it. Main thread only.
#pragma once
#include <3d/mvu_portalVis.h>
#include <3d/mvu_texMgr.h>
#include <generic/mvu_DObject.h>
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>
#include <nameMap/mvu_nameMap.h>
#include <nodeTree/mvu_geomNodeTree.h>
#include <shaders/mvu_sh3Lighting.h>
#include <shaders/mvu_shaderMorphMesh.h>
#include <shaders/mvu_shaderSkinnedMesh.h>
#include <shaders/mvu_shadersRes.h>

#include <vector>

class IGenLoad;
class DynamicRenderableSceneInstance;

template <class R>
struct DynSceneMeshRef
{
  DObjectRef<R> resource; // may be null (a skipped mesh)
  int32_t nameId = -1;
  bool hidden = false;
};

struct DynSceneNode
{
  std::vector<DynSceneMeshRef<ShaderMeshResource>> meshes;
  std::vector<DynSceneMeshRef<ShaderMorphMeshResource>> morphs;
  int32_t nodeId = 0;
  Point3 sphereCenter = {0, 0, 0}; // node space
  float sphereRadius = 0;
  int32_t flags = 0; // bit 0: rejected by the instance's hook in the last pass
};

class DynamicRenderableSceneResource : public DObject
{
public:
  static const unsigned classId = 0x7AE6FD70;
  static constexpr uint32_t TAG_DRS0 = 0x30737264, TAG_DRS1 = 0x31737264, TAG_DRS2 = 0x32737264;

  DynamicRenderableSceneResource() = default;
  ~DynamicRenderableSceneResource() noexcept(false) override;
  bool isSubOf(unsigned id) override { return id == classId || DObject::isSubOf(id); }
  const char *getClassName() override { return "DynamicRenderableSceneResource"; }

  // The whole model form: shared block, three name lists, one scene body.
  virtual void load(IGenLoad &stream, int flags);
  // One scene body. A skip list (drs2 only) leaves the meshes of those name ids without a resource.
  virtual void loadData(IGenLoad &stream, ShaderMaterialsLoader &materials, NameMap *nodeNames, NameMap *meshNames,
    NameMapCI *third, int flags, GlobalVertexDataCache *cache, const Tab<int> *skipIds);
  virtual void onInstanceUpdate(DynamicRenderableSceneInstance &) {}
  virtual void render(DynamicRenderableSceneInstance &inst, float opacity);
  virtual void renderTrans(DynamicRenderableSceneInstance &inst, float opacity);
  virtual void makeMeshesUnique();
  // A new resource (reference count 0) sharing the name lists and no mesh.
  virtual DynamicRenderableSceneResource *clone();
  // The nearest hit of from + t dir (0 < t < maxT) on the posed rigid meshes: maxT and normal updated.
  virtual bool traceRay(DynamicRenderableSceneInstance &inst, const Point3 &from, const Point3 &dir, float &maxT, Point3 &normal);
  virtual ShaderMeshResource *loadMesh(IGenLoad &s, ShaderMaterialsLoader &m, int flags, GlobalVertexDataCache *c);
  virtual ShaderSkinnedMeshResource *loadSkinnedMesh(IGenLoad &s, ShaderMaterialsLoader &m, int flags, GlobalVertexDataCache *c);
  virtual ShaderMorphMeshResource *loadMorphMesh(IGenLoad &s, ShaderMaterialsLoader &m, int flags, GlobalVertexDataCache *c);

  ShaderMeshResource *findMesh(int nameId) const;
  // No references are taken.
  void collectMeshes(Tab<ShaderMeshResource *> &meshes, Tab<int> &nodeIds, bool skipHidden) const;
  int getNodeMeshCount(int nodeId) const;
  ShaderMeshResource *getNodeMesh(int nodeId, int index, int &nameId) const;
  void makeMaterialsUnique(TextureId tex, Tab<ShaderMaterial *> &sources, Tab<ShaderMaterial *> &copies);
  // Over every mesh, morph and skinned mesh; true when any changed.
  bool replaceTexture(TextureId oldId, TextureId newId);
  // The first mesh and the first morph with that name id.
  void setMeshHidden(int nameId, bool hidden);
  // The largest material pass count of the built meshes, at least 1.
  int calcPassCount() const;

  DObjectRef<NameMap> nodeNames, meshNames;
  DObjectRef<NameMapCI> thirdNames;
  int32_t passCount = 1;
  std::vector<DynSceneNode> nodes;
  std::vector<DObjectRef<ShaderSkinnedMeshResource>> skins;
};

struct DynSceneLod
{
  DObjectRef<DynamicRenderableSceneResource> scene;
  float range = 0; // the farthest camera distance this level is used at
};

class DynamicRenderableSceneLodsResource : public DObject
{
public:
  static const unsigned classId = 0xC03E9CC2;
  static constexpr int OWNER_TEXTURES = 2;
  static constexpr int SKIP_SHIFT = 24, SKIP_MASK = 7;
  static constexpr int HALF_LODS = 0x00100000, FIRST_LOD_ONLY = 0x40000000;
  static constexpr uint32_t TAG_LOD0 = 0x30646F4C; // "Lod0"

  DynamicRenderableSceneLodsResource() = default;
  ~DynamicRenderableSceneLodsResource() noexcept(false) override;
  bool isSubOf(unsigned id) override { return id == classId || DObject::isSubOf(id); }
  const char *getClassName() override { return "DynamicRenderableSceneLodsResource"; }

  // A LOD count below 1 is fatal: a set always has a scene for its first level.
  virtual void load(IGenLoad &stream, int flags);
  virtual DynamicRenderableSceneResource *createLodScene(IGenLoad &stream, ShaderMaterialsLoader &materials,
    NameMap *nodeNames, NameMap *meshNames, NameMapCI *third, int flags, GlobalVertexDataCache *cache);
  virtual void loadData(IGenLoad &stream, ShaderMaterialsLoader &materials, NameMap *nodeNames, NameMap *meshNames,
    NameMapCI *third, int flags, GlobalVertexDataCache *cache);
  virtual void makeScenesUnique();
  virtual DynamicRenderableSceneLodsResource *clone();
  virtual void removeTexture(TextureId tex, int) { replaceTexture(tex, BAD_TEXTUREID); }
  // The game-resource system's hook for a texture reference that names no texture: the slot is cleared.
  virtual void setTextureByResource(TextureId oldId, int) { replaceTexture(oldId, BAD_TEXTUREID); }

  // The first level whose range is not below distance; null beyond the last.
  DynamicRenderableSceneResource *getLod(float distance) const;
  void setMeshHidden(int nameId, bool hidden);
  bool replaceTexture(TextureId oldId, TextureId newId);

  // The texture ids of the shared block in list order, as replaceTexture leaves them.
  int textureCount() const { return textures.size(); }
  TextureId texture(int i) const { return textures[i]; }

  std::vector<DynSceneLod> lods;
  DObjectRef<NameMap> nodeNames, meshNames;
  DObjectRef<NameMapCI> thirdNames;

protected:
  // The levels (shared), the name lists and the texture ids of other.
  void copyFrom(const DynamicRenderableSceneLodsResource &other);

private:
  Tab<TextureId> textures;
};

// The resource-file readers of "dynobj" and "DynScene"; made on the first call, registered on each.
void register_dynobj_resource_factory();
void register_dynscene_resource_factory();

class DynamicSceneWithTreeResource : public DObject
{
public:
  static const unsigned classId = 0xB885220D;

  DynamicSceneWithTreeResource() = default;
  ~DynamicSceneWithTreeResource() noexcept(false) override = default;
  bool isSubOf(unsigned id) override { return id == classId || DObject::isSubOf(id); }
  const char *getClassName() override { return "DynamicSceneWithTreeResource"; }
  // The node tree, then a resource record that must be a LOD set (else fatal).
  virtual void load(IGenLoad &stream, int flags);

  DObjectRef<DynamicRenderableSceneLodsResource> model;
  GeomNodeTree nodeTree;
};

// What an instance's owner decides about the node spheres the passes test.
class DynSceneInstanceHook
{
public:
  virtual bool testSphere(const BSphere3 &sphere, int flags) = 0;
  virtual void markRejected(bool on) = 0;
  virtual void endRejected(bool on) = 0;
  virtual void releaseHook() = 0;

protected:
  ~DynSceneInstanceHook() = default;
};

struct DynSceneNodeState
{
  TMatrix tm = TMatrix::IDENT;
  SH3Lighting lighting = {};
  bool lightingValid = true; // false once tm or the instance lighting changed
};

class DynamicRenderableSceneInstance
{
public:
  explicit DynamicRenderableSceneInstance(DynamicRenderableSceneLodsResource *lods);
  virtual ~DynamicRenderableSceneInstance();
  DynamicRenderableSceneInstance(const DynamicRenderableSceneInstance &) = delete;
  DynamicRenderableSceneInstance &operator=(const DynamicRenderableSceneInstance &) = delete;

  // Forwarded to the hook; without one the sphere is rejected.
  virtual bool testSphere(const BSphere3 &sphere, int flags) { return hook && hook->testSphere(sphere, flags); }
  virtual void markRejected(bool on)
  {
    if (hook)
      hook->markRejected(on);
  }
  virtual void endRejected(bool on)
  {
    if (hook)
      hook->endRejected(on);
  }
  virtual void releaseHook();
  // The identity (zero lighting) for a node the instance does not have.
  virtual const TMatrix &getNodeTm(int node) const;
  virtual const SH3Lighting &getNodeLighting(int node) const;
  virtual SH3Lighting &getLighting() { return lighting; }
  virtual float getMorphWeight(int index) const;
  virtual void getBoundingBox(BBox3 &out) const { out = box; }
  virtual void setNodeTm(int node, const TMatrix &tm);
  virtual bool getLodRefPos(Point3 &out) const;
  virtual void setLighting(const SH3Lighting &sh);
  virtual void updateNodeLighting();
  virtual void chooseLod();
  virtual void update();
  virtual void render(float opacity);
  virtual void renderTrans(float opacity);
  virtual void setBoundingBox(const BBox3 &b) { box = b; }

  DynamicRenderableSceneResource *getCurrentScene() const { return scene.get(); }
  DynamicRenderableSceneLodsResource *getLods() const { return lods.get(); }
  int nodeCount() const { return int(nodes.size()); }
  // The view the meshes of the nodes get of this instance.
  IShaderMeshInstance &meshInstance() { return meshView; }
  DynamicPortalVisObject *portalProxy() const { return proxy; }

  DynSceneInstanceHook *hook = nullptr;
  int32_t lodRefNode = -1;
  int32_t forcedLod = -1;
  Tab<float> morphWeights;

private:
  struct MeshView final : IShaderMeshInstance
  {
    DynamicRenderableSceneInstance *owner;
    TMatrix getNodeTm(int node) override { return owner->getNodeTm(node); }
    float getMorphWeight(int channel) override { return owner->getMorphWeight(channel); }
  };

  DObjectRef<DynamicRenderableSceneResource> scene;
  DObjectRef<DynamicRenderableSceneLodsResource> lods;
  SH3Lighting lighting = {};
  BBox3 box;
  DynamicPortalVisObject *proxy = nullptr;
  std::vector<DynSceneNodeState> nodes;
  MeshView meshView;

  void setScene(DynamicRenderableSceneResource *s) { scene = s; }
};

// Shader variables of the dynamic model passes; names the dump lacks are fatal.
void init_dynscene_shader_vars();
// The instance's world-space lighting: "light_sphharm_world_*", "light_dir", "light_specular_color".
void set_dynscene_world_lighting(const SH3Lighting &sh);
// (x, y, z, 0): the direction the first band says the light comes from, or zero.
Color4 sh3_dominant_light_dir(const SH3Lighting &sh);
