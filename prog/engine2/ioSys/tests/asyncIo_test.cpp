/*
 * Checks the asynchronous reader against files of known contents, both through the system cache
 * and with whole-sector reads. The helpers write a patterned file and return its bytes, so any
 * range read back can be compared with the same slice of memory. Other cases cover the ends of a
 * file, missing and empty files, and sizes an int cannot hold.
 */
#include <ioSys/mvu_asyncIo.h>
#include <ioSys/mvu_loadStall.h>
#include <testing/mvu_testing.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <vector>

using testing::HasSubstr;

namespace
{
// Counts what the stream reports; idle returns at once, so the stream polls without pause.
struct CountingStall : LoadStallCallback
{
  int points = 0, idles = 0, waitsAbove0 = 0;
  bool markPoint(const char *, int) override { return ++points, true; }
  void idle(int wait) override { idles++, waitsAbove0 += wait > 0; }
};

std::vector<uint8_t> write_pattern_file(const char *name, int n)
{
  std::vector<uint8_t> v(n);
  // Adding i >> 8 keeps the pattern from repeating every 256 bytes: byte 0 is 0 and byte 256 is 1.
  // Data taken one 512 or 4096 byte sector off therefore does not match.
  for (int i = 0; i < n; i++)
    v[i] = uint8_t(i * 7 + (i >> 8));
  FILE *f = fopen(name, "wb");
  fwrite(v.data(), 1, v.size(), f);
  fclose(f);
  return v;
}

std::vector<uint8_t> read_at(AsyncFileLoadStream &crd, int at, int n)
{
  std::vector<uint8_t> out(n);
  crd.seekAbsolute(at);
  crd.read(out.data(), n);
  return out;
}

std::vector<uint8_t> slice(const std::vector<uint8_t> &v, int at, int n) { return {v.begin() + at, v.begin() + at + n}; }
} // namespace

TEST(AsyncFileLoadStream, BufferSizeFollowsSectorSize)
{
  EXPECT_EQ(AsyncFileLoadStream::bufferSizeForSector(512), 65536);
  // 128 sectors of 2048 would be 262144 bytes, so the cap applies.
  EXPECT_EQ(AsyncFileLoadStream::bufferSizeForSector(2048), 131072);
  EXPECT_EQ(AsyncFileLoadStream::bufferSizeForSector(262144), 262144);
}

class AsyncModes : public testing::TestWithParam<int> // the sector size; 0 reads through the system cache
{};

INSTANTIATE_TEST_SUITE_P(SectorSizes, AsyncModes, testing::Values(0, 512, 4096));

TEST_P(AsyncModes, ReadsInEveryPatternMatchTheFile)
{
  const int n = 700000; // several buffers, not a multiple of any sector size
  std::vector<uint8_t> data = write_pattern_file("async_big.bin", n);
  CountingStall stall;
  AsyncFileLoadStream crd("async_big.bin", &stall, GetParam());
  ASSERT_TRUE(crd.isOpen());
  // A sector size of 0 leaves the stream's default buffer of 65536 in place.
  EXPECT_EQ(crd.bufferSize(), GetParam() ? AsyncFileLoadStream::bufferSizeForSector(GetParam()) : 65536);
  EXPECT_EQ(crd.fileSize(), n);
  EXPECT_EQ(read_at(crd, 0, 10), slice(data, 0, 10));
  EXPECT_EQ(read_at(crd, 10, 5), slice(data, 10, 5)); // from the buffer
  // With 512-byte sectors the fetch starts at 512 and spans 300488 bytes: four full buffers, then
  // a tail of 38344 that becomes the new window.
  EXPECT_EQ(read_at(crd, 1000, 300000), slice(data, 1000, 300000)); // larger than the buffer
  EXPECT_EQ(read_at(crd, 20, 100), slice(data, 20, 100)); // the early window must not be stale
  // With 512-byte sectors this starts at 699392 and requests 1024 bytes, of which the file has
  // only 608, so the short read at the end must be accepted.
  EXPECT_EQ(read_at(crd, n - 100, 100), slice(data, n - 100, 100));
  EXPECT_EQ(read_at(crd, 65530, 20), slice(data, 65530, 20)); // across a buffer edge
  EXPECT_EQ(crd.tell(), 65550);
  EXPECT_GT(stall.points, 0);
  EXPECT_GT(stall.idles, 0);
  if (GetParam())
  {
    EXPECT_EQ(stall.waitsAbove0, 0); // unbuffered reads never sleep between polls
  }
}

