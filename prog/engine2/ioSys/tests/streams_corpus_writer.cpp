// Writes the starting corpus of fuzz_streams: block layouts made by the save streams, each with
// a script that walks them.
#include "streamScript.h"
#include <ioSys/mvu_memIo.h>
#include <cstdio>
#include <string>
#include <zlib.h>

static bool write_file(const std::string &path, const std::vector<uint8_t> &bytes)
{
  FILE *f = fopen(path.c_str(), "wb");
  if (!f)
    return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the expression so that the file is closed even after a short write, and
  // a flush that fails there counts too.
  return fclose(f) == 0 && ok;
}

int main(int argc, char **argv)
{
  if (argc != 2)
    return 2;
  MemorySaveStream cwr;
  cwr.beginTaggedBlock(0x31474154);
  cwr.writeInt(7);
  cwr.beginBlock();
  cwr.writeReal(1.5f);
  cwr.endBlock();
  cwr.endBlock();
  cwr.beginBlock();
  cwr.endBlock();
  // 24 bytes: length 16, tag, 7, inner length 4, 1.5f, and a zero length for the empty block.
  const std::vector<uint8_t> &blocks = cwr.bytes();

  std::vector<uint8_t> packed(compressBound(uLong(blocks.size())));
  // Capacity going in, compressed size coming out.
  uLongf packedLen = uLongf(packed.size());
  compress2(packed.data(), &packedLen, blocks.data(), uLong(blocks.size()), 6);
  packed.resize(packedLen);

  const std::vector<uint8_t> walk = {OP_BEGIN_TAGGED, OP_QUERY, OP_READ, 4, OP_BEGIN_BLOCK, OP_END_BLOCK, OP_END_BLOCK,
    OP_BEGIN_BLOCK, OP_QUERY, OP_END_BLOCK, OP_READ_UP_TO, 10};
  // Little-endian arguments: seek to 8, read to 12, then F8 FF FF FF is -8 and leads back to 4.
  const std::vector<uint8_t> seeks = {OP_SEEK_ABS, 8, 0, 0, 0, OP_READ, 4, OP_SEEK_REL, 0xF8, 0xFF, 0xFF, 0xFF, OP_QUERY};
  std::string dir = argv[1];
  bool ok = write_file(dir + "/blocks_walk", stream_script(blocks, walk)) &&
            write_file(dir + "/blocks_seeks", stream_script(blocks, seeks)) &&
            write_file(dir + "/packed_walk", stream_script(packed, walk));
  return ok ? 0 : 1;
}
