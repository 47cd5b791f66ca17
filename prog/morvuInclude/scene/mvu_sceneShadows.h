// The static scene as a shadow receiver: a quadtree of the scene's faces read with the scene, from
// which the faces inside a caster's shadow box are cut into index buffers of their own and cached
// per caster box until they expire.
#pragma once
#include <scene/mvu_shadowReceivers.h>

#include <stdint.h>

class GlobalVertexData;
class IGenLoad;

inline constexpr int32_t SHADOW_TREE_VERSION_NO_FLAGS = 0x20051101;
inline constexpr int32_t SHADOW_TREE_VERSION = 0x20060109;
// Deeper trees than this are refused as damaged: a quadtree of the scene needs far fewer levels.
inline constexpr int SHADOW_TREE_MAX_DEPTH = 24;
inline constexpr int SHADOW_CACHE_MAX_ENTRIES = 200;

struct ShadowTreeElement
{
  Vbuffer *vb;
  Ibuffer *ib;
  int vdecl;
  int stride;
  std::vector<uint16_t> faces; // face numbers in the index buffer
  int32_t flags;               // bit 0: takes no object shadows
};

struct ShadowTreeLeaf
{
  BBox3 box;
  std::vector<ShadowTreeElement> elements;
};

struct ShadowTreeNode
{
  BBox3 box;
  void *children[4] = {}; // ShadowTreeNode below the tree's depth, ShadowTreeLeaf at it
};

// The scene loader's side: turns an element's vertex-data reference into the scene's vertex data.
class IShadowVertexDataMap
{
public:
  // Null for a reference the scene does not have.
  virtual GlobalVertexData *vertexDataOf(int32_t reference) = 0;

protected:
  ~IShadowVertexDataMap() = default;
};

class SceneShadowReceiver final : public ShadowReceiver
{
public:
  SceneShadowReceiver() = default;
  // Unregisters, drops the cache and the reference to the object-shadow system, frees the tree.
  ~SceneShadowReceiver() override;
  SceneShadowReceiver(const SceneShadowReceiver &) = delete;
  SceneShadowReceiver &operator=(const SceneShadowReceiver &) = delete;

  const char *getShaderName() override { return "shadow"; }
  bool checkChannels(ShaderMaterial *material) override;
  int onRegister() override { return 0; }
  void onUnregister() override {}
  // Null when no face of the tree lies in the caster's box (or there is no tree).
  ShadowGeomEntry *prepareForCaster(const BBox3 &casterBox, const Point3 *lightDir) override;
  void setupTransform() override;
  void update(int timeMs) override;
  bool wantsShadow(const BSphere3 &caster) override;

  int entryCount() const { return int(entries.size()); }
  const ShadowGeomEntry &entry(int i) const { return *entries[i]; }
  int getDepth() const { return depth; }
  const ShadowTreeNode *getRoot() const { return root; }

private:
  friend SceneShadowReceiver *load_scene_shadow_receiver(IGenLoad &, IShadowVertexDataMap &);
  IShadowReceiverMaterials *shadows = nullptr; // counted
  std::vector<ShadowGeomEntry *> entries;
  ShadowTreeNode *root = nullptr;
  int32_t depth = 0;

  ShadowGeomEntry *buildEntry(const BBox3 &casterBox, const Point3 *lightDir);
  void gatherLeaves(const ShadowTreeNode *node, int level, const BBox3 &box, std::vector<const ShadowTreeLeaf *> &out) const;
  void freeTree(void *node, int level);
};

// Reads the tree at the end of a scene record and registers the new receiver. Another version gives
// null with the stream moved back over the version; a depth beyond SHADOW_TREE_MAX_DEPTH, a vertex-data
// reference the scene does not have or a face outside its vertex data is the fatal error
// "invalid shadow tree: %s".
SceneShadowReceiver *load_scene_shadow_receiver(IGenLoad &stream, IShadowVertexDataMap &vertexData);
