// The binary "blk " form, the length-prefixed text container, and choosing file and form on load.
#include <dataBlock/mvu_dataBlock.h>
#include <nameMap/mvu_nameMap.h>
#include "blkArena.h"
#include "blkOut.h"
#include "blkText.h"
#include <debug/mvu_fileProblem.h>
#include <memory/mvu_mem.h>
#include <ioSys/mvu_fileIo.h>
#include <ioSys/mvu_memIo.h>
#include <osApiWrappers/mvu_files.h>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

static const uint8_t BLK_MAGIC[8] = {'b', 'l', 'k', ' ', 0x00, '1', '.', '1'};
static const uint8_t TEXT_HEAD[4] = {0x00, 0x00, 'S', 'B'};
static const uint8_t TEXT_TAIL[4] = {0x00, 'b', 'l', 'k'};
static constexpr int READ_PIECE = 65536;

// The bytes of a binary body, fetched from the stream in pieces. With the length the header declares
// (declared >= 0) it reads ahead within that length; past it, or without one, exactly what is asked
// for, so a stream that ends early raises its own read error there.
class BlkBytes
{
public:
  BlkBytes(IGenLoad &crd, int declared) : crd(crd), budget(declared) {}

  // n bytes, valid until the next call.
  const uint8_t *take(size_t n)
  {
    if (size_t(end - at) < n)
      fetch(n);
    const uint8_t *p = at;
    at += n;
    return p;
  }
  size_t buffered() const { return size_t(end - at); }
  // Bytes in hand, to bound what a count from the data reserves (the declared length is data too).
  int64_t bytesLeft() const { return int64_t(buffered()); }
  // False when the body did not end where the header said it would.
  bool endsAsDeclared() const { return !overran && buffered() == 0 && budget <= 0; }

  int32_t i32()
  {
    int32_t v;
    memcpy(&v, take(4), 4);
    return v;
  }

private:
  IGenLoad &crd;
  int budget; // declared bytes not fetched yet; -1 when unknown
  bool overran = false;
  std::unique_ptr<uint8_t[]> buf;
  size_t bufSize = 0;
  const uint8_t *at = nullptr, *end = nullptr;

  // Keeps the unread bytes at the front of one reused buffer and fills the rest of it.
  void fetch(size_t n)
  {
    size_t keep = buffered(), need = n > keep ? n - keep : 0;
    size_t want = budget > 0 ? std::min(need + READ_PIECE, size_t(budget)) : 0;
    size_t size = keep + std::max(need, want);
    if (size > bufSize)
    {
      std::unique_ptr<uint8_t[]> bigger(new uint8_t[size]);
      if (keep)
        memcpy(bigger.get(), at, keep);
      buf = std::move(bigger), bufSize = size;
    }
    else if (keep)
      memmove(buf.get(), at, keep);
    size_t have = keep;
    if (budget > 0)
    {
      int got = crd.readUpTo(buf.get() + have, int(want));
      got = got > 0 ? got : 0;
      have += size_t(got), budget -= got;
      if (got == 0)
        budget = 0; // the stream ended inside the declared length
    }
    if (have < n)
    {
      if (blk_load_may_fail)
        throw BlkLoadFailed{};
      overran = overran || budget >= 0;
      crd.read(buf.get() + have, int(n - have));
      have = n;
    }
    at = buf.get(), end = buf.get() + have;
  }
};

// 32-bit words of the values stored as they lie in memory (the others are 0).
static const uint8_t VALUE_WORDS[DataBlock::TYPE_COUNT] = {0, 0, 1, 1, 2, 3, 4, 2, 3, 0, 0, 12};

struct DataBlockBinary
{
  // A file's name ids become ids of the block's own map, which its children share.
  struct Tables
  {
    std::vector<int> nameIds;
    std::vector<char> strings; // each string NUL-terminated
    std::vector<std::pair<int, int>> stringAt; // offset and length in strings
    int nameId(int file_id) const { return file_id >= 0 && file_id < int(nameIds.size()) ? nameIds[file_id] : -1; }
  };

  template <class Each>
  static void readNameTable(BlkBytes &in, Each each)
  {
    int count = in.i32();
    std::string name;
    for (int i = 0; i < count; i++)
    {
      uint16_t len;
      memcpy(&len, in.take(2), 2);
      name.assign(reinterpret_cast<const char *>(in.take(len)), len);
      each(name);
    }
  }

