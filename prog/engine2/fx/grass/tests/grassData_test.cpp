// Grass level blocks written by the grsL writer and read back: the block map's runs, instances at
// negative cells, and the bad versions, counts and runs that end the load.
#include <fx/mvu_grass.h>
#include <grsLWriter.h>
#include <ioSys/mvu_memIo.h>
#include <testing/mvu_testing.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
const TextureId textures[2] = {7, 9};

std::unique_ptr<Grass> read(const GrsLBlock &b, TextureId *tex = nullptr)
{
  const std::vector<uint8_t> bytes = grsl_bytes(b);
  MemoryLoadStream stream(bytes.data(), int(bytes.size()));
  TextureId t = BAD_TEXTUREID;
  std::unique_ptr<Grass> g(Grass::readLevelBlock(stream, textures, 2, t));
  if (tex)
    *tex = t;
  EXPECT_EQ(stream.tell(), int(bytes.size()));
  return g;
}

std::vector<int> block_map(const GrassData &d)
{
  std::vector<int> map;
  for (int z = 0; z < d.blocksZ; z++)
    for (int x = 0; x < d.blocksX; x++)
      map.push_back(d.blockAt(x, z));
  return map;
}

std::string load_error(const GrsLBlock &b)
{
  try
  {
    return mvu::fatal_text_of([&] { read(b); });
  }
  catch (const std::logic_error &)
  {
    return "loaded";
  }
}

} // namespace

TEST(GrassData, FieldsAndTextureIndex)
{
  GrsLBlock b = grsl_filled_block(2, 1, 2, 0xFF112233, 4.5f);
  b.fadeStart = 3;
  b.visRange = 8;
  b.thinning = 0.5f;
  for (const auto &[index, expected] : std::vector<std::pair<int, TextureId>>{{1, 9}, {2, BAD_TEXTUREID}, {-1, BAD_TEXTUREID}})
  {
    b.textureIndex = index;
    TextureId tex = 0;
    std::unique_ptr<Grass> g = read(b, &tex);
    EXPECT_EQ(tex, expected) << index;
    EXPECT_EQ(g->fadeStart, 3);
    EXPECT_EQ(g->visRange, 8);
    EXPECT_EQ(g->thinning, 0.5f);
    EXPECT_EQ(g->renderer.meshes.size(), 1u);
    EXPECT_EQ(block_map(g->data), (std::vector<int>{0, 1}));
  }
}

TEST(GrassData, BlockMapRuns)
{
  // Grid of 4 x 2 blocks: skips, runs, a run cut at the total, a trailing skip.
  struct Case
  {
    std::vector<uint32_t> map;
    int blocks;
    std::vector<int> expected;
  } cases[] = {
    {{1, 2, 2, 1, 5, 0}, 3, {-1, 0, 1, -1, -1, 2, -1, -1}},
    {{0, 8}, 8, {0, 1, 2, 3, 4, 5, 6, 7}},
    {{6, 9}, 2, {-1, -1, -1, -1, -1, -1, 0, 1}}, // the run stops at the total
    {{0, 0, 3, 1, 100, 0}, 1, {-1, -1, -1, 0, -1, -1, -1, -1}},
  };
  for (const Case &c : cases)
  {
    GrsLBlock b = grsl_filled_block(4, 2, 1, 0xFF00FF00, 0);
    b.grid.resize(size_t(c.blocks)); // the writer counts and writes the blocks it holds
    b.rawMap = c.map;
    std::unique_ptr<Grass> g = read(b);
    EXPECT_EQ(block_map(g->data), c.expected) << c.map.size();
  }
}

TEST(GrassData, AHugeGridWithOneBlock)
{
  // 2^31 grid blocks and one file block near the end: no memory per empty block.
  GrsLBlock b = grsl_filled_block(1, 1, 1, 0xFF00FF00, 0);
  b.blocksX = 1 << 20;
  b.blocksZ = 1 << 11;
  b.rawMap = {2147483000u, 1, 0xFFFFFFFFu, 0};
  std::unique_ptr<Grass> g = read(b);
  EXPECT_EQ(g->data.runs.size(), 1u);
  EXPECT_EQ(g->data.blockAt(1047928, 2047), 0);
  EXPECT_EQ(g->data.blockAt(1047927, 2047), -1);
  EXPECT_EQ(g->data.blockAt(1047929, 2047), -1);
  EXPECT_EQ(g->data.blockAt(0, 0), -1);
  EXPECT_EQ(g->data.blockAt((1 << 20) - 1, (1 << 11) - 1), -1);
}

