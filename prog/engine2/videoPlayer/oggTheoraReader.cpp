/*
 * Turns the first Theora stream of an Ogg file into decoded pictures. Bytes go from the file into
 * sync, come out as pages that feed stream, and leave that as packets for the decoder. After a
 * successful open the caller takes packets, reads more when none is buffered and asks for the
 * latest picture. The single page and packet members are scratch space shared by these steps. open
 * starts with close, so a reader can be used for one file after another.
 */
#include "oggTheoraReader.h"

#include <osApiWrappers/mvu_files.h>
#include <string.h>

namespace
{
constexpr int CHUNK = 4096;
}

OggTheoraReader::OggTheoraReader()
{
  memset(&page, 0, sizeof(page));
  memset(&packet, 0, sizeof(packet));
  ogg_sync_init(&sync);
  theora_comment_init(&tc);
  theora_info_init(&ti);
}

OggTheoraReader::~OggTheoraReader()
{
  close();
  ogg_sync_clear(&sync);
}

void OggTheoraReader::close()
{
  // The decoder state and the packet stream hold nothing to clear until they are made; decoderMade
  // and headers tell whether they were.
  if (decoderMade)
    theora_clear(&ts);
  decoderMade = pictureReady = false;
  theora_comment_clear(&tc);
  theora_info_clear(&ti);
  theora_comment_init(&tc);
  theora_info_init(&ti);
  if (headers)
    ogg_stream_clear(&stream);
  headers = 0;
  ogg_sync_reset(&sync);
  if (file)
    file_close(file);
  file = nullptr;
}

int OggTheoraReader::readChunk()
{
  char *buffer = ogg_sync_buffer(&sync, CHUNK);
  int count = file_read(file, buffer, CHUNK);
  // A read error counts as an empty read, so it also ends the file.
  if (count < 0)
    count = 0;
  ogg_sync_wrote(&sync, count);
  // Only a short read marks the end: a file of 8192 bytes sets eof on the third read, which
  // returns 0.
  eof = count < CHUNK;
  return count;
}

bool OggTheoraReader::findTheoraStream()
{
  for (;;)
  {
    if (readChunk() == 0)
      return false;
    while (ogg_sync_pageout(&sync, &page) > 0)
    {
      // In Ogg the first pages of all streams come before any other page, so this one ends the
      // search. It has already left sync and must be fed on here or be lost. True is returned even
      // without a Theora stream; readHeaders then fails on headers being 0.
      if (!ogg_page_bos(&page))
      {
        if (headers)
          ogg_stream_pagein(&stream, &page);
        return true;
      }
      ogg_stream_state test;
      ogg_stream_init(&test, ogg_page_serialno(&page));
      ogg_stream_pagein(&test, &page);
      if (!headers && ogg_stream_packetout(&test, &packet) == 1 && theora_decode_header(&ti, &tc, &packet) >= 0)
      {
        // The copy takes over the buffers of test, so test is not cleared on this path.
        stream = test;
        headers = 1;
      }
      else
        ogg_stream_clear(&test);
    }
  }
}

bool OggTheoraReader::readHeaders()
{
  // The first header was decoded by findTheoraStream, so two are left. Buffered packets are used
  // first, then buffered pages, then the file.
  while (headers > 0 && headers < 3)
  {
    int got = ogg_stream_packetout(&stream, &packet);
    if (got < 0 || (got > 0 && theora_decode_header(&ti, &tc, &packet) < 0))
      return false;
    if (got > 0)
    {
      headers++;
      continue;
    }
    if (ogg_sync_pageout(&sync, &page) > 0)
      ogg_stream_pagein(&stream, &page);
    else if (readChunk() == 0)
      return false;
  }
  return headers == 3;
}

// Pages of other streams may be passed in too: ogg_stream_pagein refuses a page whose serial
// number differs.
void OggTheoraReader::feedBufferedPages()
{
  while (ogg_sync_pageout(&sync, &page) > 0)
    ogg_stream_pagein(&stream, &page);
}

bool OggTheoraReader::open(FILE *f, int maxSide)
{
  close();
  file = f;
  if (!file)
    return false;
  // The decoder is made last, after all other checks, so a failure here leaves none for close to
  // clear.
  const bool ok = findTheoraStream() && readHeaders() && ti.fps_numerator > 0 && ti.frame_width > 0 &&
                  ti.frame_height > 0 && ti.frame_width <= uint32_t(maxSide) && ti.frame_height <= uint32_t(maxSide) &&
                  theora_decode_init(&ts, &ti) == 0;
  if (!ok)
  {
    close();
    return false;
  }
  decoderMade = true;
  feedBufferedPages();
  return true;
}

bool OggTheoraReader::takePacket(bool decode)
{
  // After a rewind the stream's header packets (first byte's high bit set) come by again:
  // they are no frames.
  do
    if (ogg_stream_packetout(&stream, &packet) <= 0)
      return false;
  while (packet.bytes > 0 && (packet.packet[0] & 0x80));
  // Before the first frame is decoded the library's picture is no picture at all.
  if (decode && theora_decode_packetin(&ts, &packet) == 0 && packet.bytes > 0)
    pictureReady = true;
  // True means a packet was taken, even if it was skipped or the decoder refused it.
  return true;
}

void OggTheoraReader::readMore()
{
  readChunk();
  feedBufferedPages();
}

namespace
{
int clipped(uint32_t size, uint32_t offset, int planeSize)
{
  // With a plane of 320 and an offset of 16, 304 are left, so a size of 320 is cut to 304; an
  // offset of 400 gives 0.
  const int64_t room = int64_t(planeSize) - offset;
  return room < 0 ? 0 : int(size < room ? size : room);
}
} // namespace

bool OggTheoraReader::picture(Picture &out)
{
  memset(&out, 0, sizeof(out));
  if (!pictureReady || theora_decode_YUVout(&ts, &out.yuv) != 0)
    return false;
  out.width = clipped(ti.frame_width, ti.offset_x, out.yuv.y_width);
  out.height = clipped(ti.frame_height, ti.offset_y, out.yuv.y_height);
  out.x = out.width ? int(ti.offset_x) : 0;
  out.y = out.height ? int(ti.offset_y) : 0;
  return true;
}

// Needs an open file. The decoder and its last picture stay; only buffered data is dropped, and
// takePacket skips the headers when they come by again.
void OggTheoraReader::rewind()
{
  file_seek_to(file, 0);
  ogg_sync_reset(&sync);
  ogg_stream_reset(&stream);
  eof = false;
}
