// Writers of the binary level dump "DBLD" and its ".pak.bin" dump pack, for tests, fuzz corpora,
// benchmarks and the demo data: every section form the level-dump loader reads, valid or not.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t level_tag(char a, char b, char c, char d)
{
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

// The framing of a scene section's payload: u32 0, then either the version (from 0x20051221) and the
// lightmap count, or, in the legacy form (version 0), the lightmap count alone.
inline constexpr uint32_t SCENE_FIRST_VERSIONED = 0x20051221;
std::vector<uint8_t> scene_section_payload(uint32_t version, uint32_t lightmapCount, const std::vector<uint8_t> &body);

struct LevelOccluder
{
  std::vector<float> vertices; // x, y, z per vertex
  std::vector<uint16_t> indices;
  float sphere[5] = {};
  int vertexElementSize = 12, indexElementSize = 2; // another size writes the array as that size
};

class LevelDumpWriter
{
public:
  // Without header: an include file (sections only).
  explicit LevelDumpWriter(bool header = true, int textureSlots = 0);

  void end();
  // int32 size and the DDS bytes follow the name.
  void texture(const std::string &name, const std::vector<uint8_t> &dds);
  void textureListDone();
  void texturePack(const std::string &pack, const std::vector<int32_t> &indices);
  void sharedTextures(const std::vector<int32_t> &indices);
  void include(const std::string &suffix);
  // tag: ENVI, \0SCN or SCNH; payload as scene_section_payload makes it.
  void scene(uint32_t tag, const std::vector<uint8_t> &payload);
  void portalPlacement(const std::vector<uint8_t> &payload);
  void occluders(const std::vector<LevelOccluder> &list);
  // The mesh in its stream form after the 4 unused bytes.
  void portalMesh(const std::vector<uint8_t> &mesh);
  void section(uint32_t tag, const std::vector<uint8_t> &payload);
  // A section whose length field is given as is.
  void rawSection(int32_t length, uint32_t tag, const std::vector<uint8_t> &payload);

  const std::vector<uint8_t> &bytes() const { return out; }
  bool save(const char *path) const;

private:
  std::vector<uint8_t> out;
};

// Payload helpers, shared with tests that build sections by hand.
void put_u32(std::vector<uint8_t> &out, uint32_t v);
void put_string(std::vector<uint8_t> &out, const std::string &s);

// u32 0x10101010, directory size, entry count, 12-byte entries {name offset, data offset, size}, the
// names, then the entries' data.
class DumpPackWriter
{
public:
  void add(const std::string &name, const std::vector<uint8_t> &dump) { entries.push_back({name, dump}); }
  std::vector<uint8_t> bytes() const;
  bool save(const char *path) const;

private:
  struct Entry
  {
    std::string name;
    std::vector<uint8_t> data;
  };
  std::vector<Entry> entries;
};

bool save_bytes(const char *path, const std::vector<uint8_t> &bytes);

// The fuzz corpus of the level-dump loader; the number of files written.
int write_level_corpus(const char *folder);
// The fuzz corpus of the game's whole level load: levels with the game's own sections.
int write_game_level_corpus(const char *folder);
// An 8 x 8 DXT1 texture.
std::vector<uint8_t> sample_dds();
// A level of `scale` times the base content (textures, scenes, client sections, includes kept apart).
std::vector<uint8_t> sample_level(int scale, const std::vector<uint8_t> &dds);
