// Tyre tracks on the headless device: ribbons laid point by point with a transparent head and tail,
// the opacity step, strips finished by idling, a frame change or a slow wheel, short strips
// recycled, the vertex budget that drops points but keeps what is drawn, culling by distance, the
// fatal settings, and the ribbon read back by its pixels. The ribbons lie in the screen plane
// (normal +z) so that the identity transforms show them.
#include "dynGeomFixture.h"
#include "tiresShaderSource.h"

#include <gameRes/mvu_gameResFactories.h>
#include <gameRes/mvu_gameResSystem.h>
#include <grpWriter.h>
#include <shaders/mvu_shDriver.h>
#include <texWriters.h>
#include <vehiclePhys/mvu_tireTracks.h>

#include <algorithm>

#include <cmath>
#include <fstream>

using ::testing::HasSubstr;

namespace
{
const Point3 UP = {0, 0, 1}, ALONG = {1, 0, 0};
const Color3 WHITE = {1, 1, 1};

class TireTracksTest : public DynGeomDevice
{
protected:
  std::string dumpSource() override { return tires_source(); }
  void TearDown() override
  {
    TireTracks::release();
    DynGeomDevice::TearDown();
  }

  // Writes config/tires.blk with the visual settings given and starts the module on it.
  static void start(const std::string &visual = "", const std::string &texture = "")
  {
    std::filesystem::create_directories("config");
    std::ofstream("config/tires.blk") << "SpawnParams{\n  carside_speed{ min:r=1; max:r=2; }\n  finalizeTime:r=0.5\n}\n"
                                      << "VisualParams{\n  width:r=0.4\n  slope:r=0.5\n" << visual << "}\n"
                                      << "Texture{\n" << texture << "}\n";
    TireTracks::init("config/tires.blk");
  }

  // Points along x at y from x0 by step, n of them; false when any was dropped.
  static bool lay(TireTrack *t, float x0, float step, int n, float y = 0, float side = 3, int frame = 0)
  {
    bool all = true;
    for (int i = 0; i < n; i++)
      all = t->addPoint(UP, Point3(x0 + step * float(i), y, 0), ALONG, Point3(), WHITE, side, frame) && all;
    return all;
  }
  static const TireTrackVertex &vertex(const TireTrackStrip *s, int i) { return s->vertices[i]; }
  static int alpha(const TireTrackStrip *s, int i) { return int(s->vertices[i].color.u >> 24); }
};
} // namespace

TEST_F(TireTracksTest, ARibbonStartsTransparentAndFollowsTheWheel)
{
  start();
  TireTrack *t = TireTracks::create();
  ASSERT_TRUE(t);
  EXPECT_FALSE(t->addPoint(UP, Point3(), ALONG, Point3(), WHITE, 0.99f, 0)); // below "min"
  EXPECT_EQ(TireTracks::strip_count(), 0);
  ASSERT_TRUE(lay(t, 0, 0.1f, 4)); // within one segment of length "max" 0.5
  const TireTrackStrip *s = t->strip;
  ASSERT_EQ(s->vertices.size(), 4);
  EXPECT_EQ(alpha(s, 0), 0);
  EXPECT_EQ(alpha(s, 1), 0);
  EXPECT_EQ(alpha(s, 2), 255); // at "max" and above
  // The end pair moved with the wheel; left and right lie across the path, lifted by "slope".
  EXPECT_FLOAT_EQ(vertex(s, 2).pos.x, 0.3f);
  EXPECT_FLOAT_EQ(vertex(s, 2).pos.y, 0.2f);
  EXPECT_FLOAT_EQ(vertex(s, 3).pos.y, -0.2f);
  EXPECT_FLOAT_EQ(vertex(s, 3).pos.z, 0.5f);
  EXPECT_FLOAT_EQ(vertex(s, 2).v, 0.3f);
  EXPECT_EQ(s->usedIndices, 6);
  EXPECT_EQ(std::vector<int>(s->indices.begin(), s->indices.begin() + 6), (std::vector<int>{1, 3, 0, 0, 3, 2}));

  // Past one segment a new cross-section starts, at the step's opacity inside the range.
  ASSERT_TRUE(t->addPoint(UP, Point3(0.6f, 0, 0), ALONG, Point3(), WHITE, 1.5f, 0));
  EXPECT_EQ(s->vertices.size(), 6);
  EXPECT_EQ(alpha(s, 4), 50);
  EXPECT_EQ(std::vector<int>(s->indices.begin() + 6, s->indices.begin() + 12), (std::vector<int>{3, 5, 2, 2, 5, 4}));
  EXPECT_EQ(TireTracks::vertices_in_use(), 6);
}

