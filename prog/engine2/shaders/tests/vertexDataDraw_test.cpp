// Vertex data on the headless device: a quad through a declaration of every channel type and
// register read back by its pixels, the index width chosen by the vertex count, copies, binding,
// the stall points of a long load and the cache that shares a source.
#include "vertexDataFixture.h"

#include <3d/mvu_drv3dBuffers.h>
#include <ioSys/mvu_loadStall.h>
#include <ioSys/mvu_memIo.h>

#include <string.h>
#include <string>

using ::testing::HasSubstr;

namespace
{
// A FLOAT2 position reaches the shader as (x, y, 0, 1), so the corners below are clip coordinates
// as they stand.
const ShaderChannel POSITION = {CHANNEL_FLOAT2, CHANNEL_USAGE_POSITION, 0};

// Four corners covering the screen, each followed by the same value of the tested channel.
VertexDataRecord screen_quad(const ShaderChannel &channel, const float value[4], int firstVertex = 0)
{
  // The first firstVertex vertices are filler that repeats corner 0, and no index names them. They
  // only push the four real corners to higher vertex numbers, so one helper serves both index
  // widths.
  VertexDataRecord r;
  r.channels = {POSITION, channel};
  const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
  for (int v = 0; v < firstVertex + 4; v++)
  {
    const float *p = corners[v < firstVertex ? 0 : v - firstVertex];
    append_channel_value(r.vertexBytes, CHANNEL_FLOAT2, p[0], p[1]);
    append_channel_value(r.vertexBytes, channel.type, value[0], value[1], value[2], value[3]);
  }
  // The count must be set before the index loop, because hasIndex32Section() decides from the
  // record which list is filled. With firstVertex 65533 the count is 65537 and the last index
  // 65536, which a uint16_t can't hold.
  r.vertexCount = firstVertex + 4;
  // Both channels are packed without padding, so the division is exact: four vertices of FLOAT2
  // and D3DCOLOR take 48 bytes, a stride of 12.
  r.stride = int(r.vertexBytes.size()) / r.vertexCount;
  r.faceCount = 2;
  r.elementCount = 1;
  // The triangles share the edge between corners 1 and 2, top left to bottom right. Their winding
  // doesn't matter, as draw() turns culling off.
  const int quad[6] = {0, 1, 2, 2, 1, 3};
  for (int i : quad)
    if (r.hasIndex32Section())
      r.indices32.push_back(uint32_t(firstVertex + i));
    else
      r.indices16.push_back(uint16_t(firstVertex + i));
  return r;
}

// The stream reads straight from the local byte vector, which therefore has to outlive the load
// call.
void load_src(GlobalVertexDataSrc &src, const VertexDataRecord &r)
{
  const std::vector<uint8_t> bytes = vertex_data_bytes(r);
  MemoryLoadStream stream(bytes.data(), int(bytes.size()));
  src.load(stream);
}

// A block of vertices without bytes: only its index data matters.
void bare_src(GlobalVertexDataSrc &src, int vertexCount, std::vector<uint16_t> i16)
{
  src.numVerts = vertexCount;
  // An empty index list gives zero faces. Tests that want a face without matching 16-bit indices
  // set numFaces themselves afterwards.
  src.numFaces = int(i16.size()) / 3;
  src.iData.insert(0, i16.data(), int(i16.size()));
  // Sixteen bytes whatever the vertex count, because the driver refuses to make an empty vertex
  // buffer. Their values are not looked at.
  src.vData.insert(0, nullptr, 16);
}

// T must match the width the buffer was made with: a four-byte T goes through lock32, anything
// else through the 16-bit lock.
template <class T>
std::vector<T> index_contents(Ibuffer *ib)
{
  T *p = nullptr;
  bool locked;
  if constexpr (sizeof(T) == 4)
    locked = ib->lock32(0, 0, &p, VBLOCK_READONLY);
  else
    locked = ib->lock(0, 0, &p, VBLOCK_READONLY);
  EXPECT_TRUE(locked) << Driver3d::get_last_error();
  // The size is in bytes, so the number of indices depends on T: 12 bytes are six 16-bit indices
  // or three 32-bit ones. The copy is made before unlock, after which p may no longer be read.
  std::vector<T> out(p, p + ib->ressize() / int(sizeof(T)));
  ib->unlock();
  return out;
}

// Returns the raw bytes of the whole buffer, so a test can compare them with the source's vData
// without knowing the channels.
std::vector<uint8_t> vertex_contents(Vbuffer *vb)
{
  void *p = nullptr;
  EXPECT_TRUE(vb->lock(0, 0, &p, VBLOCK_READONLY)) << Driver3d::get_last_error();
  std::vector<uint8_t> out(static_cast<uint8_t *>(p), static_cast<uint8_t *>(p) + vb->ressize());
  vb->unlock();
  return out;
}

// Records the name given at each stall point and drops the line number, so a test can check how
// many points were reached and from where without depending on line positions.
class CountingStall final : public LoadStallCallback
{
public:
  std::vector<std::string> points;
  bool markPoint(const char *file, int) override
  {
    points.push_back(file);
    return true;
  }
  void idle(int) override {}
};
} // namespace

