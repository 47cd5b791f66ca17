// The whole of object shadows with the demo's classes: a level floor read through the level loader
// with its shadow tree and a patch of heightmap land, each under a box; the frame is read back with
// and without the casters, and with receivers that hide their bounds, whose shadows are never left
// out of the view.
#include "objectShadowsFixture.h"

#include <3d/mvu_drv3d.h>
#include <dataBlock/mvu_dataBlock.h>
#include <dxtCompress/mvu_dxtCompress.h>
#include <heightMapLand/mvu_heightmapLand.h>
#include <heightMapLand/mvu_hmlRender.h>
#include <ioSys/mvu_memIo.h>
#include <scene/mvu_binDump.h>
#include <scene/mvu_sceneShadows.h>
#include <shaders/mvu_rElemCache.h>
#include <shaders/mvu_renderScene.h>
#include <shaders/mvu_shaderMesh.h>

#include <levelText.h>
#include <levelWriter.h>
#include <lnd1Writer.h>
#include <texWriters.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
// World x < 0: the level's floor; x >= 0: the land. Both are grey 128 under white light.
const char *const FLOOR_LEVEL = R"(shadows:b=yes
texture{ name:t="t/grey"; color:c=128, 128, 128, 255; size:i=4; }
lightmap{ color:c=255, 255, 255, 255; size:i=4; }
material{ name:t="m"; class:t="level_lightmap"; texture:t="t/grey"; lightmap:i=0
  static:t="none"; static:t="none"; static:c=255, 255, 255, 255; }
node{ name:t="floor"; material:t="m"
  quad{ p:p3=-32, 0, 0; p:p3=-32, 0, 32; p:p3=0, 0, 32; p:p3=0, 0, 0; } }
)";

std::vector<uint8_t> solid_dds(int mode, uint32_t rgb)
{
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 16; i++)
    pixels.insert(pixels.end(), {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 0xFF});
  return dds_dxt_bytes(mode, pixels.data(), 4, 4, 0);
}

// 32 x 32 samples of 1 m from the origin, flat at 0, lit by a sun straight down (0.6) and the sky (0.4).
Lnd1Land grey_land()
{
  Lnd1Land land;
  land.width = land.depth = 32;
  land.maxLevel = 1;
  land.holeShift = 2;
  const float set[10] = {0.6f, 0.6f, 0.6f, 0.4f, 0.4f, 0.4f, 0, 0, 0, 16};
  std::copy(set, set + 10, land.lighting[0]);
  land.colorTilesX = land.colorTilesZ = 2;
  land.colorTiles.assign(4, {solid_dds(DXT_MODE_DXT1, 0x808080), solid_dds(DXT_MODE_DXT5, 0xFFFFFF)});
  land.detailTiles.assign(1, {0, solid_dds(DXT_MODE_DXT1, 0x808080)});
  return land;
}

// Looking straight down on the square of half-size half about (x, z).
struct TopView
{
  float x, z, half;
};
constexpr TopView WHOLE_VIEW = {0, 16, 32};

// Another receiver's geometry without its bounds.
class Unbounded final : public ShadowReceiver
{
public:
  explicit Unbounded(ShadowReceiver &r) : inner(r) {}
  ~Unbounded() override { unregisterReceiver(); }
  const char *getShaderName() override { return inner.getShaderName(); }
  bool checkChannels(ShaderMaterial *m) override { return inner.checkChannels(m); }
  int onRegister() override { return 0; }
  void onUnregister() override {}
  ShadowGeometry *prepareForCaster(const BBox3 &box, const Point3 *dir) override
  {
    const ShadowGeometry *g = inner.prepareForCaster(box, dir);
    if (!g)
      return nullptr;
    copy.pieces = g->pieces;
    return &copy;
  }
  void setupTransform() override { inner.setupTransform(); }
  void update(int t) override { inner.update(t); }
  bool wantsShadow(const BSphere3 &c) override { return inner.wantsShadow(c); }

private:
  ShadowReceiver &inner;
  ShadowGeometry copy;
};

class LevelClient final : public BinDumpLoadClientBase
{
public:
  void addEnviScene(int, RenderScene *) override {}
  void addScene(int, RenderScene *s) override { scenes.push_back(s); }
  std::vector<RenderScene *> scenes;
};

