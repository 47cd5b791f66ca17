#include "envTextures.h"
#include "cubTex.h"
#include "reflectionTexture.h"

#include <cfgReader/mvu_cfgReader.h>
#include <gameScene.h>

namespace
{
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

void force_cube_map_update() { get_cube_tex().update(100000.f, true); }
