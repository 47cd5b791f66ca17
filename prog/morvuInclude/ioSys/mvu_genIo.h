// Load and save streams: the abstract IGenLoad / IGenSave every binary reader and writer goes
// through, with nested length-prefixed blocks implemented once in LoadStreamBase / SaveStreamBase.
// Stream errors are fatal errors naming the exception; only readUpTo reports a short read.
#pragma once
#include <generic/mvu_dynArray.h>
#include <cstdint>

class IGenLoad
{
public:
  virtual ~IGenLoad() = default;
  // Exactly n bytes; a short read is fatal.
  virtual void read(void *ptr, int n) = 0;
  // At most n bytes; returns how many came (0 at the end).
  virtual int readUpTo(void *ptr, int n) = 0;
  virtual int tell() = 0;
  virtual void seekAbsolute(int pos) = 0;
  virtual void seekRelative(int ofs) = 0;
  // Enters a block; returns its length.
  virtual int beginBlock() = 0;
  // Enters a block and returns its tag (counted in the block's length).
  virtual int beginTaggedBlock() = 0;
  // Leaves the innermost block, positioned right behind it.
  virtual void endBlock() = 0;
  virtual int blockLength() = 0;
  virtual int blockRemaining() = 0;
  virtual int blockDepth() = 0;

  // Little-endian fields.
  int32_t readInt();
  uint16_t readUInt16();
  uint8_t readUInt8();
  float readReal();
};

class IAllocator;

// Grows bytes (through the allocator) to size bytes read from the stream in pieces, so that a false
// size from data runs into the stream's end before it costs the memory. False when memory runs out;
// the block stays the caller's whatever happens, also when the stream fails.
bool read_in_pieces(IGenLoad &stream, int size, IAllocator *allocator, uint8_t *&bytes);

class IGenSave
{
public:
  virtual ~IGenSave() = default;
  // All n bytes; any shortfall is fatal.
  virtual void write(const void *ptr, int n) = 0;
  virtual int tell() = 0;
  virtual void seekAbsolute(int pos) = 0;
  virtual void seekFromEnd(int ofs) = 0;
  virtual void beginBlock() = 0;
  virtual void beginTaggedBlock(int tag) = 0;
  virtual void endBlock() = 0;
  virtual int blockDepth() = 0;
  // About n more bytes follow: a stream growing in memory makes room for them at once.
  virtual void expectMore(int n) { (void)n; }

  void writeInt(int32_t v);
  void writeUInt16(uint16_t v);
  void writeUInt8(uint8_t v);
  void writeReal(float v);
};

// Block handling on top of read/tell/seekAbsolute.
class LoadStreamBase : public IGenLoad
{
public:
  LoadStreamBase();
  ~LoadStreamBase() override;
  LoadStreamBase(const LoadStreamBase &) = delete;
  LoadStreamBase &operator=(const LoadStreamBase &) = delete;

  int beginBlock() override;
  int beginTaggedBlock() override;
  void endBlock() override;
  int blockLength() override;
  int blockRemaining() override;
  int blockDepth() override;

private:
  struct Block
  {
    int32_t start, length; // start: right after the length field
  };
  Tab<Block> blocks;
  int pushBlock(int line, const char *bad_header_text);
};

// Block handling on top of write/tell/seekAbsolute.
class SaveStreamBase : public IGenSave
{
public:
  SaveStreamBase();
  ~SaveStreamBase() override;
  SaveStreamBase(const SaveStreamBase &) = delete;
  SaveStreamBase &operator=(const SaveStreamBase &) = delete;

  void beginBlock() override;
  void beginTaggedBlock(int tag) override;
  void endBlock() override;
  int blockDepth() override;

private:
  Tab<int32_t> starts; // right after each open block's length placeholder
};