class ShadowedWorld : public ObjectShadowsDevice
{
protected:
  void SetUp() override
  {
    ObjectShadowsDevice::SetUp();
    install_render_scene_dump_reader(true);
    RElemCache::setEnabled(false);
    camera_world_pos = Point3(0, 50, 16);

    DataBlock text;
    ASSERT_TRUE(text.loadTextCopy(FLOOR_LEVEL, int(strlen(FLOOR_LEVEL)), "floor level"));
    ASSERT_TRUE(save_bytes("shadowed_floor.bin", text_level_bytes(text)));
    dump = load_binary_dump("shadowed_floor.bin", client, 0, nullptr);
    ASSERT_TRUE(dump && client.scenes.size() == 1);

    landBytes = lnd1_bytes(grey_land());
    land = std::make_unique<HeightmapLand>();
    land->loadHeader(new MemoryLoadStream(landBytes.data(), int(landBytes.size())));
    renderer.reset(land->createRenderer(1, 2, 2, 0, 1000, false)); // one ring: the land alone
    const float pos[2] = {16, 16};
    for (int pass = 0; pass < 2; pass++)
    {
      renderer->prepareAll(pos, *land, false);
      land->finishLoading();
    }
    renderer->createShadowReceiver();
  }
  void TearDown() override
  {
    renderer.reset();
    land.reset();
    if (dump)
      unload_binary_dump(dump, true);
    install_render_scene_dump_reader(false);
    RElemCache::setEnabled(true);
    RElemCache::reset();
    ObjectShadowsDevice::TearDown();
  }

  // Grey levels (green channel) at world (x, z) of a frame looking straight down (on x -32..32,
  // z -16..48 unless given); with casters, a box over each ground. shadowCalls: the draws of renderAll.
  std::vector<int> frame(bool casters, const std::vector<Point2> &points, const TopView &v = WHOLE_VIEW)
  {
    const float k = 1 / v.half;
    const Matrix44 view = {{{k, 0, 0, 0}, {0, 0, -0.001f, 0}, {0, k, 0, 0}, {-v.x * k, -v.z * k, 0.5f, 1}}};
    Driver3d::settm(Driver3d::TM_VIEW, &view);
    Driver3d::settm(Driver3d::TM_PROJ, &Matrix44::IDENT);
    Driver3d::settm43(Driver3d::TM_WORLD, TMatrix::IDENT);
    EXPECT_TRUE(Driver3d::beginscene());
    Driver3d::clearview(Driver3d::CLEAR_TARGET | Driver3d::CLEAR_ZBUFFER, E3DCOLOR(0, 0, 0), 1.f, 0);
    shadermesh_reset_state();
    client.scenes[0]->renderOpaque();
    shadermesh_end_render();
    renderer->render(true);
    if (casters)
    {
      shadows->addCaster(list, &onFloor);
      shadows->addCaster(list, &onLand);
      EXPECT_EQ(list.groups.size(), 2);
      const int before = Driver3d::get_draw_stats().calls;
      shadows->renderAll(list);
      shadowCalls = Driver3d::get_draw_stats().calls - before;
    }
    EXPECT_TRUE(Driver3d::endscene());
    int w = 0, h = 0, stride = 0;
    const uint8_t *px = static_cast<const uint8_t *>(Driver3d::fast_capture_screen(w, h, stride));
    std::vector<int> out;
    for (const Point2 &p : points)
    {
      const int x = int(((p.x - v.x) * k * 0.5f + 0.5f) * float(w)), y = int((0.5f - (p.y - v.z) * k * 0.5f) * float(h));
      out.push_back(px ? int(px[size_t(y) * size_t(stride) + size_t(x) * 4 + 1]) : -1);
    }
    Driver3d::end_fast_capture_screen();
    return out;
  }

  // Every point of a 48 x 48 grid over the view.
  static std::vector<Point2> view_grid(const TopView &v)
  {
    std::vector<Point2> points;
    for (int i = 0; i < 48; i++)
      for (int j = 0; j < 48; j++)
        points.push_back(Point2(v.x + v.half * (float(i) + 0.5f) / 24 - v.half, v.z + v.half * (float(j) + 0.5f) / 24 - v.half));
    return points;
  }
  // The same frame with both receivers stood in for by ones that hide their bounds.
  std::vector<int> unbounded_frame(const std::vector<Point2> &points, const TopView &v)
  {
    ShadowReceiver *scene = shadow_receiver_get(0), *landReceiver = shadow_receiver_get(1);
    scene->unregisterReceiver();
    landReceiver->unregisterReceiver();
    std::vector<int> out;
    {
      Unbounded a(*scene), b(*landReceiver);
      a.registerReceiver();
      b.registerReceiver();
      out = frame(true, points, v);
    }
    scene->registerReceiver();
    landReceiver->registerReceiver();
    return out;
  }

