/*
 * Checks that the inflating stream delivers the original bytes and leaves its source exactly
 * behind the compressed data. Most tests deflate a repeatable pattern, some with a trailer
 * appended, and read it back through a ZlibLoadStream over a MemoryLoadStream. Input is taken from
 * the source in blocks that can reach past the compressed end, so the source's position is checked
 * as closely as the output. The rest cover short, cut and corrupt data and a stream dropped
 * midway.
 */
#include <ioSys/mvu_zlibIo.h>
#include <ioSys/mvu_memIo.h>
#include <ioSys/mvu_loadStall.h>
#include <testing/mvu_testing.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>
#include <string>
#include <vector>

using testing::HasSubstr;

namespace
{
// A fixed seed makes the same n give the same bytes on every run; the values stay within the 17
// letters 'a' to 'q'.
std::vector<uint8_t> pattern(int n)
{
  std::vector<uint8_t> v(n);
  uint32_t x = 7;
  for (int i = 0; i < n; i++)
  {
    x = x * 1103515245u + 12345u;
    v[i] = uint8_t((x >> 16) % 17 + 'a'); // compressible but not trivial
  }
  return v;
}

std::vector<uint8_t> deflate_bytes(const std::vector<uint8_t> &raw)
{
  // len goes in as the capacity and comes back as the compressed size, which the resize then
  // applies.
  uLongf len = compressBound(uLong(raw.size()));
  std::vector<uint8_t> out(len);
  EXPECT_EQ(compress2(out.data(), &len, raw.data(), uLong(raw.size()), 6), Z_OK);
  out.resize(len);
  return out;
}

// Compressed bytes followed by a trailer the source must still deliver afterwards.
std::vector<uint8_t> with_trailer(std::vector<uint8_t> z, const std::string &trailer)
{
  z.insert(z.end(), trailer.begin(), trailer.end());
  return z;
}

struct CountingStall : LoadStallCallback
{
  int points = 0;
  bool markPoint(const char *, int) override { return ++points, true; }
  void idle(int) override {}
};
} // namespace

TEST(ZlibLoadStream, ReadOfKnownSizeLeavesSourceBehindData)
{
  for (int n : {1, 1000, 300000}) // the last one needs several 64 KB refills
  {
    std::vector<uint8_t> raw = pattern(n);
    std::vector<uint8_t> src = with_trailer(deflate_bytes(raw), "TAIL");
    MemoryLoadStream mem(src.data(), int(src.size()));
    std::vector<uint8_t> out(n);
    {
      ZlibLoadStream z(mem);
      z.read(out.data(), n);
      EXPECT_TRUE(z.isEnded()) << n;
      EXPECT_EQ(z.tell(), -1);
    }
    EXPECT_EQ(out, raw) << n;
    // A refill can take the trailer as well; finish() seeks back over it, so the source stands at
    // the T of TAIL.
    EXPECT_EQ(mem.tell(), int(src.size()) - 4) << n;
    char tail[4];
    mem.read(tail, 4);
    EXPECT_EQ(std::string(tail, 4), "TAIL");
  }
}

TEST(ZlibLoadStream, TrailerSplitByTheInputBufferStillEndsTheStream)
{
  // Stored (level 0) data of 65527 bytes makes 65538 compressed bytes: the first 64 KB of input
  // ends inside the checksum trailer, right when the output is full.
  std::vector<uint8_t> raw = pattern(65527);
  uLongf len = compressBound(uLong(raw.size()));
  std::vector<uint8_t> z(len);
  ASSERT_EQ(compress2(z.data(), &len, raw.data(), uLong(raw.size()), 0), Z_OK);
  z.resize(len);
  // One stored block adds 5 bytes, the zlib header 2 and the checksum 4: 65527 + 11 = 65538, so
  // two checksum bytes remain for a second refill.
  ASSERT_EQ(z.size(), 65538u);
  std::vector<uint8_t> src = with_trailer(z, "TAIL");
  MemoryLoadStream mem(src.data(), int(src.size()));
  std::vector<uint8_t> out(raw.size());
  {
    ZlibLoadStream zs(mem);
    zs.read(out.data(), int(out.size()));
    EXPECT_TRUE(zs.isEnded());
  }
  EXPECT_EQ(out, raw);
  EXPECT_EQ(mem.tell(), 65538);
}

