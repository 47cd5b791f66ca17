// The script class DataBlock: a script-made block owns its tree, a block reached through another
// block refers to it.
#include "sqBind_local.h"
#include <dataBlock/mvu_dataBlock.h>

namespace
{
typedef DataBlock B;

SQInteger get_param_value(HSQUIRRELVM v, B &b)
{
  if (sq_gettype(v, 2) != OT_INTEGER)
    return sq_throwerror(v, "Incorrect function argument");
  int i = SqPlus::Arg<int>::get(v, 2);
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

void register_datablock_class()
{
  SqPlus::SQClassDef<B>("DataBlock")
    .func(+[](B &b) { b.reset(); }, "reset")
    .func(+[](B &b, const char *name) { return b.load(name); }, "load")
    .func(+[](B &b) { return b.getBlockName(); }, "getBlockName")
    .func(+[](B &b) { return b.blockCount(); }, "blockCount")
    .func(+[](B &b, int i) { return b.getBlock(i); }, "getBlock")
    .func(+[](B &b, const char *name) { return b.getBlockByName(name); }, "getBlockByName")
    .func(+[](B &b, const char *name) { return b.getBlockByNameEx(name); }, "getBlockByNameEx")
    .func(+[](B &b, const char *name) { return b.addBlock(name); }, "addBlock")
    .func(+[](B &b, const char *name) { return b.addNewBlock(name); }, "addNewBlock")
    .func(+[](B &b, const char *name) { return b.removeBlock(name); }, "removeBlock")
    .func(+[](B &b, int i) { return b.removeBlockById(i); }, "removeBlockById")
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
