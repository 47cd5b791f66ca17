/*
 * Builds, searches, copies and frees a tree of named blocks, each holding a list of typed params
 * and a list of child blocks. The top block owns one BlkArena, made at the first need and shared
 * by the blocks below it. Names are ids in a NameMap that a new child takes from its parent, so a
 * search turns the text into an id once and then compares numbers. Typed reads pass through
 * paramAt, additions through appendParam, and the set methods through settableParam, which reuses
 * a param or appends one. Deep trees are copied and freed with explicit stacks instead of
 * recursion.
 */
#include <dataBlock/mvu_dataBlock.h>
#include "blkArena.h"
#include <nameMap/mvu_nameMap.h>
#include <memory/mvu_mem.h>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

// nameMap starts as null so that setMap finds no old map to release.
DataBlock::DataBlock() : nameMap(nullptr) { setMap(new NameMap); }

// A child block. The arena has to be in place before setMap runs, which compares the map with
// arena->treeMap for a block that does not own its memory.
DataBlock::DataBlock(NameMap *shared_map, int name_id, BlkArena *tree_memory)
  : nameMap(nullptr), arena(tree_memory), nameId(name_id), ownsArena(false)
{
  setMap(shared_map);
}

// The delegated constructor gives the block its map before load runs. A null or empty file name
// leaves an empty block.
DataBlock::DataBlock(const char *filename) : DataBlock()
{
  if (filename && *filename)
    load(filename);
}

// The copy owns a tree of its own even when src is a child: it shares src's map, so nameId stays
// valid, but gets separate memory once something is added.
DataBlock::DataBlock(const DataBlock &src) : nameMap(nullptr), nameId(src.nameId)
{
  setMap(src.nameMap);
  copyContentFrom(src);
}

// Replaces params and children only. The block keeps its own name and map.
DataBlock &DataBlock::operator=(const DataBlock &src)
{
  copyFrom(&src);
  return *this;
}

// The tree goes before the map reference: blocks below may use the same map without counting
// themselves, so the map has to outlive them.
DataBlock::~DataBlock()
{
  clearData();
  setMap(nullptr);
}

// Only a tree's owner can find arena null here, since a child is given its parent's at
// construction. Code that already holds a param or a child may use arena directly, because storing
// either one created it.
BlkArena &DataBlock::memory()
{
  if (!arena)
    arena = new BlkArena(nameMap);
  return *arena;
}

// A block below a tree's owner that shares the owner's map takes no reference on it: a big tree then
// goes without visiting its blocks.
void DataBlock::setMap(NameMap *map)
{
  // ownsArena is tested first because an owner's arena may still be null. A child added below a
  // block that was reset to its own map differs from treeMap, so it counts a reference too.
  auto counted = [this](const NameMap *m) { return m && (ownsArena || m != arena->treeMap); };
  // The new reference is taken before the old one is dropped, so setting the map already held
  // cannot bring its count to zero in between.
  if (counted(map))
  {
    map->addRef();
    if (!ownsArena)
      arena->foreignRefs++;
  }
  if (counted(nameMap))
  {
    nameMap->delRef();
    if (!ownsArena)
      arena->foreignRefs--;
  }
  nameMap = map;
}

// Empties the block but keeps its map and name. An owner drops the arena whole, while a child
// gives its pieces back one by one, because the rest of the tree still lives in that arena.
void DataBlock::clearData()
{
  if (ownsArena)
  {
    releaseTree();
    return;
  }
  for (Param &p : params)
    arena->freeValue(p);
  params.release(*arena);
  // Descendants are taken over before each one goes, so freeing a deep tree does not recurse.
  std::vector<DataBlock *> doomed(blocks.begin(), blocks.end());
  blocks.release(*arena);
  while (!doomed.empty())
  {
    DataBlock *b = doomed.back();
    doomed.pop_back();
    doomed.insert(doomed.end(), b->blocks.begin(), b->blocks.end());
    // Emptied here so that the clearData run by b's destructor finds no children to take over. The
    // params of b are still in place and are freed by that same call.
    b->blocks.release(*arena);
    destroyChild(b);
  }
}

