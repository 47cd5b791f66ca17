// DataBlock: the configuration tree. A block has a name, ordered typed named params and ordered
// named child blocks; all names of a tree live in one shared NameMap. Read from ".blk" text or from
// the binary "blk " form (load, loadFromStream); written by saveToTextFile / saveToBinaryFile.
// Getters take a default and answer the first param of the name, and only when its type matches;
// a name the tree's map does not hold finds nothing (not the unnamed params or blocks).
#pragma once
#include <math/mvu_math3d.h>
#include <generic/mvu_dynArray.h>
#include <cstdint>
#include <vector>

class IGenLoad;
class IGenSave;
class NameMap;
class BlkArena;

class DataBlock
{
public:
  enum ParamType
  {
    TYPE_NONE,
    TYPE_STRING,
    TYPE_INT,
    TYPE_REAL,
    TYPE_POINT2,
    TYPE_POINT3,
    TYPE_POINT4,
    TYPE_IPOINT2,
    TYPE_IPOINT3,
    TYPE_BOOL,
    TYPE_E3DCOLOR,
    TYPE_MATRIX,
    TYPE_COUNT
  };

  struct Param
  {
    int nameId;
    int type;
    union
    {
      char *s;
      int32_t i;
      float r;
      bool b;
      uint32_t c;
      float f[4];
      int32_t ip[3];
      float *m; // a matrix's twelve floats, in the tree's memory
    } v;
  };

  DataBlock();
  // An empty block, then load of the file (a null or empty name leaves it empty).
  explicit DataBlock(const char *filename);
  // Deep copy sharing the source's name map.
  DataBlock(const DataBlock &src);
  // Replaces params and children with copies of the source's; keeps this block's map and name.
  DataBlock &operator=(const DataBlock &src);
  ~DataBlock();

  void copyFrom(const DataBlock *src);
  // Drops params and children; the block becomes unnamed with an empty map of its own. A reset child
  // stays in its parent's list of children, but is no longer found there under its old name.
  void reset();

  int getNameId(const char *name) const;
  const char *getName(int name_id) const;
  const char *getBlockName() const { return getName(nameId); }
  int getBlockNameId() const { return nameId; }

  int blockCount() const { return blocks.size(); }
  DataBlock *getBlock(int i) const;
  DataBlock *getBlockByName(int name_id, int after = -1) const;
  DataBlock *getBlockByName(const char *name) const;
  // The first child of the name or a shared empty block (reset at every call); never null.
  DataBlock *getBlockByNameEx(const char *name) const;
  DataBlock *addBlock(const char *name);
  DataBlock *addNewBlock(const char *name);
  DataBlock *addNewBlockCopy(const DataBlock *src, const char *name = nullptr);
  bool removeBlock(const char *name);
  bool removeBlockById(int i);

  int paramCount() const { return params.size(); }
  int getParamType(int i) const;
  int getParamNameId(int i) const;
  const char *getParamName(int i) const { return getName(getParamNameId(i)); }
  int findParam(int name_id, int after = -1) const;
  int findParam(const char *name) const;
  bool paramExists(const char *name) const { return findParam(name) >= 0; }

  const char *getStr(int i) const;
  bool getBool(int i) const;
  int getInt(int i) const;
  float getReal(int i) const;
  Point2 getPoint2(int i) const;
  Point3 getPoint3(int i) const;
  Point4 getPoint4(int i) const;
  IPoint2 getIPoint2(int i) const;
  IPoint3 getIPoint3(int i) const;
  E3DCOLOR getColor(int i) const;
  TMatrix getTm(int i) const;

  const char *getStr(const char *name, const char *def) const;
  bool getBool(const char *name, bool def) const;
  int getInt(const char *name, int def) const;
  float getReal(const char *name, float def) const;
  Point2 getPoint2(const char *name, const Point2 &def) const;
  Point3 getPoint3(const char *name, const Point3 &def) const;
  Point4 getPoint4(const char *name, const Point4 &def) const;
  IPoint2 getIPoint2(const char *name, const IPoint2 &def) const;
  IPoint3 getIPoint3(const char *name, const IPoint3 &def) const;
  E3DCOLOR getColor(const char *name, E3DCOLOR def) const;
  TMatrix getTm(const char *name, const TMatrix &def) const;

