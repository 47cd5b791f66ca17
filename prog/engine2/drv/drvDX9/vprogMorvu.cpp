// Vertex shaders written as vpr token programs: converted, then created as ordinary vertex shaders.
#include "drv_local.h"

#include <drv/mvu_cvtShaderTokens.h>

int Driver3d::create_vertex_shader_morvu(const int32_t *tokens, int count)
{
  if (!tokens || count == 0)
  {
    DRV_ERROR("NULL in create_vprog");
    return -1;
  }
  int words = 0;
  const uint32_t *code = convert_vpr_program(tokens, count, &words);
  if (!code || words <= 0)
  {
    DRV_ERROR("create_vertex_shader_morvu error");
    return -1;
  }
  return create_vertex_shader(code);
}