// Undoes the placement new of appendChild: the destructor runs first, as it still needs the arena,
// then the bytes are returned. The caller must take the pointer out of blocks.
void DataBlock::destroyChild(DataBlock *b)
{
  BlkArena &a = *arena;
  b->~DataBlock();
  a.free(b, sizeof(DataBlock));
}

// The whole tree's memory goes at once; only references the blocks below hold on maps of their own
// are let go, visiting them without recursion.
void DataBlock::releaseTree()
{
  std::vector<DataBlock *> doomed;
  // With no foreign references the blocks need no visit at all, and their destructors do not run.
  if (arena && arena->foreignRefs)
    doomed.assign(blocks.begin(), blocks.end());
  while (!doomed.empty() && arena->foreignRefs)
  {
    DataBlock *b = doomed.back();
    doomed.pop_back();
    // Pushed in reverse so that b's first child is the next one popped.
    doomed.insert(doomed.end(), std::make_reverse_iterator(b->blocks.end()), std::make_reverse_iterator(b->blocks.begin()));
    // Lowers arena->foreignRefs when b holds a counted map, which lets the loop end as soon as the
    // last such reference is gone.
    b->setMap(nullptr);
  }
  delete arena;
  arena = nullptr;
  // Both arrays had their storage in the deleted arena, so they must not keep pointing there. With
  // arena null, the next addition starts a new one.
  params = {};
  blocks = {};
}

// A null src just empties the block.
void DataBlock::copyFrom(const DataBlock *src)
{
  if (src == this)
    return;
  // The source may be one of the blocks about to be freed, also one reset to a map of its own (the
  // same tree memory tells): copy it aside first.
  if (src && (src->nameMap == nameMap || (arena && src->arena == arena)))
  {
    // The aside copy has its own arena and its own reference on the map, so it survives clearData
    // even when src does not. An example is root.copyFrom(root.getBlock(0)); src must not be read
    // after the clear.
    DataBlock aside(*src);
    clearData();
    copyContentFrom(aside);
    return;
  }
  clearData();
  if (src)
    copyContentFrom(*src);
}

// A block that shared its map (a child, or a copy) leaves it for a new one of its own, unnamed, so
// its old tree no longer finds it by name. A map held by this block alone is emptied in place: the
// same as a new one, without the allocation.
void DataBlock::reset()
{
  // Comes before the map changes: an owner loses its arena here, and the next one is then built
  // for the new map.
  clearData();
  // The old id means nothing in a new or emptied map.
  nameId = -1;
  // A block below a tree's owner may share the owner's map without a reference of its own.
  if (nameMap->getRefCount() > 1 || (!ownsArena && nameMap == arena->treeMap))
    setMap(new NameMap);
  else
    nameMap->clear();
}

// Each block's params before its children, names carried as text so the maps may differ.
// Walked with an explicit stack: a tree read from a file may nest deeper than the call stack.
void DataBlock::copyContentFrom(const DataBlock &src)
{
  // One level of the walk: the block read, the block written, and the index of the next child to
  // copy. For a source with children A and B, where A holds C, the order is A, C, B.
  struct Pending
  {
    const DataBlock *from;
    DataBlock *to;
    int next;
  };
  std::vector<Pending> open = {{&src, this, 0}};
  // Params are replaced, whereas children are appended to those already there. The source must not
  // be this block or one above it, as its child list would then grow during the walk; callers copy
  // such a source aside.
  copyParamsFrom(&src);
  while (!open.empty())
  {
    Pending &top = open.back();
    if (top.next >= top.from->blockCount())
    {
      open.pop_back();
      continue;
    }
    const DataBlock *from = top.from->blocks[top.next++];
    // A new block each time, not addBlock, which would merge siblings of the same name.
    DataBlock *to = top.to->addNewBlock(from->getBlockName());
    to->copyParamsFrom(from);
    // The push may move the stack's storage, so the reference top must not be used after it.
    open.push_back({from, to, 0});
  }
}

