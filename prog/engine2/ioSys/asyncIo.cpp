/*
 * Offers blocking reads on top of asynchronous requests: a read is placed in a slot and polled
 * until it is done, with the stall callback given control between polls. The buffer holds a window
 * of the file, and a read takes what it can from there before it fetches the rest. With a sector
 * size above 1, fetches cover whole sectors and go through the aligned buffer; otherwise a large
 * one lands straight in the caller's memory. Bad ranges and short reads end in io_fail.
 */
#include <ioSys/mvu_asyncIo.h>
#include <ioSys/mvu_loadStall.h>
#include "ioFail.h"
#include <memory/mvu_mem.h>
#include <osApiWrappers/mvu_asyncRead.h>
#include <climits>
#include <cstring>

static const char *const UNIT = "ioSys/asyncIo";
static constexpr int COPY_PIECE = 16384;
static constexpr int MAX_BUFFER = 131072;

#define STALL_POINT() cb->markPoint(UNIT, __LINE__)

// The buffer is 128 sectors up to a cap of 131072 bytes: 512 gives 65536, 4096 gives 131072. A
// sector larger than the cap gets a buffer of exactly one sector, since less could not be
// requested.
int AsyncFileLoadStream::bufferSizeForSector(int sector_size)
{
  if (128 * sector_size <= MAX_BUFFER)
    return 128 * sector_size;
  return sector_size <= MAX_BUFFER ? MAX_BUFFER : sector_size;
}

AsyncFileLoadStream::AsyncFileLoadStream(const char *name, LoadStallCallback *stall_cb) :
  AsyncFileLoadStream(name, stall_cb, get_sector_size(name))
{}

AsyncFileLoadStream::AsyncFileLoadStream(const char *name, LoadStallCallback *stall_cb, int sector) :
  cb(stall_cb ? stall_cb : get_load_stall_cb())
{
  STALL_POINT();
  if (sector > 0)
  {
    STALL_POINT();
    sectorSize = sector;
    bufSize = bufferSizeForSector(sector);
  }
  handle = async_file_open(name, sectorSize > 1);
  if (!handle)
    return;
  STALL_POINT();
  int64_t whole = async_file_size(handle);
  // An empty file is closed quietly and leaves the stream without a handle. Offsets are ints, so a
  // size above INT_MAX is a fatal error, raised after the handle is closed.
  if (whole < 1 || whole > INT_MAX)
  {
    async_file_close(handle);
    handle = nullptr;
    if (whole > INT_MAX)
      io_fail(UNIT, __LINE__, "exception: LoadException(\"file of 2 GiB or more\",0)");
    return;
  }
  size = int(whole);
  STALL_POINT();
  if (sectorSize == 1)
    buf = (char *)main_allocator->alloc(bufSize);
  else
    buf = (char *)main_allocator->allocAligned(bufSize, sectorSize, &bufBlock);
}

AsyncFileLoadStream::~AsyncFileLoadStream()
{
  // An aligned buffer may start inside its block, so the block's own address is the one to free.
  main_allocator->free(bufBlock ? bufBlock : buf);
  if (handle)
    async_file_close(handle);
}

// Returns the byte count delivered, which may be short; callers compare it with what they need.
// The slot is given back on both the failing and the normal path.
int AsyncFileLoadStream::waitRead(int file_offset, void *dst, int bytes)
{
  int slot = async_request_alloc();
  STALL_POINT();
  if (slot < 0 || !async_read(handle, slot, file_offset, dst, bytes))
  {
    if (slot >= 0)
      async_request_free(slot);
    io_fail(UNIT, __LINE__, "exception: LoadException(\"can't place read request\",file.pos)");
  }
  int got = 0;
  cb->idle(0);
  while (!async_poll(slot, &got))
    cb->idle(sectorSize == 1 ? 1 : 0);
  async_request_free(slot);
  return got;
}

// Long copies stay visible to the callback.
void AsyncFileLoadStream::copyOut(char *&dst, const char *src, int bytes)
{
  STALL_POINT();
  while (bytes > 0)
  {
    int piece = bytes < COPY_PIECE ? bytes : COPY_PIECE;
    memcpy(dst, src, piece);
    dst += piece, src += piece, bytes -= piece;
    if (bytes > 0)
      STALL_POINT();
  }
}