// Adds a pixel shader and a draw-and-read helper to the headless device. The shader is made anew
// for each test, since the fixture releases the driver after each one and a handle doesn't outlive
// it.
class VertexDataDraw : public VertexDataDevice
{
protected:
  void SetUp() override
  {
    // The base class opens the driver, so this has to come before the shader is created.
    VertexDataDevice::SetUp();
    ps = pass_through_pixel_shader();
    ASSERT_GE(ps, 0) << Driver3d::get_last_error();
  }

  // Draws the quad with oD0 = channel value x scale + bias and returns the pixel at the centre
  // and at two other points of the screen.
  std::vector<uint32_t> draw(GlobalVertexData &data, const char *dcl, float scale, float bias, int vertices = 4)
  {
    // Register v1 receives the tested channel under the usage named by dcl, and mad puts v1 x c0 +
    // c1 into the diffuse colour. The pixel shader passes that colour on, so a channel read from
    // the wrong place or in the wrong format shows up as a wrong pixel.
    std::string text = std::string("vs_1_1\ndcl_position v0\n") + dcl + " v1\nmov oPos, v0\nmad oD0, v1, c0, c1\n";
    const int vs = vertex_shader(text.c_str());
    EXPECT_GE(vs, 0) << Driver3d::get_last_error();
    // Two registers of four floats: c0 holds the scale and c1 the bias, the same in each
    // component.
    const float consts[8] = {scale, scale, scale, scale, bias, bias, bias, bias};
    EXPECT_TRUE(Driver3d::beginscene());
    Driver3d::clearview(Driver3d::CLEAR_TARGET | Driver3d::CLEAR_ZBUFFER, E3DCOLOR(0, 0, 0, 0), 1.f, 0);
    // Culling and the depth test are off so that neither the winding nor the depth of the quad can
    // hide it.
    Driver3d::set_cull(D3DCULL_NONE);
    Driver3d::set_z_enable(false);
    Driver3d::set_vertex_shader(vs);
    Driver3d::set_pixel_shader(ps);
    Driver3d::set_vs_const(0, consts, 2);
    data.bind(false);
    // The vertex count has to cover the highest index used. The 32-bit test therefore passes all
    // 65537 vertices rather than the default four.
    EXPECT_TRUE(Driver3d::drawind(Driver3d::PRIM_TRILIST, 0, vertices, 0, 2)) << Driver3d::get_last_error();
    EXPECT_TRUE(Driver3d::endscene());
    int w = 0, h = 0;
    // The pixels are read only after the scene has ended, when the draw call has been submitted in
    // full.
    const std::vector<uint32_t> px = read_back(w, h);
    Driver3d::delete_vertex_shader(vs);
    // The pixels are at one half, one quarter and three quarters of both width and height, so all
    // three lie along the diagonal that the two triangles share.
    return {px[size_t(h / 2) * w + w / 2], px[size_t(h / 4) * w + w / 4], px[size_t(3 * h / 4) * w + 3 * w / 4]};
  }

  int ps = -1;
};

