// The capability record, filled from a Direct3D 9 capability record, and the filtering it allows.
#include "drv_local.h"

#include <string.h>

namespace
{
// One table row: when the capability word picked by field shares a bit with need, collect() sets
// bit in its result.
struct CapBit
{
  // A pointer to member, so a single table can test different words of the same D3DCAPS9.
  const DWORD D3DCAPS9::*field;
  // May hold several flags; one of them present is enough, since the test is for a nonzero overlap
  // and not for equality.
  DWORD need;
  uint32_t bit;
};

// caps bits that follow one Direct3D capability each (the stencil ones are filled apart).
const CapBit caps_bits[] = {
  {&D3DCAPS9::RasterCaps, D3DPRASTERCAPS_ZBUFFERLESSHSR, 0x1},
  {&D3DCAPS9::RasterCaps, D3DPRASTERCAPS_DEPTHBIAS, 0x4},
  {&D3DCAPS9::ShadeCaps, D3DPSHADECAPS_SPECULARGOURAUDRGB, 0x8},
  {&D3DCAPS9::ShadeCaps, D3DPSHADECAPS_ALPHAGOURAUDBLEND, 0x10},
  {&D3DCAPS9::TextureCaps, D3DPTEXTURECAPS_MIPMAP, 0x20},
  {&D3DCAPS9::TextureCaps, D3DPTEXTURECAPS_CUBEMAP, 0x40},
  {&D3DCAPS9::TextureCaps, D3DPTEXTURECAPS_VOLUMEMAP, 0x80},
  {&D3DCAPS9::TextureAddressCaps, D3DPTADDRESSCAPS_CLAMP, 0x100},
  {&D3DCAPS9::TextureAddressCaps, D3DPTADDRESSCAPS_MIRROR, 0x200},
  {&D3DCAPS9::TextureAddressCaps, D3DPTADDRESSCAPS_BORDER, 0x400},
  {&D3DCAPS9::TextureAddressCaps, D3DPTADDRESSCAPS_WRAP, 0x20000000},
  {&D3DCAPS9::VertexProcessingCaps, D3DVTXPCAPS_POSITIONALLIGHTS, 0x80000 | 0x200000},
  {&D3DCAPS9::VertexProcessingCaps, D3DVTXPCAPS_DIRECTIONALLIGHTS, 0x100000},
  {&D3DCAPS9::PrimitiveMiscCaps, D3DPMISCCAPS_TSSARGTEMP, 0x400000},
  {&D3DCAPS9::RasterCaps, D3DPRASTERCAPS_FOGVERTEX, 0x800000},
  {&D3DCAPS9::RasterCaps, D3DPRASTERCAPS_FOGTABLE, 0x1000000},
  {&D3DCAPS9::RasterCaps, D3DPRASTERCAPS_FOGRANGE, 0x2000000},
  {&D3DCAPS9::DevCaps, D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0x4000000},
  {&D3DCAPS9::TextureFilterCaps, D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFLINEAR, 0x40000000},
  {&D3DCAPS9::TextureFilterCaps, D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MAGFANISOTROPIC, 0x80000000},
};
// Kept out of caps_bits because make_driver_desc collects these only when its stencil argument is
// nonzero.
const CapBit stencil_bits[] = {
  {&D3DCAPS9::StencilCaps, D3DSTENCILCAPS_DECR, 0x800},
  {&D3DCAPS9::StencilCaps, D3DSTENCILCAPS_INCR, 0x1000},
  {&D3DCAPS9::StencilCaps, D3DSTENCILCAPS_DECRSAT, 0x2000},
  {&D3DCAPS9::StencilCaps, D3DSTENCILCAPS_INCRSAT, 0x4000},
  {&D3DCAPS9::StencilCaps, D3DSTENCILCAPS_INVERT, 0x8000},
  {&D3DCAPS9::StencilCaps, D3DSTENCILCAPS_KEEP, 0x10000},
  {&D3DCAPS9::StencilCaps, D3DSTENCILCAPS_REPLACE, 0x20000},
  {&D3DCAPS9::StencilCaps, D3DSTENCILCAPS_ZERO, 0x40000},
};
// The bits 0x40 and 0x800 have no row here: make_driver_desc sets them itself, as each depends on
// more than one condition.
const CapBit caps2_bits[] = {
  {&D3DCAPS9::TextureFilterCaps, D3DPTFILTERCAPS_MIPFLINEAR, 0x1},
  {&D3DCAPS9::TextureCaps, D3DPTEXTURECAPS_ALPHAPALETTE, 0x2},
  {&D3DCAPS9::TextureCaps, D3DPTEXTURECAPS_MIPCUBEMAP, 0x4},
  {&D3DCAPS9::TextureCaps, D3DPTEXTURECAPS_MIPVOLUMEMAP, 0x80},
  {&D3DCAPS9::PrimitiveMiscCaps, D3DPMISCCAPS_COLORWRITEENABLE, 0x100},
  {&D3DCAPS9::RasterCaps, D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS, 0x200},
  {&D3DCAPS9::PrimitiveMiscCaps, D3DPMISCCAPS_SEPARATEALPHABLEND, 0x400},
  {&D3DCAPS9::SrcBlendCaps, D3DPBLENDCAPS_BLENDFACTOR, 0x1000},
  {&D3DCAPS9::PrimitiveMiscCaps, D3DPMISCCAPS_BLENDOP, 0x2000},
};
// The cube and volume filter rows are read back by number in make_tex_filter_limits, so a changed
// bit must be changed there too.
const CapBit caps3_bits[] = {
  {&D3DCAPS9::RasterCaps, D3DPRASTERCAPS_WBUFFER, 0x1},
  {&D3DCAPS9::RasterCaps, D3DPRASTERCAPS_WFOG, 0x2},
  {&D3DCAPS9::RasterCaps, D3DPRASTERCAPS_ZFOG, 0x4},
  {&D3DCAPS9::FVFCaps, D3DFVFCAPS_PSIZE, 0x8},
  {&D3DCAPS9::CubeTextureFilterCaps, D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFLINEAR, 0x10},
  {&D3DCAPS9::CubeTextureFilterCaps, D3DPTFILTERCAPS_MIPFLINEAR, 0x20},
  {&D3DCAPS9::CubeTextureFilterCaps, D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MAGFANISOTROPIC, 0x40},
  {&D3DCAPS9::VolumeTextureFilterCaps, D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFLINEAR, 0x80},
  {&D3DCAPS9::VolumeTextureFilterCaps, D3DPTFILTERCAPS_MIPFLINEAR, 0x100},
  {&D3DCAPS9::VolumeTextureFilterCaps, D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MAGFANISOTROPIC, 0x200},
};
// These repeat the bits of the anisotropic rows in caps_bits and caps3_bits and must stay equal to
// them, or maxAnisotropy is left at 0.
constexpr uint32_t anisotropic_bits = 0x80000000, anisotropic_bits3 = 0x40 | 0x200;

// The table is taken by array reference so that N is deduced and a new row needs no count to be
// updated.
template <size_t N>
uint32_t collect(const D3DCAPS9 &c, const CapBit (&table)[N])
{
  uint32_t bits = 0;
  // With TextureFilterCaps holding just D3DPTFILTERCAPS_MINFLINEAR, the linear row of caps_bits
  // matches and adds 0x40000000.
  for (const CapBit &b : table)
    if (c.*b.field & b.need)
      bits |= b.bit;
  return bits;
}

uint32_t ps_version_mask(DWORD version, const D3DPSHADERCAPS2_0 &ps2)
{
  // The low word holds the version as major and minor bytes, so 2.0 reads as 0x200; the high word
  // only marks the shader type.
  int v = int(version & 0xFFFF);
  // Each step keeps the bits of the lower versions: 0x102 gives 1, 0x103 gives 3, 0x104 gives 7
  // and 0x200 gives 15.
  uint32_t mask = v < 0x101 ? 0 : v < 0x103 ? 1 : v < 0x104 ? 3 : v < 0x200 ? 7 : 15;
  // Depends on the instruction slots alone, not on the version; version 0x300 with 512 slots ends
  // as 15 | 0x10 | 0x20 = 0x3F.
  if (ps2.NumInstructionSlots >= 512)
    mask |= 0x10;
  if (v >= 0x300)
    mask |= 0x20;
  return mask;
}
} // namespace

