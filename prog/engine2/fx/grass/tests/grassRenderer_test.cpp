// The grass renderer without a material: batch limits, packed texture coordinates, the sway springs,
// the displacers and the instances a render builds, with fades and thinning.
#include <3d/mvu_drv3d.h>
#include <dataBlock/mvu_dataBlock.h>
#include <fx/mvu_grass.h>
#include <grsLWriter.h>
#include <testing/mvu_headlessDriver.h>

#include <gtest/gtest.h>

#include <cmath>
#include <ioSys/mvu_memIo.h>
#include <memory>

namespace
{
GrassBladeMesh mesh_of(int vertices, int triangles)
{
  GrassBladeMesh m;
  m.vertices.assign(size_t(vertices), GrassBladeVertex{0, 0, 0, {0, 0, 0, 0}, 0, 0, 0});
  for (int i = 0; i < vertices; i++)
    m.vertices[size_t(i)].y = float(i);
  m.indices.assign(size_t(triangles) * 3, 0);
  return m;
}

struct DisplacerReset
{
  DisplacerReset() { clear(); }
  ~DisplacerReset() { clear(); }
  static void clear()
  {
    for (GrassDisplacer &d : grass_displacers)
      d = GrassDisplacer();
    grassTime = 0;
  }
};
} // namespace

TEST(GrassRenderer, BatchesStayBelow65535)
{
  struct Case
  {
    int vertices, triangles, maxInstances, expected;
  } cases[] = {
    {4, 2, 1500, 1500},
    {100, 10, 1500, 655},  // 65534 / 100
    {10, 100, 1500, 218},  // 65534 / 300
    {43, 1, 1500, 1500},   // 64500 vertices stay below
    {44, 1, 1500, 1489},   // 66000 would reach it
  };
  for (const Case &c : cases)
  {
    GrassRenderer r;
    r.meshes = {mesh_of(c.vertices, c.triangles), mesh_of(2, 1)};
    r.prepareMeshes(c.maxInstances);
    EXPECT_EQ(r.instancesPerBatch, c.expected) << c.vertices << " " << c.triangles;
    EXPECT_LT(r.instancesPerBatch * r.maxVertices, 65535);
    EXPECT_LT(r.instancesPerBatch * r.maxTriangles * 3, 65535);
  }
}

TEST(GrassRenderer, PackedTexCoordsAndSpheres)
{
  GrassRenderer r;
  GrassBladeMesh m = mesh_of(3, 1);
  m.vertices[0].u = 2;
  m.vertices[0].v = -1;
  m.vertices[1].u = 0.5f;
  r.meshes = {m};
  r.prepareMeshes(10);
  EXPECT_FLOAT_EQ(r.tcScaleFactor, 32767 / 2.0f);
  EXPECT_EQ(r.meshes[0].vertices[0].tc, (32767u & 0xFFFF) | uint32_t(-16384 & 0xFFFF) << 16);
  EXPECT_EQ(r.meshes[0].vertices[1].tc, 8192u);
  // Points (0,0,0), (0,1,0), (0,2,0): centre (0,1,0), radius 1 widened by 1.1.
  EXPECT_NEAR(r.meshes[0].center.y, 1, 1e-3);
  EXPECT_NEAR(r.meshes[0].radius, 1.1f, 1e-3);
  EXPECT_NEAR(r.maxBladeExtent, 2.1f, 1e-3);
}

TEST(GrassRenderer, GenParamsAndSprings)
{
  DataBlock blk;
  blk.setInt("numGroups", 0);
  GrassRenderer r;
  r.loadGenParams(blk);
  ASSERT_EQ(r.groups.size(), 1u); // 0 groups give one
  // A count past any wind's is held to the bound: every group moves every step.
  DataBlock many;
  many.setInt("numGroups", 2000000000);
  GrassRenderer bounded;
  bounded.loadGenParams(many);
  EXPECT_EQ(bounded.groups.size(), size_t(GrassRenderer::MAX_BLADE_GROUPS));
  EXPECT_EQ(r.seed, 12345u);
  EXPECT_FLOAT_EQ(r.maxDp, 0.3f);
  EXPECT_FLOAT_EQ(r.groups[0].ik, 0.01f);

  DisplacerReset reset;
  // One step by hand: the old target and position are 0.
  const uint32_t s1 = 12345u * 1103515245u + 12345u, s2 = s1 * 1103515245u + 12345u;
  auto rnd = [](uint32_t s) { return float(int((s >> 16) & 0x7FFF) * 2 - 32768) / 32768.0f; };
  r.update(0.5f);
  EXPECT_EQ(r.seed, s2);
  EXPECT_FLOAT_EQ(r.groups[0].target.x, rnd(s1) * 0.3f);
  EXPECT_FLOAT_EQ(r.groups[0].target.z, rnd(s2) * 0.3f);
  EXPECT_EQ(r.groups[0].pos, Point3());
  EXPECT_FLOAT_EQ(r.groups[0].vel.x, 0.5f * rnd(s1) * 0.3f);
  EXPECT_FLOAT_EQ(grassTime, 0.5f);
  r.update(0.5f);
  EXPECT_FLOAT_EQ(r.groups[0].pos.x, 0.25f * rnd(s1) * 0.3f);
}

