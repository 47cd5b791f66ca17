// The render cache's batching: primitives join the oldest batch of their state that no later batch
// overlaps; full batches open a new batch of the same state; neighbouring batches of one state draw
// in one call; cache mode puts everything into one batch; font and picture textures of one id never
// share a batch.
#include "guiDevice.h"

#include <algorithm>
#include <vector>

using namespace StdGuiRender;

namespace
{
class GuiRenderCacheTest : public GuiDevice
{
protected:
  void SetUp() override
  {
    GuiDevice::SetUp();
    tex = texmgr_add("gui_cache_test_tex");
    start_render(0, 0);
  }
  void TearDown() override
  {
    end_render();
    GuiDevice::TearDown();
  }
  void textured_rect(float x0, float y0, float x1, float y1)
  {
    set_texture(tex);
    render_rect_tc(x0, y0, x1, y1, Point2(0, 0), Point2(1, 1));
  }
  std::vector<int> batch_textures()
  {
    std::vector<int> out;
    for (int i = 0; i < get_batch_count(); i++)
      out.push_back(get_batch_info(i).texture);
    return out;
  }
  TextureId tex = -1;
};
} // namespace

TEST_F(GuiRenderCacheTest, PrimitivesJoinEarlierBatchesOnlyWhenNothingLaterOverlaps)
{
  const struct
  {
    const char *name;
    float texX0; // the textured rectangle between the two plain ones
    std::vector<int> batches;
  } cases[] = {{"apart", 300, {-1, 0}}, {"over the second", 150, {-1, 0, -1}}};
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    flush_cache();
    render_rect(0, 0, 50, 50);
    textured_rect(c.texX0, 0, c.texX0 + 50, 50);
    render_rect(140, 0, 190, 50);
    std::vector<int> expected = c.batches;
    for (int &t : expected)
      t = t == 0 ? tex : t;
    EXPECT_EQ(batch_textures(), expected);
  }
  // A rectangle over an earlier one of the same state comes after it.
  flush_cache();
  render_rect(0, 0, 50, 50);
  render_rect(25, 25, 75, 75);
  EXPECT_EQ(get_batch_count(), 2);
  // Touching edges do not overlap.
  flush_cache();
  render_rect(0, 0, 50, 50);
  render_rect(50, 0, 100, 50);
  EXPECT_EQ(get_batch_count(), 1);
}

TEST_F(GuiRenderCacheTest, TheWalkEndsAtTheNewestOverlappingBatchOfAnyState)
{
  // Batches: plain (0, 0)-(50, 50), textured (100, 0)-(150, 50), plain (100, 100)-(150, 150) over
  // nothing; then a plain rectangle whose faces land in the batch given (-1: a new one).
  const struct
  {
    const char *name;
    float x0, y0;
    int target;
  } cases[] = {{"over nothing", 300, 0, 0}, {"over the textured batch only", 120, 20, 2},
    {"over the oldest batch only", 20, 20, 2}, {"over the newest batch", 120, 120, -1},
    {"touching the textured batch", 150, 0, 0}};
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    flush_cache();
    render_rect(0, 0, 50, 50);
    textured_rect(100, 0, 150, 50);
    render_rect(200, 0, 250, 50); // joins the first batch: nothing later overlaps it
    textured_rect(100, 60, 150, 160); // over nothing of its own batch: joins it
    render_rect(0, 0, 10, 10);       // over the first batch: a third batch
    render_rect(100, 100, 150, 150); // over the textured one: joins the third
    ASSERT_EQ(batch_textures(), (std::vector<int>{-1, tex, -1}));
    int faces[3];
    for (int i = 0; i < 3; i++)
      faces[i] = get_batch_info(i).faces;
    render_rect(c.x0, c.y0, c.x0 + 20, c.y0 + 20);
    if (c.target < 0)
    {
      ASSERT_EQ(get_batch_count(), 4);
      EXPECT_EQ(get_batch_info(3).faces, 2);
      continue;
    }
    ASSERT_EQ(get_batch_count(), 3);
    for (int i = 0; i < 3; i++)
      EXPECT_EQ(get_batch_info(i).faces, faces[i] + (i == c.target ? 2 : 0)) << "batch " << i;
  }
}

