#include <ioSys/mvu_zlibIo.h>
#include <ioSys/mvu_loadStall.h>
#include <debug/mvu_fatal.h>
#include "ioFail.h"
#include <zlib.h>

static constexpr int INPUT_BUFFER_SIZE = 65536;

struct ZlibLoadStream::State
{
  z_stream strm = {};
  Bytef input[INPUT_BUFFER_SIZE];
};

[[noreturn]] static void zlib_fail(int line, int code, const char *func)
{
  set_fatal_location("ioSys/zlibIo", line);
  fatal_error("zlib error %d in %s", code, func);
  __builtin_unreachable();
}

ZlibLoadStream::ZlibLoadStream(IGenLoad &source, LoadStallCallback *cb) : src(source), stallCb(cb), z(new State) {}

ZlibLoadStream::~ZlibLoadStream()
{
  // Abandoned before the end: the inflate state is released quietly, the source stays where it is.
  if (started && !ended)
    inflateEnd(&z->strm);
  delete z;
}

// A request the compressed data cannot fill is a read error as on every other stream: a false size
// from a file must not pass as read, nor make its reader grow buffers that nothing fills.
void ZlibLoadStream::read(void *ptr, int n)
{
  if (inflateInto(ptr, n) < n)
    io_fail("ioSys/zlibIo", __LINE__, "exception: LoadException(\"read error\", tell())");
}

int ZlibLoadStream::readUpTo(void *ptr, int n) { return inflateInto(ptr, n); }

// The end of the compressed data: give the unconsumed input back to the source.
void ZlibLoadStream::finish()
{
  if (z->strm.avail_in)
    src.seekRelative(-int(z->strm.avail_in));
  int rc = inflateEnd(&z->strm);
  if (rc != Z_OK)
    zlib_fail(97, rc, "inflateEnd");
  ended = true;
}

bool ZlibLoadStream::refill()
{
  if (z->strm.avail_in == 0)
  {
    int got = src.readUpTo(z->input, INPUT_BUFFER_SIZE);
    z->strm.next_in = z->input;
    z->strm.avail_in = got > 0 ? unsigned(got) : 0;
  }
  return z->strm.avail_in != 0;
}

// The output is full, but the data may be complete with its checksum trailer still unread (the
// input buffer can end inside it): read on without output space, so that the end is noticed and
// the source put right behind the compressed data. Anything wrong is left for the next read.
void ZlibLoadStream::probeEnd()
{
  while (refill())
  {
    if (stallCb)
      stallCb->markPoint(MVU_SOURCE_UNIT, __LINE__);
    int rc = inflate(&z->strm, Z_SYNC_FLUSH);
    if (rc == Z_STREAM_END)
    {
      finish();
      return;
    }
    if (rc != Z_OK)
      return; // more output is waiting
  }
}

int ZlibLoadStream::inflateInto(void *ptr, int n)
{
  if (stallCb)
    stallCb->markPoint(MVU_SOURCE_UNIT, __LINE__);
  if (n <= 0 || !ptr || ended)
    return 0;
  if (!started)
  {
    int rc = inflateInit(&z->strm);
    if (rc != Z_OK)
      zlib_fail(53, rc, "inflateInit");
    started = true;
  }
  z->strm.next_out = (Bytef *)ptr;
  z->strm.avail_out = unsigned(n);
  for (;;)
  {
    refill();
    if (stallCb)
      stallCb->markPoint(MVU_SOURCE_UNIT, __LINE__);
    int rc = inflate(&z->strm, Z_SYNC_FLUSH);
    if (rc == Z_OK)
    {
      if (z->strm.avail_out != 0)
        continue;
      probeEnd();
      break;
    }
    if (rc == Z_STREAM_END)
    {
      finish();
      break;
    }
    zlib_fail(80, rc, "inflate");
  }
  return n - int(z->strm.avail_out);
}