TEST_F(TireTracksTest, FinishingAddsATransparentTailOrRecyclesAShortStrip)
{
  start();
  TireTrack *t = TireTracks::create();
  ASSERT_TRUE(lay(t, 0, 0.2f, 5)); // 0 .. 0.8: a second section at 0.6, its end at 0.8
  TireTrackStrip *s = t->strip;
  ASSERT_EQ(s->vertices.size(), 6);
  t->finalize();
  EXPECT_EQ(t->strip, nullptr);
  ASSERT_EQ(s->vertices.size(), 8);
  EXPECT_FALSE(s->attached);
  EXPECT_EQ(alpha(s, 6), 0);
  EXPECT_NEAR(vertex(s, 6).pos.x, 1.0f, 1e-5); // "min" 0.2 beyond the last point
  EXPECT_NEAR(vertex(s, 6).v, 0.2f + 0.2f + 0.5f, 1e-5);

  ASSERT_TRUE(lay(t, 5, 0.1f, 2));
  const TireTrackStrip *shortStrip = t->strip;
  t->finalize();
  EXPECT_FALSE(shortStrip->inUse);
  EXPECT_EQ(shortStrip->vertices.size(), 0);
  EXPECT_EQ(TireTracks::vertices_in_use(), 8);
}

TEST_F(TireTracksTest, ATailRightAfterACompletedSegmentIsDropped)
{
  start();
  TireTrack *t = TireTracks::create();
  ASSERT_TRUE(lay(t, 0, 0.3f, 3)); // 0.6 completes the segment: the end is the new anchor
  TireTrackStrip *s = t->strip;
  ASSERT_EQ(s->vertices.size(), 6);
  t->finalize();
  EXPECT_EQ(s->vertices.size(), 6);
  for (const TireTrackVertex &v : s->vertices)
    EXPECT_TRUE(std::isfinite(v.pos.x) && std::isfinite(v.pos.y) && std::isfinite(v.pos.z) && std::isfinite(v.v));
}

TEST_F(TireTracksTest, IdlingAFrameChangeOrASlowWheelEndTheStrip)
{
  start();
  TireTrack *t = TireTracks::create();
  ASSERT_TRUE(lay(t, 0, 0.2f, 5));
  TireTracks::update(0.3f);
  EXPECT_TRUE(t->strip);
  TireTracks::update(0.2f); // 0.5 s without a point
  EXPECT_EQ(t->strip, nullptr);

  ASSERT_TRUE(lay(t, 0, 0.2f, 5));
  const TireTrackStrip *first = t->strip;
  ASSERT_TRUE(lay(t, 1, 0.2f, 1, 0, 3, 1)); // another atlas frame
  EXPECT_NE(t->strip, first);
  EXPECT_FALSE(first->attached);
  ASSERT_EQ(t->strip->vertices.size(), 2);
  EXPECT_FLOAT_EQ(t->strip->vertices[0].u, 1 + 0.002f); // frames 0 reads as one frame
  EXPECT_FLOAT_EQ(t->strip->vertices[1].u, 2 - 0.002f);
}

TEST_F(TireTracksTest, TheBudgetDropsPointsButKeepsVisibleStrips)
{
  start("  vertexCount:i=33\n");
  TireTrack *a = TireTracks::create(), *b = TireTracks::create();
  ASSERT_TRUE(lay(a, 0, 0.6f, 10)); // 20 vertices
  EXPECT_FALSE(lay(b, 0, 0.6f, 10, 1)); // 12 fit, then the budget is spent
  EXPECT_LE(TireTracks::vertices_in_use(), 33);
  EXPECT_EQ(b->strip, nullptr); // dropped: its strip was finished
  const int used = TireTracks::vertices_in_use();
  EXPECT_FALSE(a->addPoint(UP, Point3(6.6f, 0, 0), ALONG, Point3(), WHITE, 3, 0));
  EXPECT_EQ(TireTracks::vertices_in_use(), used); // nothing drawn disappeared
  a->finalize();

  // Out of view, finished strips give their room to a new one.
  game_camera_pos = Point3(1000, 0, 0);
  TireTracks::updateVisibility();
  for (int i = 0; i < TireTracks::strip_count(); i++)
    EXPECT_FALSE(TireTracks::strip(i)->visible);
  EXPECT_TRUE(lay(b, 0, 0.1f, 3, 2));
  EXPECT_LE(TireTracks::vertices_in_use(), 33);
  game_camera_pos = Point3();
}

TEST_F(TireTracksTest, StripsBeyondTheVisibleDistanceAreNotDrawn)
{
  start();
  TireTrack *t = TireTracks::create();
  ASSERT_TRUE(lay(t, 0, 0.2f, 5));
  TireTrackStrip *s = t->strip;
  t->finalize();
  const struct
  {
    Point3 camera;
    bool visible;
  } cases[] = {{{0.4f, 0, -150}, false}, {{0.4f, 0, -1}, true}, {{0.4f, 0, -99.5f}, true}};
  for (const auto &c : cases)
  {
    game_camera_pos = c.camera;
    TireTracks::updateVisibility();
    EXPECT_EQ(s->visible, c.visible) << c.camera.z;
  }
  game_camera_pos = Point3();
}

