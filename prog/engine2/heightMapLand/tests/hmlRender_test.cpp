// The land renderer: ring layout, toroidal placement and recycling, patch building with stitching and
// holes, drawing (tiles not ready, light passes, pixels through a hole) and the shadow receiver.
#include "hmlRing.h"
#include "hmlTileGrid.h"
#include "renderFixture.h"
#include "../../shaders/tests/nullLightRender.h"
#include <3d/mvu_drv3dBuffers.h>
#include <heightMapLand/mvu_heightmapLandData.h>
#include <shaders/mvu_shMaterial.h>
#include <testing/mvu_testing.h>

#include <gmock/gmock.h>

#include <set>

namespace
{
// The two colours differ by at least 0x40 in each channel, so ground and hole stay apart even when
// pixels are compared with a tolerance.
constexpr uint32_t GROUND = 0x608040, CLEAR = 0x2040C0;

// Lit so that flat ground shows its colour tile as it is: sun 0.6 straight down plus sky 0.4.
Lnd1Land lit_land(int size, int maxLevel)
{
  Lnd1Land land;
  land.width = land.depth = size;
  land.maxLevel = maxLevel;
  land.detailLevel = 1;
  // One hole unit covers 2^2 = 4 samples per side, so the hole grid below has size / 4 units per
  // side and size has to be a multiple of 4.
  land.holeShift = 2;
  const float set[10] = {0.6f, 0.6f, 0.6f, 0.4f, 0.4f, 0.4f, 0, 0, 0, 16};
  std::copy(set, set + 10, land.lighting[0]);
  // A sun red of 1 against the 0.6 of set 0 is enough to tell from sunColor.x which set a renderer
  // took.
  land.lighting[1][0] = 1; // the other set: a different sun
  land.colorTilesX = land.colorTilesZ = 2;
  land.colorTiles.assign(4, {solid_dds(DXT_MODE_DXT1, GROUND), solid_dds(DXT_MODE_DXT5, 0xFFFFFF)});
  land.detailTiles.assign(1, {0, solid_dds(DXT_MODE_DXT1, 0x808080)});
  land.holeUnits.assign(size_t(size / 4) * size_t(size / 4), 0);
  return land;
}

// hx and hz count hole units, not samples: (3, 3) opens samples 12 to 15 in both directions. The
// divisor 4 has to agree with the holeShift of lit_land.
void set_hole(Lnd1Land &land, int hx, int hz) { land.holeUnits[size_t(hx) + size_t(hz) * size_t(land.width / 4)] = 1; }

// Slots inside a ring's hole stay null, so the result is n * n less the hole's cells, such as 10 *
// 10 - 4 * 4 = 84.
int patches_of(const LandRing &ring)
{
  int count = 0;
  for (int i = 0; i < ring.n * ring.n; i++)
    count += ring.slots[i] != nullptr;
  return count;
}

// Returns a copy, because the locked pointer is no longer valid after unlock.
std::vector<LandVertex> vertices_of(const LandPatch &patch)
{
  void *p = nullptr;
  EXPECT_TRUE(patch.vb->lock(0, 0, &p, VBLOCK_READONLY));
  std::vector<LandVertex> v(static_cast<LandVertex *>(p), static_cast<LandVertex *>(p) + patch.vertexCount);
  patch.vb->unlock();
  return v;
}

// The height starts as NAN, so a read that writes nothing fails the EXPECT_NEAR that uses it
// instead of passing with a plausible number. x and z count the finest samples at either step used
// here.
float height_at(HeightmapLand &land, int x, int z, int step = 1)
{
  float h = NAN;
  land.getHeights(x, z, step, 1, 1, &h, 4);
  return h;
}

// The counter is not cleared between the frames of a test, so callers take it before and after a
// frame and compare the difference.
int draw_calls() { return Driver3d::get_draw_stats().calls; }

// Stands in for the light renderer and counts how the land renderer drives it: preparePasses
// returns how often a patch is to be drawn, setPass comes before each of those draws, and
// endPasses closes a ring. With enabled false none of the three may be called. The expectations
// inside the overrides check the arguments of each call.
class CountingPasses final : public NullLightRender
{
public:
  bool enabled = true;
  unsigned passes = 2;
  int prepared = 0, set = 0, ended = 0;
  bool isEnabled() override { return enabled; }
  unsigned preparePasses(const BBox3 &box, bool skipRecordLights, bool basePass) override
  {
    EXPECT_FALSE(skipRecordLights);
    EXPECT_TRUE(basePass);
    EXPECT_LT(box.lim[0].x, box.lim[1].x);
    prepared++;
    return passes;
  }
  void setPass(const BBox3 &, unsigned, bool additive) override
  {
    EXPECT_FALSE(additive);
    set++;
  }
  void endPasses() override { ended++; }
};
} // namespace

