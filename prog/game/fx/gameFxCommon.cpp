/*
 * Helpers the effects share for finding game resources by name, freeing render targets and
 * stopping on driver or shader errors. Both resource lookups check the class of the name first,
 * because the handle is then cast without a further check.
 */
#include "gameFx_local.h"

#include <debug/mvu_fatal.h>
#include <3d/mvu_baseTexture.h>
#include <3d/mvu_drv3d.h>
#include <fx/mvu_baseEffectObject.h>
#include <gameRes/mvu_animEffectGameRes.h>
#include <gameRes/mvu_gameResFactories.h>
#include <gameRes/mvu_gameResSystem.h>
#include <shaders/mvu_shaders.h>

#include <stdint.h>

namespace gamefx
{
TextureId get_texture_resource(const char *name)
{
  // A texture resource's handle is its texture id, and id 0 is a null handle: the class tells.
  if (!name || !*name || get_game_resource_class_id_by_name(name) != TEXTURE_GAMERES_CLASS)
    return BAD_TEXTUREID;
  return TextureId(intptr_t(get_game_resource(name)));
}

BaseEffectObject *clone_effect(const char *name)
{
  if (!name || !*name || get_game_resource_class_id_by_name(name) != EFFECT_GAMERES_CLASS)
    return nullptr;
  GameResource *r = get_game_resource(name);
  if (!r)
    return nullptr;
  BaseEffectObject *fx = reinterpret_cast<BaseEffectObject *>(r)->clone();
  // The clone is a separate object that the caller must delete; only the prototype's reference is
  // given back here.
  release_game_resource(r);
  return fx;
}

void driver_fatal() { MVU_FATAL("Driver3d error:\n%s", Driver3d::get_last_error()); }

void release_render_target(BaseTexture *&tex, TextureId &id)
{
  if (id != BAD_TEXTUREID)
    texmgr_evict(id);
  if (tex)
    tex->destroy();
  // Both are the caller's own variables, so a second call finds nothing left to free.
  tex = nullptr;
  id = BAD_TEXTUREID;
}

int get_tex_variable_id()
{
  int id = get_shader_variable_id("tex");
  if (id < 0)
    MVU_FATAL("Shader variable '%s' not found.", "tex");
  return id;
}
} // namespace gamefx
