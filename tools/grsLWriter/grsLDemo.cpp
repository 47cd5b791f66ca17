// The demo's grass: a 16 x 32 m meadow on the flat ground east of the city block, tufts of three
// leaning blades jittered over a 4 x 4 placement table.
#include "grsLWriter.h"
#include <byteWriter.h>
#include <cmath>

namespace
{
// Three blades leaning out from the tuft's centre; their tips sway fully.
GrsLMesh tuft_mesh()
{
  GrsLMesh m;
  for (int i = 0; i < 3; i++)
  {
    const float a = 2.0943951f * float(i), c = std::cos(a), s = std::sin(a);
    const int base = int(m.vertices.size());
    m.vertices.push_back({-0.25f * c, 0, -0.25f * s, {0, 0, 0, 0}, 0, 0, 0});
    m.vertices.push_back({0.25f * c, 0, 0.25f * s, {0, 0, 0, 0}, 1, 0, 0});
    m.vertices.push_back({-0.7f * s, 0.6f, 0.7f * c, {0, 0, 255, 0}, 0.5f, 1, 0});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
  }
  return m;
}
} // namespace

GrsLBlock grsl_demo_block()
{
  const int blockSize = 8;
  GrsLBlock b = grsl_filled_block(DEMO_GRASS_SIZE_X / blockSize, DEMO_GRASS_SIZE_Z / blockSize, blockSize,
    0xFF000000u | DEMO_GRASS_COLOR, DEMO_GRASS_Y);
  b.meshes = {tuft_mesh()};
  b.textureIndex = 0; // the level's first texture is the grass blade (data/demo/levels/city.level.blk)
  b.cellSize = 1;
  b.originBX = DEMO_GRASS_X / blockSize;
  b.originBZ = DEMO_GRASS_Z / blockSize;
  b.tableSize = 4;
  uint32_t seed = 0x2545F491u;
  auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / 16777216.0f;
  };
  for (int tz = 0; tz < b.tableSize; tz++)
    for (int tx = 0; tx < b.tableSize; tx++)
    {
      GrassPlacement p{TMatrix::IDENT, 0, 1};
      const float angle = 6.2831853f * next(), c = std::cos(angle), s = std::sin(angle);
      p.tm.col[0] = Point3(c, 0, -s);
      p.tm.col[2] = Point3(s, 0, c);
      p.tm.col[3] = Point3(float(tx) + 0.3f + 0.4f * next(), 0, float(tz) + 0.3f + 0.4f * next());
      p.random = uint32_t(tx + tz * b.tableSize) * 2654435761u;
      p.keep = 0.5f + 0.5f * next();
      b.table.push_back(p);
    }
  b.fadeStart = 40;
  b.visRange = 60;
  b.thinning = 0.5f;
  return b;
}

bool write_demo_grass(const char *path) { return write_bytes_file(path, grsl_bytes(grsl_demo_block())); }
