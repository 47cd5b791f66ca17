// Hardware occlusion queries on the headless device: an object behind a wall, the ring of three, the box-query
// list, reset and device loss.
#include "visibilityFixture.h"

#include <testing/mvu_frameReadBack.h>
#include <3d/mvu_drv3dBuffers.h>
#include <d3d9.h>

#include <cstring>
#include <vector>

namespace
{
const uint32_t position_decl[] = {0x20000000, 0x40020000, 0xFFFFFFFF};

// Clip-space quads drawn with the driver's own shaders, depth-tested.
class QueryTest : public VisibilityTest
{
protected:
  void SetUp() override
  {
    VisibilityTest::SetUp();
    vs = Driver3d::create_vertex_shader(assemble_shader("vs_1_1\ndcl_position v0\nmov oPos, v0\n").data());
    ps = Driver3d::create_pixel_shader(assemble_shader("ps_2_0\ndef c0, 1, 1, 1, 1\nmov oC0, c0\n").data());
    decl = Driver3d::create_vdecl(position_decl);
    ASSERT_TRUE(vs >= 0 && ps >= 0 && decl >= 0) << Driver3d::get_last_error();
  }

  void quad(float half, float z) { rect(-half, -half, half, half, z); }
  void rect(float x0, float y0, float x1, float y1, float z)
  {
    const float v[4][3] = {{x0, y0, z}, {x0, y1, z}, {x1, y0, z}, {x1, y1, z}};
    Driver3d::set_z_enable(true);
    Driver3d::set_z_write(true);
    Driver3d::set_z_func(D3DCMP_LESSEQUAL);
    Driver3d::set_cull(D3DCULL_NONE);
    Driver3d::setvdecl(decl);
    Driver3d::set_vertex_shader(vs);
    Driver3d::set_pixel_shader(ps);
    ASSERT_TRUE(Driver3d::draw_up(Driver3d::PRIM_TRISTRIP, 2, v, sizeof(v[0]))) << Driver3d::get_last_error();
  }

  // One frame: the culling decision, the wall, the object inside its query, then the box queries.
  bool frame(SceneVisibility &v, TestObject &o, OcclusionQuery *q, bool wall)
  {
    EXPECT_TRUE(Driver3d::beginscene()) << Driver3d::get_last_error();
    Driver3d::clearview(Driver3d::CLEAR_TARGET | Driver3d::CLEAR_ZBUFFER, E3DCOLOR(0xFF000000), 1.f, 0);
    setCamera();
    v.beforeRender();
    const bool seen = v.isVisibleQueried(&o, q);
    if (wall)
      quad(1, 0.2f);
    if (seen)
    {
      q->beginQuery();
      quad(0.3f, 0.8f);
      q->endQuery();
    }
    setCamera();
    v.renderBoxQueries();
    EXPECT_LE(q->getWriteCount() - q->getReadCount(), uint32_t(OcclusionQuery::RING));
    EXPECT_TRUE(Driver3d::endscene());
    Driver3d::update_screen(false);
    return seen;
  }

  // Frames until the decision becomes the wanted one (results arrive a few frames late).
  int framesUntil(SceneVisibility &v, TestObject &o, OcclusionQuery *q, bool wall, bool wanted)
  {
    for (int i = 0; i < 60; i++)
      if (frame(v, o, q, wall) == wanted)
        return i;
    return -1;
  }

  int vs = -1, ps = -1, decl = -1;
};
} // namespace

TEST_F(QueryTest, ObjectBehindAWallIsReportedOccluded)
{
  SceneVisibility &v = make(true);
  TestObject o({0, 0, 11}, 2);
  OcclusionQuery *q = v.createQuery(&o);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(v.liveQueryCount(), 1);
  // Until results come in the holder says visible.
  EXPECT_TRUE(frame(v, o, q, true));
  EXPECT_GE(framesUntil(v, o, q, true, false), 0);
  EXPECT_FALSE(q->isDrawVisible());
  EXPECT_FALSE(q->isBoxVisible());
  // Hidden objects keep their box queries going: the object comes back once the wall is gone.
  EXPECT_GE(framesUntil(v, o, q, false, true), 0);
  q->release();
  EXPECT_EQ(v.liveQueryCount(), 0);
}

