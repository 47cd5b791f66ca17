// The stream form of shared vertex data: round trips through the writer, where the 32-bit index
// section is read, and bad streams ending in their fatal errors before they cost memory.
#include <ioSys/mvu_memIo.h>
#include <shaders/mvu_globalVertexData.h>
#include <testing/mvu_peakAlloc.h>
#include <testing/mvu_testing.h>
#include <vertexDataWriter.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using ::testing::HasSubstr;

namespace
{
// FLOAT3 and D3DCOLOR take 12 + 4 = 16 bytes, the stride that quad() writes.
const std::vector<ShaderChannel> POS_COLOR = {{CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0},
  {CHANNEL_D3DCOLOR, CHANNEL_USAGE_VCOLOR, 0}};

// The bad-stream test patches this record's stream at fixed offsets. A change to the number of
// vertices, indices or channels moves those offsets and changes the numbers in the expected
// messages.
VertexDataRecord quad()
{
  VertexDataRecord r;
  r.channels = POS_COLOR;
  r.vertexCount = 4;
  r.faceCount = 2;
  r.stride = 16;
  r.elementCount = 3;
  r.indices16 = {0, 1, 2, 2, 1, 3};
  for (int v = 0; v < 4; v++)
  {
    append_channel_value(r.vertexBytes, CHANNEL_FLOAT3, float(v), -1, 0.5f);
    append_channel_value(r.vertexBytes, CHANNEL_D3DCOLOR, 10, 20, 30, float(v));
  }
  return r;
}

// Vertices of no bytes: a large vertex count in a small stream.
VertexDataRecord bare(int vertexCount, std::vector<uint16_t> i16, std::vector<uint32_t> i32)
{
  // The vertex bytes and channels stay empty, so a block of 65537 vertices costs only a few bytes
  // and the index rules can be tested on their own.
  VertexDataRecord r;
  r.vertexCount = vertexCount;
  r.faceCount = 1;
  r.indices16 = std::move(i16);
  r.indices32 = std::move(i32);
  return r;
}

// Passing endPos tells the caller how far the loader read, which shows whether it stopped at the
// end of its own data.
void load(GlobalVertexDataSrc &src, const std::vector<uint8_t> &bytes, int *endPos = nullptr)
{
  MemoryLoadStream stream(bytes.data(), int(bytes.size()));
  src.load(stream);
  if (endPos)
    *endPos = stream.tell();
}

void expect_equal(const GlobalVertexDataSrc &src, const VertexDataRecord &r)
{
  EXPECT_EQ(std::vector<uint8_t>(src.vData.begin(), src.vData.end()), r.vertexBytes);
  EXPECT_EQ(std::vector<uint16_t>(src.iData.begin(), src.iData.end()), r.indices16);
  EXPECT_EQ(std::vector<uint32_t>(src.iData32.begin(), src.iData32.end()), r.indices32);
  EXPECT_EQ(src.numVerts, r.vertexCount);
  EXPECT_EQ(src.numFaces, r.faceCount);
  EXPECT_EQ(src.stride, r.stride);
  EXPECT_EQ(src.numElems, r.elementCount);
  // The channel counts must agree before the loop, which indexes both lists with the same i.
  ASSERT_EQ(src.channels.size(), int(r.channels.size()));
  for (int i = 0; i < src.channels.size(); i++)
    EXPECT_EQ(memcmp(&src.channels[i], &r.channels[i], sizeof(ShaderChannel)), 0) << i;
}

// Overwrites four bytes in place, so at + 4 must not pass the end. memcpy is used because the
// offset need not be aligned for an int.
void put_int(std::vector<uint8_t> &bytes, size_t at, int32_t v) { memcpy(&bytes[at], &v, 4); }
} // namespace

