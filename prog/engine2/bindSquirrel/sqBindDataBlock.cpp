// The script class DataBlock: a script-made block owns its tree, a block reached through another
// block refers to it.
#include "sqBind_local.h"
#include <dataBlock/mvu_dataBlock.h>
#include <algorithm>
#include <string.h>
#include <vector>

namespace
{
// Operations that delete blocks follow one order here: collect the doomed blocks with subtree
// while they can still be walked, delete them, then cut_off the script instances that refer to
// them.
typedef DataBlock B;

// A referring instance, held weakly, with the instance it was reached through held strongly: the
// blocks above it stay alive while it lives, and blocks deleted under it are cut off from it.
struct BlockRef
{
  // Serves as a key to compare with lists of deleted blocks; it isn't dereferenced through this
  // record.
  const B *block;
  // Holds a Squirrel weak reference object, which doesn't keep the instance itself alive. A strong
  // reference here would keep every block result alive for as long as its record.
  SquirrelObject weakInstance;
  // Each parent may have a record with a parent of its own, so the chain reaches up to the
  // script-made block that owns the tree.
  SquirrelObject parent;
};
// One record per block result, so the same block may appear several times, once for each instance
// handed to scripts.
std::vector<BlockRef> block_refs;
const B *shared_empty_block = nullptr; // what getBlockByNameEx gives for a missing name

bool is_alive(HSQUIRRELVM v, const BlockRef &r)
{
  sq_pushobject(v, r.weakInstance.GetObjectHandle());
  // Pushes the instance, or null once it has been collected; the type test tells them apart. The
  // pop of 2 removes this value and the weak reference under it.
  sq_getweakrefval(v, -1);
  bool alive = sq_gettype(v, -1) == OT_INSTANCE;
  sq_pop(v, 2);
  return alive;
}

void forget_dead_refs(HSQUIRRELVM v)
{
  // Erasing a record also releases its parent. That may leave the parent's instance without
  // references, and its own record may then go only in a later sweep.
  std::erase_if(block_refs, [v](const BlockRef &r) { return !is_alive(v, r); });
}

// The blocks below b (and b itself when asked), without recursion: trees can be deep.
std::vector<const B *> subtree(const B *b, bool with_root)
{
  std::vector<const B *> out, todo{b};
  while (!todo.empty())
  {
    const B *x = todo.back();
    todo.pop_back();
    if (x != b || with_root)
      out.push_back(x);
    for (int i = 0; i < x->blockCount(); i++)
      todo.push_back(x->getBlock(i));
  }
  // Sorted by address because cut_off looks blocks up with a binary search.
  std::sort(out.begin(), out.end());
  return out;
}

// Referring instances of deleted blocks lose their pointer: using them is a script error.
void cut_off(const std::vector<const B *> &gone)
{
  HSQUIRRELVM v = SquirrelVM::GetVMPtr();
  // The blocks in gone may already be deleted, so their addresses are only compared and never
  // followed. Every record that matches is handled, as several instances can share one block.
  std::erase_if(block_refs, [&](const BlockRef &r) {
    if (!std::binary_search(gone.begin(), gone.end(), r.block))
      return false;
    sq_pushobject(v, r.weakInstance.GetObjectHandle());
    sq_getweakrefval(v, -1);
    // The instance may have been collected since the last sweep; then only its record is dropped.
    if (sq_gettype(v, -1) == OT_INSTANCE)
      sq_setinstanceup(v, -1, nullptr);
    sq_pop(v, 2);
    return true;
  });
}

// A block result: a new referring instance (null for null), remembered with the instance at index 1.
SQInteger push_block(HSQUIRRELVM v, B *block)
{
  SqPlus::Push(v, block);
  if (!block)
    return 1;
  // Sweeping on each new result keeps block_refs from growing with instances that scripts have
  // already let go.
  forget_dead_refs(v);
  BlockRef r{block, SquirrelObject(), SquirrelObject()};
  // The weak reference is pushed above the new instance, stored and popped, which leaves the
  // instance on top as the return value.
  sq_weakref(v, -1);
  r.weakInstance.AttachToStackObject(-1);
  sq_poptop(v);
  // Index 1 is the block object the method was called on, so block results have to come through a
  // method call for this to be the right parent.
  r.parent.AttachToStackObject(1);
  block_refs.push_back(r);
  return 1;
}

// Block results of methods taking one argument of type A.
template <class A, B *(*F)(B &, A)>
SQInteger block_method(HSQUIRRELVM v, B &b)
{
  // Checked before F runs, so a wrong argument can't add a block and then fail.
  if (!SqPlus::Arg<A>::match(v, 2))
    return sq_throwerror(v, "Incorrect function argument");
  return push_block(v, F(b, SqPlus::Arg<A>::get(v, 2)));
}

B *get_block(B &b, int i) { return b.getBlock(i); }
B *get_block_by_name(B &b, const char *name) { return b.getBlockByName(name); }
B *add_block(B &b, const char *name) { return b.addBlock(name); }
B *add_new_block(B &b, const char *name) { return b.addNewBlock(name); }

B *get_block_by_name_ex(B &b, const char *name)
{
  // Scripts can add blocks under the shared empty block too. Those are listed before the call and
  // cut off after it.
  std::vector<const B *> gone = shared_empty_block ? subtree(shared_empty_block, false) : std::vector<const B *>();
  B *found = b.getBlockByNameEx(name);
  // The plain lookup tells a real child from the shared block: only when it finds nothing is the
  // result remembered as shared.
  if (!b.getBlockByName(name))
    shared_empty_block = found;
  // Runs before block_method pushes the result, so the new instance isn't in block_refs yet and
  // can't be cut off by this call.
  cut_off(gone);
  return found;
}

void reset(B &b)
{
  // b itself survives the reset, so it is left out and its own instances stay usable.
  std::vector<const B *> gone = subtree(&b, false);
  b.reset();
  cut_off(gone);
}

bool load(B &b, const char *name)
{
  std::vector<const B *> gone = subtree(&b, false);
  bool loaded = b.load(name);
  // Done whatever load returned, so instances of the former children are unusable after a failed
  // load as well.
  cut_off(gone);
  return loaded;
}

bool remove_block(B &b, const char *name)
{
  std::vector<const B *> gone;
  // Several children may share the name, so each match adds its whole subtree. Blocks without a
  // name are skipped.
  for (int i = 0; i < b.blockCount(); i++)
    if (const char *n = b.getBlock(i)->getBlockName(); n && strcmp(n, name) == 0)
      for (const B *x : subtree(b.getBlock(i), true))
        gone.push_back(x);
  // Each subtree is sorted, but joined together they aren't: addresses 10, 30 followed by 20 would
  // break the binary search in cut_off.
  std::sort(gone.begin(), gone.end());
  bool removed = b.removeBlock(name);
  cut_off(gone);
  return removed;
}

bool remove_block_by_id(B &b, int i)
{
  B *child = b.getBlock(i);
  // An index with no block gives an empty list, and cut_off then changes nothing.
  std::vector<const B *> gone = child ? subtree(child, true) : std::vector<const B *>();
  bool removed = b.removeBlockById(i);
  cut_off(gone);
  return removed;
}

SQInteger get_param_value(HSQUIRRELVM v, B &b)
{
  if (sq_gettype(v, 2) != OT_INTEGER)
    return sq_throwerror(v, "Incorrect function argument");
  int i = SqPlus::Arg<int>::get(v, 2);
  // The script value takes the parameter's stored type, with no conversion. A type without a case
  // here gives null.
  switch (b.getParamType(i))
  {
    case B::TYPE_STRING: SqPlus::push_argument(v, b.getStr(i)); break;
    case B::TYPE_INT: sq_pushinteger(v, b.getInt(i)); break;
    case B::TYPE_REAL: sq_pushfloat(v, b.getReal(i)); break;
    case B::TYPE_POINT3: SqPlus::Push(v, b.getPoint3(i)); break;
    case B::TYPE_BOOL: sq_pushbool(v, b.getBool(i)); break;
    case B::TYPE_MATRIX: SqPlus::Push(v, b.getTm(i)); break;
    default: sq_pushnull(v);
  }
  return 1;
}
} // namespace

