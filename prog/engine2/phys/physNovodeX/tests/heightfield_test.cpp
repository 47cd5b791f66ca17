// The land's heightfield: sample units and holes, lands read right after their load, odd sizes, the
// field's place in the world, its filtering and material, bodies on it, lands that make none, and the
// level collision's life with its world.
#include "landFixture.h"
#include "physTestWorld.h"
#include <memory/mvu_mem.h>
#include <osApiWrappers/mvu_strCase.h>
#include <osApiWrappers/mvu_timer.h>
#include <physResWriter.h>
#include <cstring>

namespace
{
Lnd1Land flat_land(int width, int depth, float height, int holeShift = 1)
{
  Lnd1Land land;
  land.width = width;
  land.depth = depth;
  land.holeShift = holeShift;
  land.maxLevel = 0;
  land.heights.assign(size_t(width) * depth, height);
  return land;
}

void add_hole(Lnd1Land &land, int hx, int hz)
{
  const int units = lnd1_hole_units_x(land);
  if (land.holeUnits.empty())
    land.holeUnits.assign(size_t(units) * lnd1_hole_units_z(land), 0);
  land.holeUnits[size_t(hx) + size_t(hz) * units] = 1;
}

bool is_hole(const NxHeightFieldSample &s)
{
  return s.height == -32767 && s.materialIndex0 == 127 && s.materialIndex1 == 127 && !s.tessFlag && !s.unused;
}

bool is_plain(const NxHeightFieldSample &s) { return !s.materialIndex0 && !s.materialIndex1 && !s.tessFlag && !s.unused; }

NxHeightFieldSample mark_sample()
{
  NxHeightFieldSample s{};
  s.height = 12345;
  s.materialIndex0 = s.materialIndex1 = 55;
  return s;
}
const NxHeightFieldSample MARK = mark_sample();

// The samples of a land, with marked samples behind them that the fill must leave alone.
struct Samples
{
  static constexpr int GUARD = 64;
  static bool marked(const NxHeightFieldSample &s) { return std::memcmp(&s, &MARK, sizeof(s)) == 0; }

  explicit Samples(HeightmapLand &land)
    : width(land.width), depth(land.depth), all(size_t(width) * depth + GUARD, MARK)
  {
    fill_heightfield_samples(land, all.data());
  }
  const NxHeightFieldSample &at(int x, int z) const { return all[size_t(x) * depth + z]; }
  int holes() const
  {
    int n = 0;
    for (int i = 0; i < width * depth; i++)
      n += is_hole(all[size_t(i)]);
    return n;
  }
  bool allWritten() const
  {
    for (int i = 0; i < width * depth; i++)
      if (marked(all[size_t(i)]))
        return false;
    return true;
  }
  bool guardIntact() const
  {
    for (size_t i = size_t(width) * depth; i < all.size(); i++)
      if (!marked(all[i]))
        return false;
    return true;
  }
  int width, depth;
  std::vector<NxHeightFieldSample> all;
};

// Every non-hole sample within one unit of the ramp's height.
void expect_ramp_units(const Samples &s)
{
  for (int x = 0; x < s.width; x++)
    for (int z = 0; z < s.depth; z++)
      if (!is_hole(s.at(x, z)))
      {
        ASSERT_TRUE(is_plain(s.at(x, z))) << x << " " << z;
        ASSERT_NEAR(s.at(x, z).height, ramp_height(x, z) * 20, 1.05f) << x << " " << z;
      }
}
} // namespace

TEST(HeightfieldSamples, HeightsAreTruncatedToTwentiethsOfAMetre)
{
  const struct
  {
    float height;
    int units;
  } cases[] = {{1.27f, 25}, {-1.27f, -25}, {0.049f, 0}, {-0.051f, -1}, {100.0f, 2000}, {2000.0f, 32767}, {-2000.0f, -32767}};
  for (const auto &c : cases)
  {
    auto land = land_from(flat_land(8, 8, c.height));
    Samples s(*land);
    for (const NxHeightFieldSample &v : s.all)
      if (!Samples::marked(v))
      {
        ASSERT_EQ(v.height, c.units) << c.height;
        ASSERT_TRUE(is_plain(v));
      }
    EXPECT_TRUE(s.allWritten());
  }
}

TEST(HeightfieldSamples, AHoleCellIsA2x2BlockOfHoleSamples)
{
  Lnd1Land source = flat_land(16, 16, 1.27f);
  add_hole(source, 2, 3);
  auto land = land_from(source);
  Samples s(*land);
  EXPECT_EQ(s.holes(), 4);
  for (int x = 0; x < 16; x++)
    for (int z = 0; z < 16; z++)
    {
      const bool hole = (x == 4 || x == 5) && (z == 6 || z == 7);
      EXPECT_EQ(is_hole(s.at(x, z)), hole) << x << " " << z;
      if (!hole)
      {
        EXPECT_EQ(s.at(x, z).height, 25);
      }
    }
}

