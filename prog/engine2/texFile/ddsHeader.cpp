/*
 * Builds DDS headers for DXT and 32-bit ARGB textures and converts them to and from file bytes.
 * Writing and reading both go through an array of 32-bit words, stored low byte first after the
 * magic, so the file does not depend on the machine's byte order.
 */
#include <texFile/mvu_ddsHeader.h>
#include <string.h>

namespace
{
// 31 words are the 124 bytes given in the size field; the magic in front is not counted.
constexpr int HEADER_WORDS = 31;

void to_words(const DdsHeader &h, uint32_t w[HEADER_WORDS])
{
  static_assert(sizeof(DdsHeader) == HEADER_WORDS * 4);
  memcpy(w, &h, sizeof(h)); // all fields are uint32_t, in file order
}
} // namespace

int dds_full_chain_levels(int width, int height)
{
  int levels = 1;
  // The longer side decides: 256x64 halves from 256 down to 1, giving 9 levels.
  for (int v = width > height ? width : height; v > 1; v /= 2)
    levels++;
  return levels;
}

DdsHeader make_dxt_dds_header(uint32_t fourCC, int width, int height, int levels)
{
  DdsHeader h = {};
  h.size = 124;
  h.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_MIPMAPCOUNT;
  h.height = uint32_t(height);
  h.width = uint32_t(width);
  h.mipMapCount = uint32_t(levels);
  h.pixelFormat.size = 32;
  h.pixelFormat.flags = DDPF_FOURCC;
  h.pixelFormat.fourCC = fourCC;
  h.caps = DDSCAPS_TEXTURE;
  return h;
}

DdsHeader make_argb_dds_header(int width, int height, int levels)
{
  DdsHeader h = {};
  h.size = 124;
  h.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_PITCH | DDSD_MIPMAPCOUNT;
  h.height = uint32_t(height);
  h.width = uint32_t(width);
  // Bytes in one row of the top level: a width of 8 gives 32.
  h.pitchOrLinearSize = uint32_t(width) * 4;
  h.mipMapCount = uint32_t(levels);
  h.pixelFormat = {32, DDPF_RGB | DDPF_ALPHAPIXELS, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
  h.caps = DDSCAPS_TEXTURE | (levels > 1 ? DDSCAPS_COMPLEX | DDSCAPS_MIPMAP : 0);
  return h;
}

// out needs room for 128 bytes, 4 of magic and 124 of header.
void write_dds_header(uint8_t *out, const DdsHeader &header)
{
  uint32_t w[HEADER_WORDS];
  to_words(header, w);
  for (int b = 0; b < 4; b++)
    out[b] = uint8_t(DDS_MAGIC >> (8 * b));
  for (int i = 0; i < HEADER_WORDS; i++)
    for (int b = 0; b < 4; b++)
      out[4 + i * 4 + b] = uint8_t(w[i] >> (8 * b));
}

bool read_dds_header(const uint8_t *data, int size, DdsHeader &header)
{
  auto word = [data](int at) {
    return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 | uint32_t(data[at + 3]) << 24;
  };
  // The null and size tests come first, since word reads through data. On failure header is left
  // as it was.
  if (!data || size < DDS_HEADER_BYTES || word(0) != DDS_MAGIC)
    return false;
  uint32_t w[HEADER_WORDS];
  for (int i = 0; i < HEADER_WORDS; i++)
    w[i] = word(4 + i * 4);
  memcpy(&header, w, sizeof(header));
  return true;
}