// The values follow origin = 2 * round(px / 16 - 2), where 16 is two patches and 2 is n / 4. For
// px = 8 that is round(-1.5) = -2 and origin -4; for 8.1 it is round(-1.49) = -1 and origin -2. A
// tie goes to the even number, so 24 and 40 both give 0.
TEST(LandRingPlacement, OriginMovesByTwoOnlyPastHalfWay)
{
  LandRing ring(8, 1, 8, 0, 1.0f); // patches of 8 m, n / 4 = 2
  const struct
  {
    float px;
    int origin;
  } cases[] = {{0, -4}, {8, -4}, {8.1f, -2}, {24, 0}, {40, 0}, {40.1f, 2}, {-8, -4}, {-8.1f, -6}}; // ties to even
  for (const auto &c : cases)
  {
    int ox, oz;
    ring.placement(c.px, 0, ox, oz);
    EXPECT_EQ(ox, c.origin) << c.px;
    EXPECT_EQ(oz, -4);
  }
}

// A ring's patches are twice as large as those of the ring inside it, so its hole is half that
// ring's side: sides 8, 10, 12 give holes 4, 5, 6. The number of rings is the smaller of maxLevel
// and ringLimit, plus one, which leaves two in the last case.
TEST_F(LandRender, RingsFollowTheLayoutRules)
{
  const struct
  {
    int innerSize, ringWidth, maxLevel, ringLimit, detailLimit;
    std::vector<int> n, holes;
    int detailRingLimit, colorTiles;
  } cases[] = {
    {4, 3, 4, 1000, 1000, {8, 10, 12, 12, 12}, {0, 4, 5, 6, 6}, 1, 12},
    {3, 1, 2, 1000, 0, {8, 8, 8}, {0, 4, 4}, 0, 8},
    {4, 3, 4, 1, 1000, {8, 10}, {0, 4}, 1, 3}, // the colour tiles lie 3 levels above the outer ring
  };
  for (const auto &c : cases)
  {
    // The old renderer has to go before its land is replaced, since its destruction still removes
    // queued uploads from the land's tile stores.
    renderer.reset();
    land = land_from(lit_land(32, c.maxLevel));
    renderer.reset(land->createRenderer(1, c.innerSize, c.ringWidth, c.ringLimit, c.detailLimit, false));
    ASSERT_EQ(renderer->ringCount(), int(c.n.size()));
    for (int i = 0; i < renderer->ringCount(); i++)
    {
      const LandRing &r = renderer->ring(i);
      EXPECT_EQ(r.n, c.n[size_t(i)]) << i;
      EXPECT_EQ(r.holeSize, c.holes[size_t(i)]) << i;
      EXPECT_EQ(r.step, 1 << i);
      EXPECT_EQ(patches_of(r), r.n * r.n - r.holeSize * r.holeSize);
    }
    EXPECT_EQ(renderer->getDetailRingLimit(), c.detailRingLimit);
    EXPECT_EQ(renderer->colorTiles().n, c.colorTiles);
    // A colour tile spans one 8-sample patch of the coarsest level, whatever the number of rings:
    // 8 << 4 = 128 samples. In the last case the outer patches span 16 samples, so 8 of them fit
    // along one tile and a side of 3 tiles is enough for 10 patches.
    EXPECT_EQ(renderer->colorTiles().tileSamples, 8 << c.maxLevel);
  }
  // Lighting comes from the chosen set; the rest from the land.
  renderer.reset(land->createRenderer(1, 4, 3, 1000, 1000, true));
  EXPECT_EQ(renderer->sunColor.x, 1.0f);
  renderer.reset(land->createRenderer(1, 4, 3, 1000, 1000, false));
  EXPECT_EQ(renderer->sunColor.x, 0.6f);
  EXPECT_EQ(renderer->sunLightDir, Point3(0, -1, 0));
}

