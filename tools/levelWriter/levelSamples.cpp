// Sample levels for the benchmark and the fuzz corpus.
#include "levelWriter.h"

#include <dxtCompress/mvu_dxtCompress.h>
#include <texWriters.h>

#include <string>

namespace
{
// Scene sections of every framing the loader tells apart: legacy, first versioned, later dates.
const uint32_t SCENE_VERSIONS[] = {0, SCENE_FIRST_VERSIONED, 0x20060312, 0x20061207};

// Byte i is seed + 7 * i modulo 256, so seed 3 gives 3, 10, 17. The content is the same on each
// run.
std::vector<uint8_t> filler(size_t n, uint8_t seed)
{
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; i++)
    b[i] = uint8_t(seed + i * 7);
  return b;
}

// A unit square in the plane z = 0, made of two triangles. vertexSize changes the stated element
// size alone; the vertices stay three floats each.
LevelOccluder box_occluder(int vertexSize = 12)
{
  LevelOccluder o;
  o.vertices = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  o.indices = {0, 1, 2, 0, 2, 3};
  o.sphere[3] = 1;
  o.sphere[4] = 1;
  o.vertexElementSize = vertexSize;
  return o;
}
} // namespace

std::vector<uint8_t> sample_dds()
{
  std::vector<uint8_t> pixels(8 * 8 * 4, 0x80);
  return dds_dxt_bytes(DXT_MODE_DXT1, pixels.data(), 8, 8, 0);
}

// Writes 8 * scale textures, then as many groups of a scene, an FRT section and two occluders. The
// count given to the writer matches the textures added, and all of them come before
// textureListDone.
std::vector<uint8_t> sample_level(int scale, const std::vector<uint8_t> &dds)
{
  const int units = 8 * scale;
  LevelDumpWriter w(true, units);
  for (int i = 0; i < units; i++)
    w.texture("sample/tex" + std::to_string(i), dds);
  w.textureListDone();
  for (int i = 0; i < units; i++)
  {
    // i % 4 walks through the scene versions, so even scale 1 with its 8 units has each version
    // twice.
    w.scene(level_tag('\0', 'S', 'C', 'N'), scene_section_payload(SCENE_VERSIONS[i % 4], 2, filler(4096, uint8_t(i))));
    w.section(level_tag('\0', 'F', 'R', 'T'), filler(4096, uint8_t(i + 1)));
    w.occluders({box_occluder(), box_occluder()});
  }
  w.end();
  return w.bytes();
}

int write_level_corpus(const char *folder)
{
  const std::vector<uint8_t> dds = sample_dds();
  std::vector<std::vector<uint8_t>> files;
  {
    // The empty dump must stay first in files, as the pack at the end takes files[0] as one of its
    // members.
    LevelDumpWriter w;
    w.end();
    files.push_back(w.bytes());
  }
  files.push_back(sample_level(1, dds));
  {
    LevelDumpWriter w(true, 2);
    w.texture("corpus/a", dds);
    w.texture("corpus/b", dds);
    w.sharedTextures({1, 0, 5});
    w.texturePack("corpus_pack.dtbp", {0, 1});
    w.include(".inc");
    w.section(level_tag('L', 'I', 'T', 'E'), filler(64, 3));
    w.end();
    files.push_back(w.bytes());
  }
  {
    LevelDumpWriter w;
    // Each version goes through all three scene tags, followed by a portal placement.
    for (uint32_t v : SCENE_VERSIONS)
    {
      w.scene(level_tag('E', 'N', 'V', 'I'), scene_section_payload(v, 1, filler(32, 1)));
      w.scene(level_tag('S', 'C', 'N', 'H'), scene_section_payload(v, 1, filler(32, 2)));
      w.scene(level_tag('\0', 'S', 'C', 'N'), scene_section_payload(v, 1, filler(32, 3)));
      w.portalPlacement(filler(16, 4));
    }
    // The two occluders differ in their element size, 12 and 16.
    w.occluders({box_occluder(), box_occluder(16)});
    w.portalMesh(filler(40, 5));
    w.end();
    files.push_back(w.bytes());
  }
  {
    LevelDumpWriter part;
    part.texture("corpus/part", dds);
    part.end();
    // A pack of two complete dumps, one with a texture and one empty.
    DumpPackWriter pack;
    pack.add("fuzz/a.bin", part.bytes());
    pack.add("fuzz/b.bin", files[0]);
    files.push_back(pack.bytes());
  }
  // Files are named by their index, so a failed save leaves a gap in the numbers and lowers the
  // returned count.
  int written = 0;
  for (size_t i = 0; i < files.size(); i++)
    written += save_bytes((std::string(folder) + "/level" + std::to_string(i) + ".bin").c_str(), files[i]);
  return written;
}
