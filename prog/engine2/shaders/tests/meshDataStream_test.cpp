// The stream form of shader meshes: records read back as written, references taken and released,
// and every range checked against the vertex data it names.
#include <ioSys/mvu_memIo.h>
#include <shaders/mvu_globalVertexData.h>
#include <shaders/mvu_shaderMesh.h>
#include <testing/mvu_testing.h>

#include <shaderMeshWriter.h>
#include <vertexDataWriter.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using ::testing::HasSubstr;

namespace
{
// Two squares in one block (vertices 0..3 and 4..7) and a block of 70000 vertices with 32-bit indices.
std::vector<uint8_t> block_bytes(bool wide)
{
  VertexDataRecord r;
  r.channels = {{CHANNEL_FLOAT1, CHANNEL_USAGE_POSITION, 0}};
  r.stride = 4;
  // The large block needs more than 65536 vertices so that its top ones cannot be named by a
  // 16-bit index; the small one has just the eight that the two squares use.
  r.vertexCount = wide ? 70000 : 8;
  r.vertexBytes.assign(size_t(r.vertexCount) * 4, 0);
  r.faceCount = 4;
  const std::vector<uint32_t> indices = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
  // Both blocks share one index pattern. In the large one it is shifted by 69990, so the squares
  // use vertices 69990..69993 and 69994..69997, and the first index of the second square is 69994.
  for (uint32_t i : indices)
    if (wide)
      r.indices32.push_back(i + 69990);
    else
      r.indices16.push_back(uint16_t(i));
  return vertex_data_bytes(r);
}

class Context final : public IShaderMeshLoadContext
{
public:
  Context()
  {
    for (bool wide : {false, true})
    {
      const std::vector<uint8_t> bytes = block_bytes(wide);
      MemoryLoadStream s(bytes.data(), int(bytes.size()));
      blocks.push_back(std::make_unique<GlobalVertexDataSrc>());
      blocks.back()->load(s);
      blocks.back()->addRef(); // the context's own reference
    }
  }
  ~Context()
  {
    // The reference count owns the block, so the unique_ptr must let go of it without deleting.
    // delRef comes first because it still needs the pointer that release() clears.
    for (auto &b : blocks)
      b->delRef(), (void)b.release();
  }
  // Each material number resolves to null here, so the numbers 3, 4 and 5 used below also show
  // that a load accepts elements without a material.
  ShaderMaterial *getMaterial(int) override { return nullptr; }
  GlobalVertexDataSrc *getGlobVData(int i) override
  {
    // An unknown block number is answered with null, and it is left to the load to turn that into
    // the "no vertex data" error.
    return i >= 0 && size_t(i) < blocks.size() ? blocks[size_t(i)].get() : nullptr;
  }
  std::vector<std::unique_ptr<GlobalVertexDataSrc>> blocks;
};

void load(ShaderMeshData &data, Context &ctx, const ShaderMeshRecord &r)
{
  const std::vector<uint8_t> bytes = shader_mesh_data_bytes(r);
  MemoryLoadStream s(bytes.data(), int(bytes.size()));
  data.load(s, ctx);
}
} // namespace