TEST_F(GuiRenderCacheTest, BlendingSplitsBatches)
{
  render_rect(0, 0, 10, 10);
  set_color(E3DCOLOR(0x80FFFFFFu));
  render_rect(20, 0, 30, 10);
  set_color(E3DCOLOR(0xFFFFFFFFu));
  render_rect(40, 0, 50, 10);
  ASSERT_EQ(get_batch_count(), 2);
  EXPECT_EQ(get_batch_info(0).blend, 0);
  EXPECT_EQ(get_batch_info(0).faces, 4);
  EXPECT_EQ(get_batch_info(1).blend, 1);
}

TEST_F(GuiRenderCacheTest, AFullBatchOpensAnotherOfTheSameState)
{
  // 8200 separate rectangles: 16400 triangles, more than one buffer holds.
  for (int i = 0; i < 8200; i++)
    render_rect(float(i % 100) * 2, float(i / 100) * 2, float(i % 100) * 2 + 1, float(i / 100) * 2 + 1);
  ASSERT_EQ(get_batch_count(), 2);
  EXPECT_EQ(get_batch_info(0).faces, 16384);
  EXPECT_EQ(get_batch_info(1).faces, 16);
  EXPECT_EQ(get_batch_info(1).texture, -1);
  EXPECT_EQ(get_batch_info(1).blend, 0);
  const int calls = Driver3d::get_draw_stats().calls;
  flush_cache();
  EXPECT_EQ(Driver3d::get_draw_stats().calls, calls + 2); // one full buffer each
}

TEST_F(GuiRenderCacheTest, ABoxWhoseQuadsOverfillABufferGoesOnInANewBatch)
{
  // 8190 separate rectangles leave room for two quads; the box's fill and frame are five.
  for (int i = 0; i < 8190; i++)
    render_rect(float(i % 100) * 2, float(i / 100) * 2, float(i % 100) * 2 + 1, float(i / 100) * 2 + 1);
  render_box(300, 300, 340, 330, E3DCOLOR(0xFF102030u), E3DCOLOR(0xFF405060u), 1);
  ASSERT_EQ(get_batch_count(), 2);
  EXPECT_EQ(get_batch_info(0).faces, 16384);
  EXPECT_EQ(get_batch_info(1).faces, 6);
  const int calls = Driver3d::get_draw_stats().calls;
  flush_cache();
  EXPECT_EQ(Driver3d::get_draw_stats().calls, calls + 2);
}

TEST_F(GuiRenderCacheTest, NeighbouringBatchesOfOneStateDrawInOneCall)
{
  const struct
  {
    const char *name;
    float texX0; // a textured rectangle after two overlapping plain ones
    int batches, calls;
  } cases[] = {{"apart", 300, 3, 2}, {"over the second", 30, 3, 2}, {"none", -1, 2, 1}};
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    flush_cache();
    render_rect(0, 0, 50, 50);
    render_rect(25, 25, 75, 75); // overlaps: a second batch of the same state
    if (c.texX0 >= 0)
      textured_rect(c.texX0, 0, c.texX0 + 50, 50);
    render_rect(400, 0, 450, 50); // joins the first batch
    EXPECT_EQ(get_batch_count(), c.batches);
    EXPECT_EQ(get_batch_info(0).faces, 4);
    const int calls = Driver3d::get_draw_stats().calls, drawn = get_drawn_batch_count();
    flush_cache();
    EXPECT_EQ(Driver3d::get_draw_stats().calls, calls + c.calls);
    EXPECT_EQ(get_drawn_batch_count(), drawn + c.batches);
  }
  // A batch of another state between two of one state keeps them in separate calls.
  flush_cache();
  render_rect(0, 0, 50, 50);
  textured_rect(25, 25, 75, 75);
  render_rect(50, 50, 100, 100);
  ASSERT_EQ(get_batch_count(), 3);
  const int calls = Driver3d::get_draw_stats().calls;
  flush_cache();
  EXPECT_EQ(Driver3d::get_draw_stats().calls, calls + 3);
}

