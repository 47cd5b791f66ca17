// The options record: its byte layout, the footer, address-mode fixing, quality levels and files.
#include <3d/mvu_texMgr.h>
#include <osApiWrappers/mvu_files.h>
#include <osApiWrappers/mvu_path.h>
#include <osApiWrappers/mvu_strCase.h>
#include <texFile/mvu_textureFileInfo.h>

namespace
{
void put32(uint8_t *p, int32_t v)
{
  for (int b = 0; b < 4; b++)
    p[b] = uint8_t(uint32_t(v) >> (8 * b));
}
// The int16 goes through uint16_t first, so a negative level keeps its bit pattern and get16
// returns the same value.
void put16(uint8_t *p, int16_t v)
{
  p[0] = uint8_t(uint16_t(v));
  p[1] = uint8_t(uint16_t(v) >> 8);
}
int32_t get32(const uint8_t *p) { return int32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); }
int16_t get16(const uint8_t *p) { return int16_t(p[0] | p[1] << 8); }
} // namespace

// Fields go out one at a time in little-endian order, so the result depends on neither the host's
// byte order nor struct padding. overlayBytes must use the same offsets.
void TextureFileInfo::toBytes(uint8_t out[32]) const
{
  put32(out + 0, format);
  put32(out + 4, addrU);
  put32(out + 8, addrV);
  put16(out + 12, qualityLevel0);
  put16(out + 14, rgbm);
  put32(out + 16, reserved0);
  put16(out + 20, qualityLevel1);
  put16(out + 22, reserved1);
  put32(out + 24, reserved2);
  put16(out + 28, qualityLevel2);
  put16(out + 30, reserved3);
}

void TextureFileInfo::overlayBytes(const uint8_t *bytes, int n)
{
  uint8_t b[32];
  // Starting from the record's own bytes lets a short input change just what it covers: with n =
  // 12 format, addrU and addrV are replaced and the quality levels stay.
  toBytes(b);
  for (int i = 0; i < n && i < 32; i++)
    b[i] = bytes[i];
  format = get32(b + 0);
  addrU = get32(b + 4);
  addrV = get32(b + 8);
  qualityLevel0 = get16(b + 12);
  rgbm = get16(b + 14);
  reserved0 = get32(b + 16);
  qualityLevel1 = get16(b + 20);
  reserved1 = get16(b + 22);
  reserved2 = get32(b + 24);
  qualityLevel2 = get16(b + 28);
  reserved3 = get16(b + 30);
}

void write_texture_footer(uint8_t out[TEXTURE_FOOTER_BYTES], const TextureFileInfo &info)
{
  info.toBytes(out);
  // Format is stored a second time at byte 32 as the check word that read_texture_footer compares.
  put32(out + 32, info.format);
}

bool read_texture_footer(const uint8_t footer[TEXTURE_FOOTER_BYTES], TextureFileInfo &info)
{
  TextureFileInfo record;
  record.overlayBytes(footer, 32);
  // The unsigned compare also refuses negative formats, and info is left untouched on refusal.
  if (get32(footer + 32) != record.format || uint32_t(record.format) > 4)
    return false;
  record.fixAddressModes();
  info = record;
  return true;
}

void TextureFileInfo::fixAddressModes()
{
  // Just the low three bits count. U must be settled before V copies it: U 3, V 0 gives 3 and 3,
  // and two zeros give 1 and 1.
  if ((addrU & 7) == 0)
    addrU = 1;
  if ((addrV & 7) == 0)
    addrV = addrU;
}

int TextureFileInfo::getQualityLevel(int quality) const
{
  if (quality == -1)
    quality = texture_quality;
  auto limited = [](int levels) { return levels < 3 ? levels : 3; };
  switch (quality)
  {
    case 0: return limited(qualityLevel0);
    case 1: return limited(qualityLevel1);
    case 2: return limited(qualityLevel2);
    // More than a texture's level count, so the driver decides how many must remain.
    case 3: return 100;
    default: return 0;
  }
}

bool TextureFileInfo::readFromFile(const char *path)
{
  const char *ext = get_extension(path);
  if (ext && compare_strings_nocase(ext, ".dds") == 0)
    return parseNameSuffix(path);
  FILE *f = file_open(path, FILE_OPEN_READ);
  if (!f)
    return false;
  uint8_t bytes[32];
  int length = file_length(f);
  // The length test comes first, so a file shorter than the footer never leads to a negative seek.
  bool read = length >= TEXTURE_FOOTER_BYTES && file_seek_to(f, length - TEXTURE_FOOTER_BYTES) == 0 &&
              file_read(f, bytes, 32) == 32;
  file_close(f);
  if (!read)
    return false;
  overlayBytes(bytes, 32);
  fixAddressModes();
  return true;
}
