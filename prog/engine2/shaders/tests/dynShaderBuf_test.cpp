// Dynamic shader geometry on the headless device, read back by pixels: batches drawn at a flush, at
// an element change and when the next batch would overflow; indices offset per call; reserved
// writes; the fatal sizes; the helper's channel check; and static records with and without indices.
#include "dynGeomFixture.h"

#include <3d/mvu_drv3dBuffers.h>
#include <shaders/mvu_dynShaderBuf.h>

using ::testing::HasSubstr;

namespace
{
// The tests add coloured rectangles covering the left or right half of the target, and tell from
// the two halves of a frame which batches were drawn during it. A pending batch lives in the
// buffer and not in the frame, so geometry added in one draw_frame can appear in a later one. Most
// tests use this to separate adding from drawing: a black half means the rectangle is still
// waiting or was dropped, and the batch counters tell which.
class DynShaderBufTest : public DynGeomDevice
{
protected:
  // Each rectangle costs four vertices and two faces, the unit behind all the buffer sizes below,
  // and passes the same indices counted from 0.
  static void add_rect(DynamicShadersBuffer &buf, float x0, float x1, uint32_t color)
  {
    const std::vector<ColorVertex> v = rect(x0, x1, color);
    buf.addFaces(v.data(), 4, RECT_INDICES, 2);
  }
  static void add_left(DynamicShadersBuffer &buf, uint32_t color = RED) { add_rect(buf, -1, 0, color); }
  static void add_right(DynamicShadersBuffer &buf, uint32_t color = BLUE) { add_rect(buf, 0, 1, color); }

  void expect_halves(const Frame &f, uint32_t left, uint32_t right)
  {
    // Only the colour is compared; the mask removes the alpha byte of the expected value.
    EXPECT_PRED2(near_rgb, f.left(), left & 0xFFFFFF);
    EXPECT_PRED2(near_rgb, f.right(), right & 0xFFFFFF);
  }
};
} // namespace

TEST_F(DynShaderBufTest, OneBatchDrawsAtTheFlushWithIndicesOffsetPerCall)
{
  // Eight vertices and four faces hold exactly two rectangles.
  DynamicShadersBuffer buf(COLOR_VERTEX_CHANNELS, 2, 8, 4);
  buf.setCurrentShader(&element("dyn_color"));
  expect_halves(draw_frame([&] {
    add_left(buf);
    add_right(buf); // its indices start at 0 again
  }),
    BLACK_RGB, BLACK_RGB);
  // The batch survives the end of the frame in which it was added.
  EXPECT_EQ(buf.getBatchVerts(), 8);
  EXPECT_EQ(buf.getBatchFaces(), 4);
  expect_halves(draw_frame([&] { buf.flush(); }), RED, BLUE);
  EXPECT_EQ(buf.getBatchVerts(), 0);
  // The next batch writes into the other half of the double buffer.
  expect_halves(draw_frame([&] {
    add_right(buf, RED);
    buf.flush();
  }),
    BLACK_RGB, RED);
}

TEST_F(DynShaderBufTest, ABatchThatWouldOverflowDrawsThePendingOneFirst)
{
  const struct
  {
    const char *name;
    // Either limit is enough to force a draw. In the first case the second rectangle needs 8
    // vertices of 4 while its faces fit; in the second it needs 4 faces of 2 while its vertices
    // fit.
    int maxVerts, maxFaces;
  } cases[] = {{"vertices", 4, 8}, {"faces", 16, 2}, {"both", 4, 2}};
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    DynamicShadersBuffer buf(COLOR_VERTEX_CHANNELS, 2, c.maxVerts, c.maxFaces);
    buf.setCurrentShader(&element("dyn_color"));
    expect_halves(draw_frame([&] {
      add_left(buf); // fills the buffer exactly
      // A buffer that is exactly full is not drawn yet; only the next rectangle forces that.
      EXPECT_EQ(buf.getBatchVerts(), 4);
      add_right(buf);
    }),
      RED, BLACK_RGB);
    // The counters restart with the rectangle that caused the draw, so they hold its share alone.
    EXPECT_EQ(buf.getBatchVerts(), 4);
    EXPECT_EQ(buf.getBatchFaces(), 2);
    expect_halves(draw_frame([&] { buf.flush(); }), BLACK_RGB, BLUE);
  }
}

