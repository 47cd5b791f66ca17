// The land renderer: its rings and tile grids, the two-pass preparation around the viewer, and the
// drawing of the built patches with the land material.
#include "hmlRing.h"
#include "hmlTileGrid.h"
#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dBuffers.h>
#include <debug/mvu_fatal.h>
#include <fx/mvu_islLightRender.h>
#include <heightMapLand/mvu_heightmapLand.h>
#include <heightMapLand/mvu_hmlRender.h>
#include <shaders/mvu_rElemCache.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shaderMesh.h>
#include <shaders/mvu_shaders.h>
#include <algorithm>
#include <cmath>

namespace
{
// Material variables first, then the two globals.
enum Var
{
  // The values index both VAR_NAMES and VarIds::id, so a new entry must go to the same place in
  // the enum and in the name list.
  V_SUN_COLOR,
  V_SKY_COLOR,
  V_SPECULAR_COLOR,
  V_SPECULAR_POWER,
  V_SUN_LIGHT_DIR,
  V_SIDE_COS_MUL,
  V_SIDE_COS_ADD,
  V_COLOR_TEX,
  V_LIGHT_TEX,
  V_TEX_MUL,
  V_TEX_OFS,
  V_DIFFUSE_TILE,
  V_DET_MAP,
  V_DET_MAP_MUL,
  V_DET_MAP_OFS,
  V_DET_TEX_MUL,
  V_DET_TEX_OFS,
  V_DET_TEX_TILE,
  // Four consecutive entries, detTex1 to detTex3 and sideTex, reached as V_DET_TEX1 + i; the
  // normal maps after them are laid out the same way.
  V_DET_TEX1,
  V_DET_NMAP1 = V_DET_TEX1 + 4,
  V_SPECULAR_ENABLED = V_DET_NMAP1 + 4,
  V_TILING,
  VAR_COUNT
};
// Must follow the order of Var. A name left out would compile and leave a null pointer at the end.
const char *const VAR_NAMES[VAR_COUNT] = {"sunColor", "skyColor", "specularColor", "specularPower", "sunLightDir",
  "sideCosMul", "sideCosAdd", "colorTex", "lightTex", "texMul", "texOfs", "diffuseTile", "detMap", "detMapMul",
  "detMapOfs", "detTexMul", "detTexOfs", "detTexTile", "detTex1", "detTex2", "detTex3", "sideTex", "detNmap1",
  "detNmap2", "detNmap3", "sideNmap", "specular_enabled", "tiling"};

Color4 color(const Point3 &p) { return {p.x, p.y, p.z, 0}; }
Color4 color(const Point4 &p) { return {p.x, p.y, p.z, p.w}; }

// The clip volume's planes in the space the matrix maps from (row vectors).
void clip_planes(const Matrix44 &m, Point4 planes[6])
{
  // With row vectors a clip coordinate is the dot product of the point and one matrix column, so
  // sums of columns give the planes directly.
  auto column = [&](int j) { return Point4(m.m[0][j], m.m[1][j], m.m[2][j], m.m[3][j]); };
  const Point4 x = column(0), y = column(1), z = column(2), w = column(3);
  planes[0] = {w.x + x.x, w.y + x.y, w.z + x.z, w.w + x.w};
  planes[1] = {w.x - x.x, w.y - x.y, w.z - x.z, w.w - x.w};
  planes[2] = {w.x + y.x, w.y + y.y, w.z + y.z, w.w + y.w};
  planes[3] = {w.x - y.x, w.y - y.y, w.z - y.z, w.w - y.w};
  // Clip depth runs from 0 to w, so the near plane is the z column alone, while the sides need w +
  // x or w - x.
  planes[4] = z;
  planes[5] = {w.x - z.x, w.y - z.y, w.z - z.z, w.w - z.w};
  for (int i = 0; i < 6; i++)
  {
    Point4 &p = planes[i];
    // Unit normals turn the plane equation into a true distance, which sphere_outside compares
    // with a radius. A zero normal is left as it is to avoid dividing by 0.
    const float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    if (len > 0)
      p = {p.x / len, p.y / len, p.z / len, p.w / len};
  }
}

// A sphere is rejected only when it lies wholly behind one plane: with radius 2, a distance of -3
// rejects it and -1 keeps it. One near a corner of the volume may pass although it can't be seen,
// which costs a draw but loses nothing.
bool sphere_outside(const Point4 planes[6], const Point3 &c, float r)
{
  for (int i = 0; i < 6; i++)
    if (planes[i].x * c.x + planes[i].y * c.y + planes[i].z * c.z + planes[i].w < -r)
      return true;
  return false;
}

// The columns of the TMatrix become rows, with the translation in the last one, to suit the row
// vector convention of clip_planes.
Matrix44 to44(const TMatrix &m)
{
  Matrix44 r = Matrix44::ZERO;
  for (int i = 0; i < 4; i++)
  {
    r.m[i][0] = m.col[i].x, r.m[i][1] = m.col[i].y, r.m[i][2] = m.col[i].z;
    r.m[i][3] = i == 3 ? 1.f : 0.f;
  }
  return r;
}
} // namespace

