// Shader meshes drawn on the headless device: at once and through the render-element cache they give
// the same picture; on a recording shader driver the cache's batches are counted: joined neighbours,
// instanced copies up to the limits, and the world-matrix ids.
#include "meshDrawFixture.h"

#include <console/mvu_console.h>
#include <memory/mvu_mem.h>
#include <shaders/mvu_globalVertexData.h>
#include <shaders/mvu_postFxRenderer.h>
#include <shaders/mvu_shDriver.h>

#include <algorithm>
#include <array>

using ::testing::HasSubstr;

using MeshDraw = MeshDevice;

// The direct frame is the yardstick for the cached one. Both are checked at the same points, so a
// wrong matrix, colour or missing draw in either path shows as a wrong pixel.
TEST_F(MeshDraw, TheCacheDrawsThePictureOfDirectDrawing)
{
  RElemCache::initInstancing();
  RElemCache::instancingEnabled = false; // the moved class reads its matrix from c20, not per instance
  ShaderMesh &left = mesh({{-1, 0, 0, 1}, {-1, -1, 0, 0}}, {material("flat", {1, 0, 0, 1}), material("flat", {0, 1, 0, 1})});
  ShaderMesh &right = mesh({{0, -0.5f, 1, 0.5f}}, {material("moved", {0, 0, 1, 1})});
  ShaderMesh &dim = mesh({{0.25f, -0.25f, 0.75f, 0.25f}}, {material("trans_flat", {0.5f, 0.5f, 0, 1})});
  EXPECT_EQ(left.elems.size(), 2);
  EXPECT_EQ(dim.transElems.size(), 1);
  Frame frames[2];
  for (bool cached : {false, true})
  {
    RElemCache::setEnabled(cached);
    frames[cached] = draw_frame([&] {
      shadermesh_reset_state();
      left.render();
      // The quad spans y -0.5..0.5, so the two copies fill the upper and the lower part of the
      // right half.
      const TMatrix up = moved(0, 0.5f), down = moved(0, -0.5f);
      RElemCache::setWorldTm(up);
      right.render();
      RElemCache::setWorldTm(down);
      right.render();
      // With the cache on nothing has been drawn yet. Each queued item must have kept the matrix
      // that was current at its render call, or both copies would end up with this identity.
      RElemCache::setWorldTm(TMatrix::IDENT);
      dim.render(); // its element is in the second list: nothing drawn
      // This must stay inside the frame's callback, since the queued elements are drawn here.
      shadermesh_end_render();
    });
  }
  // Points are fractions of the picture with y downwards. Those at y 0.1 and 0.9 are clip-space
  // 0.8 and -0.8, where an unmoved quad would not reach, so each proves one of the two matrices.
  const struct
  {
    float x, y;
    uint32_t rgb;
  } points[] = {{0.25f, 0.25f, 0xFF0000}, {0.25f, 0.75f, 0x00FF00}, {0.75f, 0.1f, 0x0000FF}, {0.75f, 0.9f, 0x0000FF}};
  for (const auto &p : points)
    for (const Frame &f : frames)
      EXPECT_PRED2(near_rgb, f.at(p.x, p.y), p.rgb) << p.x << " " << p.y;
}

TEST_F(MeshDraw, InstancedCopiesReadTheirOwnMatrices)
{
  RElemCache::initInstancing();
  RElemCache::instancingEnabled = true;
  ShaderMesh &quad = mesh({{0, 0, 1, 1}}, {material("instanced", {1, 1, 0, 1})});
  // The quad itself lies in the upper right quadrant. A copy drawn without its matrix would land
  // there and colour the pixel that is expected to stay black.
  const TMatrix tms[3] = {moved(-1, 0), moved(-1, -1), moved(0, -1)}; // three quadrants, the fourth stays clear
  const Frame f = draw_frame([&] {
    shadermesh_reset_state();
    for (const TMatrix &tm : tms)
    {
      RElemCache::setWorldTm(tm);
      quad.render();
    }
    RElemCache::setWorldTm(TMatrix::IDENT);
    shadermesh_end_render();
  });
  EXPECT_PRED2(near_rgb, f.at(0.25f, 0.25f), 0xFFFF00u);
  EXPECT_PRED2(near_rgb, f.at(0.25f, 0.75f), 0xFFFF00u);
  EXPECT_PRED2(near_rgb, f.at(0.75f, 0.75f), 0xFFFF00u);
  EXPECT_PRED2(near_rgb, f.at(0.75f, 0.25f), 0x000000u);
}

