// The render scene: the static lightmapped geometry of one scene section of a level dump, as node
// records (bounds, limits, LOD meshes, render flags), the scene's lightmaps, light records and shadow
// receiver, the loader that reads it from a section and the per-frame drawing (LOD choice and cross-fade, far
// clip, the sorted transparent pass, reveal fading). Installed as the level-dump loader's scene reader.
#pragma once
#include <3d/mvu_texMgr.h>
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>
#include <scene/mvu_visibility.h>
#include <shaders/mvu_frameCamera.h>
#include <shaders/mvu_renderSceneServices.h>
#include <shaders/mvu_shaders.h>

#include <stdint.h>

class IGenLoad;
class LoadStallCallback;
class ShaderMesh;
class BaseTexture;
class OcclusionQuery;
class PortalVisObject;
class ShaderMaterial;
class ShaderElement;
class SceneShadowReceiver;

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

// An optional per-node object; pass 0 is the opaque pass, 1 the transparent one.
class RenderSceneNodeHook
{
public:
  virtual bool test(const Point3 *centre, const BBox3 *box) = 0;
  virtual void begin(int pass) = 0;
  virtual void end(int pass) = 0;
  // The node is destroyed.
  virtual void release() = 0;

protected:
  ~RenderSceneNodeHook() = default;
};

class RenderScene;

struct RenderSceneNode final : public IVisObject
{
  struct Lod
  {
    ShaderMesh *mesh; // owned
    float distSq;     // used from this squared distance on; 0 for the first
  };
  Tab<Lod> lods;
  OcclusionQuery *query = nullptr; // owned
  PortalVisObject *portalObject = nullptr; // owned
  Point3 center = Point3(0, 0, 0);
  float radius = -1, radiusSq = -1;
  BBox3 box;
  float visRange = -1, nearLimit = -1, farLimit = -1;
  uint8_t sortOrder = 0, fileFlags = 0;
  char *name = nullptr;
  RenderSceneNodeHook *hook = nullptr;
  uint32_t renderFlags = 0;
  uint8_t curLod = 0;
  float lodFade = 0;
  int32_t lightRecord = -1;

  // Takes a query holder when the scene visibility object keeps scene queries.
  RenderSceneNode();
  ~RenderSceneNode() noexcept(false);
  RenderSceneNode(const RenderSceneNode &) = delete;
  RenderSceneNode &operator=(const RenderSceneNode &) = delete;
  void setName(const char *n);

  void getBoundingBox(BBox3 &out) override { out = box; }
  void getBoundingSphere(BSphere3 &out) override { out = {center, radius, radiusSq}; }
  float getVisibilityRange() override { return visRange; }

  // Visibility, limits and LOD choice for camera_world_pos; true when there is opaque work.
  bool testVisibility();
  // The opaque part, in light passes, with the LOD cross-fade.
  void render(RenderScene &scene);
};


// Directional lightmap components of a "BUMP" lightmap, after the lightmap itself.
inline constexpr int BUMP_COMPONENTS = 4;

class RenderScene final : public ILightmapSource
{
public:
  Tab<RenderSceneNode *> nodes;
  float lightmapScale = 10, directionalLightmapScale = 10;
  uint32_t lightmapKind = LIGHTMAP_DDS;
  Tab<BaseTexture *> lightmaps; // null where none was made
  // Ambient colour, directional colour, direction and size, direction z: sized like lightmaps only
  // in a "BUMP" scene made while "useStaticBump" is on; each texture is registered under its id.
  Tab<BaseTexture *> bumpTextures[BUMP_COMPONENTS];
  Tab<TextureId> bumpIds[BUMP_COMPONENTS];
  bool enviFlag = false, hasWater = false;
  // Registered with the shadow receivers while the scene has it; owned.
  SceneShadowReceiver *shadowReceiver = nullptr;
  Tab<SceneLightRecord> lightRecords;
  Tab<int32_t> sortScratch;
  Tab<int32_t> revealList;
  Tab<float> revealFactors;
  // getCurTime of this scene's last reveal update, -1 before the first.
  int64_t revealStamp = -1;
  // Made by the decal and light set-up (references held); null and -1 without it.
  ShaderMaterial *decalMaterial = nullptr;
  ShaderElement *decalElement = nullptr;
  int decalVDecl = -1, decalStride = -1;