// Right after the land's load no chunk is in memory; the build reads them rather than seeing holes.
TEST(HeightfieldSamples, ChunksNotLoadedYetAreReadWhileBuilding)
{
  init_cpu_timer();
  init_case_tables();
  Lnd1Land source = ramp_land(32, 24, 8, 0);
  add_hole(source, 6, 9);
  ASSERT_TRUE(lnd1_save("unloaded.lnd", source));
  HeightmapLand land;
  ASSERT_TRUE(land.loadFile("unloaded.lnd", 0));
  const int cell[2] = {10, 10};
  float h[5];
  ASSERT_FALSE(land.getCellHeights(cell, h[0], h[1], h[2], h[3], h[4]));
  Samples s(land);
  EXPECT_EQ(s.holes(), 4);
  EXPECT_TRUE(is_hole(s.at(12, 18)));
  expect_ramp_units(s);
}

// The 2 x 2 blocks leave the last line of an odd width or depth: it is filled sample by sample, within
// the buffer, with its own heights and holes.
TEST(HeightfieldSamples, OddLandsFillTheirLastLinesSampleBySample)
{
  const struct
  {
    int width, depth;
  } sizes[] = {{17, 16}, {16, 15}, {17, 15}, {3, 3}, {2, 5}, {9, 2}};
  for (const auto &size : sizes)
  {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.depth);
    Lnd1Land source = ramp_land(size.width, size.depth, 8, 0);
    // The hole unit of the far corner sample.
    add_hole(source, (size.width - 1) >> 1, (size.depth - 1) >> 1);
    auto land = land_from(source);
    Samples s(*land);
    EXPECT_TRUE(s.guardIntact());
    EXPECT_TRUE(s.allWritten());
    expect_ramp_units(s);
    const int cx = size.width - 1, cz = size.depth - 1;
    EXPECT_TRUE(is_hole(s.at(cx, cz)));
    // Blocks cover the unit's samples of an even size; an odd line holds the unit's one sample of it.
    const int expected = ((size.width & 1) ? 1 : 2) * ((size.depth & 1) ? 1 : 2);
    EXPECT_EQ(s.holes(), expected);
  }
}

namespace
{
const char *const with_heightmap = R"(
PhysMats{
  __DefaultParams{}
  Asphalt{ bf_class:t="Road"; }
  Heightmap{ bf_class:t="Ground"; }
}
BfClassDefaultList{ Road{ bk:r=0.1; fk:r=0.9; } Ground{ bk:r=0.1; fk:r=0.8; } }
InteractPropsList{}
)";
const char *const without_heightmap = R"(
PhysMats{
  __DefaultParams{}
  Asphalt{ bf_class:t="Road"; }
  Grass{ bf_class:t="Ground"; }
}
BfClassDefaultList{ Road{ bk:r=0.1; fk:r=0.9; } Ground{ bk:r=0.1; fk:r=0.8; } }
InteractPropsList{}
)";

class Heightfield : public PhysTest
{
protected:
  NxActor *addField(HeightmapLand &land)
  {
    const NxU32 before = world->getScene()->getNbActors();
    if (!world->createHeightfield(land, 3, -1))
      return nullptr;
    EXPECT_EQ(world->getScene()->getNbActors(), before + 1);
    return world->getScene()->getActors()[before];
  }
  // The height of the first shape below (x, z), or NAN.
  float groundAt(float x, float z, NxShape **shape = nullptr)
  {
    NxRay ray{{x, 500, z}, {0, -1, 0}};
    NxRaycastHit hit;
    NxShape *s = world->getScene()->raycastClosestShape(ray, hit, 1000);
    if (shape)
      *shape = s;
    return s ? 500 - hit.distance : NAN;
  }
};
} // namespace

// Rows run along x and columns along z, cellSize apart from the land's origin.
TEST_F(Heightfield, LiesOnTheLandsSamples)
{
  start();
  Lnd1Land source = flat_land(16, 8, 0);
  source.cellSize = 2;
  source.origin[0] = 100, source.origin[1] = 5, source.origin[2] = -50;
  for (int z = 0; z < 8; z++)
    for (int x = 0; x < 16; x++)
      source.heights[size_t(x) + size_t(z) * 16] = 0.25f * x + z;
  auto land = land_from(source);
  NxActor *field = addField(*land);
  ASSERT_NE(field, nullptr);
  const float samples[][2] = {{0.5f, 0.5f}, {14.5f, 0.25f}, {3.25f, 6.75f}, {14.9f, 6.9f}, {7, 3}};
  for (const auto &p : samples)
    EXPECT_NEAR(groundAt(100 + 2 * p[0], -50 + 2 * p[1]), 5 + 0.25f * p[0] + p[1], 0.06f) << p[0] << " " << p[1];
  EXPECT_TRUE(std::isnan(groundAt(100 + 2 * 15.5f, -50 + 2)));
  EXPECT_TRUE(std::isnan(groundAt(102, -50 + 2 * 7.5f)));
  EXPECT_TRUE(std::isnan(groundAt(99, -49)));
}