TEST(ShaderMeshDataStream, RecordsReadBackAsWritten)
{
  Context ctx;
  ShaderMeshRecord r;
  // The values run material, vertex data block, ordinal, first vertex, vertex count, first index,
  // face count. The second element is thus the second square: vertices 4..7 and two faces from
  // index 6.
  r.elems = {{3, 0, 0, 0, 4, 0, 2}, {4, 0, 1, 4, 4, 6, 2}};
  r.transElems = {{5, 1, 0, 69990, 8, 0, 4}};
  {
    ShaderMeshData data;
    load(data, ctx, r);
    ASSERT_EQ(data.elems.size(), 2);
    ASSERT_EQ(data.transElems.size(), 1);
    const ShaderMeshData::Elem &e = data.elems[1];
    EXPECT_EQ(e.vertexData, ctx.blocks[0].get());
    EXPECT_EQ(e.vertexDataIndex, 0);
    EXPECT_EQ(e.vdOrderIndex, 1);
    EXPECT_EQ(e.startVertex, 4);
    EXPECT_EQ(e.numVertex, 4);
    EXPECT_EQ(e.startIndex, 6);
    EXPECT_EQ(e.numFace, 2);
    EXPECT_EQ(e.flags, 0);
    EXPECT_EQ(data.transElems[0].vertexData, ctx.blocks[1].get());
    // One reference from the context and one from each of the two elements.
    EXPECT_EQ(ctx.blocks[0]->getRefCount(), 3);

    // A second load replaces both lists and releases what they held.
    ShaderMeshRecord shorter;
    shorter.elems = {{0, 1, 0, 69990, 4, 0, 2}};
    load(data, ctx, shorter);
    EXPECT_EQ(data.elems.size(), 1);
    EXPECT_EQ(data.transElems.size(), 0);
    EXPECT_EQ(ctx.blocks[0]->getRefCount(), 1);
    EXPECT_EQ(ctx.blocks[1]->getRefCount(), 2);
  }
  // The end of the inner scope destroyed the data, which gave back its last reference and left the
  // context's.
  EXPECT_EQ(ctx.blocks[1]->getRefCount(), 1);
}

TEST(ShaderMeshDataStream, RangesOutsideTheVertexDataAreFatal)
{
  // Each case breaks one rule. Three faces from index 6 need indices up to 6 + 9 = 15 of 12, and
  // 0x40000000 faces times 3 does not fit a signed 32-bit int: wrapped, it would be negative and
  // pass a plain upper limit.
  const struct
  {
    const char *name;
    ShaderMeshRecord::Elem elem;
    const char *text;
  } cases[] = {
    {"no such block", {0, 7, 0, 0, 4, 0, 2}, "no vertex data 7"},
    {"vertices beyond the block", {0, 0, 0, 4, 5, 6, 2}, "vertices 4+5 of 8"},
    {"negative first vertex", {0, 0, 0, -1, 4, 0, 2}, "vertices -1+4"},
    {"negative vertex count", {0, 0, 0, 0, -4, 0, 2}, "vertices 0+-4"},
    {"faces beyond the indices", {0, 0, 0, 0, 8, 6, 3}, "faces 3 from index 6 of 12"},
    {"negative start index", {0, 0, 0, 0, 8, -3, 1}, "faces 1 from index -3"},
    {"negative face count", {0, 0, 0, 0, 8, 0, -1}, "faces -1"},
    {"huge face count", {0, 0, 0, 0, 8, 0, 0x40000000}, "faces 1073741824"},
    {"index outside the element's vertices", {0, 0, 0, 0, 4, 6, 1}, "index 4 outside vertices 0..3"},
    {"32-bit index outside", {0, 1, 0, 69990, 2, 3, 1}, "index 69992 outside vertices 69990..69991"},
    {"negative ordinal", {0, 0, -1, 0, 4, 0, 2}, "ordinal -1"},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    Context ctx;
    ShaderMeshData data;
    ShaderMeshRecord r;
    // The element goes into the second list, so these checks are shown to cover more than the
    // first one.
    r.transElems = {c.elem};
    EXPECT_THAT(mvu::fatal_text_of([&] { load(data, ctx, r); }), HasSubstr(std::string("invalid shader mesh: ") + c.text));
    // The data object is still alive here, so a reference kept by the failed load would show in
    // the count.
    EXPECT_EQ(ctx.blocks[0]->getRefCount(), 1); // nothing was taken
  }
}

TEST(ShaderMeshDataStream, FalseCountsEndInTheStreamsEnd)
{
  Context ctx;
  ShaderMeshData data;
  for (int32_t count : {-1, 0x7FFFFFFF, 3})
  {
    std::vector<uint8_t> bytes = shader_mesh_data_bytes({});
    // The first four bytes hold an element count. With nothing written behind it to match, even
    // the plausible 3 has to fail. The same data object is loaded each time, so it must stay
    // usable after a failure.
    memcpy(bytes.data(), &count, 4);
    MemoryLoadStream s(bytes.data(), int(bytes.size()));
    EXPECT_FALSE(mvu::fatal_text_of([&] { data.load(s, ctx); }).empty()) << count;
  }
}