namespace
{
// Records the updates of a ring without building anything.
class RecordingRing final : public LandRing
{
public:
  using LandRing::LandRing;
  struct Call
  {
    // Null in pass 1, which only asks for data; in pass 2 it is the patch to be built.
    LandPatch *patch;
    int x, col, row;
  };
  std::vector<Call> calls;
  void updatePatch(LandPatch *patch, int x, int, int col, int row, IHeightmapLandData &) override
  {
    calls.push_back({patch, x, col, row});
  }
};
} // namespace

// Follows one ring through a full update and a move of two columns. Pass 1 reports the slots that
// will need data and leaves the ring alone; pass 2 reports the same slots with a patch and moves
// the origin. Patches that stay inside keep their slot contents, the others are built anew.
TEST_F(LandRender, AMoveRebuildsOnlyNewSlotsAndChangedBorders)
{
  land = land_from(lit_land(32, 1));
  RecordingRing ring(8, 1, 8, 0, 1.0f);
  ring.createPatches();
  ring.fullUpdate(0, 0, nullptr, *land, 1);
  EXPECT_EQ(ring.calls.size(), 64u);
  EXPECT_FALSE(ring.valid);
  for (const auto &c : ring.calls)
    EXPECT_EQ(c.patch, nullptr);
  ring.calls.clear();
  ring.fullUpdate(0, 0, nullptr, *land, 2);
  ASSERT_TRUE(ring.valid);
  ASSERT_EQ(ring.calls.size(), 64u);
  // Calls come row by row, so call 9 is column 1 of row 1; with the origin at -4 its patch starts
  // at sample -24.
  EXPECT_EQ(ring.calls[9].x, (-4 + 1) * 8);
  // Two patches to follow through the move: column 3 becomes column 1 and stays an inner one,
  // while column 2 becomes column 0, whose left edge has to be stitched.
  const LandPatch *kept = ring.slot(3, 4), *toBorder = ring.slot(2, 4);

  ring.calls.clear();
  ring.incrementalUpdate(8, 0, nullptr, *land, 2); // not past half-way
  EXPECT_TRUE(ring.calls.empty());
  ring.incrementalUpdate(8.1f, 0, nullptr, *land, 1);
  // Four columns of eight rows: two new ones and two whose border class changes.
  EXPECT_EQ(ring.calls.size(), 32u);
  EXPECT_EQ(ring.originX, -4); // pass 1 leaves the ring as it is
  EXPECT_EQ(ring.slot(3, 4), kept);
  ring.calls.clear();
  ring.incrementalUpdate(8.1f, 0, nullptr, *land, 2);
  EXPECT_EQ(ring.originX, -2);
  ASSERT_EQ(ring.calls.size(), 32u);
  std::set<int> cols;
  for (const auto &c : ring.calls)
  {
    EXPECT_NE(c.patch, nullptr);
    cols.insert(c.col);
  }
  // New columns 6 and 7; column 0 was inner, column 5 was the last: their border class changed.
  EXPECT_EQ(cols, (std::set<int>{0, 5, 6, 7}));
  // The origin moved by 2, so the patch from column 3 now stands in column 1 without having been
  // built again.
  EXPECT_EQ(ring.slot(1, 4), kept);
  EXPECT_NE(ring.slot(0, 4), toBorder);
  // 64 different pointers, none null, show that recycling neither lost a patch nor put one into
  // two slots.
  std::set<const LandPatch *> all;
  for (int i = 0; i < 64; i++)
    all.insert(ring.slots[i]);
  EXPECT_EQ(all.size(), 64u);
  EXPECT_EQ(all.count(nullptr), 0u);
}

