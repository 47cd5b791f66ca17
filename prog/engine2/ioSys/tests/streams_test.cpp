/*
 * Runs the save and load streams against byte layouts worked out by hand, so that the block
 * format, the positions and the fatal texts are pinned down together. Save streams build bytes
 * with nested blocks, and load streams walk such layouts through beginBlock, reads and endBlock.
 * Failures are caught as text by fatal_text_of, after which several tests go on using the same
 * stream. Many of those expectations include the unit and line number of the failure, so they have
 * to follow any change to the reported location.
 */
#include <ioSys/mvu_genIo.h>
#include <ioSys/mvu_memIo.h>
#include <ioSys/mvu_fileIo.h>
#include <ioSys/mvu_asyncIo.h>
#include <ioSys/mvu_zlibIo.h>
#include <functional>
#include <testing/mvu_peakAlloc.h>
#include <testing/mvu_testing.h>
#include <memory/mvu_mem.h>
#include <algorithm>
#include <osApiWrappers/mvu_basePath.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <vector>

using testing::HasSubstr;

// Relative names resolve against the test's scratch folder.
[[maybe_unused]] static const bool base_path_added = add_base_path("");

namespace
{
// Builds the little-endian form by shifting an unsigned copy, so negative values have defined bits
// and the host's byte order does not matter: 12 becomes 0C 00 00 00.
std::vector<uint8_t> le32(int32_t v)
{
  uint32_t u = uint32_t(v);
  return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}

std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts)
{
  std::vector<uint8_t> out;
  for (auto &p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}
} // namespace