TEST_F(QueryTest, AtMostThreeQueriesAreInFlight)
{
  SceneVisibility &v = make(true);
  TestObject o({0, 0, 11}, 2);
  OcclusionQuery *q = v.createQuery(&o);
  setCamera();
  v.beforeRender();
  // No result ever arrives from a lost device: the ring fills and then takes no further query.
  d3d9_make_device_lost(Driver3d::get_device());
  for (int i = 0; i < 8; i++)
  {
    EXPECT_TRUE(v.isVisibleQueried(&o, q));
    EXPECT_EQ(q->getScheduled(), i < 3 ? 1 : 0) << i;
    q->beginQuery();
    q->endQuery();
    EXPECT_EQ(q->getWriteCount(), uint32_t(i < 3 ? i + 1 : 3)) << i;
    EXPECT_EQ(q->getReadCount(), 0u);
  }
  v.releaseQueries();
  ASSERT_TRUE(Driver3d::reset_device()) << Driver3d::get_last_error();
  q->release();
}

// Results late while the box stands for the object: each frame writes what it was given, the ring fills and
// takes nothing more.
TEST_F(QueryTest, AFullRingTakesNoBoxQuery)
{
  SceneVisibility &v = make(true);
  TestObject o({0, 0, 11}, 2);
  OcclusionQuery *q = v.createQuery(&o);
  setCamera();
  v.beforeRender();
  q->reset(); // no result yet: the box stands for the object
  d3d9_make_device_lost(Driver3d::get_device());
  // Frames write one query, two (one free slot left), then none: the ring is full.
  const int scheduled[] = {2, 2, 0, 0};
  for (int i = 0; i < 4; i++)
  {
    SCOPED_TRACE(i);
    EXPECT_TRUE(v.isVisibleQueried(&o, q));
    EXPECT_EQ(q->getScheduled(), scheduled[i]);
    for (int k = 0; k < (i == 0 ? 1 : scheduled[i]); k++)
    {
      q->beginQuery();
      q->endQuery();
    }
    EXPECT_LE(q->getWriteCount() - q->getReadCount(), uint32_t(OcclusionQuery::RING));
  }
  EXPECT_EQ(q->getWriteCount(), 3u);
  v.releaseQueries();
  ASSERT_TRUE(Driver3d::reset_device()) << Driver3d::get_last_error();
  q->release();
}

TEST_F(QueryTest, CameraInsideTheGrownBoxSchedulesNothing)
{
  SceneVisibility &v = make(true);
  // The box reaches to z = 0.5; grown by znear (1) it holds the camera.
  TestObject o({0, 0, 1.5f}, 2);
  OcclusionQuery *q = v.createQuery(&o);
  v.beforeRender();
  EXPECT_TRUE(v.isVisibleQueried(&o, q));
  EXPECT_EQ(q->getScheduled(), 0);
  EXPECT_EQ(v.boxQueryCount(), 0);
  // Suppressed queries: the same.
  TestObject far({0, 0, 20}, 2);
  OcclusionQuery *fq = v.createQuery(&far);
  v.updateCamera(true);
  EXPECT_TRUE(v.isVisibleQueried(&far, fq));
  EXPECT_EQ(fq->getScheduled(), 0);
  q->release();
  fq->release();
}