TEST_F(Heightfield, IsAStaticActorOfTheHeightmapMaterialInGroupZero)
{
  for (const char *physmat : {with_heightmap, without_heightmap})
  {
    start(physmat);
    const int material = physmat == with_heightmap ? PhysMat::getMaterialId("Heightmap") : 0;
    EXPECT_EQ(material != 0, physmat == with_heightmap);
    auto land = land_from(flat_land(8, 8, 1));
    NxActor *field = addField(*land);
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->isDynamic());
    EXPECT_EQ(field->userData, nullptr);
    ASSERT_EQ(field->getNbShapes(), 1u);
    NxShape *s = field->getShapes()[0];
    EXPECT_EQ(s->getType(), NX_SHAPE_HEIGHTFIELD);
    EXPECT_EQ(s->getFlags(), 8u);
    EXPECT_EQ(s->getGroup(), 0);
    EXPECT_EQ(s->getGroupsMask().bits0, 3u);
    EXPECT_EQ(s->getGroupsMask().bits1 | s->getGroupsMask().bits2 | s->getGroupsMask().bits3, 0u);
    EXPECT_EQ(s->getMaterial(), NxMaterialIndex(PhysMat::getPhysId(material)));
    EXPECT_NE(PhysMat::getPhysId(material), 0);
    TearDown();
  }
}

// 1.27 m is stored as 25 units and carries bodies at 1.25 m; only the hole lets them through.
TEST_F(Heightfield, BodiesRestOnTheLandAndFallOnlyThroughTheHole)
{
  start();
  Lnd1Land source = flat_land(32, 32, 1.27f, 2);
  add_hole(source, 3, 3); // samples 12 .. 15 along x and z
  auto land = land_from(source);
  ASSERT_NE(addField(*land), nullptr);
  EXPECT_NEAR(groundAt(6.5f, 6.5f), 1.25f, 1e-4f);
  PhysBody *solid = box({6, 3, 6}, 10);
  PhysBody *overHole = box({14, 3, 14}, 10);
  PhysBody *besideHole = box({20, 3, 14}, 10);
  PhysBody *pastHole = box({14, 3, 21}, 10);
  step(150);
  EXPECT_NEAR(solid->getTm().col[3].y, 1.75f, 0.02f);
  EXPECT_LT(overHole->getTm().col[3].y, -5);
  EXPECT_NEAR(besideHole->getTm().col[3].y, 1.75f, 0.02f);
  EXPECT_NEAR(pastHole->getTm().col[3].y, 1.75f, 0.02f);
}

TEST_F(Heightfield, LandsThatMakeNoHeightfieldAreRefused)
{
  start();
  const struct
  {
    const char *what;
    int width, depth;
    float cellSize;
    int patchedWidth; // 0: as written
  } cases[] = {
    {"one sample along x", 1, 8, 1, 0},
    {"one sample along z", 8, 1, 1, 0},
    {"cell size 0", 8, 8, 0, 0},
    {"negative cell size", 8, 8, -1, 0},
    {"cell size NaN", 8, 8, NAN, 0},
    {"width beyond the chunks", 8, 8, 1, 1000},
    {"negative width", 8, 8, 1, -8},
  };
  for (const auto &c : cases)
  {
    Lnd1Land source = flat_land(c.width, c.depth, 1);
    source.cellSize = c.cellSize;
    std::vector<uint8_t> bytes = lnd1_bytes(source);
    if (c.patchedWidth)
      patch_int(bytes, 32, c.patchedWidth);
    auto land = land_from_bytes(bytes);
    const NxU32 before = world->getScene()->getNbActors();
    EXPECT_FALSE(world->createHeightfield(*land, 3, -1)) << c.what;
    EXPECT_EQ(world->getScene()->getNbActors(), before) << c.what;
  }
}

// The cooked meshes and the heightfield go with the world that holds them.
TEST_F(Heightfield, LevelCollisionGoesWithItsWorld)
{
  start();
  auto land = land_from(flat_land(64, 64, 1));
  const std::vector<uint8_t> section = static_mesh_section_bytes(
    {{"Asphalt", cook_mesh({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {0, 3, 2, 0, 2, 1})}});
  int64_t after[3];
  for (int64_t &memory : after)
  {
    world = std::make_unique<PhysWorld>(0.9f, 0.7f, 0, 1.0f);
    world->createPhysMatMaterials();
    ASSERT_TRUE(world->createHeightfield(*land, 3, -1));
    MemoryLoadStream stream(section.data(), int(section.size()));
    ASSERT_TRUE(world->loadStaticMeshes(stream));
    world.reset();
    memory = get_mem_stats().memoryNow;
  }
  EXPECT_EQ(after[1], after[0]);
  EXPECT_EQ(after[2], after[0]);
}
