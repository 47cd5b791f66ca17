// Per-frame drawing of a render scene: the node's visibility and LOD test, the node in light passes
// with the LOD cross-fade, the opaque pass with the level's far clip plane, the transparent pass
// (sorted or in file order) and the precache pass after loading.
#include <shaders/mvu_renderScene.h>

#include "renderScene_local.h"

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dBuffers.h>
#include <3d/mvu_driverDesc.h>
#include <3d/mvu_portalVis.h>
#include <fx/mvu_islLightRender.h>
#include <ioSys/mvu_loadStall.h>
#include <scene/mvu_visibility.h>
#include <shaders/mvu_globalVertexData.h>
#include <shaders/mvu_rElemCache.h>
#include <shaders/mvu_renderSceneServices.h>
#include <shaders/mvu_shaderMesh.h>
#include <workCycle/mvu_initVideo.h>

#include <algorithm>
#include <cmath>
#include <math.h>
#include <string.h>

// Draws a scene each frame in two passes. The opaque pass updates visibility, matches lights, sets
// the far plane and draws the fully revealed nodes; each node's test leaves its visibility flags
// and LOD choice behind. The transparent pass relies on those flags, so it has to come second, and
// it also draws the opaque part of nodes still being revealed. Both passes send a node through the
// same light-pass routine, and both reset transparency and the lightmap variables at the end.
Point2 scene_zfar_range;
float scene_zfar_scale = 1.f;
bool render_scene_precache_enabled = false;
int scene_clip_plane_mask = 0;
SceneWaterRender *scene_water_render = nullptr;

namespace
{
constexpr float LOD_FADE_BAND = 0.18f;

// The water height is read back from the vertex buffer only when the water mesh changes.
const ShaderMesh *water_mesh = nullptr;
float water_height = 0.f;

// Reads the second float of the first element's first vertex and lets it stand for the whole mesh,
// so the water has to be level. The mesh address is the cache key, which is why
// forget_scene_water_mesh() must run before a mesh is freed and its address reused.
float water_height_of(const ShaderMesh &mesh)
{
  if (&mesh == water_mesh)
    return water_height;
  water_mesh = &mesh;
  if (mesh.elems.size())
  {
    const ShaderMesh::RElem &e = mesh.elems[0];
    void *p = nullptr;
    Vbuffer *vb = e.vertexData->getVB();
    if (vb->lock(uint32_t(e.vertexData->getStride() * e.startVertex + 4), 4, &p, VBLOCK_READONLY) && p)
    {
      memcpy(&water_height, p, 4);
      vb->unlock();
    }
  }
  return water_height;
}

bool water_targets_drawing() { return scene_water_render && scene_water_render->isRenderingTargets(); }

void set_transp(float v) { set_shader_global_real(global_transp_r_vid, v); }

// 0: the node is not drawn now.
unsigned light_passes(const RenderScene &scene, const RenderSceneNode &node)
{
  // Without a light renderer, a node with no light record gets one plain pass, while a node with a
  // record gets none and is not drawn.
  if (node.lightRecord == -1)
    return isl_light_render ? isl_light_render->preparePasses(node.box, true, false) : 1;
  return isl_light_render ? isl_light_render->preparePassesForRecord(scene.lightRecords[node.lightRecord], node.box) : 0;
}

// Draws the current LOD once per light pass; the member pointer selects the opaque or the
// transparent elements. Pass 0 uses its own shader pass and all later ones share the second.
void draw_light_passes(RenderSceneNode &node, unsigned passes, void (ShaderMesh::*draw)())
{
  for (unsigned k = 0; k < passes; k++)
  {
    shadermesh_set_pass(0, k == 0 ? 0 : 1);
    if (k == 0 && light_sky_vid >= 0)
    {
      set_shader_global_color4(light_sky_vid, Color4{0, -10, 0, 1});
      set_shader_global_color4(lights_luminosity_vid, Color4{0, 0, 0, 0});
    }
    if (isl_light_render)
      isl_light_render->setPass(node.box, k, node.lightRecord != -1);
    ShaderMesh *cur = node.lods[node.curLod].mesh;
    if (node.lodFade > 0)
    {
      // The squares of the two factors add up to 1: a lodFade of 0.36 draws the current LOD at 0.8
      // and the next at 0.6. curLod + 1 exists, because testVisibility() sets a fade only below
      // the last LOD.
      set_transp(sqrtf(1.f - node.lodFade));
      (cur->*draw)();
      set_transp(sqrtf(node.lodFade));
      (node.lods[node.curLod + 1].mesh->*draw)();
      set_transp(1.f);
    }
    else
      (cur->*draw)();
  }
}

void set_far_clip(const RenderScene &scene)
{
  const Point2 r = scene_zfar_range;
  // A range of (0, 0) turns the far plane off. Environment scenes and the water's own targets do
  // not use it.
  if ((r.x == 0 && r.y == 0) || scene.enviFlag || water_targets_drawing())
    return;
  // The scale runs from 0.1 at the near end of the range to 2.0 at the far end: with a range of
  // 100 to 2000, a scale of 1 puts the plane at 1000.
  const float d = r.x + (r.y - r.x) * ((scene_zfar_scale - 0.1f) / 1.9f);
  Matrix44 proj, inv;
  if (!Driver3d::gettm(Driver3d::TM_PROJ, &proj))
    return;
  inverse44(inv, proj);
  const float p[4] = {0, 0, -1, d};
  float q[4];
  // In view space the plane keeps z up to d. Multiplying it by the inverse projection moves it to
  // clip space without changing its dot product with a transformed point.
  for (int i = 0; i < 4; i++)
    q[i] = inv.m[i][0] * p[0] + inv.m[i][1] * p[1] + inv.m[i][2] * p[2] + inv.m[i][3] * p[3];
  Driver3d::setclipplane(0, Point4(q[0], q[1], q[2], q[3]));
  Driver3d::set_clip_plane_enable(1);
  scene_clip_plane_mask = 0;
}
} // namespace

