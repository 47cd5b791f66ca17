/*
 * Ties the reflection texture and the cube map to the game scene through one scene part, and binds
 * the cloud texture and its movement for the shaders. The part is installed after both textures
 * are set up and removed before the cube map is released, so the scene does not call it on a cube
 * without textures.
 */
#include "envTextures.h"
#include "cubTex.h"
#include "reflectionTexture.h"

#include <3d/mvu_texMgr.h>
#include <cfgReader/mvu_cfgReader.h>
#include <debug/mvu_fatal.h>
#include <gameScene.h>
#include <shaders/mvu_shaders.h>

namespace
{
// Kept from the set-up so that the release knows whether there is a texture to unbind.
int clouds_tex_var = -1;

int required_variable(const char *name)
{
  const int id = get_shader_variable_id(name);
  if (id < 0)
    MVU_FATAL("Shader variable '%s' not found.", name);
  return id;
}

struct EnvTexturesPart final : GameScenePart
{
  void beforeRender(float real_sec, float) override
  {
    ReflectionTexture::setShaderVars();
    ReflectionTexture::render(real_sec);
    CubTex &cube = get_cube_tex();
    cube.setShaderVars();
    cube.update(real_sec, false);
  }
  // A device reset loses what was drawn into the targets. The long time step ends the fades in the
  // same call, so no blend with a lost image is left showing.
  void afterDeviceReset() override { get_cube_tex().update(10000.f, true); }
} env_textures_part;
} // namespace

void init_env_textures()
{
  CfgReader level; // a level brings no settings file of its own
  ReflectionTexture::init(level);
  get_cube_tex().init(level);
  game_scene().setPart(PART_ENV_TEXTURES, &env_textures_part);
}

void release_level_env_textures()
{
  game_scene().setPart(PART_ENV_TEXTURES, nullptr);
  get_cube_tex().release();
}

void release_env_textures()
{
  release_level_env_textures();
  ReflectionTexture::release();
}

void force_cube_map_update(float seconds) { get_cube_tex().update(seconds, true); }

void init_environment_clouds(const char *texture, const Point2 &inv_size, const Point2 &period)
{
  clouds_tex_var = required_variable("environmentCloudsTex");
  set_shader_global_texture(clouds_tex_var, texmgr_add(texture));
  set_shader_global_color4(required_variable("environmentCloudsMove"), Color4{inv_size.x, inv_size.y, period.x, period.y});
}

// The variable held the texture's one reference: unbinding it lets the texture go.
void release_environment_clouds()
{
  if (clouds_tex_var >= 0)
    set_shader_global_texture(clouds_tex_var, BAD_TEXTUREID);
  clouds_tex_var = -1;
}
