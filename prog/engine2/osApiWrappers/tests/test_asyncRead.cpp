#include "scratch.h"
#include <osApiWrappers/mvu_asyncRead.h>
#include <stdio.h>
#include <vector>
#include <win32/w32_file.h>

namespace
{
class AsyncReads : public ScratchTest
{
protected:
  void SetUp() override
  {
    ScratchTest::SetUp();
    FILE *f = fopen("stream.bin", "wb");
    for (int i = 0; i < 4096; i++)
      fputc((i * 7) & 0xFF, f);
    fclose(f);
  }
  void TearDown() override
  {
    for (int slot = 0; slot < 32; slot++)
      async_request_free(slot);
    ScratchTest::TearDown();
  }
  // Polls until the read completes (completions arrive only inside the poll's alertable wait).
  static int wait_for(int slot)
  {
    int bytes = -1;
    while (!async_poll(slot, &bytes))
    {
    }
    return bytes;
  }
};
} // namespace

TEST_F(AsyncReads, RequestSlotsAreTheLowestFree)
{
  for (int i = 0; i < 32; i++)
    EXPECT_EQ(async_request_alloc(), i);
  EXPECT_EQ(async_request_alloc(), -1);
  async_request_free(5);
  async_request_free(-1);
  async_request_free(32);
  EXPECT_EQ(async_request_alloc(), 5);
  EXPECT_EQ(async_request_alloc(), -1);
}

TEST_F(AsyncReads, ReadsCompleteWithTheirBytes)
{
  void *file = async_file_open("stream.bin", false);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(async_file_size(file), 4096u);
  int a = async_request_alloc(), b = async_request_alloc();
  std::vector<unsigned char> first(1000), second(200);
  ASSERT_TRUE(async_read(file, a, 100, first.data(), 1000));
  ASSERT_TRUE(async_read(file, b, 4000, second.data(), 200));
  EXPECT_EQ(wait_for(b), 96); // cut at the end of the file
  EXPECT_EQ(wait_for(a), 1000);
  EXPECT_EQ(first[0], (100 * 7) & 0xFF);
  EXPECT_EQ(first[999], (1099 * 7) & 0xFF);
  EXPECT_EQ(second[95], (4095 * 7) & 0xFF);
  EXPECT_TRUE(async_poll(a, nullptr)); // stays done until the slot is read again
  async_file_close(file);
}

TEST_F(AsyncReads, OnePollDeliversAFinishedRead)
{
  void *file = async_file_open("stream.bin", false);
  int slot = async_request_alloc();
  char data[16];
  ASSERT_TRUE(async_read(file, slot, 16, data, 16));
  // The stand-in's reads finish in the order issued: once a later read is done, ours is done too,
  // and its completion waits for this thread's next alertable wait.
  OVERLAPPED later{};
  char more[4];
  ASSERT_TRUE(ReadFileEx(file, more, 4, &later, [](DWORD, DWORD, OVERLAPPED *) {}));
  GetOverlappedResult(file, &later, nullptr, TRUE);
  int bytes = 0;
  EXPECT_TRUE(async_poll(slot, &bytes));
  EXPECT_EQ(bytes, 16);
  EXPECT_EQ((unsigned char)data[0], (16 * 7) & 0xFF);
  async_file_close(file);
}

TEST_F(AsyncReads, UnbufferedOpenReadsTheSame)
{
  void *file = async_file_open("STREAM.BIN", true);
  ASSERT_NE(file, nullptr);
  int slot = async_request_alloc();
  std::vector<unsigned char> data(4096);
  ASSERT_TRUE(async_read(file, slot, 0, data.data(), 4096));
  EXPECT_EQ(wait_for(slot), 4096);
  EXPECT_EQ(data[4095], (4095 * 7) & 0xFF);
  async_file_close(file);
}

TEST_F(AsyncReads, FailuresAreReported)
{
  EXPECT_EQ(async_file_open("missing.bin", false), nullptr);
  void *file = async_file_open("stream.bin", false);
  char buffer[16];
  EXPECT_FALSE(async_read(file, 3, 0, buffer, 16)); // never allocated
  EXPECT_FALSE(async_read(file, -1, 0, buffer, 16));
  EXPECT_FALSE(async_read(file, 40, 0, buffer, 16));
  int slot = async_request_alloc();
  EXPECT_FALSE(async_read(nullptr, slot, 0, buffer, 16)); // no file: the read cannot start
  EXPECT_FALSE(async_read(file, slot, 0, buffer, -1));
  EXPECT_FALSE(async_poll(slot, nullptr));
  ASSERT_TRUE(async_read(file, slot, 10000, buffer, 16)); // past the end: completes with nothing
  EXPECT_EQ(wait_for(slot), 0);
  EXPECT_FALSE(async_poll(-1, nullptr));
  async_file_close(file);
  async_file_close((void *)-1); // the invalid handle value is ignored
}

TEST(SectorSize, OfTheFoldersVolume)
{
  EXPECT_GT(get_sector_size("bare_name.bin"), 0); // the current volume
  EXPECT_GT(get_sector_size("./"), 0);
  EXPECT_EQ(get_sector_size("no/such/folder/file.bin"), 0);
}