TEST_F(QueryTest, ResetAndTheBoxQueryListAreBounded)
{
  SceneVisibility &v = make(true);
  TestObject o({0, 0, 11}, 2), gone({0, 0, -20}, 1);
  OcclusionQuery *q = v.createQuery(&o);
  OcclusionQuery *g = v.createQuery(&gone);
  v.beforeRender();
  // Culled: the holder forgets what it knew.
  EXPECT_FALSE(v.isVisibleQueried(&gone, g));
  EXPECT_FALSE(g->isDrawVisible());
  EXPECT_TRUE(g->isBoxVisible());
  // After reset: visible, two queries scheduled, on the box list.
  q->reset();
  EXPECT_TRUE(v.isVisibleQueried(&o, q));
  EXPECT_EQ(q->getScheduled(), 2);
  EXPECT_EQ(v.boxQueryCount(), 1);
  // Without a box pass the list would grow every frame; each frame starts a new one.
  for (int i = 0; i < 5; i++)
  {
    v.beforeRender();
    EXPECT_EQ(v.boxQueryCount(), 0);
    q->reset();
    v.isVisibleQueried(&o, q);
  }
  EXPECT_EQ(v.boxQueryCount(), 1);
  // A released holder leaves the list.
  q->release();
  EXPECT_EQ(v.boxQueryCount(), 0);
  g->release();
}

TEST_F(QueryTest, ResetDoesNothingWithoutHardwareOcclusion)
{
  // Holders made while it was on, then the owner turned it off: reset keeps the results.
  SceneVisibility &v = make(false);
  TestObject o({0, 0, 11}, 2);
  EXPECT_EQ(v.createQuery(&o), nullptr);
  OcclusionQuery *q = new OcclusionQuery(&o, v);
  q->reset();
  EXPECT_TRUE(q->isDrawVisible());
  q->release();
}

TEST_F(QueryTest, DeviceLossStopsPollingAndResetStartsOver)
{
  SceneVisibility &v = make(true);
  TestObject o({0, 0, 11}, 2);
  OcclusionQuery *q = v.createQuery(&o);
  for (int i = 0; i < 3; i++)
    frame(v, o, q, false);
  ASSERT_GT(q->getWriteCount(), 0u);
  const uint32_t written = q->getWriteCount(), read = q->getReadCount();

  d3d9_make_device_lost(Driver3d::get_device());
  // A failed poll is not ready: the holder decides from what it has and does not wait.
  setCamera();
  v.updateCamera(false);
  EXPECT_TRUE(q->isVisible());
  EXPECT_EQ(q->getReadCount(), read);
  EXPECT_EQ(q->getWriteCount(), written);

  bool canReset = false;
  ASSERT_TRUE(Driver3d::is_device_lost(&canReset));
  v.releaseQueries();
  for (int s = 0; s < OcclusionQuery::RING; s++)
    EXPECT_FALSE(q->hasDriverQuery(s)) << s;
  EXPECT_EQ(q->getWriteCount(), 0u);
  EXPECT_EQ(q->getReadCount(), 0u);
  ASSERT_TRUE(Driver3d::reset_device()) << Driver3d::get_last_error();

  // The holder takes new queries and sees the wall again.
  EXPECT_GE(framesUntil(v, o, q, true, false), 0);
  q->release();
}

