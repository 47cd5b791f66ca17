/*
 * Turns raw pixels into DDS data in memory, uncompressed or DXT, and wraps such data in the forms
 * the loaders read. The free functions return new vectors, so the steps chain: make the DDS, add a
 * footer or prefix, then a size or a pack entry. Only the pack's save goes to disk, once all
 * offsets are worked out.
 */
#include "texWriters.h"
#include <blkWriter.h>
#include <dxtCompress/mvu_dxtCompress.h>
#include <image/mvu_pixelConvert.h>
#include <ioSys/mvu_memIo.h>
#include <memory/mvu_mem.h>
#include <stdexcept>
#include <texFile/mvu_ddsHeader.h>

std::vector<uint8_t> dds_argb_bytes(const uint8_t *pixels, int width, int height, int levels)
{
  if (width <= 0 || height <= 0)
    throw std::invalid_argument("DDS sizes must be positive");
  // Zero, a negative count or more levels than the sizes allow all give the full chain.
  if (levels <= 0 || levels > dds_full_chain_levels(width, height))
    levels = dds_full_chain_levels(width, height);
  std::vector<uint8_t> out(DDS_HEADER_BYTES);
  write_dds_header(out.data(), make_argb_dds_header(width, height, levels));
  std::vector<uint8_t> level(pixels, pixels + size_t(width) * height * 4);
  for (int i = 0, w = width, h = height; i < levels; i++)
  {
    // The level is halved in place, so the vector keeps its first size and only the leading w * h
    // * 4 bytes belong to the current level.
    out.insert(out.end(), level.begin(), level.begin() + size_t(w) * h * 4);
    halve_image32(level.data(), w * 4, level.data(), w, h);
    w = half_size(w);
    h = half_size(h);
  }
  return out;
}

std::vector<uint8_t> dds_dxt_bytes(int mode, const uint8_t *pixels, int width, int height, int levels,
  int colorSelection)
{
  int size = 0;
  uint8_t *data = dxt_compress_image(mode, pixels, width, height, levels, &size, colorSelection);
  std::vector<uint8_t> out(data, data + size);
  // The compressed buffer belongs to this allocator, so it is copied out first and then given back
  // here.
  main_allocator->free(data);
  return out;
}

std::vector<uint8_t> with_texture_footer(const std::vector<uint8_t> &dds, const TextureFileInfo &info)
{
  std::vector<uint8_t> out = dds;
  uint8_t footer[TEXTURE_FOOTER_BYTES];
  write_texture_footer(footer, info);
  out.insert(out.end(), footer, footer + TEXTURE_FOOTER_BYTES);
  return out;
}

std::vector<uint8_t> prefixed_texture_bytes(const std::vector<uint8_t> &dds, const TextureFileInfo &info, int length)
{
  MemorySaveStream cwr;
  uint8_t record[32];
  info.toBytes(record);
  cwr.writeInt(length);
  // Length 40 writes the 32 record bytes and 8 zeros; length 8 writes only the first 8.
  for (int i = 0; i < length; i++)
    cwr.writeUInt8(i < 32 ? record[i] : 0);
  cwr.write(dds.data(), int(dds.size()));
  return cwr.bytes();
}

std::vector<uint8_t> size_prefixed(const std::vector<uint8_t> &data)
{
  MemorySaveStream cwr;
  cwr.writeInt(int32_t(data.size()));
  cwr.write(data.data(), int(data.size()));
  return cwr.bytes();
}

std::vector<uint8_t> TexPackWriter::bytes(uint32_t version) const
{
  std::vector<uint8_t> names;
  std::vector<int> nameAt;
  for (const Entry &e : entries)
  {
    nameAt.push_back(int(names.size()));
    names.insert(names.end(), e.name.begin(), e.name.end());
    names.push_back(0);
  }
  MemorySaveStream cwr;
  cwr.writeInt(int32_t(DTBP_TAG));
  cwr.writeInt(int32_t(version));
  cwr.writeInt(int32_t(entries.size()));
  cwr.writeInt(int32_t(names.size()));
  cwr.write(names.data(), int(names.size()));
  // Data offsets count from the start of the pack, name offsets from the name block. Two entries
  // with 13 name bytes put the first data at 16 + 13 + 32 = 61.
  int dataAt = cwr.tell() + int(entries.size()) * 16;
  for (size_t i = 0; i < entries.size(); i++)
  {
    cwr.writeInt(nameAt[i]);
    cwr.writeInt(dataAt);
    cwr.writeInt(int32_t(entries[i].data.size()));
    cwr.writeInt(0);
    dataAt += int(entries[i].data.size());
  }
  // Must keep the table's order, because the offsets were summed in it.
  for (const Entry &e : entries)
    cwr.write(e.data.data(), int(e.data.size()));
  return cwr.bytes();
}

bool TexPackWriter::save(const char *path, uint32_t version) const { return write_bytes_file(path, bytes(version)); }
