// MemoryLoadStream: a load stream over its own copy of a memory block (on stream_allocator).
// MemorySaveStream: a save stream into a growing memory block, for writers that build data in memory.
#pragma once
#include <ioSys/mvu_genIo.h>
#include <vector>

class MemoryLoadStream : public LoadStreamBase
{
public:
  MemoryLoadStream(const void *bytes = nullptr, int size = 0);
  ~MemoryLoadStream() override;

  void read(void *ptr, int n) override;
  int readUpTo(void *ptr, int n) override;
  int tell() override;
  void seekAbsolute(int pos) override;
  void seekRelative(int ofs) override;

  // Keeps min(old, new) bytes; shrinking cuts the position. Size 0 clears.
  void resize(int size);
  void clear();

  const uint8_t *data() const { return bytes; }
  int size() const { return len; }

protected:
  uint8_t *bytes = nullptr;
  int len = 0;
  int pos = 0;
};

class MemorySaveStream : public SaveStreamBase
{
public:
  void write(const void *ptr, int n) override;
  int tell() override { return pos; }
  // Positions beyond the end are fatal, as for a file opened for writing only.
  void seekAbsolute(int p) override;
  void seekFromEnd(int ofs) override;
  void expectMore(int n) override;

  const std::vector<uint8_t> &bytes() const { return buf; }

private:
  std::vector<uint8_t> buf;
  int pos = 0;
};