TEST_F(TireTracksTest, TheRibbonIsDrawnWithItsTransparentEnds)
{
  start();
  TireTrack *t = TireTracks::create();
  // From x = -0.9 to 0.5 in clip space: a band across the middle of the screen.
  for (int i = 0; i <= 14; i++)
    ASSERT_TRUE(t->addPoint(UP, Point3(-0.9f + 0.1f * float(i), 0, 0), ALONG, Point3(), Color3{1, 0.5f, 0}, 3, 0));
  t->finalize();
  TireTracks::updateVisibility();
  const Frame f = draw_frame([] { TireTracks::render(); });
  EXPECT_PRED2(near_rgb, f.at(0.5f, 0.5f), 0xFF8000u);  // full opacity in the middle
  EXPECT_PRED2(near_rgb, f.at(0.5f, 0.25f), 0x000000u); // beside the ribbon
  const uint32_t head = f.at(0.1f, 0.5f), tail = f.at(0.83f, 0.5f);
  EXPECT_LT(head >> 16 & 0xFF, 0xC0u); // fading in from the transparent first section
  EXPECT_GT(head >> 16 & 0xFF, 0x10u);
  EXPECT_LT(tail >> 16 & 0xFF, 0xC0u); // fading out into the tail
}

TEST_F(TireTracksTest, DrawingEndsWithTheDepthWriteRestored)
{
  start();
  TireTrack *t = TireTracks::create();
  for (int i = 0; i <= 14; i++)
    ASSERT_TRUE(t->addPoint(UP, Point3(-0.9f + 0.1f * float(i), 0, 0), ALONG, Point3(), Color3{1, 0.5f, 0}, 3, 0));
  t->finalize();
  TireTracks::updateVisibility();
  RecordingShaderDriver drv;
  drv.description = *Driver3d::get_driver_desc();
  set_shader_driver(&drv);
  TireTracks::render();
  set_shader_driver(nullptr);
  const auto draw = std::find_if(drv.calls.rbegin(), drv.calls.rend(), [](const std::string &c) { return c.rfind("drawind", 0) == 0; });
  ASSERT_NE(draw, drv.calls.rend());
  EXPECT_NE(std::find(drv.calls.rbegin(), draw, "set_z_write 1"), draw);
}

TEST_F(TireTracksTest, EmittersNeedTheModule)
{
  EXPECT_EQ(TireTracks::create(), nullptr);
  start();
  TireTrack *t = TireTracks::create();
  TireTrack other;
  TireTracks::remove(&other); // unknown: nothing
  ASSERT_TRUE(lay(t, 0, 0.2f, 5));
  TireTracks::remove(t); // finishes the strip first
  EXPECT_EQ(TireTracks::vertices_in_use(), 8);
}

TEST_F(TireTracksTest, SettingsAndShaderFaultsAreFatal)
{
  EXPECT_THAT(mvu::fatal_text_of([] { start("  vertexCount:i=32\n"); }),
    HasSubstr("Vertex count (32) for tire tracks must be > 32!"));
  TireTracks::release();
}

// The buffer's faces index its vertices in 16 bits: a budget past that (or past any memory) is held
// to it, and standard error names the file.
TEST_F(TireTracksTest, TheVertexBudgetIsBoundedByTheIndices)
{
  testing::internal::CaptureStderr();
  start("  vertexCount:i=2000000000\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
    "config/tires.blk: vertexCount 2000000000 is more than the tyre tracks' buffer can index: 65536 are used\n");
  TireTrack *t = TireTracks::create();
  ASSERT_TRUE(t);
  EXPECT_TRUE(lay(t, 0, 0.2f, 5));
}

class TireTracksShaderTest : public TireTracksTest
{
protected:
  std::string dumpSource() override
  {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    return tires_source(name.find("Missing") == std::string::npos, false);
  }
};

TEST_F(TireTracksShaderTest, AMissingShaderIsFatal)
{
  EXPECT_THAT(mvu::fatal_text_of([] { start(); }), HasSubstr("TireTracks::init - shader 'tires_default' not found!"));
}

TEST_F(TireTracksShaderTest, OtherChannelsAreFatal)
{
  EXPECT_THAT(mvu::fatal_text_of([] { start(); }),
    HasSubstr("TireTracks::init - invalid channels for shader 'tires_default'!"));
}

// A texture resource's handle is its texture id: the first texture made has id 0, a null handle,
// and is still the atlas.
TEST_F(TireTracksTest, TheAtlasMayBeTheFirstTextureMade)
{
  register_texture_gameres_factory();
  const std::vector<uint8_t> white(16 * 4, 0xFF);
  GrpWriter w;
  w.addData(TEXTURE_GAMERES_CLASS, "atlas", size_prefixed(dds_argb_bytes(white.data(), 4, 4, 1)));
  w.addResource("track_atlas", TEXTURE_GAMERES_CLASS, "atlas");
  ASSERT_TRUE(w.save("atlas.grp"));
  read_game_resource_pack_index("atlas.grp");
  start("", "name:t=\"track_atlas\"\n");
  const TextureId atlas = TextureId(intptr_t(get_game_resource("track_atlas")));
  ASSERT_EQ(atlas, 0);
  EXPECT_EQ(texmgr_get_refcount(atlas), 3); // the module's get and acquire, and this get
  BaseTexture *t = texmgr_acquire(atlas);
  ASSERT_TRUE(t);
  texmgr_release(atlas);
  release_game_resource(reinterpret_cast<GameResource *>(intptr_t(atlas)));
}