TEST_F(MeshDraw, FirstListElementsMustMatchTheirBlocksStride)
{
  ShaderMaterial *flat = material("flat");
  Mesh m;
  for (int v = 0; v < 3; v++)
    m.vert.append(Point3(float(v), 0, 0));
  MeshFace face = {{0, 1, 2}, 0, 0, 0};
  m.face.append(face);
  ShaderMeshData data;
  // With positions only, a vertex is three floats, which is the 12 that the class "flat" expects
  // in the message below.
  data.buildFromMesh(m, &flat, 1, nullptr, false, true);
  data.elems[0].vertexData->stride = 16; // as a file of another layout would give
  ShaderMesh sm;
  EXPECT_THAT(mvu::fatal_text_of([&] { sm.build(data, "odd", nullptr); }),
    HasSubstr("Different vertex size in 'odd' (16) and in 'flat' (12)"));
  // In the second list the same mismatch is accepted.
  std::swap(static_cast<DynArray &>(data.elems), static_cast<DynArray &>(data.transElems));
  // The swap left the first list empty, so the face and pass counts checked here come from the
  // second list alone: one triangle, one pass.
  ShaderMesh trans;
  trans.build(data, "odd", nullptr);
  EXPECT_EQ(trans.transElems.size(), 1);
  EXPECT_EQ(trans.numFaces, 1);
  EXPECT_EQ(trans.maxPasses, 1);
}

// Runs the cache against a recording driver with a fixed description, so batches are counted from
// the text of the calls and do not depend on what the headless device can do.
class CacheBatches : public MeshDevice
{
protected:
  void SetUp() override
  {
    MeshDevice::SetUp();
    // The device's description is copied and then altered before the driver is installed and
    // instancing is initialised, so both start with the instancing flag and the limit of 256
    // vertex constants. The base SetUp has to run first, as it opens the device.
    drv.description = *Driver3d::get_driver_desc();
    drv.description.caps2 |= DDCAPS2_INSTANCING;
    drv.description.maxVsConsts = 256;
    drv.recordConstValues = false;
    set_shader_driver(&drv);
    set_shaders_use_state_blocks(true);
    RElemCache::initInstancing();
    RElemCache::setEnabled(true);
    // This switch is global and tests turn it off, so it is set afresh for each one.
    RElemCache::joinVertexBuffers = true;
  }

  // Draws the mesh once per matrix through the cache and answers the draw calls of the flush.
  std::vector<std::string> draws(ShaderMesh &m, int copies)
  {
    // Dropping earlier calls makes the result count this flush alone.
    drv.calls.clear();
    shadermesh_reset_state();
    std::vector<TMatrix> tms;
    // Each copy is shifted by a further 1/16, so no two matrices are equal.
    for (int i = 0; i < copies; i++)
      tms.push_back(moved(float(i) / 16, 0));
    for (const TMatrix &tm : tms)
    {
      RElemCache::setWorldTm(tm);
      m.render();
    }
    RElemCache::setWorldTm(TMatrix::IDENT);
    shadermesh_end_render();
    std::vector<std::string> out;
    for (const std::string &c : drv.calls)
      if (c.rfind("drawind", 0) == 0)
        out.push_back(c);
    return out;
  }
  // Looks at the calls recorded since the last clear. After draws() that is the whole flush, state
  // changes and constants included.
  bool called(const std::string &prefix) const
  {
    return std::any_of(drv.calls.begin(), drv.calls.end(), [&](const std::string &c) { return c.rfind(prefix, 0) == 0; });
  }

  RecordingShaderDriver drv;
};

TEST_F(CacheBatches, CopiesAreInstancedUpToTenAndTheRegisterLimit)
{
  ShaderMaterial *narrow = material("moved"), *wide = material("moved");
  // A range of 40 registers limits the copies by space instead of by the fixed ten: two need 140 +
  // 2 x 40 = 220 registers, which fits, so ten copies take five draws.
  ASSERT_TRUE(wide->setIntVariable(instancing_const_begin_vid, 100));
  ASSERT_TRUE(wide->setIntVariable(instancing_const_end_vid, 140));
  ShaderMesh &a = mesh({{0, 0, 1, 1}}, {narrow});
  ShaderMesh &b = mesh({{0, 0, 1, 1}}, {wide});
  ShaderMesh &flat = mesh({{0, 0, 1, 1}}, {material("flat")});
  const struct
  {
    const char *name;
    ShaderMesh *mesh;
    int copies;
    size_t draws;
  } cases[] = {
    {"ten", &a, 10, 1},
    {"eleven", &a, 11, 2},
    // Registers 140 + 3 x 40 would pass the 256 the device has: two a draw.
    {"wide range", &b, 10, 5},
    {"no instancing range", &flat, 10, 10},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> d = draws(*c.mesh, c.copies);
    EXPECT_EQ(d.size(), c.draws);
    // The arguments name four vertices and two triangles however many copies a draw covers;
    // instancing shows only in the number of calls.
    for (const std::string &call : d)
      EXPECT_EQ(call, "drawind 4 0 4 0 2");
  }
  draws(a, 10);
  // Ten copies with four registers each make the 40, written from register 24 on. The mesh is
  // drawn again just before because the loop's last case replaced the recorded calls.
  EXPECT_TRUE(called("set_vs_const 24 40")); // every instance's matrix behind the range
  RElemCache::instancingEnabled = false;
  EXPECT_EQ(draws(a, 10).size(), 10u);
  // TearDown does not restore this global switch, so the test must.
  RElemCache::instancingEnabled = true;
}

