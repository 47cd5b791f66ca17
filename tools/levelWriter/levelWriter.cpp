/*
 * Builds the level dump and the dump pack in memory as byte vectors, then saves each in one write.
 * The LevelDumpWriter methods assemble a payload with the put_ helpers and pass it to section(),
 * which frames and appends it, so sections stand in the order of the calls. Nothing adds the
 * closing section by itself: the caller calls end() last, before bytes() or save(). DumpPackWriter
 * instead keeps its entries and works out the whole layout whenever bytes() runs.
 */
#include "levelWriter.h"

#include <cstdio>
#include <cstring>

void put_u32(std::vector<uint8_t> &out, uint32_t v)
{
  // Low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
  for (int i = 0; i < 4; i++)
    out.push_back(uint8_t(v >> (8 * i)));
}

void put_string(std::vector<uint8_t> &out, const std::string &s)
{
  put_u32(out, uint32_t(s.size()));
  out.insert(out.end(), s.begin(), s.end());
  // The padding follows from the string's own length, not from the position in out: 5 characters
  // get 3 zero bytes, and 8 get none thanks to the outer % 4. The stored size leaves the padding
  // out.
  out.resize(out.size() + (4 - s.size() % 4) % 4, 0);
}

namespace
{
void put_bytes(std::vector<uint8_t> &out, const std::vector<uint8_t> &bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

void put_indices(std::vector<uint8_t> &out, const std::vector<int32_t> &indices)
{
  put_u32(out, uint32_t(indices.size()));
  for (int32_t i : indices)
    put_u32(out, uint32_t(i));
}

void put_floats(std::vector<uint8_t> &out, const float *f, size_t n)
{
  for (size_t i = 0; i < n; i++)
  {
    uint32_t v;
    memcpy(&v, &f[i], 4);
    put_u32(out, v);
  }
}
} // namespace

std::vector<uint8_t> scene_section_payload(uint32_t version, uint32_t lightmapCount, const std::vector<uint8_t> &body)
{
  std::vector<uint8_t> p;
  put_u32(p, 0);
  if (version)
    put_u32(p, version);
  put_u32(p, lightmapCount);
  put_bytes(p, body);
  return p;
}

LevelDumpWriter::LevelDumpWriter(bool header, int textureSlots)
{
  if (!header)
    return;
  put_u32(out, level_tag('D', 'B', 'L', 'D'));
  put_u32(out, level_tag('1', '1', '1', '3'));
  put_u32(out, uint32_t(textureSlots));
}

void LevelDumpWriter::rawSection(int32_t length, uint32_t tag, const std::vector<uint8_t> &payload)
{
  put_u32(out, uint32_t(length));
  put_u32(out, tag);
  put_bytes(out, payload);
}

// The length covers the tag and the payload but not itself: a 10-byte payload gives 14, and the
// section takes 18 bytes in all.
void LevelDumpWriter::section(uint32_t tag, const std::vector<uint8_t> &payload) { rawSection(int32_t(payload.size() + 4), tag, payload); }

void LevelDumpWriter::end() { section(level_tag('\0', 'E', 'N', 'D'), {}); }

void LevelDumpWriter::texture(const std::string &name, const std::vector<uint8_t> &dds)
{
  std::vector<uint8_t> p;
  put_string(p, name);
  put_u32(p, uint32_t(dds.size()));
  put_bytes(p, dds);
  section(level_tag('\0', 'T', 'E', 'X'), p);
}

void LevelDumpWriter::textureListDone() { section(level_tag('T', 'E', 'X', '.'), {}); }

void LevelDumpWriter::texturePack(const std::string &pack, const std::vector<int32_t> &indices)
{
  std::vector<uint8_t> p;
  put_string(p, pack);
  put_indices(p, indices);
  section(level_tag('T', 'E', 'X', 'P'), p);
}

void LevelDumpWriter::sharedTextures(const std::vector<int32_t> &indices)
{
  std::vector<uint8_t> p;
  put_indices(p, indices);
  section(level_tag('s', 'T', 'X', 'P'), p);
}

void LevelDumpWriter::include(const std::string &suffix)
{
  std::vector<uint8_t> p;
  put_string(p, suffix);
  section(level_tag('\0', 'I', 'N', 'C'), p);
}

void LevelDumpWriter::scene(uint32_t tag, const std::vector<uint8_t> &payload) { section(tag, payload); }

void LevelDumpWriter::portalPlacement(const std::vector<uint8_t> &payload) { section(level_tag('S', 'C', 'N', 'P'), payload); }

void LevelDumpWriter::occluders(const std::vector<LevelOccluder> &list)
{
  std::vector<uint8_t> p;
  put_u32(p, 0);
  put_u32(p, uint32_t(list.size()));
  for (const LevelOccluder &o : list)
  {
    const size_t vertexCount = o.vertices.size() / 3;
    put_u32(p, uint32_t(o.vertexElementSize));
    put_u32(p, uint32_t(vertexCount));
    // Only 12-byte vertices carry the real coordinates. Another size keeps the count and writes
    // zeros to match, so 4 vertices of 16 bytes become 64 zero bytes; the indices below do the
    // same unless their size is 2.
    if (o.vertexElementSize == 12)
      put_floats(p, o.vertices.data(), vertexCount * 3);
    else
      p.resize(p.size() + vertexCount * size_t(o.vertexElementSize), 0);
    put_u32(p, uint32_t(o.indexElementSize));
    put_u32(p, uint32_t(o.indices.size()));
    if (o.indexElementSize == 2)
      for (uint16_t i : o.indices)
        p.insert(p.end(), {uint8_t(i), uint8_t(i >> 8)});
    else
      p.resize(p.size() + o.indices.size() * size_t(o.indexElementSize), 0);
    put_floats(p, o.sphere, 5);
  }
  section(level_tag('O', 'C', 'C', 'L'), p);
}

void LevelDumpWriter::portalMesh(const std::vector<uint8_t> &mesh)
{
  std::vector<uint8_t> p;
  put_u32(p, 0);
  put_bytes(p, mesh);
  section(level_tag('P', 'O', 'R', 'T'), p);
}

bool save_bytes(const char *path, const std::vector<uint8_t> &bytes)
{
  FILE *f = fopen(path, "wb");
  if (!f)
    return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so that the file is closed after a short write too; buffered bytes that
  // fail to be written only at this point also make the result false.
  return fclose(f) == 0 && ok;
}

bool LevelDumpWriter::save(const char *path) const { return save_bytes(path, out); }

std::vector<uint8_t> DumpPackWriter::bytes() const
{
  std::vector<uint8_t> names;
  std::vector<uint32_t> nameOffsets;
  const uint32_t entryBytes = uint32_t(entries.size() * 12);
  for (const Entry &e : entries)
  {
    nameOffsets.push_back(entryBytes + uint32_t(names.size()));
    names.insert(names.end(), e.name.begin(), e.name.end());
    names.push_back(0);
  }
  const uint32_t dirSize = entryBytes + uint32_t(names.size());
  std::vector<uint8_t> out;
  put_u32(out, 0x10101010);
  put_u32(out, dirSize);
  put_u32(out, uint32_t(entries.size()));
  // Data offsets count from the start of the pack, name offsets from the end of its 12-byte
  // header. Entries "a" of 5 bytes and "bc" of 3 give name offsets 24 and 26, dirSize 29 and data
  // offsets 41 and 46.
  uint32_t dataOffset = 12 + dirSize;
  for (size_t i = 0; i < entries.size(); i++)
  {
    put_u32(out, nameOffsets[i]);
    put_u32(out, dataOffset);
    put_u32(out, uint32_t(entries[i].data.size()));
    dataOffset += uint32_t(entries[i].data.size());
  }
  put_bytes(out, names);
  for (const Entry &e : entries)
    put_bytes(out, e.data);
  return out;
}

bool DumpPackWriter::save(const char *path) const { return save_bytes(path, bytes()); }