void DataBlock::copyParamsFrom(const DataBlock *src)
{
  if (src == this)
    return;
  for (Param &p : params)
    arena->freeValue(p);
  // Sets the count alone, leaving the array's storage for the params appended next.
  params.count = 0;
  if (!src)
    return;
  for (const Param &sp : src->params)
  {
    Param &p = appendParam(src->getName(sp.nameId), sp.type);
    // Takes over the plain values as they are. For strings and matrices this is just the source's
    // pointer, replaced below by a copy in this tree's memory, since each block frees its own
    // values.
    p.v = sp.v;
    if (sp.type == TYPE_STRING)
      p.v.s = memory().cloneString(sp.v.s);
    else if (sp.type == TYPE_MATRIX)
      p.v.m = static_cast<float *>(memcpy(memory().newMatrix(), sp.v.m, BlkArena::MATRIX_BYTES));
  }
}

int DataBlock::getNameId(const char *name) const { return nameMap ? nameMap->getNameId(name) : -1; }
const char *DataBlock::getName(int name_id) const { return nameMap ? nameMap->getName(name_id) : nullptr; }
// A null name gives -1, the id of unnamed entries.
int DataBlock::addNameId(const char *name) { return name ? nameMap->addNameId(name) : -1; }

// A name the map does not hold finds nothing (rather than the unnamed entries).
int DataBlock::lookupNameId(const char *name) const { return name ? getNameId(name) : -1; }

DataBlock *DataBlock::getBlock(int i) const { return i >= 0 && i < blockCount() ? blocks[i] : nullptr; }

// The search starts just past after, so passing back the index of the last hit steps through
// blocks of the same name: -1 starts at 0, and 2 starts at 3.
DataBlock *DataBlock::getBlockByName(int name_id, int after) const
{
  for (int i = after < 0 ? 0 : after + 1; i < blockCount(); i++)
    if (blocks[i]->nameId == name_id)
      return blocks[i];
  return nullptr;
}

DataBlock *DataBlock::getBlockByName(const char *name) const
{
  int id = lookupNameId(name);
  return id < 0 ? nullptr : getBlockByName(id);
}

DataBlock *DataBlock::getBlockByNameEx(const char *name) const
{
  static DataBlock *empty = new (global_allocator->alloc(sizeof(DataBlock))) DataBlock;
  empty->reset();
  DataBlock *b = getBlockByName(name);
  return b ? b : empty;
}

// The child is a separate allocation and the list holds its pointer, so pointers to earlier
// children stay valid when the list grows.
DataBlock *DataBlock::appendChild(int name_id)
{
  BlkArena &a = memory();
  DataBlock *b = new (a.alloc(sizeof(DataBlock))) DataBlock(nameMap, name_id, &a);
  blocks.push(a) = b;
  return b;
}

// With a null name the search finds nothing, so each call adds another unnamed block.
DataBlock *DataBlock::addBlock(const char *name)
{
  DataBlock *b = getBlockByName(name);
  return b ? b : addNewBlock(name);
}

DataBlock *DataBlock::addNewBlock(const char *name) { return appendChild(addNameId(name)); }

DataBlock *DataBlock::addNewBlockCopy(const DataBlock *src, const char *name)
{
  if (!src)
    return nullptr;
  if (src->nameMap == nameMap || (arena && src->arena == arena))
  {
    // The source may be this block or an ancestor, whose children grow by the copy itself.
    DataBlock aside(*src);
    // The snapshot was taken before this child is added. Copying a block with two children into
    // itself gives it a third child, which holds copies of the first two.
    DataBlock *b = addNewBlock(name ? name : aside.getBlockName());
    b->copyContentFrom(aside);
    return b;
  }
  DataBlock *b = addNewBlock(name ? name : src->getBlockName());
  b->copyContentFrom(*src);
  return b;
}

bool DataBlock::removeBlock(const char *name)
{
  int id = lookupNameId(name);
  // Without this test an unknown name, with id -1, would remove the unnamed blocks.
  if (id < 0)
    return false;
  bool removed = false;
  // Walked from the end so that whatever erase moves into slot i has already been checked. With
  // children named a, b, a, removing a takes indices 2 and 0 and leaves b.
  for (int i = blockCount() - 1; i >= 0; i--)
    if (blocks[i]->nameId == id)
    {
      destroyChild(blocks[i]);
      blocks.erase(i);
      removed = true;
    }
  return removed;
}