TEST(GrassData, WriterMapMatchesGrid)
{
  GrsLBlock b = grsl_filled_block(3, 2, 2, 0xFF00FF00, 0);
  b.grid[0].clear();
  b.grid[3].clear();
  b.grid[5].clear();
  EXPECT_EQ(block_map(read(b)->data), (std::vector<int>{-1, 0, 1, -1, 2, -1}));
}

// Blocks of 2 cells, grid origin at block -1: cells -2 .. 1 along each axis. Table of 3 x 3 entries,
// placement i with random i. The cell at local (1, 0) of block (-1, -1), that is cell (-1, -2), has no grass.
GrsLBlock negative_origin_block()
{
  GrsLBlock b = grsl_filled_block(2, 2, 2, 0xFF00FF00, 2.5f);
  b.originBX = b.originBZ = -1;
  b.cellSize = 2;
  b.tableSize = 3;
  for (int i = 0; i < 9; i++)
  {
    GrassPlacement p{TMatrix::IDENT, uint32_t(i), 0.25f};
    p.tm.col[3] = Point3(0.5f, 7, 0.25f);
    b.table.push_back(p);
  }
  b.grid[0][1].color = 0;
  return b;
}

TEST(GrassData, NegativeCellsUseFloorDivision)
{
  std::unique_ptr<Grass> g = read(negative_origin_block());
  struct Case
  {
    int x, z;
    bool present;
    uint32_t random;
  } cases[] = {
    {-2, -2, true, 1 * 3 + 1}, // -2 mod 3 = 1
    {-1, -2, false, 0},
    {-1, -1, true, 2 * 3 + 2},
    {0, 0, true, 0},
    {1, -2, true, 1 * 3 + 1},
    {-3, 0, false, 0}, // block -2: outside
    {2, 0, false, 0},  // block 1: outside
    {0, -3, false, 0},
  };
  for (const Case &c : cases)
  {
    TMatrix tm;
    uint32_t color = 0, random = 0;
    float keep = 0;
    ASSERT_EQ(g->data.getInstance(c.x, c.z, tm, color, random, keep), c.present) << c.x << "," << c.z;
    if (!c.present)
      continue;
    const int tx = ((c.x % 3) + 3) % 3, tz = ((c.z % 3) + 3) % 3;
    EXPECT_EQ(random, c.random);
    EXPECT_EQ(color, 0xFF00FF00u);
    EXPECT_EQ(keep, 0.25f);
    EXPECT_FLOAT_EQ(tm.col[3].x, 0.5f + float(c.x - tx) * 2);
    EXPECT_FLOAT_EQ(tm.col[3].z, 0.25f + float(c.z - tz) * 2);
    EXPECT_EQ(tm.col[3].y, 2.5f);
  }
}

