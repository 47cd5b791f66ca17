// The base library: print, error, assert, type, compilestring, garbage collection, root and
// constant tables, error and debug handlers, stack information, threads.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sqarray.h"
#include "sqcompiler.h"
#include "sqlibutil.h"

namespace sq {

// Expects the target table on top of the stack and leaves it there. The list must end with an
// entry whose name is null, since that is the loop's only stop.
void registerNatives(HSQUIRRELVM v, const NativeReg* regs) {
  for (const NativeReg* r = regs; r->name; r++) {
    sq_pushstring(v, r->name, -1);
    sq_newclosure(v, r->f, 0);
    sq_setparamscheck(v, r->nparams, r->mask);
    sq_setnativeclosurename(v, -1, r->name);
    // With the name and the closure pushed, the table sits at -3. The call pops both, so the next
    // pass starts from the same stack.
    sq_newslot(v, -3, SQFalse);
  }
}

SqVal makeNativeTable(HSQUIRRELVM v, const NativeReg* regs) {
  sq_newtable(v);
  registerNatives(v, regs);
  // t takes its own reference before the pop, otherwise the stack slot would hold the only one and
  // the table would die with it.
  SqVal t = v->top();
  v->pop();
  return t;
}

// Returns false and leaves out untouched when no number can be read. Text after the number is
// ignored, so "12abc" gives 12.
bool strToNum(const char* s, SqVal& out) {
  char* end;
  while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r') s++;
  if (!*s) return false;
  // A dot or an exponent selects the float path, but e is also a hex digit: "1e3" becomes the
  // float 1000, while "0x1e" stays an integer, 30.
  bool isFloat = false;
  for (const char* p = s; *p; p++)
    if (*p == '.' || ((*p == 'e' || *p == 'E') && !(s[0] == '0' && (s[1] == 'x' || s[1] == 'X')))) isFloat = true;
  if (isFloat) {
    float f = std::strtof(s, &end);
    if (end == s) return false;
    out = SqVal::real(f);
    return true;
  }
  // Base 0 lets the prefix choose the radix, so "0x10" is 16 and "010" is 8.
  long long n = std::strtoll(s, &end, 0);
  if (end == s) return false;
  // Only the low 32 bits survive: "0x100000001" becomes 1.
  out = SqVal::integer(SQInteger(uint32_t(n)));
  return true;
}

namespace {

SQInteger base_print(HSQUIRRELVM v) {
  SqVal s;
  v->toString(arg(v, 2), s);
  SQPRINTFUNCTION pf = sq_getprintfunc(v);
  // The text goes in as an argument, not as the format, so percent signs in script strings print
  // literally. With no print function set, the output is dropped.
  if (pf) pf(v, "%s", _string(s)->_val);
  return 0;
}

SQInteger base_error(HSQUIRRELVM v) { return base_print(v); }

SQInteger base_getroottable(HSQUIRRELVM v) { return ret(v, SqVal(v->_roottable)); }

SQInteger base_setroottable(HSQUIRRELVM v) {
  // Copied before the call replaces it; the copy keeps the previous table alive so that it can be
  // returned.
  SqVal old = v->_roottable;
  if (SQ_FAILED(sq_setroottable(v))) return SQ_ERROR;
  return ret(v, static_cast<SqVal&&>(old));
}

SQInteger base_getconsttable(HSQUIRRELVM v) { return ret(v, SqVal(v->_ss->_consts)); }

SQInteger base_setconsttable(HSQUIRRELVM v) {
  SqVal old = v->_ss->_consts;
  if (SQ_FAILED(sq_setconsttable(v))) return SQ_ERROR;
  return ret(v, static_cast<SqVal&&>(old));
}

SQInteger base_assert(HSQUIRRELVM v) {
  if (isFalse(arg(v, 2))) return sq_throwerror(v, "assertion failed");
  return 0;
}

SQInteger base_type(HSQUIRRELVM v) { return ret(v, SqVal(v->makeString(typeName(sq_type(arg(v, 2)))))); }

SQInteger base_compilestring(HSQUIRRELVM v) {
  const char* src = _string(arg(v, 2))->_val;
  SQInteger len = _string(arg(v, 2))->_len;
  // Slot 1 holds the call's this, so the source is argument 2 and the optional buffer name is
  // argument 3.
  const char* name = sq_gettop(v) > 2 ? _string(arg(v, 3))->_val : "unnamedbuffer";
  if (SQ_FAILED(sq_compilebuffer(v, src, len, name, SQFalse))) return SQ_ERROR;
  // On success the compiled closure is already on top of the stack and becomes the return value.
  return 1;
}

SQInteger base_collectgarbage(HSQUIRRELVM v) { return ret(v, SqVal::integer(sq_collectgarbage(v))); }

SQInteger base_array(HSQUIRRELVM v) {
  SQInteger n = tointeger(arg(v, 2));
  // Must come before the casts to size_t below, where a negative count would look enormous.
  if (n < 0) return sq_throwerror(v, "negative size");
  // Caps the count at 16777216 elements, which also keeps the byte product in the next check from
  // overflowing.
  if (size_t(n) > (size_t(1) << 24)) return sq_throwerror(v, "not enough memory");
  // A _memLimit of zero turns this check off. Otherwise the live bytes plus the new elements must
  // fit within the limit counted from _memBase.
  if (v->_ss->_memLimit && g_liveBytes + size_t(n) * sizeof(SqVal) > v->_ss->_memBase + v->_ss->_memLimit)
    return sq_throwerror(v, "not enough memory");
  SQArray* a = SQArray::create(v->_ss, n);
  SqVal av(a);
  if (sq_gettop(v) > 2)
    for (auto& e : a->_values) e = arg(v, 3);
  return ret(v, static_cast<SqVal&&>(av));
}

SQInteger base_seterrorhandler(HSQUIRRELVM v) {
  sq_seterrorhandler(v);
  return 0;
}

SQInteger base_setdebughook(HSQUIRRELVM v) {
  sq_setdebughook(v);
  return 0;
}

SQInteger base_enabledebuginfo(HSQUIRRELVM v) {
  sq_enabledebuginfo(v, isFalse(arg(v, 2)) ? SQFalse : SQTrue);
  return 0;
}

SQInteger base_getstackinfos(HSQUIRRELVM v) {
  SQInteger level = tointeger(arg(v, 2));
  SQStackInfos si;
  // level 0 is this native itself
  if (SQ_FAILED(sq_stackinfos(v, level, &si))) {
    // A level past the end of the call stack yields null rather than an error, so a script can
    // walk upwards until it gets null.
    sq_pushnull(v);
    return 1;
  }
  SqVal t(SQTable::create(v->_ss, 4));
  _table(t)->newSlot(SqVal(v->makeString("func")), SqVal(v->makeString(si.funcname)));
  _table(t)->newSlot(SqVal(v->makeString("src")), SqVal(v->makeString(si.source)));
  _table(t)->newSlot(SqVal(v->makeString("line")), SqVal::integer(si.line));
  SqVal locals(SQTable::create(v->_ss, 0));
  // Each successful sq_getlocal pushes the local's value, which is stored and popped before the
  // next index. A null name ends the list with nothing left to pop.
  for (SQUnsignedInteger i = 0;; i++) {
    const char* name = sq_getlocal(v, SQUnsignedInteger(level), i);
    if (!name) break;
    _table(locals)->newSlot(SqVal(v->makeString(name)), v->top());
    v->pop();
  }
  _table(t)->newSlot(SqVal(v->makeString("locals")), locals);
  return ret(v, static_cast<SqVal&&>(t));
}

SQInteger base_newthread(HSQUIRRELVM v) {
  SqVal fn = arg(v, 2);
  HSQUIRRELVM t = sq_newthread(v, 1024);
  // The function goes on the new thread's own stack, while the thread object stays on top of v's
  // stack as the result.
  t->push(fn);
  return 1;
}

SQInteger base_suspend(HSQUIRRELVM v) {
  SqVal value;
  if (sq_gettop(v) > 1) value = arg(v, 2);
  return SQ_FAILED(v->suspend(value)) ? SQ_ERROR : 0;
}

SQInteger base_dummy(HSQUIRRELVM) { return 0; }

// Parameter counts include this: 2 means exactly one argument, -2 means at least one, and 0 skips
// the check. The natives read their arguments without checking again, so counts and masks must
// match what each body uses. The null row ends the loop in registerNatives.
const NativeReg kBase[] = {
    {"print", base_print, 2, nullptr},
    {"error", base_error, 2, nullptr},
    {"getroottable", base_getroottable, 1, nullptr},
    {"setroottable", base_setroottable, 2, nullptr},
    {"getconsttable", base_getconsttable, 1, nullptr},
    {"setconsttable", base_setconsttable, 2, nullptr},
    {"assert", base_assert, 2, nullptr},
    {"type", base_type, 2, nullptr},
    {"compilestring", base_compilestring, -2, ".ss"},
    {"collectgarbage", base_collectgarbage, 1, nullptr},
    {"array", base_array, -2, ".n"},
    {"seterrorhandler", base_seterrorhandler, 2, nullptr},
    {"setdebughook", base_setdebughook, 2, nullptr},
    {"enabledebuginfo", base_enabledebuginfo, 2, nullptr},
    {"getstackinfos", base_getstackinfos, 2, ".n"},
    {"newthread", base_newthread, 2, ".c"},
    {"suspend", base_suspend, -1, nullptr},
    {"dummy", base_dummy, 0, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

void registerBaseLib(SQVM* v) {
  // The root table stays beneath everything pushed here, which is why the slots go to -3, and the
  // final pop restores the stack.
  sq_pushroottable(v);
  registerNatives(v, kBase);
  sq_pushstring(v, "_version_", -1);
  sq_pushstring(v, SQUIRREL_VERSION, -1);
  sq_newslot(v, -3, SQFalse);
  sq_pushstring(v, "_charsize_", -1);
  sq_pushinteger(v, 1);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
}

}  // namespace sq