TEST_F(CacheBatches, NeighbouringElementsOfOneBlockAreJoined)
{
  ShaderMaterial *m = material("flat"), *other = material("flat", {0, 1, 0, 1});
  ShaderMesh &three = mesh({{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}}, {m, m, m});
  // The two elements that share a material are the first and the third. The other material's quad
  // lies between them in the block, so no single index range covers both and three draws remain.
  ShaderMesh &gap = mesh({{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}}, {m, other, m});
  // The build keeps one element per face material id even though all three ids name the same
  // material. The joining tested here is therefore done by the cache, not by the build.
  ASSERT_EQ(three.elems.size(), 3);
  // Three quads in one draw: 3 x 4 = 12 vertices and 3 x 2 = 6 triangles.
  EXPECT_EQ(draws(three, 1), (std::vector<std::string>{"drawind 4 0 12 0 6"}));
  EXPECT_EQ(draws(gap, 1).size(), 3u);
  RElemCache::joinVertexBuffers = false;
  EXPECT_EQ(draws(three, 1).size(), 3u);
  RElemCache::joinVertexBuffers = true;
}

TEST_F(CacheBatches, ItemsSortByStageFirst)
{
  ShaderMesh &red = mesh({{0, 0, 1, 1}}, {material("flat", {1, 0, 0, 1})});
  ShaderMesh &green = mesh({{0, 0, 1, 1}}, {material("flat", {0, 1, 0, 1})});
  // The colours are the only thing that tells the two draws apart, so constant values have to be
  // in the recorded text.
  drv.recordConstValues = true;
  drv.calls.clear();
  shadermesh_reset_state();
  // Red is queued first but with the higher stage, 5 against 2. An order by arrival would put it
  // first at the flush.
  shadermesh_set_pass(0, 5);
  red.render();
  shadermesh_set_pass(0, 2);
  green.render();
  // Both are only queued until the bracket ends, which draws them and empties the cache.
  EXPECT_EQ(RElemCache::itemsInUse(), 2);
  shadermesh_end_render();
  std::vector<std::string> colours;
  for (const std::string &c : drv.calls)
    if (c.rfind("set_ps_const 0 1", 0) == 0)
      colours.push_back(c);
  ASSERT_EQ(colours.size(), 2u);
  EXPECT_THAT(colours[0], HasSubstr(": 0 1 0 1")); // the lower stage first
  EXPECT_EQ(RElemCache::itemsInUse(), 0);
}

