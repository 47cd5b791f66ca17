// The ".pak.bin" dump pack: many small dumps of one folder read from one file that stays open.
#pragma once
#include <ioSys/mvu_genIo.h>
#include <scene/mvu_binDump.h>

#include <string>
#include <vector>

class AsyncFileLoadStream;

struct DumpPackEntry
{
  const char *name; // into the directory copy
  uint32_t dataOffset, dataSize;
};

// False for a directory whose sizes, counts, offsets or names do not fit the pack of fileSize bytes.
bool parse_dump_pack_directory(const uint8_t *directory, int size, int count, int fileSize, std::vector<DumpPackEntry> &out);

// Reads one pack entry as if it were a file; a dump outside any pack is read as an entry that is the whole file.
class DumpPackStream final : public LoadStreamBase
{
public:
  ~DumpPackStream() override;

  void read(void *ptr, int n) override;
  int readUpTo(void *ptr, int n) override;
  int tell() override;
  void seekAbsolute(int pos) override;
  void seekRelative(int ofs) override;

  // Keeps the open pack when its name is equal; false when the path's pack is broken or lacks the entry,
  // or (without a pack) the dump does not open. streamEnd: the entry's or the file's size.
  bool select(const char *path, LoadStallCallback *cb, int &streamEnd);
  // Leaves the blocks a load left open.
  void closeBlocks();

private:
  void closeFile();
  bool openPack(const std::string &name, LoadStallCallback *cb);

  LoadStallCallback *cb = nullptr;
  AsyncFileLoadStream *file = nullptr;
  std::vector<uint8_t> directory;
  std::vector<DumpPackEntry> entries;
  const DumpPackEntry *current = nullptr;
  DumpPackEntry wholeFile{};
  std::string packName;
  bool havePack = false;
};

BinaryDump *load_dump_through_pack(const char *path, IBinDumpLoadClient &client, Tab<TextureId> &sharedIds, int dumpId,
  LoadStallCallback *cb);