TEST_F(VertexDataDraw, EveryChannelTypeAndRegisterReachesTheShader)
{
  // Scale and bias bring each type into 0..1, and components a type lacks arrive as 0 for y and z.
  // SHORT2 (-100, 200) with 1/400 and 0.5 gives 0.25, 1 and 0.5, thus 40FF80. SHORT4 (100, -200,
  // 300) gives 0.75, 0 and 1.25, and the last is clamped to 1, thus BF00FF. UBYTE4 arrives as
  // 0..255 and needs a scale, while D3DCOLOR arrives already divided by 255. The dcl text must
  // name the same usage and index as the channel.
  const struct
  {
    ShaderChannel channel;
    const char *dcl;
    float value[4];
    float scale, bias;
    uint32_t rgb;
  } cases[] = {
    {{CHANNEL_FLOAT1, CHANNEL_USAGE_TEXCOORD, 0}, "dcl_texcoord0", {0.25f}, 1, 0, 0x400000},
    {{CHANNEL_FLOAT2, CHANNEL_USAGE_TEXCOORD, 3}, "dcl_texcoord3", {0.25f, 0.5f}, 1, 0, 0x408000},
    {{CHANNEL_FLOAT3, CHANNEL_USAGE_NORMAL, 0}, "dcl_normal0", {0.25f, 0.5f, 0.75f}, 1, 0, 0x4080BF},
    {{CHANNEL_FLOAT4, CHANNEL_USAGE_POSITION, 1}, "dcl_position1", {0.75f, 0.5f, 0.25f, 1}, 1, 0, 0xBF8040},
    // Given as r, g, b, a and stored as the bytes B, G, R, A.
    {{CHANNEL_D3DCOLOR, CHANNEL_USAGE_VCOLOR, 0}, "dcl_color0", {0x40, 0x80, 0xC0, 0xFF}, 1, 0, 0x4080C0},
    {{CHANNEL_D3DCOLOR, CHANNEL_USAGE_VCOLOR, 1}, "dcl_color1", {0xC0, 0x20, 0x60, 0xFF}, 1, 0, 0xC02060},
    {{CHANNEL_UBYTE4, CHANNEL_USAGE_TEXCOORD, 7}, "dcl_texcoord7", {10, 20, 30, 40}, 1 / 40.f, 0, 0x4080BF},
    {{CHANNEL_SHORT2, CHANNEL_USAGE_NORMAL, 1}, "dcl_normal1", {-100, 200}, 1 / 400.f, 0.5f, 0x40FF80},
    {{CHANNEL_SHORT4, CHANNEL_USAGE_TEXCOORD, 5}, "dcl_texcoord5", {100, -200, 300, 400}, 1 / 400.f, 0.5f, 0xBF00FF},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.dcl);
    GlobalVertexDataSrc src;
    load_src(src, screen_quad(c.channel, c.value));
    GlobalVertexData data;
    data.create(src, nullptr, false);
    // The FLOAT2 position takes the first 8 bytes, so a FLOAT4 channel makes 24.
    EXPECT_EQ(data.getStride(), 8 + get_channel_type_size(c.channel.type));
    for (uint32_t px : draw(data, c.dcl, c.scale, c.bias))
      EXPECT_TRUE(near_rgb(px, c.rgb)) << std::hex << px << " for " << c.rgb;
  }
}

TEST_F(VertexDataDraw, ThirtyTwoBitIndicesReachPastTheSixteenBitRange)
{
  // With 65533 filler vertices the corners become vertices 65533 to 65536. The last index, 65536,
  // would wrap to 0 in 16 bits and pick a filler vertex instead of the top right corner.
  const float color[4] = {0x20, 0xC0, 0x40, 0xFF};
  GlobalVertexDataSrc src;
  load_src(src, screen_quad({CHANNEL_D3DCOLOR, CHANNEL_USAGE_VCOLOR, 0}, color, 65533));
  ASSERT_EQ(src.numVerts, 65537);
  ASSERT_EQ(src.iData32.size(), 6);
  GlobalVertexData data;
  data.create(src, nullptr, false);
  EXPECT_EQ(data.getIB()->getFlags() & VBCF_INDEX32, VBCF_INDEX32);
  for (uint32_t px : draw(data, "dcl_color0", 1, 0, src.numVerts))
    EXPECT_TRUE(near_rgb(px, 0x20C040)) << std::hex << px;
}

