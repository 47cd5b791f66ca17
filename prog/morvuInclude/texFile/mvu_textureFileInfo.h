// Texture options that are not part of the DDS data: addressing in u and v, the mip levels to drop
// per texture quality, and two flags kept for tools. They come from a name suffix after "@", from the
// 36-byte footer of ".dtx" files and DDS streams, or from the presets of "texturesPresets".
// Reading DDS data itself and making textures belong to the texture loaders, not here.
#pragma once
#include <generic/mvu_dynArray.h>
#include <stdint.h>

// The same 32-byte layout is stored in footers and prefixes, so every field is kept.
struct TextureFileInfo
{
  int32_t format = 4; // 0 to 4; checked in footers only
  int32_t addrU = 1; // 1 wrap, 2 mirror, 3 clamp, 4 border
  int32_t addrV = 1;
  int16_t qualityLevel0 = 0; // largest mip levels dropped at texture quality 0
  int16_t rgbm = 0;
  int32_t reserved0 = 0;
  int16_t qualityLevel1 = 1;
  int16_t reserved1 = 0;
  int32_t reserved2 = 0;
  int16_t qualityLevel2 = 2;
  int16_t reserved3 = 0;

  // The options after the first "@" of the file-name part; false without "@" or for a bad preset.
  bool parseNameSuffix(const char *name);
  // ".dds" (any case): the name suffix. Other files: the 32 bytes that start 36 before the end,
  // then the address modes fixed; false (record unchanged) when the file or the bytes are missing.
  bool readFromFile(const char *path);
  // Quality -1: the current texture_quality. 0..2 give the level counts limited to 3; 3 gives 100;
  // any other value 0.
  int getQualityLevel(int quality) const;
  // A mode whose low three bits are 0 becomes wrap (u) or u's mode (v).
  void fixAddressModes();

  // Little-endian, field by field.
  void toBytes(uint8_t out[32]) const;
  // The first n bytes (at most 32) lie over the record as it stands.
  void overlayBytes(const uint8_t *bytes, int n);
};
static_assert(sizeof(TextureFileInfo) == 32);

// The footer of ".dtx" files and DDS streams: the record, then a check word equal to its format.
inline constexpr int TEXTURE_FOOTER_BYTES = 36;
void write_texture_footer(uint8_t out[TEXTURE_FOOTER_BYTES], const TextureFileInfo &info);
// The footer counts only when its check word equals its format and the format is at most 4; then the
// record replaces info (address modes fixed) and the answer is true. Otherwise info is left alone.
bool read_texture_footer(const uint8_t footer[TEXTURE_FOOTER_BYTES], TextureFileInfo &info);

typedef Tab<TextureFileInfo, 8> TexturePresets;
// Loads the presets on the first call and whenever blkFile is given (null: "config/gameparams.blk");
// otherwise answers the table as it stands. A missing file or block gives an empty table.
TexturePresets &get_texture_presets(const char *blkFile);