  static void readTables(DataBlock &blk, BlkBytes &in, Tables &t)
  {
    readNameTable(in, [&](const std::string &name) { t.nameIds.push_back(blk.nameMap->addNameId(name.c_str())); });
    readNameTable(in, [&](const std::string &s) {
      t.stringAt.push_back({int(t.strings.size()), int(s.size())});
      t.strings.insert(t.strings.end(), s.c_str(), s.c_str() + s.size() + 1);
    });
  }

  // Bodies are read with an explicit stack, so nesting depth in a file cannot exhaust the call stack.
  static bool loadBody(DataBlock &root, BlkBytes &in, const Tables &tables)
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
      if (!readParams(*blk, in, tables))
        return false;
      int children = in.i32();
      if (children > 0)
        blk->blocks.reserve(int(std::min<int64_t>(children, in.bytesLeft() / 8)), blk->memory()); // one allocation
      open.push_back({blk, children});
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
        blk = top.blk->appendChild(tables.nameId(in.i32()));
      }
      if (!blk)
        return true;
    }
  }

  static bool readParams(DataBlock &blk, BlkBytes &in, const Tables &tables)
  {
    int count = in.i32();
    if (count > 0)
      blk.params.reserve(int(std::min<int64_t>(count, in.bytesLeft() / 6)), blk.memory()); // one allocation
    for (int i = 0; i < count; i++)
    {
      const uint8_t *head = in.take(5);
      int32_t fileId;
      memcpy(&fileId, head, 4);
      int type = head[4];
      if (type <= DataBlock::TYPE_NONE || type >= DataBlock::TYPE_COUNT)
        return false; // the rest of the body cannot be found without knowing this value's size
      DataBlock::Param &p = blk.appendParamById(tables.nameId(fileId), type);
      if (type == DataBlock::TYPE_STRING)
      {
        int index = in.i32();
        bool known = index >= 0 && index < int(tables.stringAt.size());
        int at = known ? tables.stringAt[index].first : 0, len = known ? tables.stringAt[index].second : 0;
        // Up to a NUL inside: what the string reads as, and what its size is known by when it goes.
        const char *text = known ? &tables.strings[at] : "";
        p.v.s = blk.memory().cloneString(text, strnlen(text, size_t(len)));
      }
      else if (type == DataBlock::TYPE_BOOL)
        p.v.b = *in.take(1) != 0;
      else if (type == DataBlock::TYPE_E3DCOLOR)
      {
        int32_t c[4];
        memcpy(c, in.take(16), 16);
        p.v.c = E3DCOLOR(uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), uint8_t(c[3])).u;
      }
      else
      {
        // Ints and floats alike: little-endian 32-bit fields laid out as in memory.
        if (type == DataBlock::TYPE_MATRIX)
          p.v.m = blk.memory().newMatrix();
        memcpy(blk_floats(p), in.take(VALUE_WORDS[type] * 4u), VALUE_WORDS[type] * 4u);
      }
    }
    return true;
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

  // Every distinct string value of the tree in the order the body meets them, first index kept.
  // collectStrings notes each string param in that order; resolve() then numbers them all in one
  // pass whose table is sized once and whose memory reads are fetched a few strings ahead (a big
  // tree's strings and slots are scattered far beyond the caches); the body takes the numbers back
  // in the same order.
  struct Strings
  {
    std::vector<std::string_view> table;
    struct Slot
    {
      uint32_t hash;
      int32_t id; // -1: empty
    };
    std::vector<Slot> slots; // open addressing, at most half full
    struct Use
    {
      const char *text;
      uint32_t hash, len;
      int32_t id;
    };
    std::vector<Use> uses;
    size_t taken = 0;

    void note(const char *text) { uses.push_back({text, 0, 0, -1}); }
    // The table index of the next string param the body writes.
    int32_t next() { return uses[taken++].id; }

    static constexpr size_t AHEAD = 16;

    void resolve()
    {
      for (size_t k = 0; k < uses.size(); k++)
      {
        if (k + AHEAD < uses.size())
          __builtin_prefetch(uses[k + AHEAD].text);
        Use &u = uses[k];
        u.len = uint32_t(strlen(u.text));
        u.hash = hash(u.text, u.len);
      }
      size_t size = 1024;
      while (size < uses.size() * 2 + 2)
        size *= 2;
      slots.assign(size, Slot{0, -1});
      table.reserve(uses.size());
      const size_t mask = size - 1;
      for (size_t k = 0; k < uses.size(); k++)
      {
        if (k + AHEAD < uses.size())
          __builtin_prefetch(&slots[uses[k + AHEAD].hash & mask]);
        Use &u = uses[k];
        u.id = add({u.text, u.len}, u.hash, mask);
      }
    }

    // Whole-word reads only, within the string's bytes: the name hash's tail copy of a few bytes
    // cost a stalled store-to-load forward per string.
    static uint32_t hash(const char *s, size_t len)
    {
      uint64_t h = 0x9E3779B97F4A7C15ull ^ len, w;
      if (len >= 8)
      {
        for (size_t at = 0; at + 8 < len; at += 8)
        {
          memcpy(&w, s + at, 8);
          h = (h ^ w) * 0xFF51AFD7ED558CCDull;
          h ^= h >> 32;
        }
        memcpy(&w, s + len - 8, 8); // the last eight, overlapping the word before
      }
      else if (len >= 4)
      {
        uint32_t a, b;
        memcpy(&a, s, 4), memcpy(&b, s + len - 4, 4);
        w = uint64_t(a) << 32 | b;
      }
      else
        w = len ? uint64_t(uint8_t(s[0])) << 16 | uint64_t(uint8_t(s[len / 2])) << 8 | uint8_t(s[len - 1]) : 0;
      h = (h ^ w) * 0xFF51AFD7ED558CCDull;
      h ^= h >> 29;
      h *= 0xC4CEB9FE1A85EC53ull;
      return uint32_t(h ^ (h >> 32));
    }

    int32_t add(std::string_view s, uint32_t hash, size_t mask)
    {
      for (size_t i = hash & mask;; i = (i + 1) & mask)
      {
        Slot &slot = slots[i];
        if (slot.id < 0)
        {
          slot = {hash, int32_t(table.size())};
          table.push_back(s);
          textBytes += s.size();
          return slot.id;
        }
        if (slot.hash == hash && table[size_t(slot.id)] == s)
          return slot.id;
      }
    }

    // The bytes save() writes; known once resolve() has run.
    size_t savedBytes() const { return 4 + 2 * table.size() + textBytes; }
    size_t textBytes = 0;

    // The name-map stream form.
    void save(BlkOut &out) const
    {
      put32(out, int32_t(table.size()));
      for (size_t k = 0; k < table.size(); k++)
      {
        if (k + AHEAD < table.size())
          __builtin_prefetch(table[k + AHEAD].data());
        std::string_view s = table[k];
        name_map_check_savable(s.size());
        const uint16_t len = uint16_t(s.size());
        out.put(&len, 2);
        out.put(s.data(), s.size());
      }
    }
  };

  // The file's name ids: the root's map as it is, then the names of blocks that hold a map of their
  // own (a reset or reloaded child), which are not in the root's map, behind it.
  struct FileNames
  {
    const NameMap &root;
    NameMap extra;
    std::unordered_map<const NameMap *, std::vector<int>> other;

    explicit FileNames(const DataBlock &tree) : root(*tree.nameMap) {}
    const std::vector<int> *idsOf(const NameMap *map)
    {
      if (map == &root)
        return nullptr;
      auto known = other.find(map);
      if (known != other.end())
        return &known->second;
      std::vector<int> &ids = other[map];
      for (int i = 0; i < map->nameCount(); i++)
      {
        int id = root.getNameId(map->getName(i));
        ids.push_back(id >= 0 ? id : root.nameCount() + extra.addNameId(map->getName(i)));
      }
      return &ids;
    }
    static int mapped(const std::vector<int> *ids, int id) { return !ids || id < 0 || id >= int(ids->size()) ? id : (*ids)[size_t(id)]; }
    int of(const DataBlock &blk, int id) { return mapped(idsOf(blk.nameMap), id); }
    // At most the bytes save() writes.
    size_t savedBytes() const { return 8 + bytesOf(root) + bytesOf(extra); }
    static size_t bytesOf(const NameMap &map)
    {
      size_t n = 0;
      for (int i = 0; i < map.nameCount(); i++)
        n += 2 + strlen(map.getName(i));
      return n;
    }
    void save(IGenSave &cwr) const
    {
      int at = cwr.tell();
      root.save(cwr);
      if (!extra.nameCount())
        return;
      MemorySaveStream names;
      extra.save(names);
      cwr.write(names.bytes().data() + 4, int(names.bytes().size()) - 4);
      int behind = cwr.tell();
      cwr.seekAbsolute(at);
      cwr.writeInt(root.nameCount() + extra.nameCount());
      cwr.seekAbsolute(behind);
    }
  };

  static void put32(BlkOut &out, int32_t v) { out.put(&v, 4); }

  // The body, gathering the names of blocks with a map of their own on the way.
  static void saveBinaryBody(const DataBlock &root, BlkOut &out, Strings &strings, FileNames &names)
  {
    walk(
      root, [&](const DataBlock &blk) { writeParamsAndCount(blk, out, strings, names); },
      [&](const DataBlock &child) { put32(out, names.of(child, child.nameId)); });
  }

  // Largest param: name id, type byte and twelve words.
  static constexpr size_t MAX_PARAM = 4 + 1 + 48;

  static void writeParamsAndCount(const DataBlock &blk, BlkOut &out, Strings &strings, FileNames &names)
  {
    put32(out, blk.paramCount());
    const std::vector<int> *ids = names.idsOf(blk.nameMap);
    for (const DataBlock::Param &p : blk.params)
    {
      char *at = out.room(MAX_PARAM);
      const int32_t id = FileNames::mapped(ids, p.nameId);
      memcpy(at, &id, 4);
      at[4] = char(uint8_t(p.type));
      at += 5;
      switch (p.type)
      {
        case DataBlock::TYPE_STRING:
        {
          const int32_t id = strings.next();
          memcpy(at, &id, 4);
          at += 4;
          break;
        }
        case DataBlock::TYPE_BOOL: *at++ = p.v.b ? 1 : 0; break;
        case DataBlock::TYPE_E3DCOLOR:
        {
          E3DCOLOR c(p.v.c);
          const int32_t rgba[4] = {c.r(), c.g(), c.b(), c.a()};
          memcpy(at, rgba, 16), at += 16;
          break;
        }
        default:
          // Ints and floats alike: little-endian 32-bit fields laid out as in memory.
          if (p.type > 0 && p.type < DataBlock::TYPE_COUNT)
            memcpy(at, blk_floats(p), VALUE_WORDS[p.type] * 4u), at += VALUE_WORDS[p.type] * 4u;
      }
      out.end(at);
    }
    put32(out, blk.blockCount());
  }
};

