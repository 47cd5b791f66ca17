// The tables of a "DTBP" pack. Every count, offset and name is
// checked against the file, so a damaged pack gives no entries rather than reads outside it.
#include <ioSys/mvu_genIo.h>
#include <memory/mvu_mem.h>
#include <texPack/mvu_texPack.h>

#include <string.h>

namespace
{
constexpr uint32_t TAG_DTBP = 0x50425444;
constexpr uint32_t VERSION_1111 = 0x31313131;
constexpr uint32_t VERSION_1112 = 0x32313131;

// Reads little-endian whatever the host's byte order or the pointer's alignment: bytes 01 02 00 00
// give 513.
int32_t int_at(const uint8_t *p) { return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }
} // namespace

// The outputs are cleared first, so a false return leaves null tables and a count of 0. On success
// the caller owns names and entries and frees both with main_allocator; the entries point into
// names.
bool read_tex_pack_tables(IGenLoad &stream, int fileSize, char *&names, TexPackEntry *&entries, int &count)
{
  names = nullptr;
  entries = nullptr;
  count = 0;
  uint8_t head[16];
  if (fileSize < 16)
    return false;
  stream.read(head, 16);
  if (uint32_t(int_at(head)) != TAG_DTBP)
    return false;
  const uint32_t version = uint32_t(int_at(head + 4));
  if (version != VERSION_1111 && version != VERSION_1112)
    return false;
  // 64-bit values keep the size check honest: a count of 0x10000000 times 16 would wrap to 0 in 32
  // bits and pass.
  const int64_t n = int_at(head + 8), s = int_at(head + 12);
  if (n < 0 || s < 0 || 16 + s + n * 16 > fileSize)
    return false;
  if (n == 0)
    return true;
  char *block = static_cast<char *>(main_allocator->alloc(size_t(s)));
  uint8_t *table = static_cast<uint8_t *>(main_allocator->alloc(size_t(n) * 16));
  stream.read(block, int(s));
  stream.read(table, int(n * 16));
  bool sound = true;
  for (int64_t i = 0; i < n && sound; i++)
  {
    const int64_t nameOfs = int_at(table + i * 16), ofs = int_at(table + i * 16 + 4), size = int_at(table + i * 16 + 8);
    // The order matters: nameOfs must lie inside the block before memchr looks for the terminator
    // in the s - nameOfs bytes left. One bad entry rejects the whole pack.
    sound = nameOfs >= 0 && nameOfs < s && memchr(block + nameOfs, 0, size_t(s - nameOfs)) && ofs >= 0 && size >= 0 &&
            ofs + size <= fileSize;
  }
  if (!sound)
  {
    main_allocator->free(block);
    main_allocator->free(table);
    return false;
  }
  names = block;
  // The 16-byte file records cannot serve as entries directly, since a TexPackEntry holds a
  // pointer where the file has an offset.
  entries = static_cast<TexPackEntry *>(main_allocator->alloc(size_t(n) * sizeof(TexPackEntry)));
  for (int64_t i = 0; i < n; i++)
  {
    const uint8_t *e = table + i * 16;
    entries[i] = {names + int_at(e), int_at(e + 4), int_at(e + 8), int_at(e + 12)};
  }
  main_allocator->free(table);
  count = int(n);
  return true;
}
