/*
 * Builds numbers and nested length-prefixed blocks on top of a stream's raw read, write, tell and
 * seek. Numbers are stored with the low byte first whatever the machine's own order. A block is a
 * four-byte length followed by its contents; open blocks sit on a stack, so each endBlock closes
 * the innermost one and must pair with an earlier begin.
 */
#include <ioSys/mvu_genIo.h>
#include "ioFail.h"
#include <memory/mvu_mem.h>
#include <cstring>

int32_t IGenLoad::readInt()
{
  uint8_t b[4];
  read(b, 4);
  // Bytes 78 56 34 12 give 0x12345678. The casts to unsigned keep the shift by 24 out of the sign
  // bit of an int.
  return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

uint16_t IGenLoad::readUInt16()
{
  uint8_t b[2];
  read(b, 2);
  return uint16_t(b[0] | b[1] << 8);
}

uint8_t IGenLoad::readUInt8()
{
  uint8_t b;
  read(&b, 1);
  return b;
}

float IGenLoad::readReal()
{
  uint32_t bits = uint32_t(readInt());
  float f;
  memcpy(&f, &bits, 4);
  return f;
}

// A size of 200000 grows the block to 65536, 131072 and then 200000 bytes, so a false size in a
// damaged file runs into the end of the stream before much is allocated. On false, bytes still
// points to the last block obtained, which remains the caller's to free.
bool read_in_pieces(IGenLoad &stream, int size, IAllocator *allocator, uint8_t *&bytes)
{
  // The block doubles, so it never holds more than twice what the stream has delivered.
  for (int64_t done = 0; done < size;)
  {
    int64_t next = done < (1 << 16) ? (1 << 16) : 2 * done;
    if (next > size)
      next = size;
    void *grown = allocator->realloc(bytes, size_t(next));
    if (!grown)
      return false;
    bytes = static_cast<uint8_t *>(grown);
    stream.read(bytes + done, int(next - done));
    done = next;
  }
  return true;
}

void IGenSave::writeInt(int32_t v)
{
  uint32_t u = uint32_t(v);
  uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
  write(b, 4);
}

void IGenSave::writeUInt16(uint16_t v)
{
  uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
  write(b, 2);
}

void IGenSave::writeUInt8(uint8_t v) { write(&v, 1); }

void IGenSave::writeReal(float v)
{
  uint32_t bits;
  memcpy(&bits, &v, 4);
  writeInt(int32_t(bits));
}

// A length read from a damaged file may point past any position an int can hold; such an end
// saturates, so the stream's own seek or read reports it.
static int clamp_position(int64_t p) { return p > INT32_MAX ? INT32_MAX : p < INT32_MIN ? INT32_MIN : int(p); }

LoadStreamBase::LoadStreamBase() = default;
LoadStreamBase::~LoadStreamBase() = default;

int LoadStreamBase::pushBlock(int line, const char *bad_header_text)
{
  int32_t len = readInt();
  if (len < 0)
    io_fail("ioSys/baseIo", line, bad_header_text);
  // The start is taken after the length has been read, so the length does not count its own four
  // bytes.
  blocks.append({tell(), len});
  return len;
}

int LoadStreamBase::beginBlock() { return pushBlock(68, "exception: LoadException(\"bad block header\",tell())"); }

int LoadStreamBase::beginTaggedBlock()
{
  // The tag lies inside the block and counts towards its length.
  pushBlock(85, "exception: LoadException(\"bad block header\", tell())");
  return readInt();
}

void LoadStreamBase::endBlock()
{
  if (blocks.size() == 0)
    io_fail("ioSys/baseIo", 99, "exception: LoadException(\"endBlock without beginBlock\", tell())");
  const Block &b = blocks[blocks.size() - 1];
  // The seek goes to the block's end wherever reading stopped, so contents the reader did not
  // consume are skipped.
  seekAbsolute(clamp_position(int64_t(b.start) + b.length));
  blocks.erase(blocks.size() - 1);
}

int LoadStreamBase::blockLength()
{
  if (blocks.size() == 0)
    io_fail("ioSys/baseIo", 109, "exception: LoadException(\"block not begun\", tell())");
  return blocks[blocks.size() - 1].length;
}

int LoadStreamBase::blockRemaining()
{
  if (blocks.size() == 0)
    io_fail("ioSys/baseIo", 117, "exception: LoadException(\"block not begun\", tell())");
  const Block &b = blocks[blocks.size() - 1];
  // Negative once reading has gone past the block's end.
  return clamp_position(int64_t(b.start) + b.length - tell());
}

int LoadStreamBase::blockDepth() { return blocks.size(); }

SaveStreamBase::SaveStreamBase() = default;
SaveStreamBase::~SaveStreamBase() = default;

void SaveStreamBase::beginBlock()
{
  // The zero holds the place of the length, which endBlock fills in.
  writeInt(0);
  starts.append(tell());
}

void SaveStreamBase::beginTaggedBlock(int tag)
{
  beginBlock();
  writeInt(tag);
}

void SaveStreamBase::endBlock()
{
  if (starts.size() == 0)
    io_fail("ioSys/baseIo", 38, "exception: SaveException(\"block not begun\", tell())");
  int start = starts[starts.size() - 1];
  int end = tell();
  // For a block begun at offset 0 with 10 bytes of contents, start is 4 and end is 14: 10 is
  // written at offset 0, then the position returns to 14 for what follows.
  seekAbsolute(start - 4);
  writeInt(end - start);
  seekAbsolute(end);
  starts.erase(starts.size() - 1);
}

int SaveStreamBase::blockDepth() { return starts.size(); }