void forget_scene_water_mesh() { water_mesh = nullptr; }

// Updates the node's flags, LOD and fade, and returns whether it has opaque parts, not whether it
// is visible. A purely transparent node returns false with RSN_VISIBLE set, and renderTrans()
// depends on that flag.
bool RenderSceneNode::testVisibility()
{
  if (!(renderFlags & RSN_RENDERABLE))
    return false;
  SceneVisibility *vis = get_scene_visibility();
  if ((portalObject && portalObject->visibleCount == 0) || (vis && !vis->isVisibleQueried(this, query)))
  {
    renderFlags &= ~uint32_t(RSN_VISIBLE);
    return false;
  }
  const int lodCount = lods.size();
  if (lodCount > 1 || nearLimit > 0 || farLimit > 0)
  {
    const Point3 dv = center - camera_world_pos;
    const float d = dv * dv;
    // The limits are compared with a squared distance: a nearLimit of 25 hides the node within 5
    // units.
    if ((nearLimit > 0 && d < nearLimit) || (farLimit > 0 && d >= farLimit))
    {
      renderFlags &= ~uint32_t(RSN_VISIBLE);
      return false;
    }
    if (lodCount > 1)
    {
      lodFade = 0;
      const int last = lodCount - 1;
      int t = last;
      // Takes the last LOD whose distSq is below d, or LOD 0 if there is none: with 0, 100 and
      // 400, d = 150 selects LOD 1.
      while (t > 0 && !(lods[t].distSq < d))
        t--;
      curLod = uint8_t(t);
      if (t < last && !(fileFlags & 0x10))
      {
        // w is the share of the squared-distance interval still left before the next LOD. Between
        // 0 and 100, d = 91 leaves 0.09, half of the fade band, so lodFade is 0.5; it reaches 1
        // where the next LOD takes over.
        const float w = (lods[t + 1].distSq - d) / (lods[t + 1].distSq - lods[t].distSq);
        if (w < LOD_FADE_BAND)
          lodFade = 1.f - w / LOD_FADE_BAND;
      }
    }
  }
  renderFlags |= RSN_VISIBLE;
  if (hook && hook->test(&center, &box))
    renderFlags |= RSN_HOOK_ACCEPTED;
  else
    renderFlags &= ~uint32_t(RSN_HOOK_ACCEPTED);
  return renderFlags & RSN_OPAQUE;
}

