/*
 * Sets the device up for rendering the water's reflection and refraction textures. beginTargets
 * decides whether the water is worth drawing and, if so, saves the view, projection, target,
 * viewport and visibility ranges in a WaterPassState. The two passes read that state, so they need
 * a beginTargets that returned true. endTargets then puts the device back and clears the flags.
 */
#include <3d/mvu_drv3dTex.h>
#include <debug/mvu_fatal.h>
#include <scene/mvu_visibility.h>
#include <shaders/mvu_waterRender.h>

namespace
{
[[noreturn]] void driver_fatal() { MVU_FATAL("Driver3d error:\n%s", Driver3d::get_last_error()); }

// The world plane carried into the clip space of viewProj: the inverse applied to it as a column.
Point4 plane_to_clip_space(const Matrix44 &viewProj, const Point4 &plane)
{
  // Points are rows here (view * proj order), so the plane goes through the inverse to keep its
  // product with a point unchanged; viewProj must be invertible.
  Matrix44 inv;
  inverse44(inv, viewProj);
  const float c[4] = {plane.x, plane.y, plane.z, plane.w};
  float r[4];
  for (int i = 0; i < 4; i++)
    r[i] = inv.m[i][0] * c[0] + inv.m[i][1] * c[1] + inv.m[i][2] * c[2] + inv.m[i][3] * c[3];
  return {r[0], r[1], r[2], r[3]};
}
} // namespace

bool WaterRender::beginTargets(WaterPassState &state)
{
  if (!seen)
    return false;
  if (!seenInTargets && query)
  {
    if (queryEnded)
    {
      // Read a frame late and never waited for: an answer not ready yet leaves the last one.
      const int r = Driver3d::driver_command(Driver3d::DRV3D_COMMAND_QUERY_RESULT, query, query, nullptr);
      if (r >= 0)
      {
        // Cleared only once an answer has come, so an unready query is asked again on the next
        // call.
        queryEnded = false;
        lastQueryResult = r;
      }
    }
    if (lastQueryResult == 0)
    {
      seen = false;
      return false;
    }
  }
  Driver3d::get_render_target(state.target);
  Driver3d::gettm(Driver3d::TM_VIEW, &state.view);
  Driver3d::gettm(Driver3d::TM_PROJ, &state.proj);
  Driver3d::getview(state.viewX, state.viewY, state.viewW, state.viewH, state.viewMinZ, state.viewMaxZ);
  state.visRange[0] = state.visRange[1] = state.visRange[2] = 0;
  if (SceneVisibility *vis = get_scene_visibility())
  {
    vis->getVisRange(state.visRange[0], state.visRange[1], state.visRange[2]);
    vis->setVisRange(params.objectToSceenRatio, params.nearRatioOffset, params.visibilityRangeMultiplier);
  }
  renderingTargets = true;
  return true;
}

// A sign of -1 swaps the plane's two sides without moving it.
void WaterRender::setClipPlane(const Matrix44 &viewProj, const Point4 &worldPlane, float sign)
{
  Point4 c = plane_to_clip_space(viewProj, worldPlane);
  c = {c.x * sign, c.y * sign, c.z * sign, c.w * sign};
  Driver3d::setclipplane(0, c);
  Driver3d::set_clip_plane_enable(1);
  scene_clip_plane_mask = 1;
}

void WaterRender::makeTargetCurrent(int index, E3DCOLOR clearColor)
{
  if (!Driver3d::set_tex_render_target(texture[index], 0, true))
    driver_fatal();
  Driver3d::clearview(Driver3d::CLEAR_TARGET | Driver3d::CLEAR_ZBUFFER | Driver3d::CLEAR_STENCIL, clearColor, 1, 0);
  int w = 0, h = 0;
  Driver3d::get_target_size(w, h);
  Driver3d::setview(0, 0, w, h, 0, 1);
}

void WaterRender::beginReflection(WaterPassState &state)
{
  const float h = waterHeight;
  Matrix44 atSurface, atZero;
  // With h = 2 this mirror takes y = 5 to y = -1, that is, y to 2h - y.
  make_reflection_matrix(atSurface, {0, 1, 0, -h});
  make_reflection_matrix(atZero, {0, 1, 0, 0});
  // Two mirrors keep the winding, so the cull mode stays; the picture comes out upside down.
  const Matrix44 view = atSurface * state.view * atZero;
  Driver3d::settm(Driver3d::TM_VIEW, &view);
  // With h = 2 the positive side is y > 1.9, a margin of 0.1 below the surface.
  setClipPlane(view * state.proj, {0, 1, 0, 0.1f - h}, 1);
  makeTargetCurrent(REFLECTION, E3DCOLOR(255, 0, 255, 0));
}

void WaterRender::beginRefraction(WaterPassState &state)
{
  // beginReflection leaves a mirrored view on the device, so the saved one is set again.
  Driver3d::settm(Driver3d::TM_VIEW, &state.view);
  // Negated, the plane's positive side for h = 2 is y < 2.1.
  setClipPlane(state.view * state.proj, {0, 1, 0, -0.1f - waterHeight}, -1);
  makeTargetCurrent(REFRACTION, E3DCOLOR(0, 0, 0, 0));
}

void WaterRender::endTargets(WaterPassState &state)
{
  Driver3d::set_clip_plane_enable(0);
  scene_clip_plane_mask = 0;
  Driver3d::settm(Driver3d::TM_VIEW, &state.view);
  if (!Driver3d::restore_render_target(state.target))
    driver_fatal();
  // The viewport is a rectangle in the restored target, so it follows the switch.
  Driver3d::setview(state.viewX, state.viewY, state.viewW, state.viewH, state.viewMinZ, state.viewMaxZ);
  if (SceneVisibility *vis = get_scene_visibility())
    vis->setVisRange(state.visRange[0], state.visRange[1], state.visRange[2]);
  // beginTargets refuses from here on until seen is set again.
  seen = seenInTargets = renderingTargets = false;
}