// Shader variable ids indexed by Var. The constructor reports a fatal error for a negative one.
struct HeightmapLandRenderer::VarIds
{
  int id[VAR_COUNT];
};

// Builds one ring per level, each with twice the step of the one before, then the two tile grids
// sized to cover them. Sizes are corrected rather than refused: innerSize is at least 2 and even,
// ringWidth at least 2, and there is at least one ring.
HeightmapLandRenderer::HeightmapLandRenderer(HeightmapLand &land, int baseStep, int innerSize, int ringWidth,
  int ringLimit, int detailLimit, unsigned tileFlags) :
  diffuseTile(land.diffuseTile), cellSize(land.cellSize)
{
  // The material and its variables first: a class without them ends here, before anything is made.
  shader.init("heightmap_land", LAND_CHANNELS, 3, "HeightmapLandRenderer");
  // Collected on the stack and copied to the heap only when all the names were found.
  VarIds ids;
  for (int i = 0; i < VAR_COUNT; i++)
    if ((ids.id[i] = get_shader_variable_id(VAR_NAMES[i])) < 0)
    {
      set_fatal_location(MVU_SOURCE_UNIT, __LINE__);
      fatal_error("Shader variable '%s' not found.", VAR_NAMES[i]);
    }
  vars = new VarIds(ids);
  Tab<uint32_t> tokens;
  make_vdecl_tokens(LAND_CHANNELS, 3, false, tokens);
  vdecl = Driver3d::create_vdecl(tokens.begin());
  if (vdecl < 0)
  {
    set_fatal_location(MVU_SOURCE_UNIT, __LINE__);
    fatal_error("Driver3d error:\n%s", Driver3d::get_last_error());
  }

  innerSize = std::max(innerSize, 2);
  innerSize += innerSize & 1;
  ringWidth = std::max(ringWidth, 2);
  const int p = land.chunkSize;
  numRings = std::max(std::min(land.maxLevel, ringLimit), 0) + 1;
  rings = new LandRing *[numRings];
  for (int i = 0; i < numRings; i++)
  {
    // This ring's patches are twice as wide, so the finer ring covers half as many of them in each
    // direction.
    const int hole = i ? rings[i - 1]->n / 2 : 0;
    // With innerSize 4 and ringWidth 3, ring 0 has n = 8; ring 1 has hole 4 and n = 6 + 4 = 10;
    // ring 2 has hole 5 and n = 11, made even as 12.
    int n = i ? 2 * ringWidth + hole : 2 * innerSize;
    n += n & 1;
    rings[i] = new LandRing(p, baseStep << i, n, hole, cellSize);
    rings[i]->createPatches();
  }
  // Index of the last ring drawn with details, inclusive. The clamps keep it a valid ring index
  // and no higher than the detail level.
  detailRingLimit = std::max(std::min({land.detailLevel, detailLimit, numRings - 1}), 0);

  // Tile levels lie at or above the rings they cover.
  const int colorLevel = land.maxLevel, detailLevel = land.detailLevel;
  // Sized by the outermost ring, since all rings need colour. A tile spans the patch size shifted
  // by its level: with baseStep 1, chunkSize 32 and maxLevel 4 that is 32 << 4 = 512, in the units
  // of the patch positions used by render.
  colorGrid = new TileGrid(TileGrid::COLOR,
    TileGrid::side_for_ring(rings[numRings - 1]->n, colorLevel - (numRings - 1)), (baseStep * p) << colorLevel, land,
    tileFlags);
  // Covers only the rings up to detailRingLimit, as setTileVars asks for no details beyond it.
  detailGrid = new TileGrid(TileGrid::DETAIL,
    TileGrid::side_for_ring(rings[detailRingLimit]->n, detailLevel - detailRingLimit), (baseStep * p) << detailLevel,
    land, tileFlags);

  detailTextures = new HmlDetailTextures(land);
}

