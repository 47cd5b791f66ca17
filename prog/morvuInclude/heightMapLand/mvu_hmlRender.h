// The heightmap land's renderer: concentric square rings of patches around the viewer, one ring per
// height level, each kept centred by a toroidal shift that rebuilds only the patches that change place;
// two grids of texture tiles follow the same way. Draws with "heightmap_land" (through the image-space
// light passes when those are on) and offers its patches to object shadows. It does not load anything itself.
#pragma once
#include <3d/mvu_texMgr.h>
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>
#include <scene/mvu_shadowReceivers.h>
#include <shaders/mvu_dynShaderBuf.h>
#include <stdint.h>

class HeightmapLand;
class IHeightmapLandData;
class TileGrid;
class HmlDetailTextures;
class LandRing;
struct LandPatch;
class ShaderMaterial;
class Vbuffer;
class Ibuffer;
class HeightmapLandRenderer;

// The land's patches as receivers of object shadows, drawn with "shadow_on_hmap": registered while
// it exists.
class LandShadowReceiver final : public ShadowReceiver
{
public:
  explicit LandShadowReceiver(const HeightmapLandRenderer &renderer);
  ~LandShadowReceiver() override;
  LandShadowReceiver(const LandShadowReceiver &) = delete;
  LandShadowReceiver &operator=(const LandShadowReceiver &) = delete;

  const char *getShaderName() override { return "shadow_on_hmap"; }
  // A receiver material takes exactly the land's two position channels.
  bool checkChannels(ShaderMaterial *material) override;
  int onRegister() override { return 0; }
  void onUnregister() override {}
  // The built patches of the inner rings (at most three) whose boxes overlap the caster's world box;
  // null for none.
  ShadowGeometry *prepareForCaster(const BBox3 &casterBox, const Point3 *lightDir) override;
  // The land's scale and origin variables and its world matrix.
  void setupTransform() override;
  void update(int) override {}
  bool wantsShadow(const BSphere3 &) override { return true; }

private:
  const HeightmapLandRenderer &renderer;
  float xzScale;
  Point3 origin;
  TMatrix worldTm;
  int xzScaleVid, originOffsetVid;
  ShadowGeometry drawList;
};

class HeightmapLandRenderer
{
public:
  // tileFlags: bit 0 colour maps A8R8G8B8, bit 1 colour maps and bit 2 light maps of one level. The land
  // must outlive the renderer, and is loaded already (its sizes and detail textures are copied).
  HeightmapLandRenderer(HeightmapLand &land, int baseStep, int innerSize, int ringWidth, int ringLimit,
    int detailLimit, unsigned tileFlags);
  ~HeightmapLandRenderer();
  HeightmapLandRenderer(const HeightmapLandRenderer &) = delete;
  HeightmapLandRenderer &operator=(const HeightmapLandRenderer &) = delete;

  // pos: the viewer's world X and Z. The second pass (building) runs only while the land is idle.
  void prepareAll(const float pos[2], IHeightmapLandData &land, bool firstPassOnly);
  void prepare(const float pos[2], IHeightmapLandData &land, bool firstPassOnly, bool geometryOnly);
  void render(bool drawDetails);
  void getMemoryStats(int &colorBytes, int &lightBytes, int &detailTexBytes, int &detailMapBytes, int &vertexBytes,
    int &indexBytes);
  // Makes and registers the receiver once.
  void createShadowReceiver();
  LandShadowReceiver *getShadowReceiver() const { return shadowReceiver; }

  Point3 sunColor = Point3(1, 1, 0.5f), skyColor = Point3(0.1f, 0.4f, 0.8f), specularColor = Point3(1, 1, 0.5f);
  float specularPower = 16.0f;
  Point3 sunLightDir = Point3(1, 0, 0);
  float sideCosHigh = 0, sideCosLow = 0;
  Point3 origin = Point3(0, 0, 0);
  float diffuseTile = 1.0f;

  int ringCount() const { return numRings; }
  const LandRing &ring(int i) const { return *rings[i]; }
  int getDetailRingLimit() const { return detailRingLimit; }
  const TileGrid &colorTiles() const { return *colorGrid; }
  const TileGrid &detailTiles() const { return *detailGrid; }
  float getCellSize() const { return cellSize; }
  int getVdecl() const { return vdecl; }
  // Scale cellSize / 2 along X and Z, translation origin: land-local vertices into the world.
  TMatrix worldTm() const;

private:
  float cellSize;
  LandRing **rings = nullptr;
  int numRings = 0;
  int detailRingLimit = 0;
  HmlDetailTextures *detailTextures = nullptr;
  TileGrid *colorGrid = nullptr, *detailGrid = nullptr;
  DynamicShaderHelper shader; // "heightmap_land"
  int vdecl = -1;
  bool geometryOnly = false;
  LandShadowReceiver *shadowReceiver = nullptr;
  struct VarIds;
  VarIds *vars = nullptr;

  void updateRings(float px, float pz, IHeightmapLandData &land, int pass, bool full);
  void setMaterialVars();
  bool setTileVars(int ringIndex, int x, int z, bool drawDetails);
  void drawPatch(const LandPatch &patch, const TMatrix &tm, bool lit);
};