TEST_F(CacheBatches, SwitchesAndMatrixIds)
{
  const TMatrix tm = moved(1, 2);
  RElemCache::setWorldTm(tm);
  const int first = RElemCache::currentWorldTmKey();
  RElemCache::setWorldTm(tm);
  // Setting an equal matrix again still yields a new id: matrices are not compared, so equal ids
  // mean the same call. Only the identity has a fixed id, 0.
  EXPECT_NE(RElemCache::currentWorldTmKey(), first);
  RElemCache::setWorldTm(TMatrix::IDENT);
  EXPECT_EQ(RElemCache::currentWorldTmKey(), 0);

  ShaderMesh &m = mesh({{0, 0, 1, 1}}, {material("flat")});
  m.render();
  EXPECT_EQ(RElemCache::itemsInUse(), 1);
  RElemCache::registerConsole();
  ConsoleStrList names(string_allocator);
  console::get_command_list(names);
  // A count of exactly one catches a command that is missing as well as one registered twice.
  for (const char *cmd : {"relem_cache", "sort_trans", "vb_join", "inst", "inst_vis"})
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [&](const char *n) { return strcmp(n, cmd) == 0; }), 1) << cmd;
  // The list owns copies of the names, which have to be freed by hand.
  console_free_strings(names);
  EXPECT_TRUE(console::command("relem_cache off"));
  EXPECT_FALSE(RElemCache::isEnabled());
  EXPECT_THAT(mvu::fatal_text_of([] { RElemCache::addItem(); }), HasSubstr("cannot addItem - cache disabled!"));
  EXPECT_EQ(RElemCache::itemsInUse(), 1); // switching off keeps them
  EXPECT_TRUE(console::command("relem_cache on"));
  EXPECT_EQ(RElemCache::itemsInUse(), 0); // switching on discards them
  // Without an argument the command flips the switch, which SetUp had turned on; with one it sets
  // the given state.
  EXPECT_TRUE(console::command("vb_join"));
  EXPECT_FALSE(RElemCache::joinVertexBuffers);
  EXPECT_TRUE(console::command("vb_join 1"));
  EXPECT_TRUE(RElemCache::joinVertexBuffers);

  // With the cache off the world matrix goes to the driver at once.
  EXPECT_TRUE(RElemCache::setEnabled(false));
  RElemCache::setWorldTm(tm);
  TMatrix world;
  Driver3d::gettm43(Driver3d::TM_WORLD, world);
  EXPECT_EQ(world.col[3].y, 2.f);
  drv.calls.clear();
  // Ending the render still unbinds the shaders with the cache off. No draw follows, because the
  // one queued item was discarded when the cache was switched on again.
  shadermesh_end_render();
  EXPECT_TRUE(called("set_vertex_shader -1"));
  EXPECT_FALSE(called("drawind"));
}

TEST_F(CacheBatches, ADirectDrawInsideTheBracketIsUnboundAtItsEnd)
{
  ShaderElement *e = material("flat")->makeElem();
  for (bool cached : {true, false})
  {
    SCOPED_TRACE(cached ? "cache on" : "cache off");
    RElemCache::setEnabled(cached);
    shadermesh_reset_state();
    e->render(0, 3, -1, 1);
    // Cleared after the direct draw, so that an unbinding seen below can only come from the end of
    // the bracket.
    drv.calls.clear();
    shadermesh_end_render();
    EXPECT_TRUE(called("set_vertex_shader -1"));
    EXPECT_TRUE(called("set_pixel_shader -1"));
  }
  RElemCache::setEnabled(true);
  // A bracket that drew nothing has nothing to unbind.
  shadermesh_reset_state();
  drv.calls.clear();
  shadermesh_end_render();
  EXPECT_FALSE(called("set_vertex_shader -1"));
}

TEST_F(CacheBatches, TheFullScreenPassIsAShaderMeshDrawnInTheBracket)
{
  // The recording driver is already installed; changing its description here must still reach the
  // pass rendered below.
  drv.description.caps2 &= ~DDCAPS2_SEPARATE_ALPHA;
  for (bool cached : {true, false})
  {
    SCOPED_TRACE(cached ? "cache on" : "cache off");
    RElemCache::setEnabled(cached);
    PostFxRenderer pass;
    pass.init("flat");
    ASSERT_TRUE(pass.isReady());
    ASSERT_EQ(pass.mesh->elems.size(), 1);
    EXPECT_EQ(pass.mesh->elems[0].vertexData->getStride(), 12); // the position the class asks for, nothing more
    // Calls made while the pass was set up are dropped, so the order checked below is that of the
    // rendering alone.
    drv.calls.clear();
    pass.render();
    // Finds the first call with the prefix. The results are positions in one list, so comparing
    // them compares the order of the calls.
    const auto at = [&](const std::string &prefix) {
      return std::find_if(drv.calls.begin(), drv.calls.end(), [&](const std::string &c) { return c.rfind(prefix, 0) == 0; });
    };
    EXPECT_NE(at("drawind 4 0 4 0 2"), drv.calls.end()); // two triangles of four vertices
    EXPECT_LT(at("drawind"), at("set_vertex_shader -1"));
    EXPECT_LT(at("drawind"), at("set_pixel_shader -1"));
    EXPECT_TRUE(called("set_fog_mode 0"));
    EXPECT_FALSE(called("set_separate_alpha_blend")); // the device cannot blend alpha separately
  }
  RElemCache::setEnabled(true);
}

