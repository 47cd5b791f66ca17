// Writers of the engine's texture data for tests, fuzz corpora and the demo data: DDS files
// (uncompressed A8R8G8B8 or DXT through dxt_compress_image), the 36-byte options footer of ".dtx"
// files and DDS streams, the prefixed options form, and "DTBP" texture packs.
#pragma once
#include <cstdint>
#include <string>
#include <texFile/mvu_textureFileInfo.h>
#include <vector>

// pixels: width x height B, G, R, A; levels 0 means the full chain, lower levels by 2 x 2 averages.
std::vector<uint8_t> dds_argb_bytes(const uint8_t *pixels, int width, int height, int levels);
// mode: DXT_MODE_*; the bytes dxt_compress_image makes.
std::vector<uint8_t> dds_dxt_bytes(int mode, const uint8_t *pixels, int width, int height, int levels,
  int colorSelection = 0);

// DDS data followed by the footer (the ".dtx" form; also the form of DDS streams in packs).
std::vector<uint8_t> with_texture_footer(const std::vector<uint8_t> &dds, const TextureFileInfo &info);
// int32 L, L option bytes (the record's first min(L, 32) bytes, zeros past them), then the DDS data.
std::vector<uint8_t> prefixed_texture_bytes(const std::vector<uint8_t> &dds, const TextureFileInfo &info, int length);
// An int32 size, then the data: how a game-resource pack stores a texture's data.
std::vector<uint8_t> size_prefixed(const std::vector<uint8_t> &data);

inline constexpr uint32_t DTBP_TAG = 0x50425444;
inline constexpr uint32_t DTBP_VERSION_1111 = 0x31313131;
inline constexpr uint32_t DTBP_VERSION_1112 = 0x32313131;

// "DTBP", version, entry count, name-block size, NUL-terminated names, 16-byte entries {name offset,
// data offset, data size, 0}, then each entry's data in entry order.
class TexPackWriter
{
public:
  void add(const std::string &name, const std::vector<uint8_t> &data) { entries.push_back({name, data}); }
  std::vector<uint8_t> bytes(uint32_t version = DTBP_VERSION_1111) const;
  bool save(const char *path, uint32_t version = DTBP_VERSION_1111) const;

private:
  struct Entry
  {
    std::string name;
    std::vector<uint8_t> data;
  };
  std::vector<Entry> entries;
};