TEST(AsyncFileLoadStream, SystemVolumeOpensWithItsSectorSize)
{
  std::vector<uint8_t> data = write_pattern_file("async_sys.bin", 5000);
  // This constructor looks up the sector size itself, and the null callback selects the current
  // global one.
  AsyncFileLoadStream crd("async_sys.bin", nullptr);
  ASSERT_TRUE(crd.isOpen());
  EXPECT_EQ(read_at(crd, 4000, 1000), slice(data, 4000, 1000));
}

TEST(AsyncFileLoadStream, EndsAndSeeks)
{
  std::vector<uint8_t> data = write_pattern_file("async_small.bin", 1000);
  AsyncFileLoadStream crd("async_small.bin", nullptr);
  ASSERT_TRUE(crd.isOpen());
  std::vector<uint8_t> out(200);
  crd.seekAbsolute(900);
  EXPECT_EQ(crd.readUpTo(out.data(), 200), 100);
  EXPECT_EQ(slice(out, 0, 100), slice(data, 900, 100));
  EXPECT_EQ(crd.readUpTo(out.data(), 1), 0);
  // The position just past the last byte is a valid target; 1001 is the first that is refused.
  crd.seekAbsolute(1000);
  EXPECT_THAT(mvu::fatal_text_of([&] { crd.seekAbsolute(1001); }),
    HasSubstr("exception: LoadException(\"seek out of range\",file.pos)"));
  crd.seekAbsolute(999);
  // The range check comes before any movement, so the position is still 999 and the next line can
  // repeat the same failure.
  EXPECT_THAT(mvu::fatal_text_of([&] { crd.read(out.data(), 2); }), HasSubstr("ioSys/asyncIo,"));
  EXPECT_THAT(mvu::fatal_text_of([&] { crd.read(out.data(), 2); }), HasSubstr("exception: LoadException(\"eof\",file.pos)"));
}

TEST(AsyncFileLoadStream, EmptyOrMissingFileHasNoHandle)
{
  fclose(fopen("async_empty.bin", "wb"));
  for (const char *name : {"async_empty.bin", "async_missing.bin"})
  {
    AsyncFileLoadStream crd(name, nullptr);
    EXPECT_FALSE(crd.isOpen()) << name;
    uint8_t b;
    EXPECT_EQ(crd.readUpTo(&b, 1), 0);
    // The size stays 0 without a handle, so the range check reports the end of the file before a
    // handle or buffer is touched.
    EXPECT_THAT(mvu::fatal_text_of([&] { crd.read(&b, 1); }), HasSubstr("\"eof\""));
  }
}

TEST(AsyncFileLoadStream, FileOfTwoGigabytesOrMoreIsRefused)
{
  fclose(fopen("async_huge.bin", "wb"));
  // The low 32 bits of this size are 19, so a size narrowed to int before the check would pass as
  // a tiny file.
  std::filesystem::resize_file("async_huge.bin", (4ll << 30) + 19); // sparse
  EXPECT_THAT(mvu::fatal_text_of([] { AsyncFileLoadStream crd("async_huge.bin", nullptr); }),
    HasSubstr("exception: LoadException(\"file of 2 GiB or more\",0)"));
  // The constructor closes its handle before it fails, so the file can be deleted even on a system
  // that refuses to delete open files.
  std::filesystem::remove("async_huge.bin");
}