// Reads the built vertex buffers back and compares them with heights taken from the land. The
// viewer at (16, 16) puts ring 0 at origin 0, so its 4 x 4 patches cover samples 0 to 32 and
// column 0 borders on ring 1.
TEST_F(LandRender, PatchesTakeHeightsNormalsAndStitchToTheCoarserRing)
{
  Lnd1Land source = lit_land(64, 2);
  source.heights = ramp_land(64, 64).heights;
  land = land_from(source);
  renderer.reset(land->createRenderer(1, 2, 2, 1000, 1000, false));
  build(16, 16);
  const LandRing &r0 = renderer->ring(0);
  ASSERT_EQ(r0.originX, 0);
  ASSERT_EQ(r0.n, 4);
  // A vertex row holds p + 1 = 9 corners followed by p = 8 cell centres, 17 in all, so the corner
  // below another is 17 entries further on.
  const int p = 8, rowLen = 2 * p + 1;

  // An inner patch at sample (8, 8): corners, cell centres and their normals.
  const std::vector<LandVertex> v = vertices_of(*r0.slot(1, 1));
  for (int r = 0; r <= p; r++)
    for (int c = 0; c <= p; c++)
    {
      const LandVertex &corner = v[size_t(r * rowLen + c)];
      // Positions are stored doubled, so that a cell centre at a half sample is still an integer:
      // 11.5 becomes 23.
      EXPECT_EQ(corner.x, 2 * (8 + c));
      EXPECT_EQ(corner.z, 2 * (8 + r));
      EXPECT_NEAR(corner.h, height_at(*land, 8 + c, 8 + r), HEIGHT_TOLERANCE);
      // Central differences, left minus right; the 2 in the normal's y is the distance between the
      // two samples, which lie one cell to either side.
      const float dx = height_at(*land, 7 + c, 8 + r) - height_at(*land, 9 + c, 8 + r);
      const float dz = height_at(*land, 8 + c, 7 + r) - height_at(*land, 8 + c, 9 + r);
      EXPECT_EQ(corner.normal, pack_land_normal(Point3(dx, 2, dz).normalized())) << c << "," << r;
    }
  // Index 2 * 17 + 9 + 3 = 46: two full rows, the nine corners of row 2, then the fourth centre.
  const LandVertex &centre = v[size_t(2 * rowLen + p + 1 + 3)]; // cell (3, 2)
  EXPECT_EQ(centre.x, 2 * (8 + 3) + 1);
  const float mean = 0.25f * (height_at(*land, 11, 10) + height_at(*land, 12, 10) + height_at(*land, 11, 11) +
                               height_at(*land, 12, 11));
  EXPECT_NEAR(centre.h, mean, HEIGHT_TOLERANCE);

  // The first column's patch stitches its left edge: even vertices on coarse samples, odd ones between.
  const LandPatch &edge = *r0.slot(0, 1);
  const std::vector<LandVertex> e = vertices_of(edge);
  for (int k = 0; k <= p; k++)
  {
    // The left edge is corner 0 of each row. Ring 1 has a vertex at every second sample only, so
    // odd vertices must follow its straight edge rather than their own sample, or the two rings
    // would not meet.
    const LandVertex &vert = e[size_t(k * rowLen)];
    if (k % 2 == 0)
      EXPECT_NEAR(vert.h, height_at(*land, 0, 8 + k, 2), HEIGHT_TOLERANCE) << k;
    else
    {
      const float between = 0.5f * (e[size_t((k - 1) * rowLen)].h + e[size_t((k + 1) * rowLen)].h);
      EXPECT_NEAR(vert.h, between + 0.01f, 1e-5f) << k;
      // Averages the four packed bytes at once. Each is halved first, and the mask removes the bit
      // shifted in from the byte above; two halves add up to at most 254, so nothing carries over.
      // Bytes 0x80 and 0x82 give 0x40 + 0x41 = 0x81.
      EXPECT_EQ(vert.normal, (e[size_t((k - 1) * rowLen)].normal >> 1 & 0x7F7F7F7F) +
                               (e[size_t((k + 1) * rowLen)].normal >> 1 & 0x7F7F7F7F));
    }
  }
  EXPECT_NEAR(e[1].h, height_at(*land, 1, 8), HEIGHT_TOLERANCE); // the inner vertices keep theirs
  // The centre is in the doubled units of the vertices: samples 0 to 8 and 8 to 16 have their
  // middles at 4 and 12, stored as 8 and 24. In these units half a side is 8, so the sphere needs
  // at least 8 * 8 + 8 * 8 = 128 as its squared radius.
  EXPECT_FLOAT_EQ(edge.center.x, 8);
  EXPECT_FLOAT_EQ(edge.center.z, 24);
  EXPECT_GE(edge.radiusSq, 2.0f * 64);
  EXPECT_FLOAT_EQ(edge.radius * edge.radius, edge.radiusSq);
  // Each cell is four triangles around its centre vertex.
  EXPECT_EQ(edge.triangles, 4 * p * p);
}

