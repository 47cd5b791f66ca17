// The byte scripts of fuzz_streams: a little-endian uint16 content length, the stream content,
// then operations of one byte (op % 8) with their arguments, run against a load stream.
#pragma once
#include <ioSys/mvu_genIo.h>
#include <cstdint>
#include <cstring>
#include <vector>

enum StreamOp : uint8_t
{
  OP_BEGIN_BLOCK,
  OP_BEGIN_TAGGED,
  OP_END_BLOCK,
  OP_READ,       // + 1 byte count
  OP_READ_UP_TO, // + 1 byte count
  OP_SEEK_ABS,   // + int32
  OP_SEEK_REL,   // + int32
  OP_QUERY,      // block length, remaining, depth and tell
};

// Runs the operations until the script ends; the stream's fatal errors end it early.
inline void run_stream_ops(IGenLoad &crd, const uint8_t *ops, size_t size)
{
  uint8_t scratch[256];
  auto int_at = [&](size_t &i) {
    int32_t v = 0;
    if (i + 4 <= size)
      memcpy(&v, ops + i, 4);
    i += 4;
    return v;
  };
  for (size_t i = 0; i < size;)
  {
    uint8_t op = ops[i++] % 8;
    switch (op)
    {
      case OP_BEGIN_BLOCK: crd.beginBlock(); break;
      case OP_BEGIN_TAGGED: crd.beginTaggedBlock(); break;
      case OP_END_BLOCK: crd.endBlock(); break;
      case OP_READ: crd.read(scratch, i < size ? ops[i++] : 0); break;
      case OP_READ_UP_TO: crd.readUpTo(scratch, i < size ? ops[i++] : 0); break;
      case OP_SEEK_ABS: crd.seekAbsolute(int_at(i)); break;
      case OP_SEEK_REL: crd.seekRelative(int_at(i)); break;
      case OP_QUERY:
        if (crd.blockDepth() > 0)
          crd.blockLength(), crd.blockRemaining();
        crd.tell();
        break;
    }
  }
}

// A script over content, for the starting corpus.
inline std::vector<uint8_t> stream_script(const std::vector<uint8_t> &content, const std::vector<uint8_t> &ops)
{
  std::vector<uint8_t> out = {uint8_t(content.size()), uint8_t(content.size() >> 8)};
  out.insert(out.end(), content.begin(), content.end());
  out.insert(out.end(), ops.begin(), ops.end());
  return out;
}