TEST(VertexDataStream, RoundTrips)
{
  // The counts 65536 and 65537 lie on both sides of the 16-bit limit, with highest indices 65535
  // and 65536. When there are 65537 vertices and no 16-bit indices, the stream ends with a 32-bit
  // index count, which is written even when it is 0.
  const struct
  {
    const char *name;
    VertexDataRecord record;
  } cases[] = {
    {"empty", VertexDataRecord{}},
    {"quad", quad()},
    {"65536 vertices, 16-bit", bare(65536, {0, 65535, 7}, {})},
    {"65537 vertices, 32-bit section", bare(65537, {}, {0, 65535, 65536})},
    {"65537 vertices, 16-bit indices and no section", bare(65537, {1, 2, 3}, {})},
    {"65537 vertices, an empty section", bare(65537, {}, {})},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = vertex_data_bytes(c.record);
    bytes.insert(bytes.end(), {9, 9, 9, 9}); // what follows in a file stays unread
    GlobalVertexDataSrc src;
    int end = 0;
    load(src, bytes, &end);
    // The loader must stop right before the four extra bytes, since other data may follow in the
    // same stream.
    EXPECT_EQ(end, int(bytes.size()) - 4);
    expect_equal(src, c.record);
    EXPECT_EQ(src.getRefCount(), 0);
  }
}

TEST(VertexDataStream, LoadReplacesEveryArray)
{
  GlobalVertexDataSrc src;
  // The first load fills the 32-bit array and the second stream has no such section. If load
  // didn't empty that array, the old indices 1, 2 and 3 would survive and expect_equal would find
  // them.
  load(src, vertex_data_bytes(bare(65537, {}, {1, 2, 3})));
  ASSERT_EQ(src.iData32.size(), 3);
  const VertexDataRecord q = quad();
  load(src, vertex_data_bytes(q));
  expect_equal(src, q);
}

TEST(VertexDataStream, WideningKeepsEveryIndex)
{
  GlobalVertexDataSrc src;
  // 65535 and 40000 are above 32767, so widening through a signed type would show: 40000 would
  // turn into -25536 before it became 32-bit.
  load(src, vertex_data_bytes(bare(65537, {0, 65535, 40000}, {})));
  src.widenIndices();
  EXPECT_EQ(src.iData.size(), 0);
  // The null pointer shows that the 16-bit storage is given back and not merely counted as empty.
  EXPECT_EQ(src.iData.data, nullptr);
  EXPECT_EQ(std::vector<uint32_t>(src.iData32.begin(), src.iData32.end()), (std::vector<uint32_t>{0, 65535, 40000}));
}