TEST_F(LandRender, HolesDropCellsAndAnAllHolePatchReceivesNoShadow)
{
  Lnd1Land source = lit_land(32, 1);
  // A patch of 8 samples holds 2 x 2 hole units, so this one unit removes 16 of its 64 cells.
  set_hole(source, 1, 1); // a quarter of patch (0, 0)
  for (int hz = 4; hz < 6; hz++)
    for (int hx = 4; hx < 6; hx++)
      set_hole(source, hx, hz); // all of patch (2, 2)
  land = land_from(source);
  renderer.reset(land->createRenderer(1, 2, 2, 1000, 1000, false));
  build(16, 16);
  const LandRing &r0 = renderer->ring(0);
  ASSERT_EQ(r0.originX, 0);
  EXPECT_EQ(r0.slot(0, 0)->triangles, 4 * (64 - 16));
  EXPECT_EQ(r0.slot(2, 2)->triangles, 0);
  EXPECT_EQ(r0.slot(3, 3)->triangles, 4 * 64);

  EXPECT_EQ(shadow_receivers_count(), 0);
  renderer->createShadowReceiver();
  LandShadowReceiver &receiver = *renderer->getShadowReceiver();
  // A second call must not register another receiver; the count below stays 1.
  renderer->createShadowReceiver();
  ASSERT_EQ(shadow_receivers_count(), 1);
  EXPECT_EQ(shadow_receiver_get(0), &receiver);
  EXPECT_STREQ(receiver.getShaderName(), "shadow_on_hmap");
  BBox3 caster;
  // This box lies wholly within patch (2, 2), samples 16 to 24, which has no triangles left to
  // receive a shadow, so no list comes back. The next box lies within the solid patch (3, 3),
  // samples 24 to 32.
  caster.lim[0] = Point3(19, -1, 19);
  caster.lim[1] = Point3(21, 1, 21);
  EXPECT_EQ(receiver.prepareForCaster(caster, nullptr), nullptr);
  caster.lim[0] = Point3(26, -1, 26);
  caster.lim[1] = Point3(30, 1, 30);
  const ShadowGeometry *list = receiver.prepareForCaster(caster, nullptr);
  ASSERT_NE(list, nullptr);
  bool found = false;
  for (const ShadowGeomPiece &c : list->pieces)
  {
    EXPECT_GT(c.faceCount, 0);
    EXPECT_NE(c.vb, r0.slot(2, 2)->vb);
    EXPECT_EQ(c.stride, 12);
    EXPECT_EQ(c.vdecl, renderer->getVdecl());
    // The solid patch has to be handed over whole, with its own buffers and 4 * 64 = 256 faces.
    found |= c.vb == r0.slot(3, 3)->vb && c.ib == r0.slot(3, 3)->ib && c.faceCount == 256;
  }
  EXPECT_TRUE(found);
  caster.lim[0].y = 50; // above the land's spheres
  caster.lim[1].y = 60;
  EXPECT_EQ(receiver.prepareForCaster(caster, nullptr), nullptr);

  for (const char *cls : {"shadow_on_hmap", "heightmap_land"})
  {
    MaterialData data;
    data.setClassName(cls);
    ShaderMaterial *m = new_shader_material(data);
    ASSERT_NE(m, nullptr) << cls;
    m->addRef();
    EXPECT_EQ(receiver.checkChannels(m), strcmp(cls, "shadow_on_hmap") == 0) << cls;
    m->delRef();
  }
  // The receiver goes with the renderer and leaves the global list; the reference taken above is
  // dangling from here on.
  renderer.reset();
  EXPECT_EQ(shadow_receivers_count(), 0);
}