TEST_F(GuiRenderCacheTest, CacheModeKeepsOneBatchWhateverTheTexture)
{
  start_cache();
  render_rect(0, 0, 10, 10);
  textured_rect(0, 0, 10, 10);
  EXPECT_EQ(get_batch_count(), 1);
  EXPECT_EQ(get_batch_info(0).texture, -1);
  EXPECT_EQ(get_batch_info(0).blend, 0);
  set_color(E3DCOLOR(0x40FFFFFFu));
  EXPECT_EQ(get_batch_info(0).blend, 1);
  set_color(E3DCOLOR(0xFFFFFFFFu));
  EXPECT_EQ(get_batch_info(0).blend, 1); // never back to 0
  EXPECT_EQ(get_batch_info(0).faces, 4);
  end_cache();
  EXPECT_EQ(get_batch_count(), 0);
}

TEST_F(GuiRenderCacheTest, AFlushDrawsEveryBatch)
{
  const int before = get_drawn_batch_count();
  render_rect(0, 0, 10, 10);
  textured_rect(20, 0, 30, 10);
  flush_cache();
  EXPECT_EQ(get_batch_count(), 0);
  EXPECT_EQ(get_drawn_batch_count(), before + 2);
  flush_cache(); // nothing pending: nothing drawn
  EXPECT_EQ(get_drawn_batch_count(), before + 2);
}

TEST_F(GuiRenderCacheTest, TextAndAPictureOfTheSameTextureNeverShareABatch)
{
  load_box_fonts({box_font("gui/system", 12, 5)});
  set_font(0, 0);
  set_color(E3DCOLOR(0xFFFFFFFFu));
  goto_xy(Point2(10, 30));
  draw_char('A');
  const int fontCode = get_texture_code();
  ASSERT_LE(fontCode, -2);
  const TextureId fontTexture = -2 - fontCode;
  // The font's own texture drawn as a picture, apart from the glyph, with the text's blending.
  set_texture(fontTexture);
  set_alpha_blend(true);
  render_rect_tc(200, 0, 250, 50, Point2(0, 0), Point2(1, 1));
  draw_char('B');
  EXPECT_EQ(batch_textures(), (std::vector<int>{fontCode, fontTexture}));
  EXPECT_EQ(get_batch_info(0).faces, 4); // the second glyph joined the first
}

namespace
{
// The batching rule written out plainly: every batch keeps every box, and the walk from the newest
// batch tests them all. Buffers (shared by neighbouring batches of one state) count their room.
struct ModelCache
{
  struct Batch
  {
    int texture, blend, buffer, faces;
    std::vector<BBox2> boxes;
  };
  std::vector<Batch> batches;
  std::vector<std::pair<int, int>> buffers; // vertices, faces
  static constexpr int MAX_VERTS = 32768, MAX_FACES = 16384;

  static bool overlaps(const BBox2 &a, const BBox2 &b)
  {
    return a.lim[0].x < b.lim[1].x && a.lim[1].x > b.lim[0].x && a.lim[0].y < b.lim[1].y && a.lim[1].y > b.lim[0].y;
  }
  bool room(int buffer, int verts, int faces) const
  {
    return buffers[size_t(buffer)].first + verts <= MAX_VERTS && buffers[size_t(buffer)].second + faces <= MAX_FACES;
  }
  void add(const BBox2 &r, int texture, int blend, int verts, int faces)
  {
    const bool valid = r.lim[0].x <= r.lim[1].x && r.lim[0].y <= r.lim[1].y;
    int target = -1;
    for (int i = int(batches.size()) - 1; i >= 0; i--)
    {
      const Batch &b = batches[size_t(i)];
      if (valid && std::any_of(b.boxes.begin(), b.boxes.end(), [&](const BBox2 &o) { return overlaps(r, o); }))
        break;
      if (b.texture == texture && b.blend == blend && room(b.buffer, verts, faces))
        target = i;
    }
    if (target < 0)
    {
      int buffer = int(buffers.size());
      if (!batches.empty() && batches.back().texture == texture && batches.back().blend == blend &&
          room(batches.back().buffer, verts, faces))
        buffer = batches.back().buffer;
      else
        buffers.push_back({0, 0});
      batches.push_back({texture, blend, buffer, 0, {}});
      target = int(batches.size()) - 1;
    }
    Batch &b = batches[size_t(target)];
    b.faces += faces;
    b.boxes.push_back(r);
    buffers[size_t(b.buffer)].first += verts;
    buffers[size_t(b.buffer)].second += faces;
  }
};

// A small generator of its own, so that every run draws the same primitives.
struct Lcg
{
  uint32_t s;
  uint32_t next() { return s = s * 1664525u + 1013904223u; }
  int below(int n) { return int((next() >> 8) % uint32_t(n)); }
  float coord(float from, float to) { return from + float(below(int(to - from) * 4)) * 0.25f; }
};
} // namespace

