// The land's patches as object-shadow receivers: the patches of the inner rings under a caster's box.
#include "hmlRing.h"
#include <3d/mvu_drv3d.h>
#include <debug/mvu_fatal.h>
#include <heightMapLand/mvu_hmlRender.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shaders.h>
#include <algorithm>

namespace
{
// A missing variable is fatal, so the ids stored by the constructor need no later check.
int shader_var(const char *name)
{
  const int id = get_shader_variable_id(name);
  if (id < 0)
  {
    set_fatal_location(MVU_SOURCE_UNIT, __LINE__);
    fatal_error("Shader variable '%s' not found.", name);
  }
  return id;
}

constexpr int SHADOW_RINGS = 3;
} // namespace

LandShadowReceiver::LandShadowReceiver(const HeightmapLandRenderer &r) :
  renderer(r),
  xzScale(r.getCellSize() / 2),
  origin(r.origin),
  worldTm(r.worldTm()),
  xzScaleVid(shader_var("hmap_xz_scale")),
  originOffsetVid(shader_var("hmap_origin_offset"))
{
  // Registered last, once the members are set.
  registerReceiver();
}

LandShadowReceiver::~LandShadowReceiver() { unregisterReceiver(); }

// Only the two position channels are checked; a null material is refused.
bool LandShadowReceiver::checkChannels(ShaderMaterial *material) { return material && material->checkChannels(LAND_CHANNELS, 2); }

ShadowGeometry *LandShadowReceiver::prepareForCaster(const BBox3 &casterBox, const Point3 *)
{
  // The box is moved into the patches' own space, X and Z in half samples and height in world
  // units. With a cell size of 4, an offset of 100 becomes 50.
  BBox3 local;
  for (int i = 0; i < 2; i++)
  {
    const Point3 p = casterBox.lim[i] - origin;
    local.lim[i] = Point3(p.x / xzScale, p.y, p.z / xzScale);
  }
  // The list is a member reused by each call, so the returned geometry holds only until the next
  // one.
  drawList.pieces.clear();
  drawList.bounds.setEmpty();
  for (int i = 0; i < std::min(SHADOW_RINGS, renderer.ringCount()); i++)
  {
    const LandRing &ring = renderer.ring(i);
    for (int s = 0; s < ring.n * ring.n; s++)
    {
      const LandPatch *patch = ring.slots[s];
      // The radius stays -1 until a patch is first built.
      if (!patch || patch->triangles <= 0 || patch->radius < 0)
        continue;
      bool overlaps = true;
      // Each axis is tested apart, so a patch near a corner of the box may be accepted without its
      // sphere touching it, but no overlapping sphere is missed.
      for (int a = 0; a < 3; a++)
        overlaps = overlaps && patch->center[a] + patch->radius >= local.lim[0][a] &&
                   patch->center[a] - patch->radius <= local.lim[1][a];
      if (!overlaps)
        continue;
      drawList.pieces.push_back({patch->ib, patch->vb, renderer.getVdecl(), int(sizeof(LandVertex)), patch->triangles});
      // The patch sphere's box, land-local X and Z scaled back to the world.
      const Point3 r(patch->radius, patch->radius, patch->radius);
      for (const Point3 &corner : {patch->center - r, patch->center + r})
        drawList.bounds += Point3(corner.x * xzScale, corner.y, corner.z * xzScale) + origin;
    }
  }
  return drawList.pieces.empty() ? nullptr : &drawList;
}

void LandShadowReceiver::setupTransform()
{
  // Undoes the half-sample scaling and the origin shift that the vertices carry.
  set_shader_global_real(xzScaleVid, xzScale);
  set_shader_global_color4(originOffsetVid, Color4{origin.x, origin.y, origin.z, 0});
  Driver3d::settm43(Driver3d::TM_WORLD, worldTm);
}