TEST_F(LandRender, GroundShowsItsColourAndTheHoleTheClearColour)
{
  Lnd1Land source = lit_land(32, 1);
  set_hole(source, 3, 3); // samples 12 .. 16
  land = land_from(source);
  renderer.reset(land->createRenderer(1, 4, 3, 1000, 1000, false));
  build(16, 16);
  look_down(14, 14, 12); // centred on the hole
  const std::vector<uint32_t> px = frame(CLEAR, [&] { renderer->render(true); });
  ASSERT_EQ(px.size(), size_t(width) * size_t(height));
  // The points hold x and z in samples. (18, 14) and (14, 18) lie only 2 samples beyond the hole's
  // edge at 16, so a hole drawn too large or shifted would show there.
  for (Point2 p : {Point2{6, 6}, Point2{22, 6}, Point2{6, 22}, Point2{22, 22}, Point2{18, 14}, Point2{14, 18}})
    EXPECT_PRED2(near_rgb, at(px, p.x, p.y, 14, 14, 12), GROUND) << p.x << "," << p.y;
  EXPECT_PRED2(near_rgb, at(px, 14, 14, 14, 14, 12), CLEAR);
}

TEST_F(LandRender, PatchesWaitForTheirColourTilesAndGoThroughTheLightPasses)
{
  land = land_from(lit_land(32, 1));
  renderer.reset(land->createRenderer(1, 2, 2, 1000, 1000, false));
  look_down(16, 16, 16);
  const float pos[2] = {16, 16};
  // The first call queues the height reads, finishLoading serves them, and the second call can
  // then build the patches and queue their tile uploads.
  renderer->prepareAll(pos, *land, false);
  land->finishLoading();
  renderer->prepareAll(pos, *land, false); // built; the tile uploads only queued
  EXPECT_GT(land->colorTileStore.jobCount(), 0);
  int before = draw_calls();
  frame(CLEAR, [&] { renderer->render(true); });
  // Patches whose colour tile is not uploaded yet are skipped, not drawn without it.
  EXPECT_EQ(draw_calls(), before);
  land->finishLoading();
  before = draw_calls();
  frame(CLEAR, [&] { renderer->render(true); });
  const int plain = draw_calls() - before;
  EXPECT_GT(plain, 0);

  CountingPasses lights;
  // The global points at a local object, so it has to be cleared before the test returns.
  isl_light_render = &lights;
  before = draw_calls();
  frame(CLEAR, [&] { renderer->render(true); });
  EXPECT_EQ(draw_calls() - before, 2 * plain);
  // Passes are prepared once for each drawn patch and set once for each patch and pass, but ended
  // once per ring.
  EXPECT_EQ(lights.prepared, plain);
  EXPECT_EQ(lights.set, 2 * plain);
  EXPECT_EQ(lights.ended, renderer->ringCount());
  // Zero passes means that no light pass wants the patch, and nothing is drawn at all; this
  // differs from a disabled light renderer, where the plain draws remain.
  lights.passes = 0;
  before = draw_calls();
  frame(CLEAR, [&] { renderer->render(true); });
  EXPECT_EQ(draw_calls(), before);
  // Assigning a fresh object clears the counters and keeps the address that isl_light_render
  // holds.
  lights = CountingPasses();
  lights.enabled = false;
  before = draw_calls();
  frame(CLEAR, [&] { renderer->render(true); });
  EXPECT_EQ(draw_calls() - before, plain);
  EXPECT_EQ(lights.prepared + lights.set + lights.ended, 0);
  isl_light_render = nullptr;
}