TEST(ZlibLoadStream, ReadUpToInflatesAndReportsCount)
{
  std::vector<uint8_t> raw = pattern(5000);
  std::vector<uint8_t> src = with_trailer(deflate_bytes(raw), "XY");
  MemoryLoadStream mem(src.data(), int(src.size()));
  ZlibLoadStream z(mem);
  std::vector<uint8_t> out(8000);
  EXPECT_EQ(z.readUpTo(out.data(), 3000), 3000);
  EXPECT_EQ(z.readUpTo(out.data() + 3000, 5000), 2000);
  // After the end the call returns before touching the buffer, so the bytes at the front survive
  // for the comparison below.
  EXPECT_EQ(z.readUpTo(out.data(), 10), 0);
  out.resize(5000);
  EXPECT_EQ(out, raw);
  EXPECT_EQ(mem.tell(), int(src.size()) - 2);
}

// A size larger than the compressed data holds (a false count in a file) is a read error; readUpTo
// takes what there is.
TEST(ZlibLoadStream, ShortDataIsAReadErrorAndReadUpToTakesWhatIsLeft)
{
  std::vector<uint8_t> raw = pattern(100);
  std::vector<uint8_t> src = deflate_bytes(raw);
  {
    MemoryLoadStream mem(src.data(), int(src.size()));
    ZlibLoadStream z(mem);
    std::vector<uint8_t> out(200);
    EXPECT_THAT(mvu::fatal_text_of([&] { z.read(out.data(), 200); }), HasSubstr("read error"));
  }
  MemoryLoadStream mem(src.data(), int(src.size()));
  ZlibLoadStream z(mem);
  // The filler shows that nothing is written behind the 100 inflated bytes.
  std::vector<uint8_t> out(200, 0xEE);
  EXPECT_EQ(z.readUpTo(out.data(), 200), 100);
  EXPECT_TRUE(std::equal(raw.begin(), raw.end(), out.begin()));
  EXPECT_EQ(out[150], 0xEE);
  EXPECT_EQ(mem.tell(), int(src.size()));
}

TEST(ZlibLoadStream, ExhaustedOrCorruptSourceIsFatal)
{
  std::vector<uint8_t> src = deflate_bytes(pattern(10000));
  src.resize(src.size() / 2);
  MemoryLoadStream cut(src.data(), int(src.size()));
  std::vector<uint8_t> out(10000);
  {
    ZlibLoadStream z(cut);
    // -5 is zlib's Z_BUF_ERROR: the source has nothing more to refill with, so inflate can make no
    // progress.
    EXPECT_THAT(mvu::fatal_text_of([&] { z.read(out.data(), 10000); }), HasSubstr("ioSys/zlibIo,80:\n    zlib error -5 in inflate"));
  }
  // 78 9C is a valid zlib header; the FF after it selects the reserved block type 3, which inflate
  // reports as Z_DATA_ERROR, -3.
  std::vector<uint8_t> junk = {0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  MemoryLoadStream bad(junk.data(), int(junk.size()));
  ZlibLoadStream z(bad);
  EXPECT_THAT(mvu::fatal_text_of([&] { z.read(out.data(), 10); }), HasSubstr("zlib error -3 in inflate"));
}

TEST(ZlibLoadStream, BlockInsideCompressedData)
{
  MemorySaveStream inner;
  inner.beginBlock();
  inner.writeInt(42);
  inner.writeInt(43);
  inner.endBlock();
  std::vector<uint8_t> src = deflate_bytes(inner.bytes());
  MemoryLoadStream mem(src.data(), int(src.size()));
  // Declared before z, because z keeps the pointer and must be destroyed first.
  CountingStall stall;
  ZlibLoadStream z(mem, &stall);
  EXPECT_EQ(z.beginBlock(), 8);
  EXPECT_EQ(z.readInt(), 42);
  EXPECT_EQ(z.readInt(), 43);
  EXPECT_GT(stall.points, 0);
}

TEST(ZlibLoadStream, AbandonedMidwayReleasesState)
{
  std::vector<uint8_t> src = deflate_bytes(pattern(100000));
  MemoryLoadStream mem(src.data(), int(src.size()));
  ZlibLoadStream z(mem);
  uint8_t b[16];
  z.read(b, 16);
  EXPECT_FALSE(z.isEnded());
} // destroyed started and not ended: ASan would report the leaked inflate state
