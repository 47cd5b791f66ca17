// The render scene: the static lightmapped geometry of one scene section of a level dump, as node
// records (bounds, limits, LOD meshes, render flags), the scene's lightmaps and light records, and
// the loader that reads it from a section. Installed as the level-dump loader's scene reader.
#pragma once
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>
#include <3d/mvu_texMgr.h>

#include <stdint.h>

class IGenLoad;
class LoadStallCallback;
class ShaderMesh;
class BaseTexture;

// Lightmap kinds: four bytes in file order read as one little-endian value.
inline constexpr uint32_t LIGHTMAP_BUMP = 0x504D5542, LIGHTMAP_DUAL = 0x4C415544, LIGHTMAP_DDS = 0x53444400,
                          LIGHTMAP_TGA = 0x41475400, LIGHTMAP_HDR = 0x52444800;

// Render flags of a node.
enum : uint32_t
{
  RSN_RENDERABLE = 0x01,
  RSN_VISIBLE = 0x02,
  RSN_OPAQUE = 0x04,
  RSN_TRANS = 0x08,
  RSN_HOOK_ACCEPTED = 0x10,
  RSN_WATER = 0x20,
  RSN_ALPHA = 0x40,
  RSN_DECAL = 0x80,
};

struct RenderSceneNode
{
  struct Lod
  {
    ShaderMesh *mesh; // owned
    float distSq;     // used from this squared distance on; 0 for the first
  };
  Tab<Lod> lods;
  Point3 center = Point3(0, 0, 0);
  float radius = -1, radiusSq = -1;
  BBox3 box;
  float visRange = -1, nearLimit = -1, farLimit = -1;
  uint8_t sortOrder = 0, fileFlags = 0;
  char *name = nullptr;
  uint32_t renderFlags = 0;
  uint8_t curLod = 0;
  float lodFade = 0;
  int32_t lightRecord = -1;

  RenderSceneNode() = default;
  ~RenderSceneNode() noexcept(false);
  RenderSceneNode(const RenderSceneNode &) = delete;
  RenderSceneNode &operator=(const RenderSceneNode &) = delete;
  void setName(const char *n);
};

// Ten values as stored, matched by the image-space light renderer.
struct SceneLightRecord
{
  uint32_t v[10];
};

class RenderScene
{
public:
  Tab<RenderSceneNode *> nodes;
  float lightmapScale = 10, directionalLightmapScale = 10;
  uint32_t lightmapKind = LIGHTMAP_DDS;
  Tab<BaseTexture *> lightmaps; // null where none was made
  bool enviFlag = false, hasWater = false;
  Tab<SceneLightRecord> lightRecords;
  Tab<int32_t> revealList;
  Tab<float> revealFactors;

  RenderScene() = default;
  ~RenderScene() noexcept(false);
  RenderScene(const RenderScene &) = delete;
  RenderScene &operator=(const RenderScene &) = delete;

  // Null outside 0..count-1.
  BaseTexture *getLightmapTex(int index) const;

  // The stream stands after the section tag with its block open. Counts, offsets and indices that
  // the section cannot hold give false (the scene is then to be deleted); material, vertex data and
  // mesh stream errors are their readers' fatal errors.
  bool loadBinary(IGenLoad &stream, Tab<TextureId> &ids, bool sceneFlag, int option, bool enviFlag,
    LoadStallCallback *stall);
  // Sector placement of the nodes; read and dropped while there is no portal visibility.
  void loadPortalPlacement(IGenLoad &stream);
};

// Makes the level-dump loader read scene sections into render scenes (null uninstalls).
void install_render_scene_dump_reader(bool on);