bool DataBlock::loadBinary(IGenLoad &crd) { return loadBinaryBody(crd, -1); }

// declared: the bytes behind the 12-byte header that the header's length gives, or -1 for none.
bool DataBlock::loadBinaryBody(IGenLoad &crd, int declared)
{
  BlkBytes in(crd, declared);
  DataBlockBinary::Tables tables;
  DataBlockBinary::readTables(*this, in, tables);
  if (DataBlockBinary::loadBody(*this, in, tables) && (declared < 0 || in.endsAsDeclared()))
    return true;
  reset();
  return false;
}

struct DataBlock::BinaryStrings : DataBlockBinary::Strings
{
};

void DataBlock::collectStrings(BinaryStrings &strings) const
{
  DataBlockBinary::walk(
    *this,
    [&](const DataBlock &blk) {
      for (const Param &p : blk.params)
        if (p.type == TYPE_STRING)
          strings.note(p.v.s);
    },
    [](const DataBlock &) {});
  strings.resolve();
}

void DataBlock::saveBinary(IGenSave &cwr) const
{
  int p0 = cwr.tell();
  const uint8_t zeros[12] = {};
  cwr.write(zeros, 12);
  BinaryStrings strings;
  collectStrings(strings);
  // The body comes last in the file but is made first: its walk finds the names table too.
  DataBlockBinary::FileNames names(*this);
  BlkOut body(nullptr);
  DataBlockBinary::saveBinaryBody(*this, body, strings, names);
  const size_t rest = names.savedBytes() + strings.savedBytes() + body.size();
  cwr.expectMore(int(std::min(rest, size_t(INT32_MAX))));
  names.save(cwr);
  BlkOut out(&cwr);
  strings.save(out);
  out.flush();
  body.writeTo(cwr);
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
// known: bytes certainly there (a memory stream's rest, a file's length), taken in one reservation;
// any other size (one the data claims) grows piece by piece, so a false one runs into the end first.
static int read_rest(IGenLoad &crd, std::vector<char> &out, int limit, int known = 0)
{
  if (known > 0)
    out.reserve(out.size() + size_t(limit < 0 ? known : std::min(known, limit)) + 1); // and the text parser's line feed
  if (auto *mem = known > 0 ? dynamic_cast<MemoryLoadStream *>(&crd) : nullptr)
  {
    // Copied straight from the stream's bytes, not through a zero-filled piece.
    int n = limit < 0 ? known : std::min(known, limit);
    const char *from = reinterpret_cast<const char *>(mem->data()) + mem->tell();
    out.insert(out.end(), from, from + n);
    mem->seekRelative(n);
    return n;
  }
  int total = 0;
  while (limit < 0 || total < limit)
  {
    int want = limit < 0 || limit - total > READ_PIECE ? READ_PIECE : limit - total;
    size_t at = out.size();
    if (out.capacity() < at + want + 1)
      out.reserve(std::max(out.capacity() * 2, at + want + 1)); // and the text parser's line feed
    out.resize(at + want);
    int got = crd.readUpTo(out.data() + at, want);
    out.resize(at + (got > 0 ? got : 0));
    if (got <= 0)
      break;
    total += got;
  }
  return total;
}

// What is left of a memory stream; 0 for streams of unknown size.
static int known_rest(IGenLoad &crd)
{
  auto *mem = dynamic_cast<MemoryLoadStream *>(&crd);
  return mem ? std::max(mem->size() - mem->tell(), 0) : 0;
}

// Parses len bytes of a memory stream's from its position without a copy, when they allow it, and
// moves past them as a copying read would.
static bool parsed_in_place(DataBlock &blk, MemoryLoadStream *mem, int at, int len, const char *filename)
{
  const char *text = mem ? reinterpret_cast<const char *>(mem->data()) + at : nullptr;
  if (!text || len > mem->size() - at || !blk_parses_in_place(text, len))
    return false;
  mem->seekAbsolute(at + len);
  blk_parse_in_place(blk, text, len, filename);
  return true;
}

bool DataBlock::loadFromStream(IGenLoad &crd, const char *filename)
{
  reset();
  auto *mem = dynamic_cast<MemoryLoadStream *>(&crd);
  int start = mem ? mem->tell() : 0;
  uint8_t head[12];
  int got = crd.readUpTo(head, 12);
  if (got < 0)
    got = 0;
  if (got == 12 && memcmp(head, BLK_MAGIC, 8) == 0)
  {
    int len = int(uint32_t(head[8]) | uint32_t(head[9]) << 8 | uint32_t(head[10]) << 16 | uint32_t(head[11]) << 24);
    return loadBinaryBody(crd, len >= 12 ? len - 12 : 0);
  }
  if (got == 12 && memcmp(head, TEXT_HEAD, 4) == 0 && memcmp(head + 8, TEXT_TAIL, 4) == 0)
  {
    int len = int(uint32_t(head[4]) | uint32_t(head[5]) << 8 | uint32_t(head[6]) << 16 | uint32_t(head[7]) << 24);
    if (len >= 0 && parsed_in_place(*this, mem, start + 12, len, filename))
      return true;
    std::vector<char> text;
    if (len < 0 || read_rest(crd, text, len, known_rest(crd)) != len)
      return false;
    return loadText(text, filename);
  }
  // Text: the bytes already read are kept, so streams that cannot seek back read text too.
  if (mem && parsed_in_place(*this, mem, start, mem->size() - start, filename))
    return true;
  std::vector<char> text(head, head + got);
  if (got == 12)
    read_rest(crd, text, -1, known_rest(crd));
  return loadText(text, filename);
}

thread_local bool blk_load_may_fail = false;

bool DataBlock::tryLoad(const char *filename)
{
  struct MayFail
  {
    bool outer = blk_load_may_fail;
    MayFail() { blk_load_may_fail = true; }
    ~MayFail() { blk_load_may_fail = outer; }
  } scope;
  bool ok = false;
  try
  {
    ok = load(filename);
  }
  catch (const BlkLoadFailed &)
  {
  }
  if (!ok)
    reset();
  return ok;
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
    {
      report_file_problem(name, 0, "cannot be opened: read as an empty block");
      return false;
    }
    // Parsed from memory: the binary form's many small reads cost a C-library call each on a file.
    std::vector<char> bytes;
    read_rest(crd, bytes, len, len);
    crd.close();
    MemoryLoadStream mem(bytes.data(), int(bytes.size()));
    // Most callers go on with what an empty block gives them.
    if (loadFromStream(mem, name))
      return true;
    report_file_problem(name, 0, "cannot be read (its body is damaged or cut short): read as an empty block");
    return false;
  }
  return false;
}