void make_driver_desc(DriverDesc &d, const D3DCAPS9 &c, int stencil, bool hasInstancingFormat)
{
  // Fields that are set under a condition, such as maxAnisotropy, rely on this zero when the
  // condition fails.
  memset(&d, 0, sizeof(d));
  d.caps = collect(c, caps_bits) | (stencil ? collect(c, stencil_bits) : 0);
  d.caps2 = collect(c, caps2_bits);
  // POW2 states a restriction, so its absence means free sizes; NONPOW2CONDITIONAL softens the
  // restriction, and either case sets the bit.
  if (!(c.TextureCaps & D3DPTEXTURECAPS_POW2) || (c.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL))
    d.caps2 |= 0x40;
  // Shader model 3 is enough by itself; below it the caller's hasInstancingFormat decides.
  if ((c.VertexShaderVersion & 0xFFFF) >= 0x300 || hasInstancingFormat)
    d.caps2 |= 0x800;
  d.caps3 = collect(c, caps3_bits);
  d.zcmpCaps = c.ZCmpCaps;
  d.acmpCaps = c.AlphaCmpCaps;
  d.srcBlendCaps = c.SrcBlendCaps;
  d.destBlendCaps = c.DestBlendCaps;
  d.texOpCaps = c.TextureOpCaps;
  d.minTexWidth = d.minTexHeight = d.minCubeSize = d.minVolSize = 1;
  d.maxTexWidth = int(c.MaxTextureWidth);
  d.maxTexHeight = int(c.MaxTextureHeight);
  // Cube faces are square, so the smaller of the two 2D limits holds for both edges.
  d.maxCubeSize = d.maxTexWidth < d.maxTexHeight ? d.maxTexWidth : d.maxTexHeight;
  d.maxVolSize = int(c.MaxVolumeExtent < c.MaxTextureHeight ? c.MaxVolumeExtent : c.MaxTextureHeight);
  // A device limited to square textures gets a ratio of 1 whatever ratio it reports.
  d.maxTexAspect = (c.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) ? 1 : int(c.MaxTextureAspectRatio);
  // FVFCaps also carries flags such as D3DFVFCAPS_PSIZE, so the count has to be masked out.
  d.maxTexCoords = int(c.FVFCaps & D3DFVFCAPS_TEXCOORDCOUNTMASK);
  d.maxTexBlendStages = int(c.MaxTextureBlendStages);
  d.maxSimulTextures = int(c.MaxSimultaneousTextures);
  d.maxLights = int(c.MaxActiveLights);
  d.maxClipPlanes = int(c.MaxUserClipPlanes);
  // A reported count of 0 is replaced by 16, the number of stream slots the buffer code walks.
  d.maxStreams = c.MaxStreams ? int(c.MaxStreams) : 16;
  d.maxStreamStride = int(c.MaxStreamStride);
  d.maxVsConsts = int(c.MaxVertexShaderConst);
  d.vsVersion = c.VertexShaderVersion;
  d.maxPrimCount = int(c.MaxPrimitiveCount);
  d.maxVertexIndex = int(c.MaxVertexIndex);
  // Direct3D 9 puts pixel centres on whole coordinates and texel centres on halves, hence half a
  // pixel.
  d.offsetX = d.offsetY = 0.5f;
  d.psVersionMask = ps_version_mask(c.PixelShaderVersion, c.PS20Caps);
  d.maxSimulRTs = int(c.NumSimultaneousRTs);
  d.psArbitrarySwizzle = (c.PS20Caps.Caps & D3DPS20CAPS_ARBITRARYSWIZZLE) != 0;
  // Tests the bits collected above, so it must come after caps and caps3 are filled.
  if ((d.caps & anisotropic_bits) || (d.caps3 & anisotropic_bits3))
    d.maxAnisotropy = int(c.MaxAnisotropy);
  d.maxPointSize = c.MaxPointSize;
}