TEST(SaveBlocks, LengthsInFrontOfContent)
{
  MemorySaveStream cwr;
  const char ten[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
  cwr.beginBlock();
  cwr.write(ten, 10);
  cwr.endBlock();
  cwr.beginTaggedBlock(0x31474154); // "TAG1"
  cwr.write(ten, 10);
  cwr.endBlock();
  EXPECT_EQ(cwr.blockDepth(), 0);
  std::vector<uint8_t> tenBytes(ten, ten + 10);
  // The length counts everything after itself, so the four tag bytes are included: 4 + 10 = 14 for
  // the tagged block against 10 for the plain one.
  EXPECT_EQ(cwr.bytes(), cat({le32(10), tenBytes, le32(14), {'T', 'A', 'G', '1'}, tenBytes}));
}

TEST(SaveBlocks, NestedOuterLengthCoversInner)
{
  MemorySaveStream cwr;
  cwr.beginBlock();
  cwr.writeInt(7);
  cwr.beginBlock();
  cwr.writeInt(8);
  EXPECT_EQ(cwr.blockDepth(), 2);
  cwr.endBlock();
  cwr.endBlock();
  // The outer length is 4 for the 7, 4 for the inner header and 4 for the 8, giving 12.
  EXPECT_EQ(cwr.bytes(), cat({le32(12), le32(7), le32(4), le32(8)}));
  EXPECT_THAT(mvu::fatal_text_of([&] { cwr.endBlock(); }), HasSubstr("ioSys/baseIo,38:\n    exception: SaveException(\"block not begun\", tell())"));
}

TEST(LoadBlocks, NestedLengthsRemainingAndEndBlock)
{
  // The outer 20 bytes are the tag, the inner header, the ints 1 and 2 of the inner block and the
  // int 3; 99 lies outside at offset 24.
  std::vector<uint8_t> data = cat({le32(20), le32(0x41424344), le32(8), le32(1), le32(2), le32(3), le32(99)});
  MemoryLoadStream crd(data.data(), int(data.size()));
  EXPECT_EQ(crd.beginTaggedBlock(), 0x41424344);
  EXPECT_EQ(crd.blockLength(), 20);
  EXPECT_EQ(crd.blockRemaining(), 16);
  EXPECT_EQ(crd.beginBlock(), 8);
  EXPECT_EQ(crd.blockRemaining(), 8);
  EXPECT_EQ(crd.blockDepth(), 2);
  EXPECT_EQ(crd.readInt(), 1);
  crd.endBlock(); // skips the unread int
  // The inner content starts at 12 and is 8 long, so its end is 20 although only one int was read.
  EXPECT_EQ(crd.tell(), 20);
  EXPECT_EQ(crd.blockRemaining(), 4);
  crd.endBlock();
  EXPECT_EQ(crd.tell(), 24);
  EXPECT_EQ(crd.readInt(), 99);
}

TEST(LoadBlocks, Errors)
{
  std::vector<uint8_t> bad = {0xFF, 0xFF, 0xFF, 0xFF};
  MemoryLoadStream crd(bad.data(), 4);
  EXPECT_THAT(mvu::fatal_text_of([&] { crd.beginBlock(); }), HasSubstr("ioSys/baseIo,68:\n    exception: LoadException(\"bad block header\",tell())"));
  crd.seekAbsolute(0);
  EXPECT_THAT(mvu::fatal_text_of([&] { crd.beginTaggedBlock(); }), HasSubstr("ioSys/baseIo,85:\n    exception: LoadException(\"bad block header\", tell())"));
  // Neither failed begin may leave a block open; otherwise endBlock and the two queries would find
  // one and not fail.
  EXPECT_THAT(mvu::fatal_text_of([&] { crd.endBlock(); }), HasSubstr("ioSys/baseIo,99:\n    exception: LoadException(\"endBlock without beginBlock\", tell())"));
  EXPECT_THAT(mvu::fatal_text_of([&] { crd.blockLength(); }), HasSubstr("ioSys/baseIo,109:\n    exception: LoadException(\"block not begun\", tell())"));
  EXPECT_THAT(mvu::fatal_text_of([&] { crd.blockRemaining(); }), HasSubstr("ioSys/baseIo,117:\n    exception: LoadException(\"block not begun\", tell())"));
}

TEST(LoadBlocks, HugeLengthEndsInTheStreamsSeekError)
{
  std::vector<uint8_t> data = cat({le32(0x7FFFFFFF), le32(1)});
  MemoryLoadStream crd(data.data(), int(data.size()));
  EXPECT_EQ(crd.beginBlock(), 0x7FFFFFFF);
  // The block would end at 4 + 0x7FFFFFFF, which does not fit a signed 32-bit int, so the
  // remaining count has to come out right without that sum overflowing.
  EXPECT_EQ(crd.blockRemaining(), 0x7FFFFFFF);
  crd.readInt();
  EXPECT_EQ(crd.blockRemaining(), 0x7FFFFFFB);
  // beginBlock accepts the length without comparing it with the eight bytes present; the skip to
  // the block's end is what fails.
  EXPECT_THAT(mvu::fatal_text_of([&] { crd.endBlock(); }), HasSubstr("seek ofs out of range"));
}

TEST(LoadBlocks, DeepNestingGrowsTheStack)
{
  MemorySaveStream cwr;
  for (int i = 0; i < 50; i++)
    cwr.beginBlock();
  for (int i = 0; i < 50; i++)
    cwr.endBlock();
  MemoryLoadStream crd(cwr.bytes().data(), int(cwr.bytes().size()));
  // Block i holds only the headers of the blocks inside it: 49 * 4 = 196 bytes for the first and 0
  // for the last.
  for (int i = 0; i < 50; i++)
    EXPECT_EQ(crd.beginBlock(), 4 * (49 - i));
  EXPECT_EQ(crd.blockDepth(), 50);
  for (int i = 0; i < 50; i++)
    crd.endBlock();
  EXPECT_EQ(crd.tell(), 200);
}

TEST(MemoryLoadStream, ReadsAndRangeErrors)
{
  const uint8_t ten[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  MemoryLoadStream crd(ten, 10);
  uint8_t out[10];
  crd.read(out, 10);
  EXPECT_EQ(out[9], 9);
  EXPECT_THAT(mvu::fatal_text_of([&] { crd.read(out, 1); }), HasSubstr("ioSys/memIo,232:\n    exception: LoadException(\"read error\",tell())"));
  crd.seekAbsolute(8);
  // Only two bytes lie behind offset 8, so the count is cut to 2, and the next call at the end
  // gives 0 instead of failing.
  EXPECT_EQ(crd.readUpTo(out, 4), 2);
  EXPECT_EQ(crd.readUpTo(out, 4), 0);
  crd.seekAbsolute(10);
  EXPECT_THAT(mvu::fatal_text_of([&] { crd.seekAbsolute(11); }), HasSubstr("ioSys/memIo,253:\n    exception: LoadException(\"seek ofs out of range\",this->tell())"));
  EXPECT_THAT(mvu::fatal_text_of([&] { crd.seekAbsolute(-1); }), HasSubstr("seek ofs out of range"));
  EXPECT_THAT(mvu::fatal_text_of([&] { crd.seekRelative(1); }), HasSubstr("ioSys/memIo,259:"));
  crd.seekRelative(-10);
  EXPECT_EQ(crd.tell(), 0);
}

TEST(MemoryLoadStream, ResizeKeepsPrefixAndCutsPosition)
{
  const uint8_t ten[10] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  MemoryLoadStream crd(ten, 10);
  crd.seekAbsolute(8);
  crd.resize(4);
  EXPECT_EQ(crd.size(), 4);
  // The position 8 no longer exists in four bytes and is pulled back to the new end.
  EXPECT_EQ(crd.tell(), 4);
  crd.seekAbsolute(0);
  uint8_t out[4];
  crd.read(out, 4);
  EXPECT_EQ(out[3], 13);
  crd.resize(0);
  EXPECT_EQ(crd.data(), nullptr);
  EXPECT_EQ(crd.readUpTo(out, 4), 0);
}

// A write after a seek lands over the bytes there and appends whatever reaches past the end. Size
// hints make room only: no bytes, no position, no seekable length.
TEST(MemorySaveStream, WritesOverAndPastTheEnd)
{
  MemorySaveStream cwr;
  const uint8_t six[6] = {1, 2, 3, 4, 5, 6}, four[4] = {7, 8, 9, 10};
  cwr.expectMore(-1);
  cwr.write(six, 6);
  cwr.seekAbsolute(1);
  cwr.expectMore(1000);
  EXPECT_EQ(cwr.tell(), 1);
  EXPECT_EQ(cwr.bytes().size(), 6u);
  cwr.write(four, 2); // inside
  EXPECT_EQ(cwr.tell(), 3);
  cwr.seekAbsolute(4);
  cwr.write(four, 4); // two over, two appended
  EXPECT_EQ(cwr.tell(), 8);
  cwr.seekFromEnd(0);
  cwr.write(six, 1);
  cwr.write(six, 0);
  // After the first six bytes, offset 1 gets 7, 8, offset 4 gets 7 to 10, which grows the size
  // from 6 to 8, and the last write adds a 1.
  EXPECT_EQ(cwr.bytes(), (std::vector<uint8_t>{1, 7, 8, 4, 7, 8, 9, 10, 1}));
  EXPECT_THAT(mvu::fatal_text_of([&] { cwr.seekAbsolute(10); }), HasSubstr("seek error"));
}

TEST(FileStreams, RoundTripAndMissingFile)
{
  {
    // The inner scope destroys the writer, and so closes the file, before the reader opens it.
    NamedFileSaveStream cwr("stream_rt.bin");
    ASSERT_NE(cwr.fileHandle(), nullptr);
    cwr.beginBlock();
    cwr.writeInt(-5);
    cwr.writeReal(1.5f);
    cwr.endBlock();
  }
  {
    NamedFileLoadStream crd("stream_rt.bin");
    ASSERT_NE(crd.fileHandle(), nullptr);
    EXPECT_EQ(crd.beginBlock(), 8);
    EXPECT_EQ(crd.readInt(), -5);
    EXPECT_EQ(crd.readReal(), 1.5f);
    crd.endBlock();
    uint8_t b;
    EXPECT_EQ(crd.readUpTo(&b, 1), 0);
    EXPECT_THAT(mvu::fatal_text_of([&] { crd.read(&b, 1); }), HasSubstr("ioSys/fileIo,49:\n    exception: LoadException(\"read error\", tell())"));
  }
  NamedFileLoadStream missing("no_such_file.bin");
  EXPECT_EQ(missing.fileHandle(), nullptr);
  uint8_t b;
  EXPECT_EQ(missing.readUpTo(&b, 1), 0);
  EXPECT_THAT(mvu::fatal_text_of([&] { missing.read(&b, 1); }), HasSubstr("ioSys/fileIo,48:\n    exception: LoadException(\"file not open\",0)"));
  EXPECT_THAT(mvu::fatal_text_of([&] { missing.tell(); }), HasSubstr("ioSys/fileIo,61:"));
  FileSaveStream noFile;
  EXPECT_THAT(mvu::fatal_text_of([&] { noFile.write(&b, 1); }), HasSubstr("ioSys/fileIo,12:\n    exception: SaveException(\"file not open\",0)"));
}

// A size from data that the stream cannot deliver ends in the stream's end, not in a block of that size.
TEST(ReadInPieces, FalseSizeEndsAtTheStreamNotInMemory)
{
  std::vector<uint8_t> data(200000);
  for (size_t i = 0; i < data.size(); i++)
    data[i] = uint8_t(i * 13);
  struct Case
  {
    // size is what the caller claims and streamBytes what the stream really holds; the last two
    // cases claim almost 2 GB.
    int size, streamBytes;
    bool fails;
  } cases[] = {{0, 0, false}, {1, 1, false}, {200000, 200000, false}, {0x7FFFFFF0, 4, true}, {0x7FFFFFF0, 200000, true}};
  for (const Case &c : cases)
  {
    MemoryLoadStream stream(data.data(), c.streamBytes);
    uint8_t *bytes = nullptr;
    mvu::PeakAllocScope peak(main_allocator);
    if (c.fails)
      EXPECT_THAT(mvu::fatal_text_of([&] { read_in_pieces(stream, c.size, main_allocator, bytes); }), HasSubstr("read error"));
    else
    {
      ASSERT_TRUE(read_in_pieces(stream, c.size, main_allocator, bytes));
      EXPECT_TRUE(std::equal(data.begin(), data.begin() + c.size, bytes)) << c.size;
      EXPECT_EQ(stream.tell(), c.size);
    }
    // The bound follows the delivered bytes, not the claimed size: 65536 for the 4-byte stream and
    // 400000 for the 200000-byte one.
    EXPECT_LE(peak.largest, size_t(2 * c.streamBytes > 65536 ? 2 * c.streamBytes : 65536)) << c.size;
    main_allocator->free(bytes);
  }
}

// Every stream failure names its source unit as "module/unit,line:", never a path of the build machine.
TEST(StreamFatalTexts, LocationsAreSourceUnits)
{
  const uint8_t few[3] = {1, 2, 3};
  const uint8_t badBlock[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  uint8_t *pieces = nullptr; // the caller's also when the read fails
  std::vector<std::function<void()>> failures = {
    [&] {
      MemoryLoadStream s(few, 3);
      s.readInt();
    },
    [&] {
      MemoryLoadStream s(badBlock, 4);
      s.beginBlock();
    },
    [&] {
      MemoryLoadStream s(few, 3);
      s.endBlock();
    },
    [&] {
      MemoryLoadStream s(few, 3);
      read_in_pieces(s, 100, main_allocator, pieces);
    },
    [] {
      FileLoadStream s(nullptr);
      s.readInt();
    },
    [] {
      FileSaveStream s(nullptr);
      s.writeInt(1);
    },
    [&] {
      // As a zlib header the bytes 1 and 2 make 0x0102 = 258, which is not a multiple of 31, so
      // inflate refuses them.
      MemoryLoadStream source(few, 3);
      ZlibLoadStream s(source);
      uint8_t b[8];
      s.read(b, 8);
    },
    [] {
      AsyncFileLoadStream s("no_such_async.bin", nullptr);
      s.readInt();
    },
  };
  // The whole text has to match: names joined by slashes, a comma, a decimal line, a colon, and
  // the message indented on the next line.
  const testing::Matcher<std::string> form = testing::MatchesRegex("[A-Za-z0-9_]+(/[A-Za-z0-9_]+)*,[0-9]+:\n    .*");
  for (size_t i = 0; i < failures.size(); i++)
  {
    std::string text = mvu::fatal_text_of(failures[i]);
    std::string location = text.substr(0, text.find(':'));
    EXPECT_THAT(text, form) << i;
    EXPECT_THAT(location, testing::StartsWith("ioSys/")) << i;
    EXPECT_THAT(location, testing::Not(testing::HasSubstr("."))) << i;
  }
  main_allocator->free(pieces);
}