TEST_F(DynShaderBufTest, AnElementChangeDrawsWithTheOldElement)
{
  DynamicShadersBuffer buf(COLOR_VERTEX_CHANNELS, 2, 16, 8);
  ShaderElement &color = element("dyn_color"), &green = element("dyn_green");
  expect_halves(draw_frame([&] {
    buf.setCurrentShader(&color);
    add_left(buf);
    buf.setCurrentShader(&color); // the same element: nothing drawn
  }),
    BLACK_RGB, BLACK_RGB);
  expect_halves(draw_frame([&] {
    // The pending left half is drawn here, before the switch, and so still appears in its own red.
    buf.setCurrentShader(&green);
    add_right(buf);
  }),
    RED, BLACK_RGB);
  // The vertices are blue, but this element paints green, which shows that the new element drew
  // the second batch.
  expect_halves(draw_frame([&] { buf.flush(); }), BLACK_RGB, 0x00FF00);
}

TEST_F(DynShaderBufTest, FlushWithoutElementOrFacesDrawsNothing)
{
  DynamicShadersBuffer buf(COLOR_VERTEX_CHANNELS, 2, 8, 4);
  expect_halves(draw_frame([&] {
    buf.flush(); // empty
    add_left(buf);
    buf.flush(); // no element
  }),
    BLACK_RGB, BLACK_RGB);
  // A flush that cannot draw keeps the batch, so it can still be drawn once an element is set.
  EXPECT_EQ(buf.getBatchVerts(), 4); // still pending

  const std::vector<ColorVertex> v = rect(0, 1, BLUE);
  DynamicShadersBuffer faceless(COLOR_VERTEX_CHANNELS, 2, 8, 4);
  faceless.setCurrentShader(&element("dyn_color"));
  expect_halves(draw_frame([&] {
    // Four vertices are pending but no face uses them, so the flush has nothing to draw.
    faceless.addFaces(v.data(), 4, nullptr, 0);
    faceless.flush();
  }),
    BLACK_RGB, BLACK_RGB);
}

TEST_F(DynShaderBufTest, ABatchThatCannotBeDrawnNeverOutgrowsTheBuffer)
{
  // Before an element is set the batch cannot be drawn: the third rectangle replaces the first two.
  DynamicShadersBuffer buf(COLOR_VERTEX_CHANNELS, 2, 8, 4);
  add_left(buf);
  add_left(buf);
  // Two rectangles fill all 8 vertices and cannot be flushed, so they are dropped to make room.
  // Keeping them would write past the end of the buffer.
  add_right(buf, RED);
  EXPECT_EQ(buf.getBatchVerts(), 4);
  EXPECT_EQ(buf.getBatchFaces(), 2);
  // Setting the first element keeps the batch that was collected without one.
  buf.setCurrentShader(&element("dyn_color"));
  expect_halves(draw_frame([&] { buf.flush(); }), BLACK_RGB, RED);

  // Vertices without faces are never drawn either.
  const std::vector<ColorVertex> v = rect(0, 1, BLUE);
  // The count goes 4, 8 and then back to 4, as the third call discards the earlier vertices.
  for (int i = 0; i < 3; i++)
    buf.addFaces(v.data(), 4, nullptr, 0);
  EXPECT_EQ(buf.getBatchVerts(), 4);
  EXPECT_EQ(buf.getBatchFaces(), 0);
}

TEST_F(DynShaderBufTest, ReservedWritesAddTheBaseVertex)
{
  DynamicShadersBuffer buf(COLOR_VERTEX_CHANNELS, 2, 8, 4);
  buf.setCurrentShader(&element("dyn_color"));
  expect_halves(draw_frame([&] {
    add_left(buf);
    void *verts = nullptr;
    uint16_t *indices = nullptr;
    int base = -1;
    // The pointers lead to the space after the four vertices already pending, and base receives
    // that count. The caller writes final indices, unlike with addFaces, which offsets them
    // itself.
    buf.reserveFaces(&verts, 4, &indices, 2, &base);
    ASSERT_TRUE(verts && indices);
    EXPECT_EQ(base, 4);
    const std::vector<ColorVertex> v = rect(0, 1, BLUE);
    memcpy(verts, v.data(), sizeof(ColorVertex) * 4);
    // Without the base these indices would draw the left rectangle again; with it, index 3 becomes
    // 7.
    for (int i = 0; i < 6; i++)
      indices[i] = uint16_t(RECT_INDICES[i] + base);
    buf.flush();
  }),
    RED, BLUE);
}

