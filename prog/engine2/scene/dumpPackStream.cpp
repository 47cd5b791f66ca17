// The one dump-pack stream of the program and the streamed loads that read through it.
#include "binDump_local.h"
#include "dumpPack_local.h"

#include <debug/mvu_fatal.h>
#include <debug/mvu_sourceUnit.h>
#include <ioSys/mvu_asyncIo.h>
#include <osApiWrappers/mvu_strCase.h>

#include <algorithm>
#include <cstring>

namespace
{
// Freed by the exit-time destructor, as the pack stays open between loads.
DumpPackStream pack_stream;

// The folder's pack: the path up to its last separator (the whole path without one), then ".pak.bin".
// False when the separator is the path's first character: the open pack stays in use.
bool pack_name_of(const char *path, std::string &name)
{
  const char *sep = nullptr;
  for (const char *p = path; *p; p++)
    if (*p == '/' || *p == '\\')
      sep = p;
  if (sep == path)
    return false;
  name.assign(path, sep ? size_t(sep - path) : strlen(path));
  name += ".pak.bin";
  return true;
}

uint32_t le32(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
} // namespace

bool parse_dump_pack_directory(const uint8_t *directory, int size, int count, int fileSize, std::vector<DumpPackEntry> &out)
{
  out.clear();
  if (size < 0 || count < 0 || int64_t(count) * 12 > size || fileSize < 12 || int64_t(size) > int64_t(fileSize) - 12)
    return false;
  out.resize(size_t(count));
  for (int i = 0; i < count; i++)
  {
    const uint8_t *e = directory + i * 12;
    const uint32_t nameOffset = le32(e), dataOffset = le32(e + 4), dataSize = le32(e + 8);
    if (nameOffset >= uint32_t(size) || !memchr(directory + nameOffset, 0, size - nameOffset) ||
        uint64_t(dataOffset) + dataSize > uint64_t(fileSize))
      return false;
    out[size_t(i)] = {reinterpret_cast<const char *>(directory + nameOffset), dataOffset, dataSize};
  }
  return true;
}

DumpPackStream::~DumpPackStream() { closeFile(); }

void DumpPackStream::closeFile()
{
  delete file;
  file = nullptr;
  current = nullptr;
}

void DumpPackStream::read(void *ptr, int n)
{
  if (current && (n < 0 || int64_t(tell()) + n > int64_t(current->dataSize)))
  {
    set_fatal_location(MVU_SOURCE_UNIT, __LINE__);
    fatal_error("exception: LoadException(\"eof\",file.pos)");
  }
  file->read(ptr, n);
}

int DumpPackStream::readUpTo(void *ptr, int n)
{
  if (current)
    n = std::clamp(int(current->dataSize) - tell(), 0, std::max(n, 0));
  return file->readUpTo(ptr, n);
}

int DumpPackStream::tell() { return current ? file->tell() - int(current->dataOffset) : file->tell(); }

void DumpPackStream::seekAbsolute(int pos)
{
  if (current)
    pos = std::clamp(pos, 0, int(current->dataSize)) + int(current->dataOffset);
  file->seekAbsolute(pos);
}

void DumpPackStream::seekRelative(int ofs)
{
  if (current)
    seekAbsolute(int(std::clamp<int64_t>(int64_t(tell()) + ofs, 0, current->dataSize)));
  else
    file->seekRelative(ofs);
}

void DumpPackStream::closeBlocks()
{
  while (blockDepth() > 0)
    endBlock();
}

bool DumpPackStream::openPack(const std::string &name, LoadStallCallback *stall_cb)
{
  closeFile();
  directory.clear();
  entries.clear();
  havePack = false;
  packName = name;
  file = new AsyncFileLoadStream(name.c_str(), stall_cb);
  uint32_t head[3];
  if (!file->isOpen() || file->readUpTo(head, 4) != 4 || head[0] != DUMP_PACK_MAGIC)
  {
    closeFile();
    return true;
  }
  // A pack that is there but broken fails the load; the next load looks at it again.
  const int fileSize = file->fileSize();
  if (file->readUpTo(head + 1, 8) != 8 || int(head[1]) < 0 || int64_t(int(head[1])) > int64_t(fileSize) - 12)
  {
    packName.clear();
    return false;
  }
  directory.resize(head[1]);
  if (head[1])
    file->read(directory.data(), int(head[1]));
  if (!parse_dump_pack_directory(directory.data(), int(head[1]), int(head[2]), fileSize, entries))
  {
    packName.clear();
    return false;
  }
  havePack = true;
  return true;
}

bool DumpPackStream::select(const char *path, LoadStallCallback *stall_cb, int &streamEnd)
{
  closeBlocks();
  std::string name;
  if (pack_name_of(path, name) && compare_strings_nocase(name.c_str(), packName.c_str()) != 0 && !openPack(name, stall_cb))
    return false;
  current = nullptr;
  cb = stall_cb;
  if (havePack)
  {
    for (const DumpPackEntry &e : entries)
      if (compare_strings_nocase(e.name, path) == 0)
      {
        current = &e;
        break;
      }
    if (!current)
      return false;
    file->setStallCallback(stall_cb);
    seekAbsolute(0);
    streamEnd = int(current->dataSize);
    return true;
  }
  delete file;
  file = new AsyncFileLoadStream(path, stall_cb);
  if (!file->isOpen())
  {
    closeFile();
    return false;
  }
  // The dump itself as the entry: seeks stay inside it, so open blocks can always be closed.
  wholeFile = {path, 0, uint32_t(file->fileSize())};
  current = &wholeFile;
  streamEnd = file->fileSize();
  return true;
}

BinaryDump *load_dump_through_pack(const char *path, IBinDumpLoadClient &client, Tab<TextureId> &sharedIds, int dumpId,
  LoadStallCallback *cb)
{
  int streamEnd = 0;
  if (!pack_stream.select(path, cb, streamEnd))
    return nullptr;
  struct BlocksClosed
  {
    ~BlocksClosed() { pack_stream.closeBlocks(); }
  } closed;
  return load_dump_from_stream(pack_stream, streamEnd, path, client, dumpId, cb, sharedIds);
}