  BoxCaster onFloor{Point3(-12, 1, 12), 1}, onLand{Point3(20, 1, 12), 1};
  int shadowCalls = 0;
  LevelClient client;
  BinaryDump *dump = nullptr;
  std::vector<uint8_t> landBytes;
  std::unique_ptr<HeightmapLand> land;
  std::unique_ptr<HeightmapLandRenderer> renderer;
};
} // namespace

TEST_F(ShadowedWorld, BoxesDarkenTheFloorAndTheLandBelowThemAndNothingBeside)
{
  ASSERT_EQ(shadow_receivers_count(), 2);
  EXPECT_EQ(shadow_receiver_get(0), client.scenes[0]->shadowReceiver);
  EXPECT_EQ(shadow_receiver_get(1), renderer->getShadowReceiver());
  // Under each box, then beside it on the same ground; (23, 9) lies on the patch under the box.
  const std::vector<Point2> points = {{-12, 12}, {20, 12}, {-24, 12}, {-12, 24}, {23, 9}, {28, 12}, {20, 24}};
  const std::vector<int> plain = frame(false, points), shadowed = frame(true, points);
  for (int g : plain)
    EXPECT_NEAR(g, 128, 6);
  // Intensity 0.5 times the fade 0.325 of a shadow straight down through the blur pass.
  for (size_t i = 0; i < 2; i++)
    EXPECT_NEAR(shadowed[i], plain[i] * (1 - 0.5 * 0.325), 6) << "under box " << i;
  for (size_t i = 2; i < points.size(); i++)
    EXPECT_NEAR(shadowed[i], plain[i], 3) << "beside, point " << i;
}

// The view's test leaves out only what no pixel shows: the frame is the same as with receivers whose
// bounds are unknown, over the whole view and where a box off the view casts into it (lit from +x, its
// shadow falls towards -x and lands in a view that ends short of the box).
TEST_F(ShadowedWorld, ShadowsInTheViewAreDrawnWhereverTheirCastersAre)
{
  shadow_settings().distance = 12;
  onFloor.centre = Point3(-12, 8, 12);
  onFloor.lighting = SH3Lighting();
  onFloor.lighting.sh[3] = {1, 1, 1};
  const TopView views[] = {WHOLE_VIEW, {-20, 12, 6}};
  for (const TopView &v : views)
  {
    const std::vector<Point2> points = view_grid(v);
    const std::vector<int> plain = frame(false, points, v), shadowed = frame(true, points, v);
    const int floorDraws = onFloor.draws;
    const std::vector<int> reference = unbounded_frame(points, v);
    EXPECT_EQ(onFloor.draws, 2 * floorDraws) << "the floor's box cast in both frames";
    int darker = 0;
    for (size_t i = 0; i < points.size(); i++)
    {
      EXPECT_NEAR(shadowed[i], reference[i], 1) << v.x << ": at " << points[i].x << ", " << points[i].y;
      darker += shadowed[i] < plain[i] - 8;
    }
    EXPECT_GT(darker, 0) << v.x << ": a shadow in the view";
    onFloor.draws = 0;
  }
}

// A box whose shadow lies off the view draws no shadow texture, no blur and no receiver; the other,
// in the view, still does.
TEST_F(ShadowedWorld, ShadowsOffTheViewCostNoDraws)
{
  const std::vector<Point2> none;
  frame(true, none, {0, 200, 16});
  EXPECT_EQ(shadowCalls, 0);
  EXPECT_EQ(onFloor.draws, 0);
  EXPECT_EQ(onLand.draws, 0);

  frame(true, none, {-12, 12, 8}); // the floor's box alone
  EXPECT_EQ(onFloor.draws, 1);
  EXPECT_EQ(onLand.draws, 0);
  EXPECT_GT(shadowCalls, 0);
  const int oneGroup = shadowCalls;
  frame(true, none, WHOLE_VIEW);
  EXPECT_EQ(onLand.draws, 1);
  EXPECT_GT(shadowCalls, oneGroup);
}