bool DataBlock::removeBlockById(int i)
{
  if (i < 0 || i >= blockCount())
    return false;
  destroyChild(blocks[i]);
  blocks.erase(i);
  return true;
}

int DataBlock::getParamType(int i) const { return i >= 0 && i < paramCount() ? params[i].type : TYPE_NONE; }
int DataBlock::getParamNameId(int i) const { return i >= 0 && i < paramCount() ? params[i].nameId : -1; }

int DataBlock::findParam(int name_id, int after) const
{
  for (int i = after < 0 ? 0 : after + 1; i < paramCount(); i++)
    if (params[i].nameId == name_id)
      return i;
  return -1;
}

int DataBlock::findParam(const char *name) const
{
  int id = lookupNameId(name);
  return id < 0 ? -1 : findParam(id);
}

bool DataBlock::removeParam(const char *name)
{
  int id = lookupNameId(name);
  if (id < 0)
    return false;
  bool removed = false;
  for (int i = paramCount() - 1; i >= 0; i--)
    if (params[i].nameId == id)
    {
      // Freed before the erase, since the entry holds the pointer to its string or matrix.
      arena->freeValue(params[i]);
      params.erase(i);
      removed = true;
    }
  return removed;
}

// The gate for typed reads: the index may be out of range, including the -1 of a failed findParam,
// and the type must match exactly. Nothing is converted, so an int param read as a real counts as
// absent.
const DataBlock::Param *DataBlock::paramAt(int i, int type) const
{
  return i >= 0 && i < paramCount() && params[i].type == type ? &params[i] : nullptr;
}

// The first param of the name decides; a type mismatch gives the default.
const DataBlock::Param *DataBlock::firstParam(const char *name, int type) const { return paramAt(findParam(name), type); }

// The param starts zeroed, so its string or matrix pointer is null until the caller fills it;
// setStr and setTm rely on that. The reference holds until the next push, which may move the
// array.
DataBlock::Param &DataBlock::appendParamById(int name_id, int type)
{
  Param *p = &params.push(memory());
  memset(p, 0, sizeof(Param));
  p->nameId = name_id;
  p->type = type;
  return *p;
}

DataBlock::Param &DataBlock::appendParam(const char *name, int type) { return appendParamById(addNameId(name), type); }

DataBlock::Param *DataBlock::settableParam(const char *name, int type, int &index)
{
  index = findParam(name);
  if (index >= 0 && params[index].type == type)
    return &params[index];
  // Read before the append, when the count equals the index the new param is about to get.
  index = paramCount();
  return &appendParam(name, type);
}

static Point2 to_p2(const float *f) { return {f[0], f[1]}; }
static Point3 to_p3(const float *f) { return {f[0], f[1], f[2]}; }
static Point4 to_p4(const float *f) { return {f[0], f[1], f[2], f[3]}; }
static TMatrix to_tm(const float *f) { return {{to_p3(f), to_p3(f + 3), to_p3(f + 6), to_p3(f + 9)}}; }
// Stored column after column, three floats each, as to_tm reads them back: col[3][1] goes to f[3 *
// 3 + 1], which is f[10].
static void from_tm(float *f, const TMatrix &tm)
{
  for (int c = 0; c < 4; c++)
    for (int k = 0; k < 3; k++)
      f[c * 3 + k] = tm.col[c][k];
}

