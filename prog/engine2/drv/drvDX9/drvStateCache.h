// The sampler and texture-stage caches the texture binding reads and updates, and the cull and fog caches.
#pragma once
#include <stdint.h>

class BaseTexture;

struct DrvSamplerCache
{
  uint32_t borderColor;
  float lodBias;
  int maxAnisotropy, maxMipLevel;
  uint8_t bytes[6]; // address modes and filters; 0xFF: unset
  BaseTexture *texture;
};

struct DrvStageCache
{
  int texCoordIndex;
  uint32_t transformFlags;
};

struct DrvStateCache
{
  DrvSamplerCache samplers[16];
  DrvStageCache stages[8];
  int cullMode;
  int fogMode;    // 0 off, 1 vertex, 2 pixel, 0xFF unset
  int fogFormula; // the Direct3D fog mode
};
extern DrvStateCache drv_cache;

namespace Driver3d
{
void end_recording_flag();
}
