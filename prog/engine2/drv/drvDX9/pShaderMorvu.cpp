// Pixel shaders written as fsh token programs: converted, then created as ordinary pixel shaders.
#include "drv_local.h"

#include <drv/mvu_cvtShaderTokens.h>

int Driver3d::create_pixel_shader_morvu(const int32_t *tokens, int count)
{
  // Nothing to convert is refused like a program the converter yields nothing for.
  int words = 0;
  const uint32_t *code = tokens && count > 0 ? convert_fsh_program(tokens, count, &words) : nullptr;
  if (!code || words <= 0)
  {
    DRV_ERROR("create_pixel_shader_morvu error");
    return -1;
  }
  return create_pixel_shader(code);
}
