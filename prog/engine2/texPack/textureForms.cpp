// Where a texture block keeps its options. Every length taken from the block is checked against it.
#include <texFile/mvu_textureFileInfo.h>
#include <texPack/mvu_texPack.h>

#include <string.h>

namespace
{
constexpr uint32_t TAG_DDS = 0x20534444; // "DDS "
constexpr uint32_t TAG_DDSX = 0x78534444; // "DDSx"

uint32_t word_at(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// int32 L, then L option bytes over the defaults (the first 32 of them count).
bool split_prefix(const uint8_t *data, int size, TextureFileInfo &info, int &dataOffset, int &dataSize)
{
  if (size < 4)
    return false;
  const int32_t length = int32_t(word_at(data));
  if (length < 0 || length > size - 4)
    return false;
  info.overlayBytes(data + 4, length < 32 ? length : 32);
  info.fixAddressModes();
  dataOffset = 4 + length;
  dataSize = size - 4 - length;
  return true;
}
} // namespace

bool detect_texture_form(const uint8_t *data, int size, TextureFileInfo &info, int &dataOffset, int &dataSize)
{
  dataOffset = 0;
  dataSize = size;
  if (size <= TEXTURE_FOOTER_BYTES)
    return size >= 0;
  const uint32_t tag = word_at(data);
  if (tag == TAG_DDS)
  {
    if (read_texture_footer(data + size - TEXTURE_FOOTER_BYTES, info))
      dataSize = size - TEXTURE_FOOTER_BYTES;
    return true;
  }
  if (tag == TAG_DDSX)
    return true;
  return split_prefix(data, size, info, dataOffset, dataSize);
}

bool split_pack_texture(const uint8_t *data, int size, TextureFileInfo &info, int &dataOffset, int &dataSize)
{
  if (size >= 4 && word_at(data) == TAG_DDS)
  {
    if (size < TEXTURE_FOOTER_BYTES + 4)
      return false;
    info.overlayBytes(data + size - TEXTURE_FOOTER_BYTES, 32);
    info.fixAddressModes();
    dataOffset = 0;
    dataSize = size - TEXTURE_FOOTER_BYTES;
    return true;
  }
  return split_prefix(data, size, info, dataOffset, dataSize);
}