// Tests the node and draws its opaque part within the hook and a visibility query. A water node
// uses the water renderer's query in place of its own.
void RenderSceneNode::render(RenderScene &scene)
{
  if (!testVisibility())
    return;
  const unsigned passes = light_passes(scene, *this);
  if (!passes)
    return;
  const bool water = (renderFlags & RSN_WATER) && scene_water_render;
  if (water)
  {
    // Water is left out while the water's own targets are being drawn; returning here comes before
    // the hook and query are opened, so neither is left unbalanced.
    if (scene_water_render->isRenderingTargets())
      return;
    const ShaderMesh &mesh = *lods[0].mesh;
    scene_water_render->markVisible(this, water_height_of(mesh));
    for (const ShaderMesh::RElem &e : mesh.elems)
      if (e.mat)
        scene_water_render->setShaderVars(*e.mat);
  }
  const bool hooked = hook && (renderFlags & RSN_HOOK_ACCEPTED);
  if (hooked)
    hook->begin(0);
  if (query && !water)
    query->beginQuery();
  draw_light_passes(*this, passes, &ShaderMesh::render);
  if (isl_light_render)
    isl_light_render->endPasses();
  if (query && !water)
    query->endQuery();
  else if (water)
    scene_water_render->endVisibilityQuery();
  if (hooked)
    hook->end(0);
}

// Transparent counterpart of render(). It makes no visibility test of its own and uses the flags,
// LOD and fade of the last one.
void RenderScene::drawTransparentPart(RenderSceneNode &node)
{
  const unsigned passes = light_passes(*this, node);
  if (!passes)
    return;
  const bool hooked = node.hook && (node.renderFlags & RSN_HOOK_ACCEPTED);
  if (hooked)
    node.hook->begin(1);
  draw_light_passes(node, passes, &ShaderMesh::renderTrans);
  if (isl_light_render)
    isl_light_render->endPasses();
  if (hooked)
    node.hook->end(1);
}

void RenderScene::setLightmapScaleVars()
{
  const bool ps20 = Driver3d::get_driver_desc()->psVersionMask > 7;
  // At a mask of 7 or less the scale is divided by 16, so 4.0 is passed as 0.25.
  set_shader_global_real(lightmap_scale_vid, ps20 ? lightmapScale : lightmapScale * 0.0625f);
  set_shader_global_real(dirLightmapScaleVid, directionalLightmapScale);
  set_shader_global_int(lightmapTypeVid, lightmapKind == LIGHTMAP_BUMP && use_static_bump ? 1 : 0);
}

void RenderScene::setFrameVars()
{
  set_current_lightmap_source(this);
  setLightmapScaleVars();
  set_shader_global_color4(worldViewPosVid, Color4{camera_world_pos.x, camera_world_pos.y, camera_world_pos.z, 1.f});
  set_transp(1.f);
}

