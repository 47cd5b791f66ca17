// The binary "blk " form, the length-prefixed text container, and choosing file and form on load.
#include <dataBlock/mvu_dataBlock.h>
#include <nameMap/mvu_nameMap.h>
#include <memory/mvu_mem.h>
#include <ioSys/mvu_fileIo.h>
#include <ioSys/mvu_memIo.h>
#include <osApiWrappers/mvu_files.h>
#include <cstdio>
#include <cstring>
#include <string>

static const uint8_t BLK_MAGIC[8] = {'b', 'l', 'k', ' ', 0x00, '1', '.', '1'};
static const uint8_t TEXT_HEAD[4] = {0x00, 0x00, 'S', 'B'};
static const uint8_t TEXT_TAIL[4] = {0x00, 'b', 'l', 'k'};
static constexpr int READ_PIECE = 65536;

struct DataBlockBinary
{
  // Children are read breadth of one body at a time with an explicit stack, so nesting depth
  // in a file cannot exhaust the call stack.
  // File name ids become ids of the block's own map, which a child shares with its tree.
  struct Tables
  {
    std::vector<int> nameIds;
    NameMap strings;
    int nameId(int file_id) const { return file_id >= 0 && file_id < int(nameIds.size()) ? nameIds[file_id] : -1; }
  };

  static bool loadBinaryBody(DataBlock &root, IGenLoad &crd, const Tables &tables)
  {
    struct Pending
    {
      DataBlock *blk;
      int childrenLeft;
    };
    std::vector<Pending> open;
    DataBlock *blk = &root;
    for (;;)
    {
      if (!readParams(*blk, crd, tables))
        return false;
      open.push_back({blk, crd.readInt()});
      blk = nullptr;
      while (!open.empty() && !blk)
      {
        Pending &top = open.back();
        if (top.childrenLeft <= 0)
        {
          open.pop_back();
          continue;
        }
        top.childrenLeft--;
        blk = top.blk->appendChild(tables.nameId(crd.readInt()));
      }
      if (!blk)
        return true;
    }
  }

  static bool readParams(DataBlock &blk, IGenLoad &crd, const Tables &tables)
  {
    int count = crd.readInt();
    for (int i = 0; i < count; i++)
    {
      int nameId = tables.nameId(crd.readInt());
      int type = crd.readUInt8();
      if (type <= DataBlock::TYPE_NONE || type >= DataBlock::TYPE_COUNT)
        return false; // the rest of the body cannot be found without knowing this value's size
      DataBlock::Param &p = blk.appendParamById(nameId, type);
      switch (type)
      {
        case DataBlock::TYPE_STRING:
        {
          const char *s = tables.strings.getName(crd.readInt());
          p.v.s = clone_string(s ? s : "", string_allocator);
          break;
        }
        case DataBlock::TYPE_INT: p.v.i = crd.readInt(); break;
        case DataBlock::TYPE_REAL: p.v.r = crd.readReal(); break;
        case DataBlock::TYPE_POINT2: readFloats(crd, p.v.f, 2); break;
        case DataBlock::TYPE_POINT3: readFloats(crd, p.v.f, 3); break;
        case DataBlock::TYPE_POINT4: readFloats(crd, p.v.f, 4); break;
        case DataBlock::TYPE_IPOINT2: readInts(crd, p.v.ip, 2); break;
        case DataBlock::TYPE_IPOINT3: readInts(crd, p.v.ip, 3); break;
        case DataBlock::TYPE_BOOL: p.v.b = crd.readUInt8() != 0; break;
        case DataBlock::TYPE_E3DCOLOR:
        {
          int32_t c[4];
          readInts(crd, c, 4);
          p.v.c = E3DCOLOR(uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), uint8_t(c[3])).u;
          break;
        }
        case DataBlock::TYPE_MATRIX: readFloats(crd, p.v.f, 12); break;
      }
    }
    return true;
  }

  static void readFloats(IGenLoad &crd, float *f, int n)
  {
    for (int i = 0; i < n; i++)
      f[i] = crd.readReal();
  }
  static void readInts(IGenLoad &crd, int32_t *v, int n)
  {
    for (int i = 0; i < n; i++)
      v[i] = crd.readInt();
  }

  // Visits the blocks in file order (each block before its children) without recursion;
  // enter (block) runs first, then child (parent, child) before the child is entered.
  template <class Enter, class Child>
  static void walk(const DataBlock &root, Enter enter, Child child)
  {
    struct Pending
    {
      const DataBlock *blk;
      int next;
    };
    std::vector<Pending> open = {{&root, 0}};
    enter(root);
    while (!open.empty())
    {
      Pending &top = open.back();
      if (top.next >= top.blk->blockCount())
      {
        open.pop_back();
        continue;
      }
      const DataBlock *c = top.blk->blocks[top.next++];
      child(*c);
      enter(*c);
      open.push_back({c, 0});
    }
  }

  // Every string value of the tree, each block's own before its children's, first index kept.
  static void collectStrings(const DataBlock &root, NameMap &strings)
  {
    walk(
      root,
      [&](const DataBlock &blk) {
        for (const DataBlock::Param &p : blk.params)
          if (p.type == DataBlock::TYPE_STRING)
            strings.addNameId(p.v.s);
      },
      [](const DataBlock &) {});
  }

  static void saveBinaryBody(const DataBlock &root, IGenSave &cwr, const NameMap &strings)
  {
    walk(
      root, [&](const DataBlock &blk) { writeParamsAndCount(blk, cwr, strings); },
      [&](const DataBlock &child) { cwr.writeInt(child.nameId); });
  }

  static void writeParamsAndCount(const DataBlock &blk, IGenSave &cwr, const NameMap &strings)
  {
    cwr.writeInt(blk.paramCount());
    for (const DataBlock::Param &p : blk.params)
    {
      cwr.writeInt(p.nameId);
      cwr.writeUInt8(uint8_t(p.type));
      switch (p.type)
      {
        case DataBlock::TYPE_STRING: cwr.writeInt(strings.getNameId(p.v.s)); break;
        case DataBlock::TYPE_INT: cwr.writeInt(p.v.i); break;
        case DataBlock::TYPE_REAL: cwr.writeReal(p.v.r); break;
        case DataBlock::TYPE_POINT2: writeFloats(cwr, p.v.f, 2); break;
        case DataBlock::TYPE_POINT3: writeFloats(cwr, p.v.f, 3); break;
        case DataBlock::TYPE_POINT4: writeFloats(cwr, p.v.f, 4); break;
        case DataBlock::TYPE_IPOINT2: writeInts(cwr, p.v.ip, 2); break;
        case DataBlock::TYPE_IPOINT3: writeInts(cwr, p.v.ip, 3); break;
        case DataBlock::TYPE_BOOL: cwr.writeUInt8(p.v.b ? 1 : 0); break;
        case DataBlock::TYPE_E3DCOLOR:
        {
          E3DCOLOR c(p.v.c);
          const int32_t rgba[4] = {c.r(), c.g(), c.b(), c.a()};
          writeInts(cwr, rgba, 4);
          break;
        }
        case DataBlock::TYPE_MATRIX: writeFloats(cwr, p.v.f, 12); break;
      }
    }
    cwr.writeInt(blk.blockCount());
  }

  static void writeFloats(IGenSave &cwr, const float *f, int n)
  {
    for (int i = 0; i < n; i++)
      cwr.writeReal(f[i]);
  }
  static void writeInts(IGenSave &cwr, const int32_t *v, int n)
  {
    for (int i = 0; i < n; i++)
      cwr.writeInt(v[i]);
  }
};

