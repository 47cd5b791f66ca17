// The DDS file header: "DDS " and the 124-byte header as Direct3D 9 defines it, built for the
// layouts the engine writes (DXT1/3/5 and uncompressed A8R8G8B8) and read back field by field.
// The surface data that follows is not interpreted here.
#pragma once
#include <stdint.h>

inline constexpr uint32_t DDS_MAGIC = 0x20534444; // "DDS "
inline constexpr int DDS_HEADER_BYTES = 128; // magic included

constexpr uint32_t make_fourcc(char a, char b, char c, char d)
{
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}
inline constexpr uint32_t FOURCC_DXT1 = make_fourcc('D', 'X', 'T', '1');
inline constexpr uint32_t FOURCC_DXT3 = make_fourcc('D', 'X', 'T', '3');
inline constexpr uint32_t FOURCC_DXT5 = make_fourcc('D', 'X', 'T', '5');

enum : uint32_t
{
  DDSD_CAPS = 0x1,
  DDSD_HEIGHT = 0x2,
  DDSD_WIDTH = 0x4,
  DDSD_PITCH = 0x8,
  DDSD_PIXELFORMAT = 0x1000,
  DDSD_MIPMAPCOUNT = 0x20000,
  DDSD_LINEARSIZE = 0x80000,

  DDPF_ALPHAPIXELS = 0x1,
  DDPF_FOURCC = 0x4,
  DDPF_RGB = 0x40,

  DDSCAPS_COMPLEX = 0x8,
  DDSCAPS_TEXTURE = 0x1000,
  DDSCAPS_MIPMAP = 0x400000,
};

struct DdsPixelFormat
{
  uint32_t size, flags, fourCC, rgbBitCount, rMask, gMask, bMask, aMask;
};

struct DdsHeader
{
  uint32_t size, flags, height, width, pitchOrLinearSize, depth, mipMapCount;
  uint32_t reserved1[11];
  DdsPixelFormat pixelFormat;
  uint32_t caps, caps2, caps3, caps4, reserved2;
};
static_assert(sizeof(DdsHeader) == 124);

// Size 124; flags caps, height, width, pixel format, mip-map count; pixel format FourCC; caps texture.
DdsHeader make_dxt_dds_header(uint32_t fourCC, int width, int height, int levels);
// A8R8G8B8 (B, G, R, A bytes) with the row pitch; caps mark a mip chain when levels > 1.
DdsHeader make_argb_dds_header(int width, int height, int levels);

// Levels of a full mip chain: one more than the halvings of the larger side down to 1.
int dds_full_chain_levels(int width, int height);

// "DDS " and the header, little-endian, into 128 bytes.
void write_dds_header(uint8_t *out, const DdsHeader &header);
// False when fewer than 128 bytes are given or they do not start with "DDS ".
bool read_dds_header(const uint8_t *data, int size, DdsHeader &header);