  // Always append; return the new param's index.
  int addStr(const char *name, const char *v);
  int addInt(const char *name, int v);
  int addReal(const char *name, float v);
  int addPoint2(const char *name, const Point2 &v);
  int addPoint3(const char *name, const Point3 &v);
  int addPoint4(const char *name, const Point4 &v);
  int addIPoint2(const char *name, const IPoint2 &v);
  int addIPoint3(const char *name, const IPoint3 &v);
  int addBool(const char *name, bool v);
  int addColor(const char *name, E3DCOLOR v);
  int addTm(const char *name, const TMatrix &v);

  // Overwrite the first param of the name when it has this type, else append.
  int setStr(const char *name, const char *v);
  int setBool(const char *name, bool v);
  int setInt(const char *name, int v);
  int setReal(const char *name, float v);
  int setPoint3(const char *name, const Point3 &v);
  int setColor(const char *name, E3DCOLOR v);
  int setTm(const char *name, const TMatrix &v);

  bool removeParam(const char *name);
  void copyParamsFrom(const DataBlock *src);

  // Finds name, name.blk, name.bin or name.blk.bin and reads it in its form; false when none opens.
  bool load(const char *filename);
  // As load, but a damaged file (a syntax error, a cut-off text or binary body, a bad include) gives
  // false and an empty block instead of a fatal error.
  bool tryLoad(const char *filename);
  // Text, binary or length-prefixed text from the stream's position; the name resolves includes.
  bool loadFromStream(IGenLoad &crd, const char *filename = nullptr);
  // Takes the whole text (the buffer is consumed); every syntax error is fatal.
  bool loadText(std::vector<char> &text, const char *filename);
  bool loadTextCopy(const char *text, int len, const char *filename);
  // False (and the block left empty) for a body with a param type outside the known ones; from
  // loadFromStream also for a body that does not end at the length its header gives.
  bool loadBinary(IGenLoad &crd);

  void saveText(IGenSave &cwr, int level = 0) const;
  bool saveToTextFile(const char *filename) const;
  void saveBinary(IGenSave &cwr) const;
  bool saveToBinaryFile(const char *filename) const;

private:
  // Storage cut from the tree's memory; no constructors run on the elements.
  template <class T>
  struct List
  {
    T *data = nullptr;
    int count = 0, capacity = 0;
    T *begin() const { return data; }
    T *end() const { return data + count; }
    T &operator[](int i) const { return data[i]; }
    int size() const { return count; }
    T &push(BlkArena &arena);
    void reserve(int n, BlkArena &arena);
    void erase(int i);
    void release(BlkArena &arena);
  };

  NameMap *nameMap;
  // The tree's memory: a block made by a public constructor owns it (made at first need), the
  // blocks below it borrow it.
  BlkArena *arena = nullptr;
  int nameId = -1;
  bool ownsArena = true;
  List<DataBlock *> blocks; // owned children, insertion order
  List<Param> params;

  friend class DataBlockParser;
  friend struct DataBlockBinary;
  friend struct DataBlockTextWriter;

  DataBlock(NameMap *shared_map, int name_id, BlkArena *tree_memory);
  BlkArena &memory();
  void setMap(NameMap *map);
  void clearData();
  void releaseTree();
  void destroyChild(DataBlock *b);
  void copyContentFrom(const DataBlock &src);
  int addNameId(const char *name);
  int lookupNameId(const char *name) const;
  const Param *firstParam(const char *name, int type) const;
  const Param *paramAt(int i, int type) const;
  Param &appendParam(const char *name, int type);
  Param &appendParamById(int name_id, int type);
  Param *settableParam(const char *name, int type, int &index);
  DataBlock *appendChild(int name_id);
  bool loadBinaryBody(IGenLoad &crd, int declared);
  // The binary save's strings table: every distinct string value, in body order.
  struct BinaryStrings;
  void collectStrings(BinaryStrings &strings) const;
};

// Names as texts that are never null: an unnamed block or param (made with a null name, or read from a
// damaged binary file whose name id lies outside its table) reads as "".
inline const char *block_name_text(const DataBlock &b)
{
  const char *n = b.getBlockName();
  return n ? n : "";
}
inline const char *param_name_text(const DataBlock &b, int i)
{
  const char *n = b.getParamName(i);
  return n ? n : "";
}