HeightmapLandRenderer::~HeightmapLandRenderer()
{
  // Made from this renderer, so it goes while the rings and grids still exist.
  delete shadowReceiver;
  if (vdecl >= 0)
    Driver3d::delete_vdecl(vdecl);
  delete detailTextures;
  delete colorGrid;
  delete detailGrid;
  for (int i = 0; i < numRings; i++)
    delete rings[i];
  delete[] rings;
  delete vars;
}

// The caller owns the result; the land keeps no pointer to it. Lighting, side limits and origin
// are copied, so later changes to the land's values don't reach a renderer already made.
HeightmapLandRenderer *HeightmapLand::createRenderer(int baseStep, int innerSize, int ringWidth, int ringLimit,
  int detailLimit, bool altLighting)
{
  HeightmapLandRenderer *r = new HeightmapLandRenderer(*this, baseStep, innerSize, ringWidth, ringLimit, detailLimit, 0);
  const LandLighting &set = lighting[altLighting ? 1 : 0];
  r->sunColor = set.sunColor;
  r->skyColor = set.skyColor;
  r->specularColor = set.specularColor;
  r->specularPower = set.specularPower;
  r->sunLightDir = sunLightDir;
  r->sideCosHigh = sideCosHigh;
  r->sideCosLow = sideCosLow;
  r->origin = origin;
  return r;
}

// Patch x and z count half cells, while heights are already in world units: with cellSize 1, a
// vertex at x = 10 lies 5 units from the origin.
TMatrix HeightmapLandRenderer::worldTm() const
{
  const float s = cellSize / 2;
  return {{Point3(s, 0, 0), Point3(0, 1, 0), Point3(0, 0, s), origin}};
}

// Goes from the finest ring outwards, so that the finer ring handed to each one has already been
// updated in this pass.
void HeightmapLandRenderer::updateRings(float px, float pz, IHeightmapLandData &land, int pass, bool full)
{
  for (int i = 0; i < numRings; i++)
  {
    const LandRing *finer = i ? rings[i - 1] : nullptr;
    if (full)
      rings[i]->fullUpdate(px, pz, finer, land, pass);
    else
      rings[i]->incrementalUpdate(px, pz, finer, land, pass);
  }
}

// pos holds world x and z, not x and y, and is made relative to the land's origin. Uses the full
// updates where prepare uses the incremental ones.
void HeightmapLandRenderer::prepareAll(const float pos[2], IHeightmapLandData &land, bool firstPassOnly)
{
  const float px = pos[0] - origin.x, pz = pos[1] - origin.z;
  for (int pass = 1; pass <= 2; pass++)
  {
    if (pass == 2 && (firstPassOnly || !land.isIdle()))
      return;
    updateRings(px, pz, land, pass, true);
    colorGrid->fullUpdate(px, pz, pass);
    detailGrid->fullUpdate(px, pz, pass);
  }
}

// To be called again as the viewer moves or loading goes on: the second pass is put off while the
// land still has work queued.
void HeightmapLandRenderer::prepare(const float pos[2], IHeightmapLandData &land, bool firstPassOnly, bool geomOnly)
{
  // Kept for render, which then draws without tile textures.
  geometryOnly = geomOnly;
  const float px = pos[0] - origin.x, pz = pos[1] - origin.z;
  for (int pass = 1; pass <= 2; pass++)
  {
    // Tested after the first pass, so anything that pass queued also holds back the second.
    if (pass == 2 && (firstPassOnly || !land.isIdle()))
      return;
    updateRings(px, pz, land, pass, false);
    // Skips only the tile grids; the rings still get their second pass.
    if (geomOnly)
      continue;
    colorGrid->incrementalUpdate(px, pz, pass);
    detailGrid->incrementalUpdate(px, pz, pass);
  }
}