TEST_F(LandRender, GeometryOnlyRequestsNoTilesAndFirstPassOnlyChangesNothing)
{
  land = land_from(lit_land(256, 1));
  renderer.reset(land->createRenderer(1, 2, 2, 1000, 1000, false));
  const float pos[2] = {16, 16};
  // The third argument limits the call to pass 1, the fourth leaves out the tile grids.
  renderer->prepare(pos, *land, false, true);
  EXPECT_EQ(land->colorTileStore.pendingCount() + land->detailTileStore.pendingCount(), 0);
  land->finishLoading();
  renderer->prepare(pos, *land, false, true);
  EXPECT_TRUE(renderer->ring(0).valid);
  EXPECT_FALSE(renderer->colorTiles().valid);
  EXPECT_EQ(land->colorTileStore.jobCount(), 0);
  look_down(16, 16, 16);
  const int before = draw_calls();
  // Drawing with false needs no tiles: the patches appear although the colour grid was never
  // filled.
  frame(CLEAR, [&] { renderer->render(false); });
  EXPECT_GT(draw_calls(), before);

  const float far[2] = {200, 16};
  renderer->prepare(far, *land, true, true);
  EXPECT_EQ(renderer->ring(0).originX, 0);
  // A ring does not move while heights for its new place are missing; it stays drawable where it
  // was.
  renderer->prepare(far, *land, false, true);
  EXPECT_EQ(renderer->ring(0).originX, 0); // the new heights are still queued
  land->finishLoading();
  renderer->prepare(far, *land, false, true);
  // 200 / 16 - 1 = 11.5 is a tie and rounds to the even 12, which gives the origin 24.
  EXPECT_EQ(renderer->ring(0).originX, 24);
  const LandRing &r1 = renderer->ring(1);
  // Ring 0's origin counted in ring 1's patches is half as large. The halving is exact because
  // origins move in steps of two.
  EXPECT_EQ(r1.holeX, renderer->ring(0).originX / 2 - r1.originX);
  for (int row = 0; row < r1.n; row++)
    for (int col = 0; col < r1.n; col++)
      EXPECT_EQ(r1.slot(col, row) == nullptr, r1.inHole(col, row, r1.holeX, r1.holeZ)) << col << "," << row;
}

TEST_F(LandRender, MemoryStatsAndQueuedUploadsGoWithTheRenderer)
{
  land = land_from(lit_land(32, 1));
  renderer.reset(land->createRenderer(1, 2, 2, 1000, 1000, false));
  int color, light, detailTex, detailMap, vertex, index;
  renderer->getMemoryStats(color, light, detailTex, detailMap, vertex, index);
  int patches = 0;
  for (int i = 0; i < renderer->ringCount(); i++)
    patches += patches_of(renderer->ring(i));
  // 81 corners and 64 centres of 12 bytes each. The buffers have their full size from creation on,
  // before a patch is built.
  EXPECT_EQ(vertex, patches * (81 + 64) * 12);
  // Four triangles per cell make 12 indices of 2 bytes, for 64 cells.
  EXPECT_EQ(index, patches * 12 * 64 * 2);
  EXPECT_EQ(color, renderer->colorTiles().textureBytes(0));
  EXPECT_GT(light, 0);
  EXPECT_EQ(detailTex, 0); // the land has no detail textures
  EXPECT_GT(detailMap, 0);

  const float pos[2] = {16, 16};
  renderer->prepareAll(pos, *land, false);
  land->finishLoading();
  renderer->prepareAll(pos, *land, false);
  EXPECT_GT(land->colorTileStore.jobCount(), 0);
  renderer.reset();
  // Queued uploads write into textures the renderer owns, so they have to leave the land's queues
  // with it; finishLoading below would otherwise run them on freed tiles.
  EXPECT_EQ(land->colorTileStore.jobCount() + land->detailTileStore.jobCount(), 0);
  land->finishLoading();
  EXPECT_TRUE(land->isIdle());
}

TEST_F(LandRender, AClassWithoutTheLandVariablesIsFatal)
{
  // The class has sunColor but no skyColor, so the lookup gets past the first name and the fatal
  // text has to carry the second.
  const char *const source = R"(registers:i=16
class{ name:t="heightmap_land"
  var{ name:t="sunColor"; type:t="color4"; value:p4=1, 1, 1, 1; }
  variant{ vertexSize:i=12
    channel{ u:i=0; ui:i=0; t:i=393216; vbu:i=0; vbui:i=0; }
    channel{ u:i=0; ui:i=1; t:i=0; vbu:i=0; vbui:i=1; }
    channel{ u:i=1; ui:i=0; t:i=262144; vbu:i=1; vbui:i=0; }
    dyn{ pass{ } }
  }
}
)";
  const std::vector<uint8_t> bytes = compile_shader_dump(source);
  ASSERT_FALSE(bytes.empty());
  MemoryLoadStream stream(bytes.data(), int(bytes.size()));
  ASSERT_TRUE(shader_dump.load(stream, int(bytes.size())));
  land = land_from(lit_land(32, 1));
  EXPECT_THAT(mvu::fatal_text_of([&] { renderer.reset(land->createRenderer(1, 4, 3, 1000, 1000, false)); }),
    testing::HasSubstr("Shader variable 'skyColor' not found."));
}