// Gives the param's own text, not a copy, so the pointer should not be kept past a setStr, a
// removal or a clear of the block.
const char *DataBlock::getStr(int i) const
{
  const Param *p = paramAt(i, TYPE_STRING);
  return p ? p->v.s : nullptr;
}
bool DataBlock::getBool(int i) const
{
  const Param *p = paramAt(i, TYPE_BOOL);
  return p && p->v.b;
}
int DataBlock::getInt(int i) const
{
  const Param *p = paramAt(i, TYPE_INT);
  return p ? p->v.i : 0;
}
float DataBlock::getReal(int i) const
{
  const Param *p = paramAt(i, TYPE_REAL);
  return p ? p->v.r : 0.0f;
}
Point2 DataBlock::getPoint2(int i) const
{
  const Param *p = paramAt(i, TYPE_POINT2);
  return p ? to_p2(p->v.f) : Point2();
}
Point3 DataBlock::getPoint3(int i) const
{
  const Param *p = paramAt(i, TYPE_POINT3);
  return p ? to_p3(p->v.f) : Point3();
}
Point4 DataBlock::getPoint4(int i) const
{
  const Param *p = paramAt(i, TYPE_POINT4);
  return p ? to_p4(p->v.f) : Point4();
}
IPoint2 DataBlock::getIPoint2(int i) const
{
  const Param *p = paramAt(i, TYPE_IPOINT2);
  return p ? IPoint2{p->v.ip[0], p->v.ip[1]} : IPoint2();
}
IPoint3 DataBlock::getIPoint3(int i) const
{
  const Param *p = paramAt(i, TYPE_IPOINT3);
  return p ? IPoint3{p->v.ip[0], p->v.ip[1], p->v.ip[2]} : IPoint3();
}
E3DCOLOR DataBlock::getColor(int i) const
{
  const Param *p = paramAt(i, TYPE_E3DCOLOR);
  return p ? E3DCOLOR(p->v.c) : E3DCOLOR();
}
TMatrix DataBlock::getTm(int i) const
{
  const Param *p = paramAt(i, TYPE_MATRIX);
  // The fallback is the identity matrix, not zeros.
  return p ? to_tm(p->v.m) : TMatrix::IDENT;
}

// The default is handed back as it came, so a null def lets the caller tell an absent string from
// an empty one.
const char *DataBlock::getStr(const char *name, const char *def) const
{
  const Param *p = firstParam(name, TYPE_STRING);
  return p ? p->v.s : def;
}
bool DataBlock::getBool(const char *name, bool def) const
{
  const Param *p = firstParam(name, TYPE_BOOL);
  return p ? p->v.b : def;
}
int DataBlock::getInt(const char *name, int def) const
{
  const Param *p = firstParam(name, TYPE_INT);
  return p ? p->v.i : def;
}
float DataBlock::getReal(const char *name, float def) const
{
  const Param *p = firstParam(name, TYPE_REAL);
  return p ? p->v.r : def;
}
Point2 DataBlock::getPoint2(const char *name, const Point2 &def) const
{
  const Param *p = firstParam(name, TYPE_POINT2);
  return p ? to_p2(p->v.f) : def;
}
Point3 DataBlock::getPoint3(const char *name, const Point3 &def) const
{
  const Param *p = firstParam(name, TYPE_POINT3);
  return p ? to_p3(p->v.f) : def;
}
Point4 DataBlock::getPoint4(const char *name, const Point4 &def) const
{
  const Param *p = firstParam(name, TYPE_POINT4);
  return p ? to_p4(p->v.f) : def;
}
IPoint2 DataBlock::getIPoint2(const char *name, const IPoint2 &def) const
{
  const Param *p = firstParam(name, TYPE_IPOINT2);
  return p ? IPoint2{p->v.ip[0], p->v.ip[1]} : def;
}
IPoint3 DataBlock::getIPoint3(const char *name, const IPoint3 &def) const
{
  const Param *p = firstParam(name, TYPE_IPOINT3);
  return p ? IPoint3{p->v.ip[0], p->v.ip[1], p->v.ip[2]} : def;
}
E3DCOLOR DataBlock::getColor(const char *name, E3DCOLOR def) const
{
  const Param *p = firstParam(name, TYPE_E3DCOLOR);
  return p ? E3DCOLOR(p->v.c) : def;
}
TMatrix DataBlock::getTm(const char *name, const TMatrix &def) const
{
  const Param *p = firstParam(name, TYPE_MATRIX);
  return p ? to_tm(p->v.m) : def;
}