TEST_F(GuiRenderCacheTest, TheBatchesAreThoseOfAWalkOverEveryBox)
{
  // Clusters of small boxes that often overlap, boxes beyond the grid and off the screen, thin ones,
  // ones of no area and screen-sized ones, in four states: the grid answers as every box would.
  const int textures[] = {-1, tex};
  for (uint32_t seed : {1u, 2u, 3u, 4u})
  {
    SCOPED_TRACE(seed);
    flush_cache();
    ModelCache model;
    Lcg rnd{seed};
    int texture = -1;
    bool blend = false;
    for (int n = 0; n < 1000; n++)
    {
      if (rnd.below(8) == 0) // runs of one state, as a GUI draws
      {
        texture = textures[rnd.below(2)];
        blend = rnd.below(3) == 0;
      }
      set_texture(texture);
      set_alpha_blend(blend);
      float l = 0, t = 0, r = 0, b = 0;
      const int kind = rnd.below(40);
      if (kind < 4) // anywhere, far beyond the grid too
        l = rnd.coord(-3000, 3000), t = rnd.coord(-3000, 3000), r = l + rnd.coord(0, 900), b = t + rnd.coord(0, 900);
      else if (kind < 8) // a thin line or a point
        l = rnd.coord(0, 300), t = rnd.coord(0, 300), r = l + rnd.coord(0, 2) * float(rnd.below(2)), b = t + rnd.coord(0, 40);
      else if (kind < 12) // from cell border to cell border, up to the grid's far edge
        l = float(rnd.below(66) * 32), t = float(rnd.below(66) * 32), r = l + float(rnd.below(3) * 32), b = t + 32;
      else if (kind == 12) // the whole screen and more
        l = -rnd.coord(0, 50), t = -rnd.coord(0, 50), r = 2100 + rnd.coord(0, 50), b = 2100 + rnd.coord(0, 50);
      else // a small box in a crowded corner, on and off cell borders
      {
        l = float(rnd.below(20) * 16) + float(rnd.below(3)) * 0.5f, t = float(rnd.below(20) * 16);
        r = l + float(rnd.below(5) * 8 + 1), b = t + float(rnd.below(5) * 8 + 1);
      }
      const int quads = 1 + rnd.below(3);
      std::vector<GuiVertex> v;
      std::vector<int> indices;
      for (int q = 0; q < quads; q++)
      {
        // The quads of one primitive stay inside its box: the first spans it.
        const float qr = q ? l + (r - l) / float(q + 1) : r;
        const int base = int(v.size());
        v.push_back({l, t, E3DCOLOR(0xFFFFFFFFu), 0, 0});
        v.push_back({l, b, E3DCOLOR(0xFFFFFFFFu), 0, 1});
        v.push_back({qr, b, E3DCOLOR(0xFFFFFFFFu), 1, 1});
        v.push_back({qr, t, E3DCOLOR(0xFFFFFFFFu), 1, 0});
        for (int i : {0, 2, 1, 2, 0, 3})
          indices.push_back(base + i);
      }
      BBox2 box;
      for (const GuiVertex &p : v)
        box += Point2(p.x, p.y);
      model.add(box, texture, blend, int(v.size()), quads * 2);
      render_faces(v.data(), int(v.size()), indices.data(), quads * 2);
    }
    ASSERT_EQ(get_batch_count(), int(model.batches.size()));
    for (int i = 0; i < get_batch_count(); i++)
    {
      const BatchInfo got = get_batch_info(i);
      const ModelCache::Batch &want = model.batches[size_t(i)];
      EXPECT_EQ(got.texture, want.texture) << "batch " << i;
      EXPECT_EQ(got.blend, want.blend) << "batch " << i;
      EXPECT_EQ(got.faces, want.faces) << "batch " << i;
    }
  }
}
