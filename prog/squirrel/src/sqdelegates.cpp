// Default delegates: the built-in methods of numbers, strings, arrays, tables, closures,
// generators, threads, classes, instances and weak references.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "sqarray.h"
#include "sqlibutil.h"

namespace sq {

// Implements the native methods behind the built-in value types and registers them as default
// delegates. Each method reads its receiver at stack position 1 and its arguments from position 2
// through arg, then follows the native-function protocol: 1 with a result pushed, 0 for no result,
// or an error code. The NativeReg lists pair script names with these functions and their argument
// checks, and createDefaultDelegates turns the lists into tables held by the shared state. Array
// sorting goes through sortValues, which either compares values in the VM or calls back into a
// script function.
void sortValues(HSQUIRRELVM v, vec<SqVal>& a, const SQObject* cmp) {
  size_t n = a.size();
  if (n < 2) return;
  vec<SqVal> tmp(n);
  auto less = [&](const SqVal& x, const SqVal& y) -> bool {
    // Without a comparator the VM's own ordering applies, and errors it raises for values it
    // cannot order leave through the same path as comparator errors.
    if (!cmp) return v->compare(x, y) < 0;
    SqVal r;
    SQObject args[2] = {x, y};
    v->callWith(*cmp, v->_roottable, args, 2, r);
    // The comparator must answer with an integer. The payload is read as one on the next line, so
    // another type has to be stopped here.
    if (sq_type(r) != OT_INTEGER) v->raise("invalid sort function");
    return _integer(r) < 0;
  };
  // Bottom-up merge sort: runs of length width are already sorted, and each pass merges
  // neighbouring pairs into tmp. Taking the right element only when it is strictly less keeps
  // equal elements in their original order, so the sort is stable.
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      // Both bounds are clamped to n for a short tail. With n = 5 and width = 2, the block at lo =
      // 4 gets mid = 5 and hi = 5, so its single element is copied across unchanged.
      size_t mid = lo + width < n ? lo + width : n;
      size_t hi = lo + 2 * width < n ? lo + 2 * width : n;
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) tmp[k++] = less(a[j], a[i]) ? a[j++] : a[i++];
      while (i < mid) tmp[k++] = a[i++];
      while (j < hi) tmp[k++] = a[j++];
    }
    // The merged pass becomes the input of the next one; swapping avoids copying the values back
    // and leaves the final result in a.
    a.swap(tmp);
  }
}

