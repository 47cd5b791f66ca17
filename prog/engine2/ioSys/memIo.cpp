/*
 * Streams over memory: the loading one owns a copy of its bytes, the saving one a growing buffer
 * that can be sought back into and overwritten. Both keep their position between 0 and the current
 * size, and the range checks and copy lengths rely on that.
 */
#include <ioSys/mvu_memIo.h>
#include "ioFail.h"
#include <memory/mvu_mem.h>
#include <algorithm>
#include <cstring>

static const char *const UNIT = "ioSys/memIo";

MemoryLoadStream::MemoryLoadStream(const void *src, int size)
{
  if (size <= 0)
    return;
  bytes = (uint8_t *)stream_allocator->alloc(size);
  // Without a source the block still gets its full length, but its contents are not set here.
  if (src)
    memcpy(bytes, src, size);
  len = size;
}

MemoryLoadStream::~MemoryLoadStream()
{
  if (bytes)
    stream_allocator->free(bytes);
}

void MemoryLoadStream::resize(int size)
{
  if (size <= 0)
  {
    clear();
    return;
  }
  uint8_t *grown = (uint8_t *)stream_allocator->alloc(size);
  // Only the bytes common to both sizes are copied; a grown tail is left unset. Shrinking from 10
  // to 5 with the position at 8 moves it to 5.
  if (bytes)
    memcpy(grown, bytes, size < len ? size : len);
  if (bytes)
    stream_allocator->free(bytes);
  bytes = grown;
  len = size;
  if (pos > len)
    pos = len;
}

void MemoryLoadStream::clear()
{
  if (bytes)
    stream_allocator->free(bytes);
  bytes = nullptr;
  len = pos = 0;
}

void MemoryLoadStream::read(void *ptr, int n)
{
  if (n <= 0 || !ptr)
    return;
  // Comparing with the bytes left avoids the overflow of pos + n, and a failed read moves nothing.
  if (n > len - pos)
    io_fail(UNIT, 232, "exception: LoadException(\"read error\",tell())");
  memcpy(ptr, bytes + pos, n);
  pos += n;
}

int MemoryLoadStream::readUpTo(void *ptr, int n)
{
  if (n <= 0 || !ptr)
    return 0;
  if (n > len - pos)
    n = len - pos;
  if (n > 0)
    memcpy(ptr, bytes + pos, n);
  pos += n;
  return n;
}

int MemoryLoadStream::tell()
{
  if (pos < 0 || pos > len)
    io_fail(UNIT, 247, "exception: LoadException(\"invalid curptr\",0)");
  return pos;
}

void MemoryLoadStream::seekAbsolute(int p)
{
  if (p < 0 || p > len)
    io_fail(UNIT, 253, "exception: LoadException(\"seek ofs out of range\",this->tell())");
  pos = p;
}

void MemoryLoadStream::seekRelative(int d)
{
  // With pos 10 and len 30, d may run from -10 to 20; neither bound can overflow.
  if (d < -pos || d > len - pos)
    io_fail(UNIT, 259, "exception: LoadException(\"seek ofs out of range\",this->tell())");
  pos += d;
}

void MemorySaveStream::write(const void *ptr, int n)
{
  if (n <= 0)
    return;
  const uint8_t *src = static_cast<const uint8_t *>(ptr);
  // Over the bytes already there, then appended: growing by resize would zero every new byte only
  // to overwrite it, a large part of saving a big tree.
  const int over = std::min(n, int(buf.size()) - pos);
  if (over > 0)
    memcpy(buf.data() + pos, src, size_t(over));
  // With 10 bytes held, pos 8 and n 5, two bytes are overwritten and three appended, leaving pos
  // at 13.
  buf.insert(buf.end(), src + over, src + n);
  pos += n;
}

void MemorySaveStream::expectMore(int n)
{
  // Only capacity changes, not size or position. With 100 bytes held and full, a hint of 4 at the
  // end reserves 150.
  const size_t need = size_t(pos) + size_t(n > 0 ? n : 0);
  // Hints of a few bytes each still grow the buffer geometrically.
  if (need > buf.capacity())
    buf.reserve(std::max(need, buf.size() + buf.size() / 2));
}

void MemorySaveStream::seekAbsolute(int p)
{
  if (p < 0 || p > int(buf.size()))
    io_fail(UNIT, __LINE__, "exception: SaveException(\"seek error\", tell())");
  pos = p;
}

// Offsets in range are zero or negative.
void MemorySaveStream::seekFromEnd(int ofs) { seekAbsolute(int(buf.size()) + ofs); }
