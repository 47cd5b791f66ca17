/*
 * Checks the DDS header code through bytes: a DXT header is written, probed at fixed offsets and
 * read back, and damaged input is refused. The second test builds whole uncompressed files and
 * checks their size and mip data against the header.
 */
#include <gtest/gtest.h>
#include <texFile/mvu_ddsHeader.h>
#include <texWriters.h>

TEST(DdsHeader, DxtHeaderFieldsAndRoundTrip)
{
  uint8_t bytes[DDS_HEADER_BYTES];
  write_dds_header(bytes, make_dxt_dds_header(FOURCC_DXT5, 256, 64, 9));
  EXPECT_EQ(std::string(reinterpret_cast<char *>(bytes), 4), "DDS ");
  EXPECT_EQ(bytes[4], 124);
  // The flags are the second header word, so they start at byte 8, after the magic and the size.
  EXPECT_EQ(bytes[8] | bytes[9] << 8 | bytes[10] << 16, 0x21007);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(bytes) + 84, 4), "DXT5");
  DdsHeader h;
  ASSERT_TRUE(read_dds_header(bytes, sizeof(bytes), h));
  EXPECT_EQ(h.width, 256u);
  EXPECT_EQ(h.height, 64u);
  EXPECT_EQ(h.mipMapCount, 9u);
  EXPECT_EQ(h.pixelFormat.size, 32u);
  EXPECT_EQ(h.pixelFormat.flags, uint32_t(DDPF_FOURCC));
  EXPECT_EQ(h.caps, uint32_t(DDSCAPS_TEXTURE));
  EXPECT_EQ(h.pitchOrLinearSize, 0u);

  // One byte short of a full header is already too little.
  EXPECT_FALSE(read_dds_header(bytes, DDS_HEADER_BYTES - 1, h));
  // Spoils the magic and nothing else.
  bytes[3] = 'x';
  EXPECT_FALSE(read_dds_header(bytes, sizeof(bytes), h));
  EXPECT_FALSE(read_dds_header(nullptr, 500, h));
}

TEST(DdsHeader, UncompressedFilesCarryTheirMipChain)
{
  std::vector<uint8_t> pixels(8 * 2 * 4);
  // The last value is 63 * 4 = 252, so no byte wraps.
  for (size_t i = 0; i < pixels.size(); i++)
    pixels[i] = uint8_t(i * 4);
  // A level count of 0 asks for the whole chain.
  std::vector<uint8_t> dds = dds_argb_bytes(pixels.data(), 8, 2, 0);
  DdsHeader h;
  ASSERT_TRUE(read_dds_header(dds.data(), int(dds.size()), h));
  EXPECT_EQ(h.mipMapCount, 4u); // 8x2, 4x1, 2x1, 1x1
  EXPECT_EQ(h.pitchOrLinearSize, 32u);
  EXPECT_EQ(h.pixelFormat.rgbBitCount, 32u);
  EXPECT_EQ(h.pixelFormat.aMask, 0xFF000000u);
  EXPECT_EQ(dds.size(), size_t(DDS_HEADER_BYTES + (16 + 4 + 2 + 1) * 4));
  EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), dds.begin() + DDS_HEADER_BYTES));
  // First pixel of level 1: the average of bytes 0, 4, 32, 36 (x 4 each).
  EXPECT_EQ(dds[DDS_HEADER_BYTES + 64], (0 + 16 + 128 + 144) / 4);
  // A single level holds only 8 * 2 * 4 = 64 bytes of pixels.
  EXPECT_EQ(dds_argb_bytes(pixels.data(), 8, 2, 1).size(), size_t(DDS_HEADER_BYTES + 64));
}