TEST_F(VertexDataDraw, IndexWidthFollowsTheVertexCount)
{
  {
    GlobalVertexDataSrc src;
    // 65536 vertices are the most that 16-bit indices can address, as the highest index is then
    // 65535.
    bare_src(src, 65536, {0, 65535, 3});
    GlobalVertexData data;
    // Blocks whose buffers are locked for reading in these tests are created with true as the last
    // argument, and those that are only drawn with false.
    data.create(src, nullptr, true);
    EXPECT_EQ(data.getIB()->getFlags() & VBCF_INDEX32, 0);
    EXPECT_EQ(index_contents<uint16_t>(data.getIB()), (std::vector<uint16_t>{0, 65535, 3}));
  }
  {
    GlobalVertexDataSrc src;
    // One vertex more switches the width, although the three indices themselves would still fit 16
    // bits: the vertex count decides, not the index values.
    bare_src(src, 65537, {0, 65535, 3});
    GlobalVertexData data;
    data.create(src, nullptr, true);
    EXPECT_EQ(data.getIB()->getFlags() & VBCF_INDEX32, VBCF_INDEX32);
    EXPECT_EQ(index_contents<uint32_t>(data.getIB()), (std::vector<uint32_t>{0, 65535, 3}));
    EXPECT_EQ(src.iData.size(), 0); // widened in the source
    EXPECT_EQ(src.iData32.size(), 3);
  }
  {
    GlobalVertexDataSrc src;
    bare_src(src, 65537, {});
    // A face is claimed while both index arrays are empty, so there is nothing to widen and
    // creation must stop with an error.
    src.numFaces = 1;
    GlobalVertexData data;
    EXPECT_THAT(mvu::fatal_text_of([&] { data.create(src, nullptr, false); }), HasSubstr("iData32 is empty"));
  }
  {
    // Indices a builder already made 32-bit stay 32-bit in a smaller block.
    GlobalVertexDataSrc src;
    bare_src(src, 300, {});
    // The temporary vector lives until the end of this statement, long enough for insert to read
    // its three values.
    src.iData32.insert(0, std::vector<uint32_t>{1, 2, 299}.data(), 3);
    src.numFaces = 1;
    GlobalVertexData data;
    data.create(src, nullptr, true);
    EXPECT_EQ(index_contents<uint32_t>(data.getIB()), (std::vector<uint32_t>{1, 2, 299}));
  }
}

TEST_F(VertexDataDraw, BlockWithoutFacesHasNoIndexBuffer)
{
  GlobalVertexDataSrc src;
  // No indices means zero faces, and creation then leaves the index buffer null while still making
  // the vertex buffer.
  bare_src(src, 4, {});
  GlobalVertexData data;
  data.create(src, nullptr, false);
  EXPECT_NE(data.getVB(), nullptr);
  EXPECT_EQ(data.getIB(), nullptr);
  // Binding needs an index buffer, so a block without faces can be created and copied but not
  // bound.
  EXPECT_THAT(mvu::fatal_text_of([&] { data.bind(false); }), HasSubstr("NULL in setind"));
}

TEST_F(VertexDataDraw, DriverRefusalsAreFatal)
{
  GlobalVertexDataSrc src; // no vertex bytes: the driver makes no buffer of them
  GlobalVertexData data;
  // Only the fixed prefix is compared, because the rest of the message is the driver's own text.
  EXPECT_THAT(mvu::fatal_text_of([&] { data.create(src, nullptr, false); }), HasSubstr("Driver3d error:\n"));
}

TEST_F(VertexDataDraw, CopiesKeepContentsAndIndexWidth)
{
  const float color[4] = {1, 2, 3, 4};
  // A firstVertex of 0 gives 4 vertices and 16-bit indices, and 65533 gives 65537 vertices and
  // 32-bit ones.
  const struct
  {
    const char *name;
    int firstVertex;
    bool faces;
  } cases[] = {{"16-bit", 0, true}, {"32-bit", 65533, true}, {"no faces", 0, false}};
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    GlobalVertexDataSrc src;
    load_src(src, screen_quad({CHANNEL_D3DCOLOR, CHANNEL_USAGE_VCOLOR, 0}, color, c.firstVertex));
    // The six loaded indices stay in the source, so this case shows that the face count alone is
    // enough to leave out the index buffer.
    if (!c.faces)
      src.numFaces = 0;
    GlobalVertexData data;
    data.create(src, nullptr, true);
    GlobalVertexData *copy = data.makeCopy();
    // A copy starts without references and belongs to the caller, which is why the test can delete
    // it directly at the end of the loop.
    EXPECT_EQ(copy->getRefCount(), 0);
    EXPECT_EQ(copy->getVDeclIndex(), data.getVDeclIndex());
    EXPECT_EQ(copy->getInstancingVDeclIndex(), data.getInstancingVDeclIndex());
    // The buffers must be different objects, or the comparison of contents below would prove
    // nothing.
    EXPECT_NE(copy->getVB(), data.getVB());
    EXPECT_EQ(vertex_contents(copy->getVB()), std::vector<uint8_t>(src.vData.begin(), src.vData.end()));
    if (!c.faces)
      EXPECT_EQ(copy->getIB(), nullptr);
    else if (c.firstVertex)
    {
      EXPECT_EQ(copy->getIB()->getFlags() & VBCF_INDEX32, VBCF_INDEX32);
      EXPECT_EQ(index_contents<uint32_t>(copy->getIB()), index_contents<uint32_t>(data.getIB()));
    }
    else
      EXPECT_EQ(index_contents<uint16_t>(copy->getIB()), index_contents<uint16_t>(data.getIB()));
    delete copy;
  }
}