TEST(GrassRenderer, SwayAndDisplacers)
{
  DisplacerReset reset;
  GrassRenderer r;
  r.groups.assign(2, BladeGroup());
  r.groups[1].pos = Point3(0.1f, 0, 0.2f);
  const Point3 at(3, 0, 4);
  EXPECT_EQ(r.swayOffset(at, 256), r.groups[1].pos); // no displacer: the group's spring

  const float origin[3] = {0, 0, 0}, self[3] = {3, 0, 4};
  grass_displacer_set(8, origin, 1, 1, 2, 1, 0.5f); // ignored
  grass_displacer_set(-1, origin, 1, 1, 2, 1, 0.5f);
  EXPECT_EQ(grass_displacers[0].pos, Point3());
  EXPECT_EQ(grass_displacer_find_free(), 0);

  grass_displacer_set(0, self, 1, 1, 2, 1, 0.5f);
  grass_displacer_set_active(0, 1);
  EXPECT_EQ(r.swayOffset(at, 256), r.groups[1].pos); // at the instance itself: no effect
  EXPECT_EQ(grass_displacer_find_free(), 1);

  // strength 50 at distance 5: w = 50 / 25 - 0.03 = 1.97, kept at 1; phase 0.5 x 1 + 5 x 0.1.
  grass_displacer_set(0, origin, 1, 0.1f, 50, 1, 0.5f);
  grassTime = 0.5f;
  const float k = std::cos(1.0f) * 0.5f + 1;
  const Point3 o = r.swayOffset(at, 256);
  EXPECT_NEAR(o.x, 0.1f + 0.6f * k, 1e-5);
  EXPECT_NEAR(o.z, 0.2f + 0.8f * k, 1e-5);
  // strength 0.5: w = 0.02 - 0.03 is not above 0.
  grass_displacer_set(0, origin, 1, 0.1f, 0.5f, 1, 0.5f);
  EXPECT_EQ(r.swayOffset(at, 256), r.groups[1].pos);

  for (int i = 0; i < GRASS_DISPLACERS; i++)
    grass_displacer_set_active(i, 1);
  EXPECT_EQ(grass_displacer_find_free(), -1);
}

class GrassRender : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(open_headless_driver("grass")) << Driver3d::get_last_error(); }
  void SetUp() override
  {
    // The identity view and projection see the clip cube: blades near the origin, in x and y of -1..1.
    Driver3d::settm(Driver3d::TM_VIEW, &Matrix44::IDENT);
    Driver3d::settm(Driver3d::TM_PROJ, &Matrix44::IDENT);
  }
  DisplacerReset reset;
};

TEST_F(GrassRender, FadesOverTheFarRange)
{
  // 8 x 1 cells of 0.1 along X; one placement at the cell's corner; a blade scaled to 0.05.
  GrsLBlock b = grsl_filled_block(8, 1, 1, 0xFF00FF00, 0);
  b.cellSize = 0.1f;
  b.table = {{{{{0.05f, 0, 0}, {0, 0.05f, 0}, {0, 0, 0.05f}, {0, 0, 0}}}, 0, 1}};
  const std::vector<uint8_t> bytes = grsl_bytes(b);
  MemoryLoadStream stream(bytes.data(), int(bytes.size()));
  TextureId tex;
  std::unique_ptr<Grass> g(Grass::readLevelBlock(stream, nullptr, 0, tex));
  g->renderer.prepareMeshes(1500);
  g->fadeStart = 0.25f;
  g->visRange = 0.55f;
  g->cameraPos = Point3(0, 0, 0);
  g->render();
  EXPECT_EQ(g->renderer.flushCount, 1);
  // Cells 0 .. 5 have D = x^2 below 0.3025; three vertices each, their w the fade.
  const std::vector<GrassVertex> &v = g->renderer.undrawn;
  ASSERT_EQ(v.size(), 6u * 3);
  const float near2 = 0.0625f, far2 = 0.3025f;
  for (int cell = 0; cell < 6; cell++)
  {
    const float d = float(cell) * 0.1f * float(cell) * 0.1f;
    const float fade = d < near2 ? 1 : (far2 - d) / (far2 - near2);
    EXPECT_NEAR(v[size_t(cell) * 3].w, fade, 1e-5) << cell;
    EXPECT_NEAR(v[size_t(cell) * 3].x, float(cell) * 0.1f, 1e-5);
    EXPECT_NEAR(v[size_t(cell) * 3 + 2].y, 0.05f, 1e-5); // the top vertex, no sway without groups
    EXPECT_EQ(v[size_t(cell) * 3].color, 0xFF00FF00u);
  }

  // Thinning: keep 0 moves D out by thinning x near^2 (0.0625 x 4 = 0.25): cells 0 .. 2 stay.
  g->renderer.undrawn.clear();
  g->thinning = 4;
  g->data.table[0].keep = 0;
  g->render();
  EXPECT_EQ(g->renderer.undrawn.size(), 3u * 3);
}

TEST_F(GrassRender, CulledOutsideTheFrustum)
{
  GrsLBlock b = grsl_filled_block(1, 1, 1, 0xFF00FF00, 0);
  const std::vector<uint8_t> bytes = grsl_bytes(b);
  MemoryLoadStream stream(bytes.data(), int(bytes.size()));
  TextureId tex;
  std::unique_ptr<Grass> g(Grass::readLevelBlock(stream, nullptr, 0, tex));
  g->renderer.prepareMeshes(1500);
  TMatrix far = TMatrix::IDENT;
  far.col[3] = Point3(5, 0, 0.5f);
  g->renderer.beginRender(15);
  g->renderer.addInstance(far, 1, 1, 0);
  g->renderer.addInstance(TMatrix::IDENT, 1, 1, 0);
  g->renderer.endRender();
  EXPECT_EQ(g->renderer.undrawn.size(), 3u);
}