void RenderScene::renderOpaque()
{
  // The camera update and light matching come before the node loop, where the visibility tests and
  // light passes use their results.
  if (SceneVisibility *vis = get_scene_visibility())
    vis->updateCamera(false);
  if (isl_light_render)
    isl_light_render->matchSceneLights(lightRecords.begin(), lightRecords.size());
  set_far_clip(*this);
  setFrameVars();
  for (int i = 0; i < nodes.size(); i++)
    if (!(nodes[i]->renderFlags & RSN_DECAL) && revealFactors[i] == 1.f)
      nodes[i]->render(*this);
  set_transp(1.f);
  // The cache is flushed while the far plane and the lightmap variables are still in force; both
  // are undone below.
  shadermesh_flush_cache();
  if (!enviFlag && !water_targets_drawing())
  {
    Driver3d::set_clip_plane_enable(0);
    scene_clip_plane_mask = 0;
  }
  clearLightmapVars();
}

// Orders higher sortOrder first, then farther before nearer, so that blending runs back to front:
// a squared distance of 100 comes before 25.
int compare_trans_nodes(const Tab<RenderSceneNode *> &nodes, int a, int b)
{
  const RenderSceneNode &na = *nodes[a], &nb = *nodes[b];
  if (na.sortOrder != nb.sortOrder)
    return int(nb.sortOrder) - int(na.sortOrder);
  // A centre the file gave as NaN sorts as the farthest, so that the order stays a strict one.
  auto dist2 = [](const RenderSceneNode &n) {
    const Point3 d = n.center - camera_world_pos;
    const float v = d * d;
    return std::isnan(v) ? INFINITY : v;
  };
  const float a2 = dist2(na), b2 = dist2(nb);
  return a2 > b2 ? -1 : a2 < b2 ? 1 : 0;
}

void RenderScene::renderTrans()
{
  setFrameVars();
  auto draw = [&](int i) {
    RenderSceneNode &n = *nodes[i];
    float transp;
    // The current value is read back instead of remembered, because a LOD fade in the previous
    // node may have set it to 1.
    if (!get_shader_global_real(global_transp_r_vid, transp) || transp != revealFactors[i])
      set_transp(revealFactors[i]);
    if (revealFactors[i] < 1.f)
      n.render(*this);
    constexpr uint32_t DRAWN = RSN_RENDERABLE | RSN_VISIBLE | RSN_TRANS;
    if ((n.renderFlags & DRAWN) == DRAWN)
      drawTransparentPart(n);
  };
  if (!RElemCache::sortTransparent)
    for (int i = 0; i < nodes.size(); i++)
      draw(i);
  else
  {
    // The scratch list only grows and is reused between frames; just its first k entries belong to
    // this one.
    while (sortScratch.size() < nodes.size())
      sortScratch.append(0);
    int k = 0;
    for (int i = 0; i < nodes.size(); i++)
      if ((nodes[i]->renderFlags & (RSN_VISIBLE | RSN_TRANS)) == (RSN_VISIBLE | RSN_TRANS))
        sortScratch[k++] = i;
    std::sort(sortScratch.begin(), sortScratch.begin() + k,
      [&](int a, int b) { return compare_trans_nodes(nodes, a, b) < 0; });
    for (int j = 0; j < k; j++)
    {
      // The cache's order is advanced before each node, keeping the sorted nodes apart from one
      // another.
      RElemCache::nextOrder();
      draw(sortScratch[j]);
    }
  }
  set_transp(1.f);
  clearLightmapVars();
}

// Draws each node once after loading, each in its own driver scene, with a stall mark after it.
// The element cache is off only during the draw, and its earlier setting is restored before the
// callback runs.
void RenderScene::precache(LoadStallCallback *stall)
{
  if (!render_scene_precache_enabled)
    return;
  set_current_lightmap_source(this);
  setLightmapScaleVars();
  const bool cacheOn = RElemCache::isEnabled();
  for (RenderSceneNode *n : nodes)
  {
    RElemCache::setEnabled(false);
    Driver3d::beginscene();
    n->render(*this);
    Driver3d::endscene();
    RElemCache::setEnabled(cacheOn);
    stall->markPoint(MVU_SOURCE_UNIT, __LINE__);
  }
  RElemCache::setEnabled(cacheOn);
  set_transp(1.f);
}
