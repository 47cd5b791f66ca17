/*
 * Exercises overlapped reads end to end: starting them, waiting for the result, and having the
 * completion routine delivered. The fixture writes a 1000-byte file whose byte at offset i is i &
 * 0xFF, so data can be checked by its offset. Where a test blocks in GetOverlappedResult first,
 * the read has finished but its routine is still queued, so a following alertable wait can deliver
 * it even with a timeout of 0.
 */
#include <cstring>
#include "scratch.h"
#include <vector>
#include <win32/w32_file.h>
#include <win32/w32_sync.h>

namespace
{
struct Completion
{
  // Must stay the first member, since on_complete gets only this address and casts it back to the
  // whole record.
  OVERLAPPED overlapped{};
  int runs = 0;
  // The error starts at a value other than ERROR_SUCCESS, so a routine that never ran cannot pass
  // for a successful read.
  DWORD error = 0xFFFF, bytes = 0;
};

void on_complete(DWORD error, DWORD bytes, OVERLAPPED *overlapped)
{
  Completion *c = reinterpret_cast<Completion *>(overlapped); // overlapped is its first member
  c->runs++;
  c->error = error;
  c->bytes = bytes;
}

class Win32AsyncRead : public ScratchTest
{
protected:
  void SetUp() override
  {
    // Goes first because it changes into the test's own folder; the relative name below would
    // otherwise land in the folder shared by tests running side by side.
    ScratchTest::SetUp();
    FILE *f = fopen("async.bin", "wb");
    for (int i = 0; i < 1000; i++)
      fputc(i & 0xFF, f);
    fclose(f);
  }
};
} // namespace

TEST_F(Win32AsyncRead, CompletionRunsOnlyInAnAlertableWaitOfTheIssuer)
{
  HANDLE file = CreateFileA("ASYNC.BIN", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
    FILE_FLAG_OVERLAPPED | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileSize(file, nullptr), 1000u);

  Completion c;
  // Only 1000 - 990 = 10 bytes remain, so the 64-byte request ends short yet succeeds; the first
  // byte read is 990 & 0xFF = 222.
  c.overlapped.Offset = 990;
  char buffer[64];
  ASSERT_TRUE(ReadFileEx(file, buffer, sizeof(buffer), &c.overlapped, on_complete));
  DWORD bytes = 0;
  EXPECT_TRUE(GetOverlappedResult(file, &c.overlapped, &bytes, TRUE)); // finished, not yet delivered
  EXPECT_EQ(bytes, 10u);
  EXPECT_EQ(c.runs, 0);
  EXPECT_EQ(SleepEx(0, FALSE), 0u);
  EXPECT_EQ(c.runs, 0);
  EXPECT_EQ(SleepEx(0, TRUE), WAIT_IO_COMPLETION);
  EXPECT_EQ(c.runs, 1);
  EXPECT_EQ(c.error, ERROR_SUCCESS);
  EXPECT_EQ(c.bytes, 10u);
  EXPECT_EQ((unsigned char)buffer[0], 990 & 0xFF);
  EXPECT_EQ(SleepEx(0, TRUE), 0u);
  CloseHandle(file);
}

TEST_F(Win32AsyncRead, AlertableEventWaitDeliversCompletionsFirst)
{
  HANDLE file = CreateFileA("async.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  // Auto-reset and already signalled, so event and completion are both ready. The first wait must
  // leave the event untouched, or the second would time out.
  HANDLE event = CreateEventA(nullptr, FALSE, TRUE, nullptr);
  std::vector<char> buffer(1000);
  Completion c;
  ASSERT_TRUE(ReadFileEx(file, buffer.data(), 1000, &c.overlapped, on_complete));
  GetOverlappedResult(file, &c.overlapped, nullptr, TRUE);
  EXPECT_EQ(WaitForSingleObjectEx(event, 0, TRUE), WAIT_IO_COMPLETION);
  EXPECT_EQ(c.bytes, 1000u);
  EXPECT_EQ(WaitForSingleObjectEx(event, 0, TRUE), WAIT_OBJECT_0);
  CloseHandle(event);
  CloseHandle(file); // closing after the read is fine; the handle was held while it ran
}

TEST_F(Win32AsyncRead, ErrorsAreReported)
{
  EXPECT_EQ(CreateFileA("missing.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr),
    INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  char buffer[16];
  Completion c;
  EXPECT_FALSE(ReadFileEx(nullptr, buffer, sizeof(buffer), &c.overlapped, on_complete));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  EXPECT_FALSE(ReadFileEx(event, buffer, sizeof(buffer), &c.overlapped, on_complete)); // not a file
  CloseHandle(event);

  HANDLE file = CreateFileA("async.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  // Past the 1000-byte end: the read still starts, and the error arrives through the result and
  // the routine.
  c.overlapped.Offset = 5000;
  ASSERT_TRUE(ReadFileEx(file, buffer, sizeof(buffer), &c.overlapped, on_complete));
  DWORD bytes = 99;
  EXPECT_FALSE(GetOverlappedResult(file, &c.overlapped, &bytes, TRUE));
  EXPECT_EQ(GetLastError(), ERROR_HANDLE_EOF);
  EXPECT_EQ(SleepEx(0, TRUE), WAIT_IO_COMPLETION);
  EXPECT_EQ(c.error, ERROR_HANDLE_EOF);
  EXPECT_EQ(c.bytes, 0u);
  CloseHandle(file);
}

TEST_F(Win32AsyncRead, CompletionsGoToTheThreadThatIssuedTheRead)
{
  HANDLE file = CreateFileA("async.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  struct Issuer
  {
    HANDLE file;
    Completion c;
    char buffer[8];
  } issuer{file, {}, {}};
  HANDLE thread = CreateThread(nullptr, 0, [](void *p) -> DWORD {
    Issuer *issuer = static_cast<Issuer *>(p);
    ReadFileEx(issuer->file, issuer->buffer, 8, &issuer->c.overlapped, on_complete);
    // The routine runs on this thread inside SleepEx, so runs needs no locking.
    while (issuer->c.runs == 0)
      SleepEx(INFINITE, TRUE);
    return 0;
  }, &issuer, 0, nullptr);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(issuer.c.bytes, 8u);
  EXPECT_EQ(SleepEx(0, TRUE), 0u); // nothing was queued for this thread
  CloseHandle(thread);
  CloseHandle(file);
}