// Like the other add methods, appends without looking for the name, so one name can hold several
// params. A null text is stored as an empty string, and the result is the new param's index.
int DataBlock::addStr(const char *name, const char *v)
{
  Param &p = appendParam(name, TYPE_STRING);
  p.v.s = memory().cloneString(v ? v : "");
  return paramCount() - 1;
}
int DataBlock::addInt(const char *name, int v)
{
  appendParam(name, TYPE_INT).v.i = v;
  return paramCount() - 1;
}
int DataBlock::addReal(const char *name, float v)
{
  appendParam(name, TYPE_REAL).v.r = v;
  return paramCount() - 1;
}
int DataBlock::addPoint2(const char *name, const Point2 &v)
{
  float *f = appendParam(name, TYPE_POINT2).v.f;
  f[0] = v.x, f[1] = v.y;
  return paramCount() - 1;
}
int DataBlock::addPoint3(const char *name, const Point3 &v)
{
  float *f = appendParam(name, TYPE_POINT3).v.f;
  f[0] = v.x, f[1] = v.y, f[2] = v.z;
  return paramCount() - 1;
}
int DataBlock::addPoint4(const char *name, const Point4 &v)
{
  float *f = appendParam(name, TYPE_POINT4).v.f;
  f[0] = v.x, f[1] = v.y, f[2] = v.z, f[3] = v.w;
  return paramCount() - 1;
}
int DataBlock::addIPoint2(const char *name, const IPoint2 &v)
{
  int32_t *ip = appendParam(name, TYPE_IPOINT2).v.ip;
  ip[0] = v.x, ip[1] = v.y;
  return paramCount() - 1;
}
int DataBlock::addIPoint3(const char *name, const IPoint3 &v)
{
  int32_t *ip = appendParam(name, TYPE_IPOINT3).v.ip;
  ip[0] = v.x, ip[1] = v.y, ip[2] = v.z;
  return paramCount() - 1;
}
int DataBlock::addBool(const char *name, bool v)
{
  appendParam(name, TYPE_BOOL).v.b = v;
  return paramCount() - 1;
}
int DataBlock::addColor(const char *name, E3DCOLOR v)
{
  // Kept as the packed value, from which getColor rebuilds the colour.
  appendParam(name, TYPE_E3DCOLOR).v.c = v.u;
  return paramCount() - 1;
}
int DataBlock::addTm(const char *name, const TMatrix &v)
{
  Param &p = appendParam(name, TYPE_MATRIX);
  // A matrix lies outside the param, which holds just the pointer; the shorter vectors fit inside
  // it.
  p.v.m = memory().newMatrix();
  from_tm(p.v.m, v);
  return paramCount() - 1;
}

int DataBlock::setStr(const char *name, const char *v)
{
  int index;
  Param *p = settableParam(name, TYPE_STRING, index);
  // Copied before the old text is freed, because v may be that very text, as in setStr(name,
  // getStr(name)).
  char *copy = memory().cloneString(v ? v : "");
  memory().freeString(p->v.s);
  p->v.s = copy;
  return index;
}
int DataBlock::setBool(const char *name, bool v)
{
  int index;
  settableParam(name, TYPE_BOOL, index)->v.b = v;
  return index;
}
// On an empty block, setInt("a", 1) and then setInt("a", 2) both return 0 and leave a single param
// holding 2.
int DataBlock::setInt(const char *name, int v)
{
  int index;
  settableParam(name, TYPE_INT, index)->v.i = v;
  return index;
}
int DataBlock::setReal(const char *name, float v)
{
  int index;
  settableParam(name, TYPE_REAL, index)->v.r = v;
  return index;
}
int DataBlock::setPoint3(const char *name, const Point3 &v)
{
  int index;
  float *f = settableParam(name, TYPE_POINT3, index)->v.f;
  f[0] = v.x, f[1] = v.y, f[2] = v.z;
  return index;
}
int DataBlock::setColor(const char *name, E3DCOLOR v)
{
  int index;
  settableParam(name, TYPE_E3DCOLOR, index)->v.c = v.u;
  return index;
}
int DataBlock::setTm(const char *name, const TMatrix &v)
{
  int index;
  Param *p = settableParam(name, TYPE_MATRIX, index);
  if (!p->v.m)
    p->v.m = memory().newMatrix(); // a new param
  // Writes all twelve floats, so an existing matrix is overwritten in its own storage and a new
  // one needs no clearing first.
  from_tm(p->v.m, v);
  return index;
}