TEST(VertexDataStream, BadStreamsAreFatal)
{
  // Field offsets of quad()'s stream: 4 + 64 vertex bytes, 4 + 12 index bytes, then the counts.
  const size_t VBYTES = 0, ICOUNT = 68, VCOUNT = 84, FCOUNT = 88, STRIDE = 92, ECOUNT = 96, CCOUNT = 100,
               FIRST_INDEX = 72, CHANNEL0 = 104;
  // Each case damages one field and names the check that must catch it. An index count of
  // 0x40000000 needs 2^31 bytes, too many for an int, while 0x3FFFFFFF needs 2^31 - 2 and fails
  // only when the stream runs out. Five vertices of 16 bytes need 80 of the 64 bytes, and four of
  // 17 need 68. Making the first channel FLOAT4 gives 16 + 4 = 20 bytes in a stride of 16. The
  // lambdas can use the offsets without capturing them because these are compile-time constants.
  const struct
  {
    const char *name;
    std::function<void(std::vector<uint8_t> &)> damage;
    const char *text;
  } cases[] = {
    {"cut in the vertex bytes", [](std::vector<uint8_t> &b) { b.resize(30); }, "read error"},
    {"cut in the channels", [](std::vector<uint8_t> &b) { b.resize(b.size() - 2); }, "read error"},
    {"cut before the counts", [](std::vector<uint8_t> &b) { b.resize(VCOUNT + 2); }, "read error"},
    {"negative vertex bytes", [](std::vector<uint8_t> &b) { put_int(b, VBYTES, -1); },
      "invalid vertex data: vertex byte count -1"},
    {"vertex bytes past the end", [](std::vector<uint8_t> &b) { put_int(b, VBYTES, 0x7FFFFFFF); }, "read error"},
    {"negative index count", [](std::vector<uint8_t> &b) { put_int(b, ICOUNT, -6); },
      "invalid vertex data: 16-bit index count -6"},
    {"index bytes beyond an int", [](std::vector<uint8_t> &b) { put_int(b, ICOUNT, 0x40000000); },
      "invalid vertex data: 16-bit index count 1073741824"},
    {"index count past the end", [](std::vector<uint8_t> &b) { put_int(b, ICOUNT, 0x3FFFFFFF); }, "read error"},
    {"negative channel count", [](std::vector<uint8_t> &b) { put_int(b, CCOUNT, -1); },
      "invalid vertex data: channel count -1"},
    {"channel bytes beyond an int", [](std::vector<uint8_t> &b) { put_int(b, CCOUNT, 0x7FFFFFFF); },
      "invalid vertex data: channel count 2147483647"},
    {"negative vertex count", [](std::vector<uint8_t> &b) { put_int(b, VCOUNT, -4); },
      "invalid vertex data: counts -4 vertices, 2 faces, 3 elements, stride 16"},
    {"negative face count", [](std::vector<uint8_t> &b) { put_int(b, FCOUNT, -1); },
      "invalid vertex data: counts 4 vertices, -1 faces"},
    {"negative element count", [](std::vector<uint8_t> &b) { put_int(b, ECOUNT, -1); },
      "invalid vertex data: counts 4 vertices, 2 faces, -1 elements"},
    {"more vertices than bytes", [](std::vector<uint8_t> &b) { put_int(b, VCOUNT, 5); },
      "invalid vertex data: 5 vertices of 16 bytes in 64 vertex bytes"},
    {"a stride past the bytes", [](std::vector<uint8_t> &b) { put_int(b, STRIDE, 17); },
      "invalid vertex data: 4 vertices of 17 bytes in 64 vertex bytes"},
    {"channels wider than the stride", [](std::vector<uint8_t> &b) { put_int(b, CHANNEL0, CHANNEL_FLOAT4); },
      "invalid vertex data: channels of 20 bytes in a stride of 16"},
    {"an index past the vertices", [](std::vector<uint8_t> &b) { put_int(b, FIRST_INDEX, 4); },
      "invalid vertex data: index 4 beyond 4 vertices"},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    // The stream is built anew for each case, so damage never adds up.
    std::vector<uint8_t> bytes = vertex_data_bytes(quad());
    c.damage(bytes);
    // Measuring starts after the test's own bytes exist, so the peak belongs to the load.
    mvu::PeakAllocScope peak(main_allocator);
    GlobalVertexDataSrc src;
    EXPECT_THAT(mvu::fatal_text_of([&] { load(src, bytes); }), HasSubstr(c.text));
    // The vertex byte count 0x7FFFFFFF claims almost 2 GB. Staying under 1 MiB means the loader
    // can't reserve the claimed size before it has found the bytes.
    EXPECT_LT(peak.largest, size_t(1) << 20); // a false count costs no more than the stream holds
  }
}

TEST(VertexDataStream, BadThirtyTwoBitSectionsAreFatal)
{
  // With 65537 vertices the valid indices are 0 to 65536, so 65537 is the first one out of range.
  const struct
  {
    const char *name;
    std::vector<uint8_t> bytes;
    const char *text;
  } cases[] = {
    {"index past the vertices", vertex_data_bytes(bare(65537, {}, {65537})),
      "invalid vertex data: index 65537 beyond 65537 vertices"},
    {"negative count", [] {
       std::vector<uint8_t> b = vertex_data_bytes(bare(65537, {}, {}));
       // An empty section is just its count, the last four bytes of the stream. This case makes
       // the count negative, and the next one cuts it off.
       put_int(b, b.size() - 4, -2);
       return b;
     }(), "invalid vertex data: 32-bit index count -2"},
    {"missing section", [] {
       std::vector<uint8_t> b = vertex_data_bytes(bare(65537, {}, {}));
       b.resize(b.size() - 4);
       return b;
     }(), "read error"},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    GlobalVertexDataSrc src;
    EXPECT_THAT(mvu::fatal_text_of([&] { load(src, c.bytes); }), HasSubstr(c.text));
  }
}