namespace {

// Literals rely on the default length of -1, while callers holding raw bytes or part of a string
// pass an explicit length because no terminator marks their end.
SqVal str(HSQUIRRELVM v, const char* s, SQInteger len = -1) { return SqVal(v->makeString(s, len)); }

// ---- shared ----
SQInteger dd_weakref(HSQUIRRELVM v) {
  // sq_weakref pushes its result itself, so returning 1 is enough to hand it to the script.
  sq_weakref(v, 1);
  return 1;
}

SQInteger dd_tostring(HSQUIRRELVM v) {
  SqVal s;
  v->toString(arg(v, 1), s);
  return ret(v, static_cast<SqVal&&>(s));
}

// Shared by strings, arrays and tables, since sq_getsize picks the size according to the
// receiver's type.
SQInteger dd_len(HSQUIRRELVM v) { return ret(v, SqVal::integer(sq_getsize(v, 1))); }

// ---- numbers ----
SQInteger num_tointeger(HSQUIRRELVM v) {
  SqVal& o = arg(v, 1);
  // Booleans pass the "n|b" mask too, and their payload is read directly as 0 or 1 instead of
  // going through the numeric conversion.
  if (sq_type(o) == OT_BOOL) return ret(v, SqVal::integer(_integer(o)));
  return ret(v, SqVal::integer(tointeger(o)));
}

SQInteger num_tofloat(HSQUIRRELVM v) {
  SqVal& o = arg(v, 1);
  if (sq_type(o) == OT_BOOL) return ret(v, SqVal::real(SQFloat(_integer(o))));
  return ret(v, SqVal::real(tofloat(o)));
}

SQInteger num_tochar(HSQUIRRELVM v) {
  // Only the low byte survives the cast: 321 is 256 + 65 and gives "A". The explicit length of 1
  // is required because c has no terminator, and it also lets 0 produce a one-byte string.
  char c = char(tointeger(arg(v, 1)));
  return ret(v, str(v, &c, 1));
}

// ---- strings ----
SQInteger str_tointeger(HSQUIRRELVM v) {
  SqVal n;
  // Text that does not parse is a script error, not a zero, so callers can tell "0" from bad
  // input.
  if (!strToNum(_string(arg(v, 1))->_val, n)) return sq_throwerror(v, "cannot convert the string");
  return ret(v, SqVal::integer(tointeger(n)));
}

SQInteger str_tofloat(HSQUIRRELVM v) {
  SqVal n;
  if (!strToNum(_string(arg(v, 1))->_val, n)) return sq_throwerror(v, "cannot convert the string");
  return ret(v, SqVal::real(tofloat(n)));
}

// Resolves slice bounds with negative values counting from the end.
bool sliceBounds(HSQUIRRELVM v, SQInteger len, SQInteger& s, SQInteger& e) {
  s = sq_gettop(v) > 1 ? tointeger(arg(v, 2)) : 0;
  e = sq_gettop(v) > 2 ? tointeger(arg(v, 3)) : len;
  // With len = 5, slice(-3, -1) becomes s = 2 and e = 4, which selects two elements because the
  // end is exclusive.
  if (s < 0) s += len;
  if (e < 0) e += len;
  // Out-of-range bounds are refused, not clamped: with len = 5, a start of -6 becomes -1 and
  // fails. The three tests together also imply e >= 0 and s <= len, so callers may use both as
  // offsets. An empty range with s == e is valid.
  return s >= 0 && e <= len && s <= e;
}

SQInteger str_slice(HSQUIRRELVM v) {
  SQString* s = _string(arg(v, 1));
  SQInteger a, b;
  if (!sliceBounds(v, s->_len, a, b)) return sq_throwerror(v, "wrong indexes");
  return ret(v, str(v, s->_val + a, b - a));
}

SQInteger str_find(HSQUIRRELVM v) {
  SQString* s = _string(arg(v, 1));
  SQString* sub = _string(arg(v, 2));
  SQInteger start = sq_gettop(v) > 2 ? tointeger(arg(v, 3)) : 0;
  // A start equal to the length is accepted and searches an empty remainder; anything beyond it
  // would make the length passed to memmem negative before the cast to size_t. Such a start yields
  // null, the same answer as no match.
  if (start < 0 || start > s->_len) {
    sq_pushnull(v);
    return 1;
  }
  // The search works on lengths, not terminators, so strings with embedded zero bytes are handled.
  const char* p = static_cast<const char*>(memmem(s->_val + start, size_t(s->_len - start), sub->_val, size_t(sub->_len)));
  if (!p) {
    sq_pushnull(v);
    return 1;
  }
  // The index counts from the beginning of the string, not from start: finding "a" in "banana"
  // from 2 returns 3.
  return ret(v, SqVal::integer(SQInteger(p - s->_val)));
}

SQInteger str_case(HSQUIRRELVM v, bool upper) {
  SQString* s = _string(arg(v, 1));
  // The qualified name selects the string type, since plain str in this namespace is the helper
  // function above. The work is done on a copy because the receiver's characters must stay
  // unchanged.
  sq::str out(s->_val, size_t(s->_len));
  // The cast to unsigned char is needed because toupper and tolower are undefined for negative
  // values other than EOF. Conversion goes byte by byte, so multi-byte characters are not treated
  // as units.
  for (char& c : out) c = char(upper ? std::toupper((unsigned char)c) : std::tolower((unsigned char)c));
  return ret(v, str(v, out.data(), SQInteger(out.size())));
}
SQInteger str_tolower(HSQUIRRELVM v) { return str_case(v, false); }
SQInteger str_toupper(HSQUIRRELVM v) { return str_case(v, true); }

// ---- arrays ----
vec<SqVal>& values(HSQUIRRELVM v) { return _array(arg(v, 1))->_values; }

SQInteger arr_append(HSQUIRRELVM v) {
  values(v).push_back(arg(v, 2));
  // The memory check comes after the growth, so the new size is what gets measured.
  v->checkMemory();
  return 0;
}

SQInteger arr_extend(HSQUIRRELVM v) {
  // The source is copied first because it may be the receiver itself; inserting a vector's own
  // range would use iterators that the insertion invalidates. Extending [1, 2] with itself gives
  // [1, 2, 1, 2].
  vec<SqVal> other = _array(arg(v, 2))->_values;
  auto& a = values(v);
  a.insert(a.end(), other.begin(), other.end());
  v->checkMemory();
  return 0;
}

SQInteger arr_pop(HSQUIRRELVM v) {
  auto& a = values(v);
  if (a.empty()) return sq_throwerror(v, "pop on a empty array");
  // Copied before pop_back, which destroys the slot; the copy keeps the value available for the
  // return.
  SqVal last = a.back();
  a.pop_back();
  return ret(v, static_cast<SqVal&&>(last));
}

SQInteger arr_top(HSQUIRRELVM v) {
  auto& a = values(v);
  if (a.empty()) return sq_throwerror(v, "top() on a empty array");
  return ret(v, SqVal(a.back()));
}

SQInteger arr_insert(HSQUIRRELVM v) {
  auto& a = values(v);
  SQInteger i = tointeger(arg(v, 2));
  // An index equal to the size is allowed here and appends, whereas arr_remove rejects it because
  // no element lives there.
  if (i < 0 || size_t(i) > a.size()) return sq_throwerror(v, "index out of range");
  a.insert(a.begin() + i, arg(v, 3));
  return 0;
}

SQInteger arr_remove(HSQUIRRELVM v) {
  auto& a = values(v);
  SQInteger i = tointeger(arg(v, 2));
  if (i < 0 || size_t(i) >= a.size()) return sq_throwerror(v, "idx out of range");
  // erase shifts later elements down over this slot, so the removed value is saved first.
  SqVal old = a[size_t(i)];
  a.erase(a.begin() + i);
  return ret(v, static_cast<SqVal&&>(old));
}

SQInteger arr_resize(HSQUIRRELVM v) {
  auto& a = values(v);
  SQInteger n = tointeger(arg(v, 2));
  if (n < 0) return sq_throwerror(v, "negative size");
  // The cap of 1 << 24 (16777216) elements comes before the limit test, which keeps the
  // multiplication by sizeof(SqVal) below within range.
  if (size_t(n) > (size_t(1) << 24)) return sq_throwerror(v, "not enough memory");
  // Checked before allocating, and skipped when no limit is set. The estimate counts all n slots,
  // including those the array already has.
  if (v->_ss->_memLimit && g_liveBytes + size_t(n) * sizeof(SqVal) > v->_ss->_memBase + v->_ss->_memLimit)
    return sq_throwerror(v, "not enough memory");
  SqVal fill;
  // The optional third argument fills slots added by growth; existing elements keep their values,
  // and shrinking drops the tail.
  if (sq_gettop(v) > 2) fill = arg(v, 3);
  a.resize(size_t(n), fill);
  return 0;
}

SQInteger arr_reverse(HSQUIRRELVM v) {
  sq_arrayreverse(v, 1);
  return 0;
}

SQInteger arr_sort(HSQUIRRELVM v) {
  // Sorting runs on a copy, since the comparator is script code and may change this array while
  // the merge is indexing into it. Holding self keeps the array alive through those calls.
  SqVal self = arg(v, 1);
  vec<SqVal> copy = _array(self)->_values;
  SqVal cmp;
  if (sq_gettop(v) > 1) cmp = arg(v, 2);
  sortValues(v, copy, sq_gettop(v) > 1 ? &cmp : nullptr);
  // The sorted copy replaces the contents in one step, so changes the comparator made to this
  // array meanwhile are overwritten. If sorting raises an error, this line is not reached.
  _array(self)->_values = copy;
  return 0;
}

SQInteger arr_slice(HSQUIRRELVM v) {
  auto& a = values(v);
  SQInteger s, e;
  if (!sliceBounds(v, SQInteger(a.size()), s, e)) return sq_throwerror(v, "wrong indexes");
  SQArray* out = SQArray::create(v->_ss, 0);
  // Ownership goes to ov before the elements are copied, so the new array is released if the copy
  // throws.
  SqVal ov(out);
  out->_values.assign(a.begin() + s, a.begin() + e);
  return ret(v, static_cast<SqVal&&>(ov));
}

SQInteger arr_clear(HSQUIRRELVM v) {
  values(v).clear();
  return 0;
}

// ---- tables ----
SQInteger tab_rawget(HSQUIRRELVM v) {
  SqVal out;
  // A missing key raises an index error here; tab_rawin is the way to test for a key without one.
  if (!_table(arg(v, 1))->get(arg(v, 2), out)) v->raiseIdx(arg(v, 2));
  return ret(v, static_cast<SqVal&&>(out));
}

SQInteger tab_rawset(HSQUIRRELVM v) {
  if (arg(v, 2).isNull()) return sq_throwerror(v, "null cannot be used as index");
  _table(arg(v, 1))->newSlot(arg(v, 2), arg(v, 3));
  v->checkMemory();
  return 0;
}

SQInteger tab_rawdelete(HSQUIRRELVM v) {
  SQTable* t = _table(arg(v, 1));
  SqVal* s = t->slot(arg(v, 2));
  SqVal old;
  if (s) {
    // The slot pointer refers to storage inside the table, so the value is copied out before
    // remove. When the key is absent, the default value is returned and no error is raised.
    old = *s;
    t->remove(arg(v, 2));
  }
  return ret(v, static_cast<SqVal&&>(old));
}

SQInteger tab_rawin(HSQUIRRELVM v) {
  // One function serves the table, class and instance lists, hence the dispatch on type. Classes
  // and instances have their lookup result written to tmp, which is discarded.
  SqVal& self = arg(v, 1);
  SqVal tmp;
  bool in = false;
  if (sq_type(self) == OT_TABLE) in = _table(self)->slot(arg(v, 2)) != nullptr;
  else if (sq_type(self) == OT_CLASS) in = _class(self)->get(arg(v, 2), tmp);
  else if (sq_type(self) == OT_INSTANCE) in = _instance(self)->get(arg(v, 2), tmp);
  return ret(v, SqVal::boolean(in));
}

SQInteger tab_clear(HSQUIRRELVM v) {
  _table(arg(v, 1))->clear();
  return 0;
}

// ---- closures ----
SQInteger clo_call(HSQUIRRELVM v) {
  SQInteger n = sq_gettop(v);
  SqVal fn = arg(v, 1);
  SqVal res;
  SQInteger base = v->_stackbase + 1;  // 'this' for the call is the first argument
  // The arguments are used in place on the stack: they start one slot after the closure, so the
  // count is n - 1. For f.call(env, 1, 2), n is 4 and the callee receives 3 values, env being its
  // 'this'.
  v->call(fn, base, n - 1, res);
  return ret(v, static_cast<SqVal&&>(res));
}

SQInteger clo_pcall(HSQUIRRELVM v) {
  SQInteger n = sq_gettop(v);
  SqVal fn = arg(v, 1);
  SqVal res;
  // A failed call becomes this method's own error return, so the failure still reaches the script
  // that called pcall.
  if (!v->callProtected(fn, v->_stackbase + 1, n - 1, res, false)) return SQ_ERROR;
  return ret(v, static_cast<SqVal&&>(res));
}

SQInteger clo_acall_impl(HSQUIRRELVM v, bool prot) {
  SqVal fn = arg(v, 1);
  SqVal args = arg(v, 2);
  auto& a = _array(args)->_values;
  // The first element becomes 'this', so [env, 1, 2] calls the function with two visible
  // arguments, and an empty array has nothing to supply.
  if (a.empty()) return sq_throwerror(v, "the array must contain at least the 'this' value");
  // Room is checked for the elements plus a reserve before pushing, as the array length is under
  // script control and can exceed the stack.
  if (!v->hasRoom(SQInteger(a.size()) + sq::kStackReserve)) return sq_throwerror(v, "stack overflow");
  SQInteger base = v->_top;
  for (auto& e : a) v->push(e);
  SqVal res;
  bool ok = true;
  if (prot) ok = v->callProtected(fn, base, SQInteger(a.size()), res, false);
  else v->call(fn, base, SQInteger(a.size()), res);
  // Drops whatever lies above base, returning the stack to its height before the pushes on both
  // the success and the failure path of a protected call.
  v->pop(v->_top - base);
  if (!ok) return SQ_ERROR;
  return ret(v, static_cast<SqVal&&>(res));
}
SQInteger clo_acall(HSQUIRRELVM v) { return clo_acall_impl(v, false); }
SQInteger clo_pacall(HSQUIRRELVM v) { return clo_acall_impl(v, true); }

SQInteger clo_bindenv(HSQUIRRELVM v) {
  if (SQ_FAILED(sq_bindenv(v, 1))) return SQ_ERROR;
  return 1;
}

SQInteger clo_getinfos(HSQUIRRELVM v) {
  SqVal& o = arg(v, 1);
  SqVal t(SQTable::create(v->_ss, 4));
  SQTable* tt = _table(t);
  if (sq_type(o) == OT_CLOSURE) {
    SQFunctionProto* p = _closure(o)->proto();
    SqVal params(SQArray::create(v->_ss, 0));
    // Parameter names are recovered from the debug locals: parameter i is the local in register i
    // that is live from instruction 0. The startPc test is needed because a later local may reuse
    // the same register.
    for (SQInteger i = 0; i < p->_nparams; i++)
      for (auto& l : p->_locals)
        if (l.reg == i && l.startPc == 0) {
          _array(params)->_values.push_back(l.name);
          break;
        }
    if (p->_varparams) _array(params)->_values.push_back(str(v, "..."));
    tt->newSlot(str(v, "native"), SqVal::boolean(false));
    tt->newSlot(str(v, "name"), p->_name);
    tt->newSlot(str(v, "src"), p->_source);
    tt->newSlot(str(v, "parameters"), params);
    tt->newSlot(str(v, "varargs"), SqVal::boolean(p->_varparams));
  } else {
    SQNativeClosure* nc = _nativeclosure(o);
    tt->newSlot(str(v, "native"), SqVal::boolean(true));
    tt->newSlot(str(v, "name"), nc->_name);
    tt->newSlot(str(v, "paramscheck"), SqVal::integer(nc->_nparamscheck));
  }
  return ret(v, static_cast<SqVal&&>(t));
}

// ---- generators and threads ----
SQInteger gen_getstatus(HSQUIRRELVM v) {
  // Indexed directly by the generator's state, so the names must stay in the order of that
  // enumeration.
  static const char* const kNames[] = {"suspended", "running", "dead"};
  return ret(v, str(v, kNames[_generator(arg(v, 1))->_state]));
}

SQInteger thr_call(HSQUIRRELVM v) {
  SQVM* t = _thread(arg(v, 1));
  if (t->_top < 1) return sq_throwerror(v, "wrong number of parameters");
  // Only an idle thread can be started; a suspended one has to be resumed through thr_wakeup,
  // since resetting its stack below would destroy its pending frame.
  if (sq_getvmstate(t) != SQ_VMSTATE_IDLE) return sq_throwerror(v, "wrong thread state");
  // This reference keeps the thread alive for the whole call, even if the running script drops its
  // own references to it.
  SqVal keep(t);
  SQInteger n = sq_gettop(v);
  if (!t->hasRoom(n + sq::kStackReserve)) return sq_throwerror(v, "stack overflow");
  // Slot 0 holds the thread's function; cutting the top to 1 discards leftovers from an earlier
  // run while keeping it for the call.
  t->_top = 1;
  t->push(t->_roottable);
  // The receiver at position 1 is skipped and the root table takes its place as 'this', so the
  // count passed on is still n. For t.call(7, 8), n is 3 and the pushed values are the root table,
  // 7 and 8.
  for (SQInteger i = 2; i <= n; i++) t->push(arg(v, i));
  if (SQ_FAILED(sq_call(t, n, SQTrue, SQFalse))) {
    // Each VM has its own last error, so it is copied to the caller's VM before the failure is
    // reported there.
    v->_lasterror = t->_lasterror;
    return SQ_ERROR;
  }
  SqVal res = t->top();
  t->pop();
  return ret(v, static_cast<SqVal&&>(res));
}

SQInteger thr_getstatus(HSQUIRRELVM v) {
  // The order must match the SQ_VMSTATE constants: idle, running, suspended.
  static const char* const kNames[] = {"idle", "running", "suspended"};
  return ret(v, str(v, kNames[sq_getvmstate(_thread(arg(v, 1)))]));
}

SQInteger thr_wakeup(HSQUIRRELVM v) {
  SQVM* t = _thread(arg(v, 1));
  // Both idle and running threads are rejected here, because only a suspended one has a point to
  // resume from.
  if (sq_getvmstate(t) != SQ_VMSTATE_SUSPENDED) return sq_throwerror(v, "cannot wakeup a idle thread");
  SqVal value;
  // The optional argument is what the suspended call evaluates to inside the thread; without it
  // the default value is passed.
  if (sq_gettop(v) > 1) value = arg(v, 2);
  SqVal keep(t), res;
  if (SQ_FAILED(t->wakeup(value, res, false))) {
    v->_lasterror = t->_lasterror;
    return SQ_ERROR;
  }
  return ret(v, static_cast<SqVal&&>(res));
}

// ---- classes and instances ----
SQInteger cls_getattributes(HSQUIRRELVM v) {
  if (SQ_FAILED(sq_getattributes(v, 1))) return SQ_ERROR;
  return 1;
}

SQInteger cls_setattributes(HSQUIRRELVM v) {
  if (SQ_FAILED(sq_setattributes(v, 1))) return SQ_ERROR;
  return 1;
}

SQInteger cls_rawget(HSQUIRRELVM v) {
  SqVal out;
  if (!_class(arg(v, 1))->get(arg(v, 2), out)) v->raiseIdx(arg(v, 2));
  return ret(v, static_cast<SqVal&&>(out));
}

// Adds a member without running _newmember (what a _newmember handler calls).
SQInteger cls_rawset(HSQUIRRELVM v) {
  if (arg(v, 2).isNull()) return sq_throwerror(v, "null cannot be used as index");
  // newSlot reports refusal by returning false, which is turned into a script error so that a
  // rejected member is not lost silently.
  if (!_class(arg(v, 1))->newSlot(arg(v, 2), arg(v, 3), false))
    return sq_throwerror(v, "trying to modify a class that has already been instantiated");
  return 0;
}

SQInteger cls_instance(HSQUIRRELVM v) {
  // sq_createinstance does not run the class constructor, so the script receives an instance with
  // its default member values.
  if (SQ_FAILED(sq_createinstance(v, 1))) return SQ_ERROR;
  return 1;
}

SQInteger inst_getclass(HSQUIRRELVM v) {
  if (SQ_FAILED(sq_getclass(v, 1))) return SQ_ERROR;
  return 1;
}

// ---- weak references ----
SQInteger weak_ref(HSQUIRRELVM v) {
  if (SQ_FAILED(sq_getweakrefval(v, 1))) return SQ_ERROR;
  return 1;
}

// Each row gives the script name, function, parameter count and type mask. The count includes the
// receiver; a positive number is exact and a negative one is a minimum, so -2 means at least two.
// In masks, letters stand for the types by position, "|" joins alternatives and spaces are
// ignored. The all-null row ends the list and must stay last.
const NativeReg kNumber[] = {
    {"tointeger", num_tointeger, 1, "n|b"}, {"tofloat", num_tofloat, 1, "n|b"},
    {"tostring", dd_tostring, 1, "."},      {"tochar", num_tochar, 1, "n|b"},
    {"weakref", dd_weakref, 1, nullptr},    {nullptr, nullptr, 0, nullptr}};

const NativeReg kString[] = {
    {"len", dd_len, 1, "s"},           {"tointeger", str_tointeger, 1, "s"}, {"tofloat", str_tofloat, 1, "s"},
    {"tostring", dd_tostring, 1, "."}, {"slice", str_slice, -1, "s n  n"},  {"find", str_find, -2, "s s n "},
    {"tolower", str_tolower, 1, "s"},  {"toupper", str_toupper, 1, "s"},     {"weakref", dd_weakref, 1, nullptr},
    {nullptr, nullptr, 0, nullptr}};

// append and push share one function. The resize mask covers just the receiver and the size,
// leaving the fill value free to be of any type.
const NativeReg kArray[] = {
    {"len", dd_len, 1, "a"},          {"append", arr_append, 2, "a"},   {"push", arr_append, 2, "a"},
    {"extend", arr_extend, 2, "aa"},  {"pop", arr_pop, 1, "a"},         {"top", arr_top, 1, "a"},
    {"insert", arr_insert, 3, "an"},  {"remove", arr_remove, 2, "an"},  {"resize", arr_resize, -2, "an"},
    {"reverse", arr_reverse, 1, "a"}, {"sort", arr_sort, -1, "ac"},     {"slice", arr_slice, -1, "ann"},
    {"weakref", dd_weakref, 1, nullptr}, {"tostring", dd_tostring, 1, "."}, {"clear", arr_clear, 1, "a"},
    {nullptr, nullptr, 0, nullptr}};

// The masks for the raw methods check the receiver alone, so keys and values may be of any type;
// tab_rawset then rejects a null key itself.
const NativeReg kTable[] = {
    {"len", dd_len, 1, "t"},           {"rawget", tab_rawget, 2, "t"},      {"rawset", tab_rawset, 3, "t"},
    {"rawdelete", tab_rawdelete, 2, "t"}, {"rawin", tab_rawin, 2, "t"},     {"weakref", dd_weakref, 1, nullptr},
    {"tostring", dd_tostring, 1, "."}, {"clear", tab_clear, 1, "t"},        {nullptr, nullptr, 0, nullptr}};

const NativeReg kClosure[] = {
    {"call", clo_call, -1, "c"},       {"pcall", clo_pcall, -1, "c"},       {"acall", clo_acall, 2, "ca"},
    {"pacall", clo_pacall, 2, "ca"},   {"weakref", dd_weakref, 1, nullptr}, {"tostring", dd_tostring, 1, "."},
    {"bindenv", clo_bindenv, 2, "c x|y|t"}, {"getinfos", clo_getinfos, 1, "c"}, {nullptr, nullptr, 0, nullptr}};

const NativeReg kGenerator[] = {{"getstatus", gen_getstatus, 1, "g"},
                                {"weakref", dd_weakref, 1, nullptr},
                                {"tostring", dd_tostring, 1, "."},
                                {nullptr, nullptr, 0, nullptr}};

const NativeReg kThread[] = {{"call", thr_call, -1, "v"},         {"wakeup", thr_wakeup, -1, "v"},
                             {"getstatus", thr_getstatus, 1, "v"}, {"weakref", dd_weakref, 1, nullptr},
                             {"tostring", dd_tostring, 1, "."},    {nullptr, nullptr, 0, nullptr}};

// The "y" in each receiver check matters because cls_rawget and cls_rawset cast position 1 to a
// class without testing it again.
const NativeReg kClass[] = {{"getattributes", cls_getattributes, 2, "y."},
                            {"setattributes", cls_setattributes, 3, "y.."},
                            {"rawin", tab_rawin, 2, "y"},
                            {"rawget", cls_rawget, 2, "y"},
                            {"rawset", cls_rawset, 3, "y"},
                            {"weakref", dd_weakref, 1, nullptr},
                            {"tostring", dd_tostring, 1, "."},
                            {"instance", cls_instance, 1, "y"},
                            {nullptr, nullptr, 0, nullptr}};

const NativeReg kInstance[] = {{"getclass", inst_getclass, 1, "x"}, {"rawin", tab_rawin, 2, "x"},
                               {"weakref", dd_weakref, 1, nullptr}, {"tostring", dd_tostring, 1, "."},
                               {nullptr, nullptr, 0, nullptr}};

const NativeReg kWeakRef[] = {{"ref", weak_ref, 1, "r"},
                              {"weakref", dd_weakref, 1, nullptr},
                              {"tostring", dd_tostring, 1, "."},
                              {nullptr, nullptr, 0, nullptr}};

}  // namespace

// Fills the shared state that v belongs to, so VMs using the same shared state see the same method
// tables. A new built-in method needs a row in the matching list; a new list also needs an
// assignment here.
void createDefaultDelegates(SQVM* v) {
  SQSharedState* ss = v->_ss;
  ss->_numberDelegate = makeNativeTable(v, kNumber);
  ss->_stringDelegate = makeNativeTable(v, kString);
  ss->_arrayDelegate = makeNativeTable(v, kArray);
  ss->_tableDelegate = makeNativeTable(v, kTable);
  ss->_closureDelegate = makeNativeTable(v, kClosure);
  ss->_generatorDelegate = makeNativeTable(v, kGenerator);
  ss->_threadDelegate = makeNativeTable(v, kThread);
  ss->_classDelegate = makeNativeTable(v, kClass);
  ss->_instanceDelegate = makeNativeTable(v, kInstance);
  ss->_weakrefDelegate = makeNativeTable(v, kWeakRef);
}

}  // namespace sq