TEST_F(DynShaderBufTest, BatchesLargerThanTheBufferAreFatal)
{
  DynamicShadersBuffer buf(COLOR_VERTEX_CHANNELS, 2, 4, 2);
  // Large enough for the biggest request in the table, so a missing size check could not read past
  // the sources: five vertices, and nine indices for three faces.
  const std::vector<ColorVertex> v(5, ColorVertex{});
  const int indices[9] = {};
  const struct
  {
    int verts, faces;
    const char *text;
  } cases[] = {
    {5, 1, "num_verts > maxVerts!\nnum_verts=5 maxVerts=4 num_faces=1 maxFaces=2"},
    {3, 3, "num_faces > maxFaces!\nnum_verts=3 maxVerts=4 num_faces=3 maxFaces=2"},
  };
  // Each case breaks one limit only, and both ways of adding must refuse it with the same text.
  for (const auto &c : cases)
  {
    EXPECT_THAT(mvu::fatal_text_of([&] { buf.addFaces(v.data(), c.verts, indices, c.faces); }), HasSubstr(c.text));
    void *pv;
    uint16_t *pi;
    int base;
    EXPECT_THAT(mvu::fatal_text_of([&] { buf.reserveFaces(&pv, c.verts, &pi, c.faces, &base); }), HasSubstr(c.text));
  }
  // A refused request must leave nothing pending.
  EXPECT_EQ(buf.getBatchVerts(), 0);
}

TEST_F(DynShaderBufTest, ABufferTheDriverCannotMakeIsFatal)
{
  DynamicShadersBuffer buf;
  // A buffer of zero vertices is the size the driver refuses.
  EXPECT_THAT(mvu::fatal_text_of([&] { buf.init(COLOR_VERTEX_CHANNELS, 2, 0, 4); }), HasSubstr("Driver3d error:\n"));
  // Closing has to work after an init that failed part way.
  buf.close();
  // An uninitialised buffer takes nothing.
  add_left(buf);
  EXPECT_EQ(buf.getBatchVerts(), 0);
}

TEST_F(DynShaderBufTest, DeletingReleasesTheElementAndAPendingLock)
{
  ShaderElement &e = element("dyn_color");
  // The element already has other holders, so the checks are relative to this count.
  const int refs = e.getRefCount();
  DynamicShadersBuffer *buf = new DynamicShadersBuffer(COLOR_VERTEX_CHANNELS, 2, 8, 4);
  buf->setCurrentShader(&e);
  EXPECT_EQ(e.getRefCount(), refs + 1);
  add_left(*buf); // leaves both buffers locked
  // Deleting must give up the element and the locked buffers even though the batch was never
  // flushed.
  delete_dynamic_shaders_buffer(buf);
  EXPECT_EQ(e.getRefCount(), refs);

  // Re-initialising keeps nothing of the old buffers, the element included.
  DynamicShadersBuffer again(COLOR_VERTEX_CHANNELS, 2, 8, 4);
  again.setCurrentShader(&e);
  add_left(again);
  // The pending batch is dropped, not drawn, and the caller has to set the element again.
  again.init(COLOR_VERTEX_CHANNELS, 2, 8, 4);
  EXPECT_EQ(e.getRefCount(), refs);
  EXPECT_EQ(again.getCurrentShader(), nullptr);
  EXPECT_EQ(again.getBatchVerts(), 0);
}