// Serves the part of the request that starts inside the window and advances dst, n and pos past
// it. With a window of 0 to 65536, 20 bytes at 65530 yield 6 here and leave 14 to fetch.
bool AsyncFileLoadStream::serveFromWindow(char *&dst, int &n)
{
  if (pos < bufOfs || pos >= bufOfs + bufLen)
    return false;
  int avail = bufOfs + bufLen - pos;
  int c = n < avail ? n : avail;
  copyOut(dst, buf + (pos - bufOfs), c);
  pos += c;
  n -= c;
  return n == 0;
}

void AsyncFileLoadStream::read(void *ptr, int n)
{
  STALL_POINT();
  // Subtracting n from size avoids the overflow that pos + n could reach.
  if (n < 0 || pos > size - n)
    io_fail(UNIT, __LINE__, "exception: LoadException(\"eof\",file.pos)");
  if (n == 0)
    return;
  char *dst = (char *)ptr;
  if (serveFromWindow(dst, n))
    return;
  if (sectorSize > 1)
    readUnbuffered(dst, n);
  else
    readBuffered(dst, n);
}

void AsyncFileLoadStream::readUnbuffered(char *dst, int n)
{
  STALL_POINT();
  // The fetch starts at the sector boundary at or below pos, and total counts from there: pos
  // 1000, n 100 and 512-byte sectors give start 512 and total 588.
  int start = pos / sectorSize * sectorSize;
  int total = n + (pos - start);
  while (total > bufSize)
  {
    // The buffer is reused for a pass-through span, so its window no longer describes it.
    bufLen = 0;
    if (waitRead(start, buf, bufSize) != bufSize)
      io_fail(UNIT, __LINE__, "exception: LoadException(\"incomplete read\",file.pos)");
    copyOut(dst, buf + (pos - start), bufSize - (pos - start));
    pos = start + bufSize;
    total -= bufSize;
    start = pos;
  }
  STALL_POINT();
  if (total == 0)
    return;
  int rest = size - start;
  // The request is rounded up to whole sectors, so at the end of the file it may ask for more than
  // exists. With 488 bytes left, 512 are requested and 488 are accepted as complete.
  int request = rest > bufSize ? bufSize : (rest + sectorSize - 1) / sectorSize * sectorSize;
  bufLen = 0;
  int got = waitRead(start, buf, request);
  if (got != request && got != rest)
    io_fail(UNIT, __LINE__, "exception: LoadException(\"incomplete read\",file.pos)");
  bufOfs = start;
  bufLen = got;
  copyOut(dst, buf + (pos - start), total - (pos - start));
  pos = start + total;
}

void AsyncFileLoadStream::readBuffered(char *dst, int n)
{
  if (n > bufSize)
  {
    // This read bypasses buf, so the window stays valid.
    if (waitRead(pos, dst, n) != n)
      io_fail(UNIT, __LINE__, "exception: LoadException(\"incomplete read\",file.pos)");
    pos += n;
    return;
  }
  STALL_POINT();
  bufOfs = pos;
  bufLen = size - pos < bufSize ? size - pos : bufSize;
  STALL_POINT();
  if (waitRead(pos, buf, bufLen) != bufLen)
  {
    bufLen = 0;
    io_fail(UNIT, __LINE__, "exception: LoadException(\"incomplete read\",file.pos)");
  }
  copyOut(dst, buf, n);
  pos += n;
}

int AsyncFileLoadStream::readUpTo(void *ptr, int n)
{
  if (n > size - pos)
    n = size - pos;
  if (n < 1)
    return 0;
  read(ptr, n);
  return n;
}

void AsyncFileLoadStream::setStallCallback(LoadStallCallback *stall_cb) { cb = stall_cb ? stall_cb : get_load_stall_cb(); }

void AsyncFileLoadStream::seekAbsolute(int p)
{
  if (p < 0 || p > size)
    io_fail(UNIT, __LINE__, "exception: LoadException(\"seek out of range\",file.pos)");
  pos = p;
}

void AsyncFileLoadStream::seekRelative(int d)
{
  // The 64-bit sum cannot overflow; a result out of range becomes -1, which seekAbsolute refuses.
  int64_t p = int64_t(pos) + d;
  seekAbsolute(p < 0 || p > size ? -1 : int(p));
}
