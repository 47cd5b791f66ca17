/*
 * Keeps one screen-sized texture, draws the light flares into it and offers it to shaders through
 * a global variable. init creates the target and looks up the variable, setShaderVars publishes
 * the texture, render refills it, and release takes it back out of the shaders before freeing it.
 * Without a target, render returns before it touches the driver.
 */
#include "reflectionTexture.h"
#include "gameFx_local.h"

#include <gameScene.h>

#include <3d/mvu_baseTexture.h>
#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <cfgReader/mvu_cfgReader.h>
#include <debug/mvu_fatal.h>
#include <fx/mvu_fxInterface.h>
#include <shaders/mvu_postFxRenderer.h>
#include <shaders/mvu_shaders.h>

namespace
{
constexpr uint32_t TARGET_FLAGS = 0x1036, NPOT_FLAG = 0x2000, NPOT_CAP = 0x40;
constexpr int CLAMP = 3;
BaseTexture *reflection_target = nullptr;
TextureId reflection_id = BAD_TEXTUREID;
int rtex_var = -1;

} // namespace

namespace ReflectionTexture
{
void init(CfgReader &level)
{
  if (!level.selectSection("reflection") || !level.getBool("use", false))
    return;
  release(); // one target only
  int w = 0, h = 0;
  if (!Driver3d::get_target_size(w, h))
    gamefx::driver_fatal();
  const DriverDesc *desc = Driver3d::get_driver_desc();
  // The extra flag is added only if the driver reports the matching capability bit; without a
  // driver description the plain flags are used.
  const uint32_t flags = TARGET_FLAGS | (desc && (desc->caps & NPOT_CAP) ? NPOT_FLAG : 0);
  if (!(reflection_target = Driver3d::create_tex(nullptr, w, h, flags, 1, nullptr)))
    gamefx::driver_fatal();
  reflection_target->setAddress(CLAMP);
  rtex_var = get_required_shader_variable_id("rtex");
  reflection_id = texmgr_add_texture("rtex", reflection_target);
}

void setShaderVars()
{
  // The id is -1 before init and after release, and then there is no variable to set.
  if (rtex_var >= 0)
    set_shader_global_texture(rtex_var, reflection_id);
}

void render(float)
{
  if (!reflection_target)
    return;
  // The caller's target is remembered here and put back at the end, so drawing goes on where it
  // was.
  RenderTarget saved;
  Driver3d::get_render_target(saved);
  if (!Driver3d::set_render_target(0, reflection_target, 0, true) || !Driver3d::clearview(7, E3DCOLOR(0), 1.f, 0))
    gamefx::driver_fatal();
  render_flares();
  for (int pass = 0; pass < 2; pass++) // the object passes draw nothing but the view with the cull inverted
  {
    // Two toggles in each pass cancel out, so the cull state leaves the loop as it came in.
    Driver3d::toggle_cull_invert();
    Driver3d::settm43(Driver3d::TM_VIEW, current_view_tm);
    Driver3d::toggle_cull_invert();
  }
  Driver3d::restore_render_target(saved);
}

void release()
{
  // The shader variable lets go of the texture before the target is released. Its id is still
  // needed for that, so it is reset last.
  if (rtex_var >= 0)
    set_shader_global_texture(rtex_var, BAD_TEXTUREID);
  gamefx::release_render_target(reflection_target, reflection_id);
  rtex_var = -1;
}

BaseTexture *target() { return reflection_target; }
TextureId target_id() { return reflection_id; }
} // namespace ReflectionTexture