  // Every shader variable the drawing sets must exist: a missing one is fatal. With bit 0 of
  // render_scene_options the decal and light set-up runs too.
  RenderScene();
  ~RenderScene() noexcept(false);
  RenderScene(const RenderScene &) = delete;
  RenderScene &operator=(const RenderScene &) = delete;

  // Null outside 0..count-1.
  BaseTexture *getLightmapTex(int index) override;
  // Only a "BUMP" scene with its components, for an index in range: the four directional variables,
  // and true; otherwise false and nothing changes.
  bool setLightmapVars(int index) override;
  // An int32 count, then per name a u8 length and its bytes (length 0: id -1); each name is registered
  // and acquired. Names are read one by one, so a count past the stream ends in its read error.
  virtual void loadTextureNames(IGenLoad &stream, Tab<TextureId> &out);
  bool hasBumpComponents() const { return bumpIds[0].size() > 0; }

  void renderOpaque();
  // The transparent part, and the opaque part of nodes whose reveal factor is below 1.
  void renderTrans();
  // Fades the nodes of the reveal list inside the view pyramid around the sphere.
  void updateReveal(const BSphere3 &sphere);
  // Draws every node once after loading while render_scene_precache_enabled.
  void precache(LoadStallCallback *stall);

  // The stream stands after the section tag with its block open. Counts, offsets and indices that
  // the section cannot hold give false (the scene is then to be deleted); material, vertex data and
  // mesh stream errors are their readers' fatal errors.
  bool loadBinary(IGenLoad &stream, Tab<TextureId> &ids, bool sceneFlag, int option, bool enviFlag,
    LoadStallCallback *stall);
  // The lightmap records of the kind, one per lightmap slot, at tablePos plus their offsets (for
  // "DUAL" the odd ones); an offset or size the section (ending at streamEnd) cannot hold gives false.
  // option is not used.
  bool loadLightmaps(uint32_t kind, IGenLoad &stream, int streamEnd, const uint32_t *offsets, int tablePos, int option,
    uint32_t version, LoadStallCallback *stall);
  // Sector placement of the nodes; read and dropped while there is no portal visibility.
  void loadPortalPlacement(IGenLoad &stream);
  // Destroys the shadow receiver (ENVI scenes take no object shadows).
  void releaseShadows();

  // The transparent part of one node (no water handling, no occlusion query).
  void drawTransparentPart(RenderSceneNode &node);
  void setLightmapScaleVars();
  int lightmapTypeVarId() const { return lightmapTypeVid; }

private:
  int bumpVarIds[BUMP_COMPONENTS];
  void initDecalAndLightVars();
  int lightmapTypeVid, worldViewPosVid, dirLightmapScaleVid;
  void clearLightmapVars();
  void setFrameVars();
};

// Destroys a scene made for a dump (a level's scene or its environment scene); null is ignored.
void delete_static_scene(RenderScene *scene);

// Transparent order of two node indices: the higher sort order first, then the farther from the
// camera first; 0 for nodes of equal order and distance.
int compare_trans_nodes(const Tab<RenderSceneNode *> &nodes, int a, int b);

// Far clip distance range (x at zfar scale 0.1, y at 2.0); (0, 0) sets no far clip plane.
extern Point2 scene_zfar_range;
extern float scene_zfar_scale;
extern bool render_scene_precache_enabled;
// Bit 0 (set at start): new scenes make the decal material and look up the light variables; the
// level loader clears it. A shader dump without a "decal" class makes neither.
extern int render_scene_options;
// The ids the set-up found ("light_sky", "lights_luminosity"), -1 until it ran.
extern int light_sky_vid, lights_luminosity_vid;

// Makes the level-dump loader read scene sections into render scenes (null uninstalls).
void install_render_scene_dump_reader(bool on);