void forget_block_refs()
{
  block_refs.clear();
  // With no shared block known, get_block_by_name_ex has nothing to cut off until a missing name
  // is looked up again.
  shared_empty_block = nullptr;
}

void register_datablock_class()
{
  // Methods that return a block go through block_method and funcVarArgs because they need the
  // stack to record the calling instance. Those that return plain values are bound directly.
  SqPlus::SQClassDef<B>("DataBlock")
    .func(&reset, "reset")
    .func(&load, "load")
    .func(+[](B &b) { return b.getBlockName(); }, "getBlockName")
    .func(+[](B &b) { return b.blockCount(); }, "blockCount")
    .funcVarArgs(&block_method<int, get_block>, "getBlock")
    .funcVarArgs(&block_method<const char *, get_block_by_name>, "getBlockByName")
    .funcVarArgs(&block_method<const char *, get_block_by_name_ex>, "getBlockByNameEx")
    .funcVarArgs(&block_method<const char *, add_block>, "addBlock")
    .funcVarArgs(&block_method<const char *, add_new_block>, "addNewBlock")
    .func(&remove_block, "removeBlock")
    .func(&remove_block_by_id, "removeBlockById")
    .func(+[](B &b) { return b.paramCount(); }, "paramCount")
    .func(+[](B &b, int i) { return b.getParamName(i); }, "getParamName")
    .funcVarArgs(&get_param_value, "getParamValue")
    .func(+[](B &b, const char *name) { return b.findParam(name); }, "findParam")
    .func(+[](B &b, const char *name) { return b.paramExists(name); }, "paramExists")
    .func(+[](B &b, const char *name, const char *def) { return b.getStr(name, def); }, "getStr")
    .func(+[](B &b, const char *name, bool def) { return b.getBool(name, def); }, "getBool")
    .func(+[](B &b, const char *name, int def) { return b.getInt(name, def); }, "getInt")
    .func(+[](B &b, const char *name, float def) { return b.getReal(name, def); }, "getReal")
    .func(+[](B &b, const char *name, const Point3 &def) { return b.getPoint3(name, def); }, "getPoint3")
    .func(+[](B &b, const char *name, const TMatrix &def) { return b.getTm(name, def); }, "getTm")
    .func(+[](B &b, const char *name, const char *value) { return b.setStr(name, value); }, "setStr")
    .func(+[](B &b, const char *name, const char *value) { return b.addStr(name, value); }, "addStr")
    .func(+[](B &b, const char *name, bool value) { return b.setBool(name, value); }, "setBool")
    .func(+[](B &b, const char *name, bool value) { return b.addBool(name, value); }, "addBool")
    .func(+[](B &b, const char *name, int value) { return b.setInt(name, value); }, "setInt")
    .func(+[](B &b, const char *name, int value) { return b.addInt(name, value); }, "addInt")
    .func(+[](B &b, const char *name, float value) { return b.setReal(name, value); }, "setReal")
    .func(+[](B &b, const char *name, float value) { return b.addReal(name, value); }, "addReal")
    .func(+[](B &b, const char *name, const Point3 &value) { return b.setPoint3(name, value); }, "setPoint3")
    .func(+[](B &b, const char *name, const Point3 &value) { return b.addPoint3(name, value); }, "addPoint3")
    .func(+[](B &b, const char *name, const TMatrix &value) { return b.setTm(name, value); }, "setTm")
    .func(+[](B &b, const char *name, const TMatrix &value) { return b.addTm(name, value); }, "addTm")
    .func(+[](B &b, const char *name) { return b.removeParam(name); }, "removeParam")
    .func(+[](B &b, const char *name) { return b.saveToTextFile(name); }, "saveToTextFile")
    .func(+[](B &b, const char *name) { return b.saveToBinaryFile(name); }, "saveToBinaryFile");
}
