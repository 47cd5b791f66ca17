// Loading: the file's 112-byte records (offsets in place of pointers) are checked and converted to
// native records; the names follow them unchanged.
#include <nodeTree/mvu_geomNodeTree.h>
#include <debug/mvu_fatal.h>
#include <memory/mvu_mem.h>
#include <string.h>

namespace
{
const int FILE_NODE_SIZE = 112;

[[noreturn]] void bad_tree(int line, const char *what)
{
  set_fatal_location("nodeTree/geomNodeTree", line);
  fatal_error("invalid node tree: %s", what);
}

int32_t get_int(const uint8_t *p) { return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }

float get_float(const uint8_t *p)
{
  uint32_t bits = uint32_t(get_int(p));
  float f;
  memcpy(&f, &bits, 4);
  return f;
}

TMatrix get_matrix(const uint8_t *p)
{
  TMatrix tm;
  for (int c = 0; c < 4; c++)
    tm.col[c] = Point3(get_float(p + 12 * c), get_float(p + 12 * c + 4), get_float(p + 12 * c + 8));
  return tm;
}

// Owns the file data while it is read and checked, also when a fatal error ends the load by an
// exception.
struct FileData
{
  uint8_t *bytes = nullptr;
  ~FileData() { main_allocator->free(bytes); }
};

// The data of a size the file claims, read in pieces so that a false size runs into the
// stream's end before it costs the memory.
void read_data(IGenLoad &stream, int size, FileData &out)
{
  if (!read_in_pieces(stream, size, main_allocator, out.bytes))
  {
    set_fatal_location("nodeTree/geomNodeTree", 48);
    fatal_error("not enough memory for %d bytes of node tree", size);
  }
}

// A record offset: a whole record inside the record area; its index.
int record_index(int32_t offset, int nodeCount, int line, const char *what)
{
  if (offset < 0 || offset % FILE_NODE_SIZE != 0 || offset / FILE_NODE_SIZE >= nodeCount)
    bad_tree(line, what);
  return offset / FILE_NODE_SIZE;
}

} // namespace

void GeomNodeTree::load(IGenLoad &stream)
{
  int fileSize = stream.readInt();
  int count = stream.readInt();
  if (fileSize < 0 || count < 0 || count > fileSize / FILE_NODE_SIZE)
    bad_tree(80, "node count or data size out of range");
  FileData file;
  read_data(stream, fileSize, file);
  const int namesStart = count * FILE_NODE_SIZE, namesSize = fileSize - namesStart;
  const uint8_t *names = file.bytes + namesStart;

  const int recordsSize = count * int(sizeof(GeomNode));
  const int newDataSize = recordsSize + namesSize, newBlockSize = newDataSize + (count + 7) / 8;
  char *newBlock = newBlockSize ? static_cast<char *>(data_allocator->alloc(size_t(newBlockSize))) : nullptr;
  struct BlockGuard
  {
    char *p;
    ~BlockGuard() { data_allocator->free(p); }
  } guard{newBlock};
  GeomNode *newNodes = reinterpret_cast<GeomNode *>(newBlock);
  char *newNames = newBlock + recordsSize;
  if (namesSize)
    memcpy(newNames, names, size_t(namesSize));
  if (newBlockSize > newDataSize)
    memset(newBlock + newDataSize, 0, size_t(newBlockSize - newDataSize));

  for (int i = 0; i < count; i++)
  {
    const uint8_t *rec = file.bytes + i * FILE_NODE_SIZE;
    GeomNode &n = newNodes[i];
    n.childCount = get_int(rec + 4);
    if (n.childCount < 0 || n.childCount > count)
      bad_tree(102, "child count out of range");
    n.firstChild = nullptr;
    if (n.childCount)
    {
      int first = record_index(get_int(rec), count, 106, "first child outside the records");
      if (first > count - n.childCount)
        bad_tree(108, "children beyond the last record");
      n.firstChild = newNodes + first;
    }
    int32_t parent = get_int(rec + 8);
    if (i == 0 ? parent != -1 : record_index(parent, count, 112, "parent outside the records") >= i)
      bad_tree(113, i == 0 ? "the root has a parent" : "a parent that does not come before its child");
    n.parent = i == 0 ? nullptr : newNodes + parent / FILE_NODE_SIZE;
    n.local = get_matrix(rec + 12);
    n.world = get_matrix(rec + 60);
    int64_t name = int64_t(get_int(rec + 108)) - namesStart;
    if (name < 0 || name >= namesSize || !memchr(names + name, 0, size_t(namesSize - name)))
      bad_tree(118, "a name that does not end inside the data");
    n.name = newNames + name;
  }

  guard.p = block;
  block = newBlock;
  blockSize = newBlockSize;
  dataSize = newDataSize;
  nodes = newNodes;
  nodeCount = count;
  lastValidWtm = -1;
}