TEST_F(CacheBatches, ElementsOutsideThePassOrWithoutShadersAreSkipped)
{
  ShaderMaterial *one = material("flat"), *two = material("two_pass"), *none = material("uv");
  ShaderMesh &m = mesh({{0, 0, 1, 1}, {0, 0, 1, 1}}, {one, two});
  ShaderMesh &bare = mesh({{0, 0, 1, 1}}, {none});
  // The mesh takes the largest pass count among its elements, here that of the two-pass class.
  EXPECT_EQ(m.maxPasses, 2);
  // Pass 0 exists in both materials, pass 1 only in the second, and pass 2 in neither.
  const struct
  {
    int pass;
    size_t draws;
  } cases[] = {{0, 2}, {1, 1}, {2, 0}};
  for (bool cached : {true, false})
    for (const auto &c : cases)
    {
      SCOPED_TRACE(testing::Message() << "cached " << cached << " pass " << c.pass);
      RElemCache::setEnabled(cached);
      drv.calls.clear();
      shadermesh_reset_state();
      shadermesh_set_pass(c.pass, c.pass);
      m.render();
      bare.render(); // a class without dynamic variants draws nothing either way
      shadermesh_end_render();
      EXPECT_EQ(std::count_if(drv.calls.begin(), drv.calls.end(), [](const std::string &s) { return s.rfind("drawind", 0) == 0; }),
        long(c.draws));
    }
  RElemCache::setEnabled(true);
  ShaderMesh empty;
  // Without elements the answer is one pass, not zero.
  EXPECT_EQ(empty.calcMaxPasses(), 1);
}

TEST_F(CacheBatches, MaterialsMadeUniqueOncePerSourceOverBothLists)
{
  const TextureId tex = 7;
  ShaderMaterial *shared = material("flat", {1, 1, 1, 1}, tex), *plain = material("flat");
  ShaderMesh &m = mesh({{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}}, {shared, plain, shared});
  ShaderMesh &t = mesh({{0, 0, 1, 1}}, {material("trans_flat", {1, 1, 1, 1}, tex)});
  ASSERT_EQ(t.transElems.size(), 1);
  // The material is exchanged by hand with its counts kept in balance: the element gives up its
  // old reference and takes one on the shared material. The old material survives, as the
  // fixture's list still holds it.
  t.transElems[0].mat->delRef();
  t.transElems[0].mat = shared;
  shared->addRef();
  Tab<ShaderMaterial *> sources, copies;
  // The two lists carry the pairs of source and copy from one call to the next. The second call
  // finds the shared material among the sources and reuses its copy, so both meshes keep sharing
  // one material.
  ShaderMesh::makeMaterialsUnique(m.elems, tex, sources, copies);
  ShaderMesh::makeMaterialsUnique(t.transElems, tex, sources, copies);
  ASSERT_EQ(sources.size(), 1);
  ASSERT_EQ(copies.size(), 1);
  EXPECT_EQ(sources[0], shared);
  EXPECT_EQ(m.elems[0].mat, copies[0]);
  // A material that does not use the texture is left as it is.
  EXPECT_EQ(m.elems[1].mat, plain);
  EXPECT_EQ(m.elems[2].mat, copies[0]);
  EXPECT_EQ(t.transElems[0].mat, copies[0]);
  // Three elements use the copy, and each holds a reference; the list of copies holds none.
  EXPECT_EQ(copies[0]->getRefCount(), 3);
  // The shader element must be exchanged along with the material, or the draw would go on using
  // the source's one.
  EXPECT_EQ(m.elems[0].e, copies[0]->makeElem());
  // The second call reports false because the first left no use of the old texture.
  EXPECT_TRUE(m.replaceTexture(tex, 9));
  EXPECT_FALSE(m.replaceTexture(tex, 9));
}

TEST_F(CacheBatches, ChannelsAreFoundInTheShadersVertex)
{
  ShaderMesh &m = mesh({{0, 0, 1, 1}}, {material("uv")});
  // The vertex is three floats followed by two, so the second channel begins at 12 and the stride
  // is 12 + 8 = 20.
  const struct
  {
    int usage, index;
    bool found;
    int offset, type;
  } cases[] = {{0, 0, true, 0, CHANNEL_FLOAT3}, {3, 0, true, 12, CHANNEL_FLOAT2}, {1, 0, false, -1, -7}};
  for (const auto &c : cases)
  {
    // The odd start value -7 shows whether the type was written. For a missing channel it stays
    // untouched, while the stride is still filled in and the offset becomes -1.
    int stride = 0, offset = 0, type = -7;
    EXPECT_EQ(ShaderMesh::findChannel(m.elems[0], c.usage, c.index, stride, offset, type), c.found);
    EXPECT_EQ(stride, 20);
    EXPECT_EQ(offset, c.offset);
    EXPECT_EQ(type, c.type);
  }
}
