// The capability record filled from a Direct3D 9 capability record.
#include <3d/mvu_driverDesc.h>
#include <d3d9.h>

#include <gtest/gtest.h>

#include <string.h>

namespace
{
// Builds a zeroed Direct3D 9 capability record with a few chosen fields, which the tests alter and
// pass to make_driver_desc. No device is needed, since the conversion works on the plain record.
// The tests then compare limits, flag bits and the shader version mask with expected values.
D3DCAPS9 some_caps()
{
  D3DCAPS9 c;
  memset(&c, 0, sizeof(c));
  c.MaxTextureWidth = 2048;
  c.MaxTextureHeight = 1024;
  c.MaxVolumeExtent = 4096;
  c.MaxAnisotropy = 8;
  c.StencilCaps = 0xFF;
  c.TextureCaps = D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_POW2;
  c.TextureFilterCaps = D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFLINEAR;
  c.FVFCaps = 8 | D3DFVFCAPS_PSIZE;
  c.PixelShaderVersion = d3d_ps_version(1, 4);
  c.VertexShaderVersion = d3d_vs_version(1, 1);
  return c;
}
} // namespace

TEST(DriverDesc, LimitsAndDefaults)
{
  DriverDesc d;
  D3DCAPS9 c = some_caps();
  make_driver_desc(d, c, 8, false);
  EXPECT_EQ(d.maxStreams, 16); // the device reported 0
  EXPECT_EQ(d.maxAnisotropy, 0); // no anisotropic filter of any kind
  // The cube and volume limits both come out as 1024, the smaller texture side, though
  // MaxVolumeExtent would allow 4096.
  EXPECT_EQ(d.maxCubeSize, 1024);
  EXPECT_EQ(d.maxVolSize, 1024);
  // FVFCaps carries the count 8 together with the PSIZE flag, so the flag has to be masked away.
  EXPECT_EQ(d.maxTexCoords, 8);
  EXPECT_EQ(d.psVersionMask, 7u);
  EXPECT_EQ(d.caps & 0x7F800, 0x7F800u);
  EXPECT_EQ(d.caps2 & DDCAPS2_NONPOW2, 0u);
  EXPECT_EQ(d.caps2 & DDCAPS2_INSTANCING, 0u);
  EXPECT_EQ(d.caps3 & 0x8, 0x8u);
  TexFilterLimits t = make_tex_filter_limits(d);
  EXPECT_TRUE(t.linear[0]);
  EXPECT_EQ(t.mipLevel[0], 3);
  EXPECT_EQ(t.mipLevel[1], 1);

  // The same record is filled again, so the stencil bits set by the first call must be cleared and
  // not merely left unset.
  make_driver_desc(d, c, 0, true);
  EXPECT_EQ(d.caps & 0x7F800, 0u); // no stencil bits without a stencil argument
  EXPECT_NE(d.caps2 & DDCAPS2_INSTANCING, 0u);

  // One anisotropic filter bit, here for cube textures, is enough to bring MaxAnisotropy through.
  c.CubeTextureFilterCaps = D3DPTFILTERCAPS_MAGFANISOTROPIC;
  c.MaxStreams = 4;
  make_driver_desc(d, c, -1, false);
  EXPECT_EQ(d.maxAnisotropy, 8);
  EXPECT_EQ(d.maxStreams, 4);
}

TEST(DriverDesc, PixelShaderVersionMask)
{
  // Masks grow by low bits: 1.1 and 1.2 share 1, while 1.4 gives 7. Version 2.0 appears twice
  // because 512 instruction slots add a bit that 96 do not.
  struct Case
  {
    DWORD version;
    int slots;
    uint32_t mask;
  } cases[] = {{d3d_ps_version(1, 0), 0, 0}, {d3d_ps_version(1, 1), 0, 1}, {d3d_ps_version(1, 2), 0, 1},
    {d3d_ps_version(1, 3), 0, 3}, {d3d_ps_version(1, 4), 0, 7}, {d3d_ps_version(2, 0), 96, 15},
    {d3d_ps_version(2, 0), 512, 0x1F}, {d3d_ps_version(3, 0), 512, 0x3F}};
  for (const Case &k : cases)
  {
    D3DCAPS9 c = some_caps();
    c.PixelShaderVersion = k.version;
    c.PS20Caps.NumInstructionSlots = k.slots;
    DriverDesc d;
    make_driver_desc(d, c, 0, false);
    EXPECT_EQ(d.psVersionMask, k.mask) << std::hex << k.version;
  }
}