TexFilterLimits make_tex_filter_limits(const DriverDesc &d)
{
  TexFilterLimits t;
  // In these three arrays index 0 is for 2D, 1 for cube and 2 for volume textures, in the same
  // order as the results.
  const bool linear[3] = {(d.caps & 0x40000000) != 0, (d.caps3 & 0x10) != 0, (d.caps3 & 0x80) != 0};
  const bool mips[3] = {(d.caps & 0x20) != 0, (d.caps2 & 0x4) != 0, (d.caps2 & 0x80) != 0};
  const bool linearMips[3] = {(d.caps2 & 0x1) != 0, (d.caps3 & 0x20) != 0, (d.caps3 & 0x100) != 0};
  for (int k = 0; k < 3; k++)
  {
    t.linear[k] = linear[k];
    // 1 means no mipmaps, 2 mipmaps without linear filtering between levels, 3 with it. A device
    // with cube mipmaps (caps2 & 0x4) but without caps3 & 0x20 gets 2 for cubes.
    t.mipLevel[k] = !mips[k] ? 1 : linearMips[k] ? 3 : 2;
  }
  return t;
}

// Counts unused bits out, so X8R8G8B8 gives 24 and X1R5G5B5 gives 15; a format not listed gives 0,
// which callers can take as not known.
int format_color_bits(D3DFORMAT fmt)
{
  switch (fmt)
  {
    case D3DFMT_R8G8B8:
    case D3DFMT_X8R8G8B8: return 24;
    case D3DFMT_A8R8G8B8: return 32;
    case D3DFMT_R5G6B5: return 16;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: return 15;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: return 12;
    case D3DFMT_R3G3B2:
    case D3DFMT_A8R3G3B2: return 8;
    default: return 0;
  }
}

// Counts stored bits, unused ones included: X1R5G5B5 is 16 here but 15 in format_color_bits. A
// format not listed counts as 32.
int d3dformat_bits(D3DFORMAT fmt)
{
  switch (fmt)
  {
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8R3G3B2: return 16;
    case D3DFMT_R3G3B2: return 8;
    case D3DFMT_R8G8B8: return 24;
    default: return 32;
  }
}