TEST_F(VertexDataDraw, BindingSetsTheDeclarationAskedFor)
{
  const float color[4] = {1, 2, 3, 4};
  GlobalVertexDataSrc src;
  load_src(src, screen_quad({CHANNEL_D3DCOLOR, CHANNEL_USAGE_VCOLOR, 0}, color));
  GlobalVertexData data;
  data.create(src, nullptr, false);
  IDirect3DDevice9 *d = Driver3d::get_device();
  // Both declarations come from the one create call above, and bind picks between them. The vertex
  // stream is the same either way.
  for (bool instancing : {false, true})
  {
    data.bind(instancing);
    IDirect3DVertexDeclaration9 *decl = nullptr;
    ASSERT_EQ(d->GetVertexDeclaration(&decl), D3D_OK);
    D3DVERTEXELEMENT9 elements[8];
    UINT count = 8;
    decl->GetDeclaration(elements, &count);
    // GetVertexDeclaration adds a reference, as GetStreamSource does below. Both are given back so
    // the device can be released cleanly at the end of the test.
    decl->Release();
    // The count includes the end element: position, colour and end make 3, and the per-instance
    // index makes 4.
    EXPECT_EQ(count, instancing ? 4u : 3u);
    IDirect3DVertexBuffer9 *vb = nullptr;
    UINT offset = 0, stride = 0;
    d->GetStreamSource(0, &vb, &offset, &stride);
    EXPECT_EQ(stride, 12u);
    if (vb)
      vb->Release();
  }
}

TEST_F(VertexDataDraw, LongCreationNotifiesTheStallCallback)
{
  const float color[4] = {1, 2, 3, 4};
  GlobalVertexDataSrc src;
  load_src(src, screen_quad({CHANNEL_D3DCOLOR, CHANNEL_USAGE_VCOLOR, 0}, color));
  CountingStall stall;
  GlobalVertexData data;
  // This block has faces, so both a vertex and an index buffer are made, with two stall points
  // each.
  data.create(src, &stall, false);
  EXPECT_EQ(stall.points.size(), 4u); // before each buffer's creation and its filling
  for (const std::string &p : stall.points)
    EXPECT_EQ(p, "shaders/globVertexData");
}

TEST_F(VertexDataDraw, CacheSharesASourceNotEqualContents)
{
  const float color[4] = {1, 2, 3, 4};
  const VertexDataRecord r = screen_quad({CHANNEL_D3DCOLOR, CHANNEL_USAGE_VCOLOR, 0}, color);
  // Two sources with equal bytes at different addresses: the cache must tell them apart by the
  // source object and not by what it holds.
  GlobalVertexDataSrc a, b;
  load_src(a, r);
  load_src(b, r);
  GlobalVertexDataCache cache;
  GlobalVertexData *first = cache.getOrCreate(&a);
  EXPECT_EQ(cache.getOrCreate(&a), first);
  GlobalVertexData *second = cache.getOrCreate(&b);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->getVDeclIndex(), first->getVDeclIndex()); // one declaration for both
  // One plain and one instancing declaration, shared by both blocks because their channels are the
  // same. The exact count relies on the fixture emptying the table after the previous test.
  EXPECT_EQ(get_vdecl_table_size(), 2);
  EXPECT_EQ(first->getRefCount(), 0); // the cache holds no reference
  // The cache keeps no reference of its own, so the test takes and drops one on each block to give
  // them up.
  for (GlobalVertexData *d : {first, second})
  {
    d->addRef();
    d->delRef();
  }
}