void HeightmapLandRenderer::setMaterialVars()
{
  ShaderMaterial &m = *shader.material;
  const int *id = vars->id;
  m.setColor4Variable(id[V_SUN_COLOR], color(sunColor));
  m.setColor4Variable(id[V_SKY_COLOR], color(skyColor));
  m.setColor4Variable(id[V_SPECULAR_COLOR], color(specularColor));
  m.setRealVariable(id[V_SPECULAR_POWER], specularPower);
  // Specular is switched off only when all three components are practically zero.
  const bool specular = std::fabs(specularColor.x) >= 1e-5f || std::fabs(specularColor.y) >= 1e-5f ||
                        std::fabs(specularColor.z) >= 1e-5f;
  set_shader_global_int(id[V_SPECULAR_ENABLED], specular ? 1 : 0);
  m.setColor4Variable(id[V_SUN_LIGHT_DIR], color(sunLightDir));
  // The pair forms a ramp, cosine * mul + add, from 0 at sideCosLow to 1 at sideCosHigh. For
  // limits 0.5 and 0.7, mul is 5 and add is -2.5, so 0.7 gives 1. The minimum of 0.001 prevents a
  // division by zero when the limits are equal.
  const float d = std::max(sideCosHigh - sideCosLow, 0.001f);
  m.setRealVariable(id[V_SIDE_COS_MUL], 1.0f / d);
  m.setRealVariable(id[V_SIDE_COS_ADD], (0.0f - sideCosLow) / d);
  // setTileVars returns early in this mode, so without this the textures of an earlier render
  // would stay bound.
  if (geometryOnly)
    for (Var v : {V_COLOR_TEX, V_LIGHT_TEX, V_DET_MAP})
      m.setTextureVariable(id[v], BAD_TEXTUREID);
}

// False when the patch is not to be drawn (its colour tile is missing or not ready).
bool HeightmapLandRenderer::setTileVars(int ringIndex, int x, int z, bool drawDetails)
{
  if (geometryOnly)
    return true;
  ShaderMaterial &m = *shader.material;
  const int *id = vars->id;
  HmlColorVars c;
  // Asked before any variable is set, so a refused patch leaves the material as it was.
  if (!colorGrid->setColorVars(x, z, c))
    return false;
  m.setTextureVariable(id[V_COLOR_TEX], c.colorTex);
  m.setTextureVariable(id[V_LIGHT_TEX], c.lightTex);
  m.setColor4Variable(id[V_TEX_MUL], color(c.texMul));
  m.setColor4Variable(id[V_TEX_OFS], color(c.texOfs));
  m.setRealVariable(id[V_DIFFUSE_TILE], c.diffuseTile);
  bool tiling = c.tiling;
  HmlDetailVars d;
  // Details are optional: beyond the limit, switched off or not available, the patch is still
  // drawn, with colour only.
  if (drawDetails && ringIndex <= detailRingLimit && detailGrid->setDetailVars(x, z, *detailTextures, d))
  {
    m.setTextureVariable(id[V_DET_MAP], d.detMap);
    m.setColor4Variable(id[V_DET_MAP_MUL], color(d.detMapMul));
    m.setColor4Variable(id[V_DET_MAP_OFS], color(d.detMapOfs));
    m.setColor4Variable(id[V_DET_TEX_MUL], color(d.detTexMul));
    m.setColor4Variable(id[V_DET_TEX_OFS], color(d.detTexOfs));
    m.setColor4Variable(id[V_DET_TEX_TILE], color(d.detTexTile));
    for (int i = 0; i < 4; i++)
      m.setTextureVariable(id[V_DET_TEX1 + i], d.detTex[i]);
    for (int i = 0; i < d.nmapCount; i++)
      m.setTextureVariable(id[V_DET_NMAP1 + i], d.detNmap[i]);
    // One flag serves both layers, so it is set if either needs it, and written only after both
    // have been asked.
    tiling |= d.tiling;
  }
  else
    m.setTextureVariable(id[V_DET_MAP], BAD_TEXTUREID);
  set_shader_global_int(id[V_TILING], tiling ? 1 : 0);
  return true;
}