bool DataBlock::loadBinary(IGenLoad &crd)
{
  DataBlockBinary::Tables tables;
  {
    NameMap fileNames;
    fileNames.load(crd);
    tables.nameIds.reserve(fileNames.nameCount());
    for (int i = 0; i < fileNames.nameCount(); i++)
      tables.nameIds.push_back(nameMap->addNameId(fileNames.getName(i)));
  }
  tables.strings.load(crd);
  if (DataBlockBinary::loadBinaryBody(*this, crd, tables))
    return true;
  reset();
  return false;
}

void DataBlock::saveBinary(IGenSave &cwr) const
{
  int p0 = cwr.tell();
  const uint8_t zeros[12] = {};
  cwr.write(zeros, 12);
  nameMap->save(cwr);
  NameMap strings;
  DataBlockBinary::collectStrings(*this, strings);
  strings.save(cwr);
  DataBlockBinary::saveBinaryBody(*this, cwr, strings);
  int p1 = cwr.tell();
  cwr.seekAbsolute(p0);
  cwr.write(BLK_MAGIC, 8);
  cwr.writeInt(p1 - p0);
  cwr.seekAbsolute(p1);
}

bool DataBlock::saveToBinaryFile(const char *filename) const
{
  NamedFileSaveStream cwr(filename);
  if (!cwr.fileHandle())
    return false;
  saveBinary(cwr);
  return true;
}

// Appends up to limit bytes (all that is left when limit < 0) in 64 KB pieces; the count read.
static int read_rest(IGenLoad &crd, std::vector<char> &out, int limit)
{
  int total = 0;
  while (limit < 0 || total < limit)
  {
    int want = limit < 0 || limit - total > READ_PIECE ? READ_PIECE : limit - total;
    size_t at = out.size();
    out.resize(at + want);
    int got = crd.readUpTo(out.data() + at, want);
    out.resize(at + (got > 0 ? got : 0));
    if (got <= 0)
      break;
    total += got;
  }
  return total;
}

bool DataBlock::loadFromStream(IGenLoad &crd, const char *filename)
{
  reset();
  uint8_t head[12];
  int got = crd.readUpTo(head, 12);
  if (got < 0)
    got = 0;
  if (got == 12 && memcmp(head, BLK_MAGIC, 8) == 0)
    return loadBinary(crd);
  if (got == 12 && memcmp(head, TEXT_HEAD, 4) == 0 && memcmp(head + 8, TEXT_TAIL, 4) == 0)
  {
    int len = int(uint32_t(head[4]) | uint32_t(head[5]) << 8 | uint32_t(head[6]) << 16 | uint32_t(head[7]) << 24);
    std::vector<char> text;
    if (len < 0 || read_rest(crd, text, len) != len)
      return false;
    return loadText(text, filename);
  }
  // Text: the bytes already read are kept, so streams that cannot seek back read text too.
  std::vector<char> text(head, head + got);
  if (got == 12)
    read_rest(crd, text, -1);
  return loadText(text, filename);
}

bool DataBlock::load(const char *filename)
{
  reset();
  if (!filename || !*filename)
    return false;
  static const char *const forms[] = {"%s", "%s.blk", "%s.bin", "%s.blk.bin"};
  for (const char *form : forms)
  {
    char name[1024];
    if (snprintf(name, sizeof(name), form, filename) >= int(sizeof(name)) || !file_exists(name))
      continue; // a name cut short would be another file's
    NamedFileLoadStream crd(name);
    int len = crd.fileHandle() ? file_length(crd.fileHandle()) : -1;
    if (len < 0)
      return false;
    // Parsed from memory: the binary form's many small reads cost a C-library call each on a file.
    std::vector<char> bytes;
    read_rest(crd, bytes, len);
    crd.close();
    MemoryLoadStream mem(bytes.data(), int(bytes.size()));
    return loadFromStream(mem, name);
  }
  return false;
}
