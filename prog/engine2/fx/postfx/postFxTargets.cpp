/*
 * Creates and registers a render target for the effects, and turns a failed creation into a fatal
 * error carrying the driver's last message.
 */
#include "postFx_local.h"

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <debug/mvu_fatal.h>

void postfx_driver_fatal() { MVU_FATAL("Driver3d error:\n%s", Driver3d::get_last_error()); }

BaseTexture *make_postfx_target(const char *name, int width, int height, uint32_t flags, TextureId &id)
{
  BaseTexture *tex = Driver3d::create_tex(nullptr, width, height, flags, 1, nullptr);
  if (!tex)
    postfx_driver_fatal();
  tex->setAddress(3);
  id = texmgr_add_texture(name, tex);
  return tex;
}