// A rectangle walks its rows block by block and steps through the table; what it visits is what each
// cell's own look-up finds, in rows of rising x. The rectangles reach past the grid, into the empty
// block and across the table's wrap.
TEST(GrassData, ARectVisitsWhatEachCellFinds)
{
  GrsLBlock b = negative_origin_block();
  b.grid[3].clear();
  std::unique_ptr<Grass> g = read(b);
  struct Visit
  {
    uint32_t color, random;
    float keep;
    Point3 pos;
    bool operator==(const Visit &o) const
    {
      return color == o.color && random == o.random && keep == o.keep && pos == o.pos;
    }
  };
  struct Rect
  {
    int x0, x1, z0, z1;
  } rects[] = {{-5, 4, -5, 4}, {-1, 0, -2, 1}, {1, 1, -2, -2}, {-2, -2, 0, 0}, {3, 7, 0, 1}, {1, 0, 0, 0}};
  for (const Rect &r : rects)
  {
    std::vector<Visit> visited, expected;
    g->data.forEachInstance(r.x0, r.x1, r.z0, r.z1,
      [](void *context, const TMatrix &tm, uint32_t color, uint32_t random, float keep) {
        static_cast<std::vector<Visit> *>(context)->push_back({color, random, keep, tm.col[3]});
      },
      &visited);
    for (int z = r.z0; z <= r.z1; z++)
      for (int x = r.x0; x <= r.x1; x++)
      {
        TMatrix tm;
        uint32_t color = 0, random = 0;
        float keep = 0;
        if (g->data.getInstance(x, z, tm, color, random, keep))
          expected.push_back({color, random, keep, tm.col[3]});
      }
    EXPECT_TRUE(visited == expected) << r.x0 << ".." << r.x1 << " x " << r.z0 << ".." << r.z1;
  }
  size_t count = 0;
  g->data.forEachInstance(
    -5, 4, -5, 4, [](void *context, const TMatrix &, uint32_t, uint32_t, float) { ++*static_cast<size_t *>(context); },
    &count);
  EXPECT_EQ(count, 16u - 1 - 4); // one cell without grass, one block without cells
}

TEST(GrassData, BadBlocksAreFatal)
{
  const GrsLBlock good = grsl_filled_block(2, 2, 2, 0xFF00FF00, 0);
  struct Case
  {
    const char *what;
    void (*change)(GrsLBlock &);
    const char *message;
  } cases[] = {
    {"tag", [](GrsLBlock &b) { b.version = 0x302E3176; }, "Wrong grass version, current is v1.0"},
    {"renderer version", [](GrsLBlock &b) { b.rendererVersion = 2; }, "unsupported GrassRenderer version"},
    {"data version", [](GrsLBlock &b) { b.dataVersion = 3; }, "unsupported GrassData version"},
    {"no mesh", [](GrsLBlock &b) { b.meshes.clear(); }, "bad GrassRenderer mesh count"},
    {"index past the vertices", [](GrsLBlock &b) { b.meshes[0].indices[2] = 3; }, "bad GrassRenderer index"},
    {"negative index", [](GrsLBlock &b) { b.meshes[0].indices[0] = -1; }, "bad GrassRenderer index"},
    {"table size 0", [](GrsLBlock &b) { b.tableSize = 0; }, "bad GrassData table size"},
    {"block size 0", [](GrsLBlock &b) { b.blockSize = 0; b.grid.assign(4, {}); }, "bad GrassData grid"},
    {"negative blocksX", [](GrsLBlock &b) { b.blocksX = -1; }, "bad GrassData grid"},
    {"cell size 0", [](GrsLBlock &b) { b.cellSize = 0; }, "bad GrassData cell size"},
    {"runs past the blocks", [](GrsLBlock &b) { b.grid.resize(3); b.rawMap = {0, 4}; }, "bad GrassData block map"},
    {"runs past the blocks later", [](GrsLBlock &b) { b.grid.resize(2); b.rawMap = {0, 1, 1, 2}; }, "bad GrassData block map"},
  };
  for (const Case &c : cases)
  {
    GrsLBlock b = good;
    c.change(b);
    EXPECT_NE(load_error(b).find(c.message), std::string::npos) << c.what << ": " << load_error(b);
  }
}

TEST(GrassData, FalseCountsRunIntoTheEnd)
{
  // Huge counts in a short block end at the stream's end, before they cost their memory.
  GrsLBlock b = grsl_filled_block(1, 1, 1, 0xFF00FF00, 0);
  std::vector<uint8_t> bytes = grsl_bytes(b);
  // tag, texture, renderer version, mesh count, one mesh of 3 vertices and 3 indices, data version, cell size
  const size_t tableSizeAt = 16 + 4 + 3 * 28 + 4 + 3 * 4 + 8;
  const int32_t n = 5000; // 1.4 GB of placements
  memcpy(&bytes[tableSizeAt], &n, 4);
  MemoryLoadStream stream(bytes.data(), int(bytes.size()));
  TextureId tex;
  EXPECT_FALSE(mvu::fatal_text_of([&] { Grass::readLevelBlock(stream, textures, 2, tex); }).empty());
}
