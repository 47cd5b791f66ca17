// Private to the effects library: the shader block that eight effect classes share.
#pragma once
#include <3d/mvu_texMgr.h>

class FxBlobReader;

struct StdFxShaderParams
{
  TextureId texture = BAD_TEXTUREID;
  int shader = 0; // blend mode for FxInterface::set_blend_mode
  bool sorted = false, useColorMult = false;

  static constexpr int BLOB_BYTES = 14;
  void load(FxBlobReader &blob);
};
