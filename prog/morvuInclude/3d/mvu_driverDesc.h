// DriverDesc: the capability record of the 3-D driver. Limits, shader versions and capability words the
// engine tests instead of asking Direct3D; filled from a Direct3D 9 capability record by make_driver_desc.
#pragma once
#include <stdint.h>

struct D3DCAPS9;

struct DriverDesc
{
  uint32_t caps, caps2, zcmpCaps, acmpCaps, srcBlendCaps, destBlendCaps, texOpCaps;
  int minTexWidth, minTexHeight, maxTexWidth, maxTexHeight;
  int minCubeSize, maxCubeSize, minVolSize, maxVolSize;
  int maxTexAspect, maxTexCoords, maxTexBlendStages, maxSimulTextures, maxLights, maxClipPlanes;
  int maxStreams, maxStreamStride, maxVsConsts;
  uint32_t vsVersion;
  int maxPrimCount, maxVertexIndex;
  float offsetX, offsetY;
  uint32_t psVersionMask;
  int maxSimulRTs;
  bool psArbitrarySwizzle;
  uint32_t caps3;
  int maxAnisotropy;
  float maxPointSize;
};

// Bits of DriverDesc::caps, caps2 and caps3 that the engine tests by name.
enum : uint32_t
{
  DDCAPS_ZBUFFERLESS_HSR = 0x1,
  DDCAPS_DEPTH_BIAS = 0x4,
  DDCAPS_MIPMAP = 0x20,
  DDCAPS_CUBEMAP = 0x40,
  DDCAPS_VOLUMEMAP = 0x80,
  DDCAPS_STENCIL_DECR = 0x800,
  DDCAPS_VERTEX_FOG = 0x800000,
  DDCAPS_PIXEL_FOG = 0x1000000,
  DDCAPS_RANGE_FOG = 0x2000000,
  DDCAPS_HW_TNL = 0x4000000,
  DDCAPS_LINEAR_FILTER = 0x40000000,
  DDCAPS_ANISOTROPY = 0x80000000,

  DDCAPS2_MIP_LINEAR = 0x1,
  DDCAPS2_MIPCUBEMAP = 0x4,
  DDCAPS2_NONPOW2 = 0x40,
  DDCAPS2_MIPVOLUMEMAP = 0x80,
  DDCAPS2_COLOR_WRITE_MASK = 0x100,
  DDCAPS2_SLOPE_DEPTH_BIAS = 0x200,
  DDCAPS2_SEPARATE_ALPHA = 0x400,
  DDCAPS2_INSTANCING = 0x800,

  DDCAPS3_WBUFFER = 0x1,
};

// Fills the record from the caps; the stencil operation bits only for a non-zero stencil argument.
// hasInstancingFormat tells whether the default adapter offers the 'INST' surface format.
void make_driver_desc(DriverDesc &desc, const D3DCAPS9 &caps, int stencil, bool hasInstancingFormat);

// Filtering the texture binding may use, by texture kind (0 2-D, 1 cube, 2 volume); from a filled record.
struct TexFilterLimits
{
  bool linear[3];
  int mipLevel[3]; // 1 no mipmaps, 2 point mips, 3 linear mips
};
TexFilterLimits make_tex_filter_limits(const DriverDesc &desc);