TEST_F(DynShaderBufTest, HelperChecksTheOwnersChannels)
{
  {
    DynamicShaderHelper helper;
    helper.init("dyn_green", COLOR_VERTEX_CHANNELS, 2, "owner");
    ASSERT_TRUE(helper.material && helper.element);
    EXPECT_STREQ(helper.material->getShaderClassName(), "dyn_green");
    // The helper is the only holder of its material.
    EXPECT_EQ(helper.material->getRefCount(), 1);
    DynamicShadersBuffer buf(COLOR_VERTEX_CHANNELS, 2, 8, 4);
    buf.setCurrentShader(helper.element);
    expect_halves(draw_frame([&] {
      add_left(buf);
      buf.flush();
    }),
      0x00FF00, BLACK_RGB);
    buf.close();
    helper.close();
    EXPECT_EQ(helper.material, nullptr);
    EXPECT_EQ(helper.element, nullptr);
  }
  // These lists do not provide what "dyn_color" reads: the first lacks the colour channel, the
  // second gives it with a different last number. A class that does not exist ends in the same
  // message, so the text alone does not tell the causes apart.
  const ShaderChannel positionOnly[1] = {COLOR_VERTEX_CHANNELS[0]};
  const ShaderChannel otherUsage[2] = {COLOR_VERTEX_CHANNELS[0], {CHANNEL_D3DCOLOR, CHANNEL_USAGE_VCOLOR, 1}};
  const struct
  {
    const char *cls;
    const ShaderChannel *channels;
    int count;
  } cases[] = {{"dyn_color", positionOnly, 1}, {"dyn_color", otherUsage, 2}, {"no_such_class", COLOR_VERTEX_CHANNELS, 2}};
  for (const auto &c : cases)
  {
    DynamicShaderHelper helper;
    const std::string expected = std::string("sparks - invalid channels for shader '") + c.cls + "'!";
    EXPECT_THAT(mvu::fatal_text_of([&] { helper.init(c.cls, c.channels, c.count, "sparks"); }), HasSubstr(expected));
    // A failed init leaves no material behind.
    EXPECT_EQ(helper.material, nullptr);
  }
}

TEST_F(DynShaderBufTest, DrawRecordsDrawWithOrWithoutIndices)
{
  // Four vertices of the left half, then two more that complete the right half as a plain list.
  std::vector<ColorVertex> v = rect(-1, 0, RED);
  const std::vector<ColorVertex> right = rect(0, 1, BLUE);
  // Without indices each triangle needs its own three vertices, so the shared corners 2 and 1 are
  // repeated. The buffer then holds ten vertices: 0 to 3 for the left half and 4 to 9 for the
  // right.
  for (int i : {0, 1, 2, 2, 1, 3})
    v.push_back(right[size_t(i)]);
  Vbuffer *vb = Driver3d::create_vb(0, int(v.size() * sizeof(ColorVertex)), 0);
  // Twelve bytes are six 16-bit indices, enough for two triangles.
  Ibuffer *ib = Driver3d::create_ib(12, 0);
  ASSERT_TRUE(vb && ib);
  void *p = nullptr;
  ASSERT_TRUE(vb->lock(0, 0, &p, 0));
  memcpy(p, v.data(), v.size() * sizeof(ColorVertex));
  vb->unlock();
  uint16_t *pi = nullptr;
  ASSERT_TRUE(ib->lock(0, 0, &pi, 0));
  for (int i = 0; i < 6; i++)
    pi[i] = uint16_t(RECT_INDICES[i]);
  ib->unlock();

  ShaderDrawRecord rec;
  rec.element = &element("dyn_color");
  rec.vertices = vb;
  rec.vdecl = get_vdecl_for_channels(COLOR_VERTEX_CHANNELS, 2, -1);
  rec.stride = sizeof(ColorVertex);
  // This is the number of vertices the indices refer to. Drawn as a plain list, two faces read six
  // vertices from firstVertex on, here 4 to 9.
  rec.vertexCount = 4;
  rec.faceCount = 2;
  const struct
  {
    const char *name;
    Ibuffer *indices;
    // Indices are used only when they are both asked for and present; the last two cases each miss
    // one condition and draw the plain list instead.
    bool indexed;
    int firstVertex;
    uint32_t left, right;
  } cases[] = {
    {"indexed", ib, true, 0, RED, BLACK_RGB},
    {"not asked", ib, false, 4, BLACK_RGB, BLUE},
    {"no index buffer", nullptr, true, 4, BLACK_RGB, BLUE},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    rec.indices = c.indices;
    rec.firstVertex = c.firstVertex;
    expect_halves(draw_frame([&] { rec.draw(c.indexed); }), c.left, c.right);
  }
  // The record holds plain pointers, so the buffers are destroyed by hand after the last draw.
  vb->destroy();
  ib->destroy();
}