namespace
{
// The frame as 0xRRGGBB pixels, looked up at clip-space points (x right, y up).
struct Capture
{
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  uint32_t at(float cx, float cy) const
  {
    const int x = int((cx * 0.5f + 0.5f) * float(w)), y = int((0.5f - cy * 0.5f) * float(h));
    return px[size_t(y) * size_t(w) + size_t(x)];
  }
};

Capture capture()
{
  Capture c;
  int stride = 0;
  const uint8_t *p = static_cast<const uint8_t *>(Driver3d::fast_capture_screen(c.w, c.h, stride));
  EXPECT_TRUE(p);
  for (int y = 0; p && y < c.h; y++)
    for (int x = 0; x < c.w; x++)
    {
      uint32_t v;
      memcpy(&v, p + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
      c.px.push_back(v & 0xFFFFFF);
    }
  Driver3d::end_fast_capture_screen();
  return c;
}

constexpr RgbMatch near_rgb{3};
} // namespace

TEST_F(QueryTest, BoxQueriesLeaveTheFrameAloneAndLaterDrawingShows)
{
  SceneVisibility &v = make(true);
  // Its box spans clip x and y from -0.1 to 0.1; the box class writes black.
  TestObject o({0, 0, 11}, 2);
  OcclusionQuery *q = v.createQuery(&o);
  q->reset();
  ASSERT_TRUE(Driver3d::beginscene());
  Driver3d::clearview(Driver3d::CLEAR_TARGET | Driver3d::CLEAR_ZBUFFER, E3DCOLOR(0x80, 0x80, 0x80, 0xFF), 1.f, 0);
  setCamera();
  v.beforeRender();
  ASSERT_TRUE(v.isVisibleQueried(&o, q));
  ASSERT_EQ(v.boxQueryCount(), 1);
  v.renderBoxQueries();
  EXPECT_EQ(q->getWriteCount(), 1u);
  EXPECT_EQ(v.boxQueryCount(), 0);
  // Drawn after the boxes, in front of where the box was and beside it.
  rect(0.5f, 0.5f, 0.9f, 0.9f, 0.5f);
  rect(-0.9f, -0.9f, -0.05f, -0.05f, 0.05f);
  EXPECT_TRUE(Driver3d::endscene());
  const Capture c = capture();
  for (const Point2 &p : {Point2(0, 0), Point2(0.07f, 0.07f), Point2(0.07f, -0.07f)})
    EXPECT_TRUE(near_rgb(c.at(p.x, p.y), 0x808080)) << std::hex << c.at(p.x, p.y) << " at " << p.x << ", " << p.y;
  for (const Point2 &p : {Point2(0.7f, 0.7f), Point2(-0.07f, -0.07f), Point2(-0.5f, -0.5f)})
    EXPECT_TRUE(near_rgb(c.at(p.x, p.y), 0xFFFFFF)) << std::hex << c.at(p.x, p.y) << " at " << p.x << ", " << p.y;
  q->release();
}

// An object off the view axis whose own drawing is never queried: only its box decides, so a wall over the
// place where it projects hides it and the same wall mirrored to the other side does not.
TEST_F(QueryTest, BoxQueriesCountPixelsWhereTheObjectProjects)
{
  // Its box spans clip x 0.17 .. 0.4, y 0 .. 0.2.
  struct Case
  {
    float x0, x1;
    bool seen;
  } const cases[] = {{0.15f, 0.45f, false}, {-0.45f, -0.15f, true}};
  for (const Case &w : cases)
  {
    SCOPED_TRACE(w.x0);
    SceneVisibility &v = make(true);
    TestObject o({3, 1, 11}, 2);
    OcclusionQuery *q = v.createQuery(&o);
    q->reset();
    int frames = 0;
    bool seen = true;
    // Until the wanted decision rests on at least two box results.
    for (; frames < 60 && !(seen == w.seen && q->getReadCount() >= 2); frames++)
    {
      EXPECT_TRUE(Driver3d::beginscene());
      Driver3d::clearview(Driver3d::CLEAR_TARGET | Driver3d::CLEAR_ZBUFFER, E3DCOLOR(0xFF000000), 1.f, 0);
      setCamera();
      v.beforeRender();
      seen = v.isVisibleQueried(&o, q);
      rect(w.x0, -0.05f, w.x1, 0.25f, 0.2f);
      v.renderBoxQueries();
      EXPECT_TRUE(Driver3d::endscene());
      Driver3d::update_screen(false);
    }
    EXPECT_EQ(seen, w.seen) << "after " << frames << " frames";
    EXPECT_EQ(q->isBoxVisible(), w.seen);
    EXPECT_FALSE(q->isDrawVisible());
    q->release();
  }
}
