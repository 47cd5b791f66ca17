// Writer of DDS files from header fields and surface bytes as given, valid or not, for the driver's
// DDS tests and the fuzz corpus; it computes nothing but the flags the fields imply.
#pragma once
#include <stdint.h>
#include <vector>

struct DdsFields
{
  uint32_t width = 0, height = 0;
  uint32_t mips = 0;   // nonzero: DDSD_MIPMAPCOUNT with this count
  uint32_t fourCC = 0; // nonzero: DDPF_FOURCC with this code
  uint32_t bits = 0, rMask = 0, gMask = 0, bMask = 0, aMask = 0;
  bool rgb = true;     // DDPF_RGB when there is no fourCC
  uint32_t caps2 = 0;  // DDSCAPS2_CUBEMAP 0x200 and the face bits 0x400..0x8000
};

inline constexpr uint32_t dds_fourcc(char a, char b, char c, char d)
{
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

// "DDS ", the 124-byte header, then data.
std::vector<uint8_t> dds_file(const DdsFields &fields, const std::vector<uint8_t> &data);
// Bytes of a DXT1 chain from w x h down levels levels (blocks counted whole).
int dxt1_chain_bytes(int w, int h, int levels);