// Draws a patch once, or once per light pass when lit; a pass count of 0 draws nothing.
void HeightmapLandRenderer::drawPatch(const LandPatch &patch, const TMatrix &tm, bool lit)
{
  unsigned passes = 1;
  BBox3 box;
  if (lit)
  {
    const Point3 c = tm * patch.center;
    // The radius is in patch space, so it is scaled per axis: with cellSize 4, x and z are scaled
    // by 2 and y by 1, and a radius of 10 gives half sizes 20, 10 and 20.
    const Point3 half(patch.radius * tm.col[0].length(), patch.radius * tm.col[1].length(),
      patch.radius * tm.col[2].length());
    box.lim[0] = c - half;
    box.lim[1] = c + half;
    passes = isl_light_render->preparePasses(box, false, true);
  }
  for (unsigned pass = 0; pass < passes; pass++)
  {
    if (lit)
      isl_light_render->setPass(box, pass, false);
    shader.element->render(0, patch.vertexCount, 0, patch.triangles, Driver3d::PRIM_TRILIST);
    // With several passes each draw is flushed before setPass changes the lights for the next one.
    if (passes >= 2)
      shadermesh_flush_cache();
  }
}

void HeightmapLandRenderer::render(bool drawDetails)
{
  if (!shader.element)
    return;
  // Buffers, declaration and transform are set directly on the driver below, so the cache is off
  // meanwhile; the caller's setting is restored at the end.
  const bool cacheWas = RElemCache::setEnabled(false);
  shadermesh_reset_state();
  const TMatrix tm = worldTm();
  RElemCache::setWorldTm(tm);
  Driver3d::settm43(Driver3d::TM_WORLD, tm);
  Matrix44 view = Matrix44::IDENT, proj = Matrix44::IDENT;
  Driver3d::gettm(Driver3d::TM_VIEW, &view);
  Driver3d::gettm(Driver3d::TM_PROJ, &proj);
  Point4 planes[6];
  // Including the world matrix puts the planes in patch space, so centres and radii can be tested
  // untransformed.
  clip_planes(to44(tm) * view * proj, planes);
  setMaterialVars();
  const bool lit = isl_light_render && isl_light_render->isEnabled();
  for (int i = 0; i < numRings; i++)
  {
    const LandRing &r = *rings[i];
    Driver3d::setvdecl(vdecl);
    for (int row = 0; row < r.n; row++)
      for (int col = 0; col < r.n; col++)
      {
        const LandPatch *patch = r.slot(col, row);
        // Slots may be empty, or hold a patch without triangles.
        if (!patch || patch->triangles <= 0 || sphere_outside(planes, patch->center, patch->radius))
          continue;
        Driver3d::setvsrc(0, patch->vb, int(sizeof(LandVertex)));
        Driver3d::setind(patch->ib, 0);
        // Slots count from the ring's origin: with step 2 and patchSize 32 a patch spans 64, so
        // originX -3 and col 5 give x = 128.
        const int span = r.step * r.patchSize;
        if (!setTileVars(i, (r.originX + col) * span, (r.originZ + row) * span, drawDetails))
          continue;
        drawPatch(*patch, tm, lit);
      }
    if (lit)
      isl_light_render->endPasses();
  }
  shadermesh_end_render();
  RElemCache::setEnabled(cacheWas);
}

void HeightmapLandRenderer::getMemoryStats(int &colorBytes, int &lightBytes, int &detailTexBytes, int &detailMapBytes,
  int &vertexBytes, int &indexBytes)
{
  colorBytes = lightBytes = detailTexBytes = detailMapBytes = vertexBytes = indexBytes = 0;
  colorBytes = colorGrid->textureBytes(0);
  lightBytes = colorGrid->textureBytes(1);
  // Empty slots are skipped, and each acquire is paired with a release so that measuring leaves no
  // reference behind.
  for (TextureId id : detailTextures->detailTexIds)
    if (BaseTexture *t = id != BAD_TEXTUREID ? texmgr_acquire(id) : nullptr)
    {
      detailTexBytes += t->ressize();
      texmgr_release(id);
    }
  detailMapBytes = detailGrid->textureBytes(0);
  // Walks all n * n slots of each ring and counts only those holding a patch.
  for (int i = 0; i < numRings; i++)
    for (int s = 0; s < rings[i]->n * rings[i]->n; s++)
      if (const LandPatch *patch = rings[i]->slots[s])
      {
        vertexBytes += patch->vb->ressize();
        indexBytes += patch->ib->ressize();
      }
}

// Repeated calls keep the first receiver, which the destructor deletes.
void HeightmapLandRenderer::createShadowReceiver()
{
  if (!shadowReceiver)
    shadowReceiver = new LandShadowReceiver(*this);
}
