// The C API over the VM stack.
#include <cstring>

#include "sqarray.h"
#include "sqcompiler.h"
#include "sqvm.h"

namespace {
// Lower bounds, not fixed sizes: sq_open and sq_newthread raise a smaller request to these and
// keep a larger one.
constexpr SQInteger kRootStack = 32768;
constexpr SQInteger kThreadStack = 8192;

// every entry that can run script or host code keeps the VM sound when a host exception passes
#define API_TRY            \
  SQUnwindGuard guard_(v); \
  try {
// Closes the block opened by API_TRY. Only a script error is turned into SQ_ERROR; a host
// exception of another type travels on to the caller, with the guard unwinding the VM. The body
// must return on its own success path.
#define API_CATCH \
  }               \
  catch (sq::ScriptError&) { return SQ_ERROR; }

// Leaves the message in _lasterror and hands back SQ_ERROR for the caller to return. It throws
// nothing, so the code after a failed check has to be skipped by that return.
SQRESULT fail(HSQUIRRELVM v, const char* msg) {
  v->_lasterror = SqVal(v->makeString(msg));
  return SQ_ERROR;
}

// The new VM has no owner yet: sq_open sets the first reference by hand, sq_newthread gets one by
// pushing the thread.
SQVM* newVm(SQSharedState* ss, SQInteger size) {
  SQVM* v = sq::make<SQVM>(ss, size);
  return v;
}

// Returns the type bits for one mask letter. Zero means an unknown letter, which makes
// parseTypeMask reject the whole mask.
SQInteger typeMaskChar(char c) {
  switch (c) {
    case 'o': return _RT_NULL;
    case 'i': return _RT_INTEGER;
    case 'f': return _RT_FLOAT;
    case 'n': return _RT_FLOAT | _RT_INTEGER;
    case 's': return _RT_STRING;
    case 't': return _RT_TABLE;
    case 'a': return _RT_ARRAY;
    case 'u': return _RT_USERDATA;
    case 'c': return _RT_CLOSURE | _RT_NATIVECLOSURE;
    case 'b': return _RT_BOOL;
    case 'g': return _RT_GENERATOR;
    case 'p': return _RT_USERPOINTER;
    case 'v': return _RT_THREAD;
    case 'x': return _RT_INSTANCE;
    case 'y': return _RT_CLASS;
    case 'r': return _RT_WEAKREF;
    default: return 0;
  }
}

// Parses a type mask such as "tsn|o": one entry per parameter, '.' for any type.
bool parseTypeMask(const char* s, sq::vec<SQInteger>& out) {
  // mask gathers the types of the current parameter and open tells that a letter is waiting for
  // its bar. For "tsn|o" the t and s are stored at once, n stays open, the bar keeps its bits and
  // o joins them, which gives three entries: table, string, number or null.
  SQInteger mask = 0;
  bool open = false;
  for (; *s; s++) {
    char c = *s;
    if (c == ' ') continue;
    if (c == '|') {
      // A bar must directly follow its letter. In "t |s" the t has already been stored when the
      // bar arrives, so the mask is refused.
      if (!open) return false;
      open = false;
      continue;
    }
    if (c == '.') {
      if (open) out.push_back(mask);
      // -1 has all bits set and stands for any type.
      out.push_back(-1);
      mask = 0;
      open = false;
      continue;
    }
    SQInteger m = typeMaskChar(c);
    if (!m) return false;
    if (open) {
      out.push_back(mask);
      mask = 0;
    }
    mask |= m;
    open = true;
    // Looking one character ahead decides whether the parameter is complete or another alternative
    // follows.
    if (s[1] != '|') {
      out.push_back(mask);
      mask = 0;
      open = false;
    }
  }
  return !open || (out.push_back(mask), true);
}
}  // namespace

// ---- VM ----
HSQUIRRELVM sq_open(SQInteger initialstacksize) {
  SQSharedState* ss = sq::make<SQSharedState>();
  SQVM* v = newVm(ss, initialstacksize > kRootStack ? initialstacksize : kRootStack);
  // The host's own reference, given back in sq_close.
  v->_uiRef = 1;
  ss->init(v);
  v->_roottable = SqVal(SQTable::create(ss, 0));
  sq::createDefaultDelegates(v);
  sq::registerBaseLib(v);
  return v;
}

HSQUIRRELVM sq_newthread(HSQUIRRELVM friendvm, SQInteger initialstacksize) {
  // Threads share one state, and with it the registry, the constants and the default delegates.
  SQSharedState* ss = friendvm->_ss;
  SQVM* v = newVm(ss, initialstacksize > kThreadStack ? initialstacksize : kThreadStack);
  // These three are copied as they stand now, so a later change on friendvm does not reach the
  // thread. The foreign pointer is not copied here.
  v->_roottable = friendvm->_roottable;
  v->_errorhandler = friendvm->_errorhandler;
  v->_printfunc = friendvm->_printfunc;
  // This stack slot holds the first reference to the thread. Popping it before something else
  // refers to the thread lets the thread die, leaving the returned handle dangling.
  friendvm->push(SqVal(v));
  return v;
}

void sq_close(HSQUIRRELVM v) {
  SQSharedState* ss = v->_ss;
  // A handle of a thread will do as well: the whole state is closed through its root VM.
  SQVM* root = ss->_rootVm;
  root->finalize();
  ss->_registry.null();
  ss->_consts.null();
  // Drops everything the host pinned with sq_addref. From here on sq_release finds no table and
  // reports success without touching anything.
  ss->_refs.null();
  for (SqVal* d : {&ss->_tableDelegate, &ss->_arrayDelegate, &ss->_stringDelegate, &ss->_numberDelegate,
                   &ss->_closureDelegate, &ss->_generatorDelegate, &ss->_threadDelegate, &ss->_classDelegate,
                   &ss->_instanceDelegate, &ss->_weakrefDelegate})
    d->null();
  ss->_rootVm = nullptr;
  // The extra reference keeps the root VM alive while the collection runs. The subtraction below
  // takes back both this one and the host's from sq_open, and the VM is released here if nobody
  // else holds it.
  root->_uiRef++;
  ss->collectGarbage(nullptr);
  root->_uiRef -= 2;
  if (root->_uiRef == 0) root->release();
  // The remaining strings are let go while the state still exists; destroying it has to come last.
  for (auto& m : ss->_metaNames) m.null();
  ss->_constructorName.null();
  sq::destroy(ss);
}

// Takes the handler from the top of the stack. Null removes the current handler; a value of
// another type leaves it in place, yet is popped all the same and without an error.
void sq_seterrorhandler(HSQUIRRELVM v) {
  SqVal& o = v->top();
  if (sq_type(o) == OT_CLOSURE || sq_type(o) == OT_NATIVECLOSURE || sq_type(o) == OT_NULL) v->_errorhandler = o;
  v->pop();
}

void sq_setforeignptr(HSQUIRRELVM v, SQUserPointer p) { v->_foreignptr = p; }
SQUserPointer sq_getforeignptr(HSQUIRRELVM v) { return v->_foreignptr; }

void sq_setprintfunc(HSQUIRRELVM v, SQPRINTFUNCTION printfunc) {
  v->_printfunc = printfunc;
  // The root VM's function doubles as the shared default, and so does the first one set on a
  // thread while there is no default. Later settings on threads stay with those threads.
  if (v == v->_ss->_rootVm || !v->_ss->_printfunc) v->_ss->_printfunc = printfunc;
}

// A VM without a function of its own falls back to the shared default.
SQPRINTFUNCTION sq_getprintfunc(HSQUIRRELVM v) { return v->_printfunc ? v->_printfunc : v->_ss->_printfunc; }

// Suspends with null as the value; a native function has to return this result for the suspension
// to take effect.
SQRESULT sq_suspendvm(HSQUIRRELVM v) { return v->suspend(SqVal()); }

SQRESULT sq_wakeupvm(HSQUIRRELVM v, SQBool resumedret, SQBool retval, SQBool raiseerror) {
  SQUnwindGuard guard(v);
  SqVal value;
  // With resumedret the value on top becomes the result of the call that suspended; otherwise the
  // script sees null there. It is popped before waking, so a failed wake-up has consumed it too.
  if (resumedret) {
    value = v->top();
    v->pop();
  }
  SqVal res;
  if (SQ_FAILED(v->wakeup(value, res, raiseerror != 0))) return SQ_ERROR;
  if (retval) v->push(static_cast<SqVal&&>(res));
  return SQ_OK;
}

SQInteger sq_getvmstate(HSQUIRRELVM v) {
  // Tested first because a suspended VM still has its call frames and would otherwise be taken for
  // a running one.
  if (v->_state == SQ_VMSTATE_SUSPENDED) return SQ_VMSTATE_SUSPENDED;
  return v->_frames.empty() ? SQ_VMSTATE_IDLE : SQ_VMSTATE_RUNNING;
}

// The new count takes effect at the next outermost sq_call, where the budget is refilled.
void sq_setinstructionlimit(HSQUIRRELVM v, SQUnsignedInteger count) { v->_ss->_instructionLimit = count; }
// The store is atomic, so it may come from another thread while a script runs. Relaxed order
// publishes the pointer alone, not other data written before it.
void sq_requestbreak(HSQUIRRELVM v, SQBREAKHOOK hook) { v->_ss->_breakHook.store(hook, std::memory_order_relaxed); }

void sq_setmemorylimit(HSQUIRRELVM v, SQUnsignedInteger bytes) {
  v->_ss->_memLimit = bytes;
  // The live byte count is noted together with the limit, so that usage can be measured from this
  // call on instead of from zero.
  v->_ss->_memBase = sq::g_liveBytes;
}

// ---- compiler ----
SQRESULT sq_compile(HSQUIRRELVM v, SQLEXREADFUNC read, SQUserPointer p, const SQChar* sourcename, SQBool raiseerror) {
  // The whole source is gathered before compiling. Since a zero from the reader means the end,
  // text with a zero byte in it has to go through sq_compilebuffer with an explicit size.
  sq::str buf;
  for (;;) {
    SQInteger c = read(p);
    if (c == 0) break;
    buf += char(c);
  }
  return sq_compilebuffer(v, buf.data(), SQInteger(buf.size()), sourcename, raiseerror);
}

SQRESULT sq_compilebuffer(HSQUIRRELVM v, const SQChar* s, SQInteger size, const SQChar* sourcename,
                          SQBool raiseerror) {
  SQUnwindGuard guard(v);  // the compiler error handler is host code
  SqVal proto;
  // A negative size asks for a zero-terminated string to be measured. On failure nothing is
  // pushed.
  if (!sq::compile(v, s, size_t(size < 0 ? SQInteger(std::strlen(s)) : size), sourcename, raiseerror != 0, proto))
    return SQ_ERROR;
  // What lands on the stack is a closure ready to be called, not yet run.
  v->push(SqVal(SQClosure::create(v->_ss, _funcproto(proto))));
  return SQ_OK;
}

void sq_enabledebuginfo(HSQUIRRELVM v, SQBool enable) { v->_ss->_debuginfo = enable != 0; }
void sq_notifyallexceptions(HSQUIRRELVM v, SQBool enable) { v->_ss->_notifyallexceptions = enable != 0; }
void sq_setcompilererrorhandler(HSQUIRRELVM v, SQCOMPILERERROR f) { v->_ss->_compilererrorhandler = f; }

// ---- stack ----
void sq_push(HSQUIRRELVM v, SQInteger idx) {
  // Copied out first, so that push does not read from a stack slot while it changes the stack.
  SqVal o = v->stackAt(idx);
  v->push(o);
}
void sq_pop(HSQUIRRELVM v, SQInteger n) { v->pop(n); }
void sq_poptop(HSQUIRRELVM v) { v->pop(1); }

// Moves the values above idx down by one and pops the spare slot at the end: removing b from a, b,
// c, d leaves a, c, d. Indexes of the moved values change accordingly.
void sq_remove(HSQUIRRELVM v, SQInteger idx) {
  SQInteger a = v->absIndex(idx);
  for (SQInteger i = a; i < v->_top - 1; i++) v->_stack[size_t(i)] = static_cast<SqVal&&>(v->_stack[size_t(i + 1)]);
  v->pop(1);
}

// Counts from the current frame's base, so a native function sees just its own arguments and
// pushes.
SQInteger sq_gettop(HSQUIRRELVM v) { return v->_top - v->_stackbase; }

// Grows the frame with nulls or pops the surplus; an equal size pops zero values.
void sq_settop(HSQUIRRELVM v, SQInteger newtop) {
  SQInteger cur = sq_gettop(v);
  if (newtop > cur) {
    for (SQInteger i = cur; i < newtop; i++) v->push(SqVal());
  } else {
    v->pop(cur - newtop);
  }
}

SQRESULT sq_reservestack(HSQUIRRELVM v, SQInteger nsize) {
  return v->hasRoom(nsize) ? SQ_OK : fail(v, "stack overflow");
}

// Compares the value below the top with the top and leaves both in place. A comparison that raises
// a script error gives 0, the same as equality, so the caller cannot tell the two apart from the
// result.
SQInteger sq_cmp(HSQUIRRELVM v) {
  SQUnwindGuard guard(v);
  try {
    return v->compare(v->stackAt(-2), v->stackAt(-1));
  } catch (sq::ScriptError&) {
    return 0;
  }
}

// Despite the name nothing leaves src: both stacks refer to the same value afterwards.
void sq_move(HSQUIRRELVM dest, HSQUIRRELVM src, SQInteger idx) { dest->push(SqVal(src->stackAt(idx))); }

// ---- object creation ----
SQUserPointer sq_newuserdata(HSQUIRRELVM v, SQUnsignedInteger size) {
  SQUserData* ud = SQUserData::create(v->_ss, SQInteger(size));
  v->push(SqVal(ud));
  // The block belongs to the userdata object, so the pointer is good only while that object is
  // referenced, at first by the stack slot just pushed.
  return ud->_data;
}

void sq_newtable(HSQUIRRELVM v) { v->push(SqVal(SQTable::create(v->_ss, 0))); }

void sq_newarray(HSQUIRRELVM v, SQInteger size) { v->push(SqVal(SQArray::create(v->_ss, size < 0 ? 0 : size))); }

void sq_newclosure(HSQUIRRELVM v, SQFUNCTION func, SQUnsignedInteger nfreevars) {
  SQNativeClosure* nc = SQNativeClosure::create(v->_ss, func, SQInteger(nfreevars));
  // Holds the closure while the free variables are copied and popped. They keep their push order:
  // with a and then b on top, a becomes outer 0 and b outer 1.
  SqVal c(nc);
  for (SQUnsignedInteger i = 0; i < nfreevars; i++)
    nc->_outers[i] = v->_stack[size_t(v->_top - SQInteger(nfreevars) + SQInteger(i))];
  v->pop(SQInteger(nfreevars));
  v->push(static_cast<SqVal&&>(c));
}

// Works on the native closure on top of the stack and leaves it there, so it can follow
// sq_newclosure directly.
SQRESULT sq_setparamscheck(HSQUIRRELVM v, SQInteger nparamscheck, const SQChar* typemask) {
  SqVal& o = v->stackAt(-1);
  if (sq_type(o) != OT_NATIVECLOSURE) return fail(v, "native closure expected");
  SQNativeClosure* nc = _nativeclosure(o);
  nc->_nparamscheck = nparamscheck;
  nc->_typecheck.clear();
  if (typemask) {
    if (!parseTypeMask(typemask, nc->_typecheck)) {
      nc->_typecheck.clear();
      return fail(v, "invalid typemask");
    }
    // The count is taken from the mask itself: "tsn|o" has three entries, so three parameters are
    // expected.
    if (nparamscheck == SQ_MATCHTYPEMASKSTRING) nc->_nparamscheck = SQInteger(nc->_typecheck.size());
  } else if (nparamscheck == SQ_MATCHTYPEMASKSTRING) {
    nc->_nparamscheck = 0;
  }
  return SQ_OK;
}

SQRESULT sq_bindenv(HSQUIRRELVM v, SQInteger idx) {
  SqVal& o = v->stackAt(idx);
  SqVal env = v->top();
  SQObjectType et = sq_type(env);
  if (et != OT_TABLE && et != OT_CLASS && et != OT_INSTANCE) return fail(v, "invalid environment");
  // The closure refers to its environment weakly, so binding does not keep the environment alive.
  SqVal w(_refcounted(env)->getWeakRef(et));
  SqVal out;
  if (sq_type(o) == OT_CLOSURE) {
    // A clone is bound instead of the original, so other holders of the closure see no change.
    SQClosure* c = _closure(o)->clone();
    out = SqVal(c);
    c->_env = w;
  } else if (sq_type(o) == OT_NATIVECLOSURE) {
    SQNativeClosure* c = _nativeclosure(o)->clone();
    out = SqVal(c);
    c->_env = w;
  } else {
    return fail(v, "the target is not a closure");
  }
  // The environment is replaced on the stack by the bound clone, while the closure at idx stays.
  v->pop();
  v->push(static_cast<SqVal&&>(out));
  return SQ_OK;
}

void sq_pushstring(HSQUIRRELVM v, const SQChar* s, SQInteger len) {
  // A null pointer becomes a script null instead of an empty string.
  if (!s) {
    v->push(SqVal());
    return;
  }
  v->push(SqVal(v->makeString(s, len)));
}
void sq_pushfloat(HSQUIRRELVM v, SQFloat f) { v->push(SqVal::real(f)); }
void sq_pushinteger(HSQUIRRELVM v, SQInteger n) { v->push(SqVal::integer(n)); }
void sq_pushbool(HSQUIRRELVM v, SQBool b) { v->push(SqVal::boolean(b != 0)); }
void sq_pushuserpointer(HSQUIRRELVM v, SQUserPointer p) { v->push(SqVal::userpointer(p)); }
void sq_pushnull(HSQUIRRELVM v) { v->push(SqVal()); }

SQObjectType sq_gettype(HSQUIRRELVM v, SQInteger idx) { return sq_type(v->stackAt(idx)); }

// The meaning depends on the type: bytes for strings and userdata, elements for arrays, slots for
// tables, and the class's user data size for classes and instances. For other types the error code
// is returned in place of a size.
SQInteger sq_getsize(HSQUIRRELVM v, SQInteger idx) {
  SqVal& o = v->stackAt(idx);
  switch (sq_type(o)) {
    case OT_STRING: return _string(o)->_len;
    case OT_TABLE: return _table(o)->count();
    case OT_ARRAY: return _array(o)->size();
    case OT_USERDATA: return _userdata(o)->_size;
    case OT_INSTANCE: return _instance(o)->_class->_udsize;
    case OT_CLASS: return _class(o)->_udsize;
    default: return fail(v, "type not supported");
  }
}

SQRESULT sq_getbase(HSQUIRRELVM v, SQInteger idx) {
  SqVal& o = v->stackAt(idx);
  if (sq_type(o) != OT_CLASS) return fail(v, "invalid type, expected class");
  // A class without a base is a success that pushes null, so the caller always has one value to
  // pop after SQ_OK.
  if (_class(o)->_base) v->push(SqVal(_class(o)->_base));
  else v->push(SqVal());
  return SQ_OK;
}

// Expects the instance at -2 and the class at -1 and pops neither. Wrong types answer false rather
// than raising an error.
SQBool sq_instanceof(HSQUIRRELVM v) {
  SqVal& inst = v->stackAt(-2);
  SqVal& cls = v->stackAt(-1);
  if (sq_type(inst) != OT_INSTANCE || sq_type(cls) != OT_CLASS) return SQFalse;
  return _instance(inst)->instanceOf(_class(cls)) ? SQTrue : SQFalse;
}

SQRESULT sq_tostring(HSQUIRRELVM v, SQInteger idx) {
  API_TRY
  SqVal o = v->stackAt(idx);
  // The conversion may run a script metamethod, hence the guard around it. The text is pushed
  // above the original value, which is left unchanged.
  SqVal s;
  v->toString(o, s);
  v->push(static_cast<SqVal&&>(s));
  return SQ_OK;
  API_CATCH
}

// Judges truth for values of all types, whereas sq_getbool accepts nothing but a real bool.
void sq_tobool(HSQUIRRELVM v, SQInteger idx, SQBool* b) { *b = sq::isFalse(v->stackAt(idx)) ? SQFalse : SQTrue; }

SQRESULT sq_getstring(HSQUIRRELVM v, SQInteger idx, const SQChar** c) {
  SqVal& o = v->stackAt(idx);
  // Fails without setting an error message, as do the other getters for plain values; the caller
  // has to supply one if the script should see it.
  if (sq_type(o) != OT_STRING) return SQ_ERROR;
  *c = _string(o)->_val;
  return SQ_OK;
}

SQRESULT sq_getinteger(HSQUIRRELVM v, SQInteger idx, SQInteger* i) {
  SqVal& o = v->stackAt(idx);
  // A bool passes as its stored 0 or 1.
  if (sq_type(o) == OT_INTEGER || sq_type(o) == OT_BOOL) {
    *i = _integer(o);
    return SQ_OK;
  }
  // The fraction is dropped toward zero, so -3.75 reads as -3.
  if (sq_type(o) == OT_FLOAT) {
    *i = SQInteger(_float(o));
    return SQ_OK;
  }
  return SQ_ERROR;
}

SQRESULT sq_getfloat(HSQUIRRELVM v, SQInteger idx, SQFloat* f) {
  SqVal& o = v->stackAt(idx);
  if (sq_type(o) == OT_FLOAT) {
    *f = _float(o);
    return SQ_OK;
  }
  // Integers are widened here, but bools are not accepted, unlike in sq_getinteger.
  if (sq_type(o) == OT_INTEGER) {
    *f = SQFloat(_integer(o));
    return SQ_OK;
  }
  return SQ_ERROR;
}

SQRESULT sq_getbool(HSQUIRRELVM v, SQInteger idx, SQBool* b) {
  SqVal& o = v->stackAt(idx);
  if (sq_type(o) != OT_BOOL) return SQ_ERROR;
  *b = _integer(o) ? SQTrue : SQFalse;
  return SQ_OK;
}

SQRESULT sq_getthread(HSQUIRRELVM v, SQInteger idx, HSQUIRRELVM* thread) {
  SqVal& o = v->stackAt(idx);
  // The handle comes without a reference of its own; the thread has to be kept alive by the stack
  // or another holder.
  if (sq_type(o) != OT_THREAD) return SQ_ERROR;
  *thread = _thread(o);
  return SQ_OK;
}

SQRESULT sq_getuserpointer(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p) {
  SqVal& o = v->stackAt(idx);
  if (sq_type(o) != OT_USERPOINTER) return SQ_ERROR;
  *p = _userpointer(o);
  return SQ_OK;
}

SQRESULT sq_getuserdata(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer* typetag) {
  SqVal& o = v->stackAt(idx);
  if (sq_type(o) != OT_USERDATA) return SQ_ERROR;
  *p = _userdata(o)->_data;
  // The tag is reported and not checked, so the caller must compare it before casting the data
  // pointer.
  if (typetag) *typetag = _userdata(o)->_typetag;
  return SQ_OK;
}

// A tag set on a class is also what its instances report, since sq_getobjtypetag looks it up
// through the instance's class.
SQRESULT sq_settypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer typetag) {
  SqVal& o = v->stackAt(idx);
  if (sq_type(o) == OT_USERDATA) _userdata(o)->_typetag = typetag;
  else if (sq_type(o) == OT_CLASS) _class(o)->_typetag = typetag;
  else return fail(v, "invalid object type");
  return SQ_OK;
}

// Has no VM to store a message in, so failure is a bare SQ_ERROR; sq_gettypetag wraps it and adds
// the text.
SQRESULT sq_getobjtypetag(HSQOBJECT* o, SQUserPointer* typetag) {
  switch (sq_type(*o)) {
    case OT_USERDATA: *typetag = _userdata(*o)->_typetag; return SQ_OK;
    case OT_CLASS: *typetag = _class(*o)->_typetag; return SQ_OK;
    case OT_INSTANCE: *typetag = _instance(*o)->_class->_typetag; return SQ_OK;
    default: return SQ_ERROR;
  }
}

SQRESULT sq_gettypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer* typetag) {
  if (SQ_FAILED(sq_getobjtypetag(&v->stackAt(idx), typetag))) return fail(v, "invalid object type");
  return SQ_OK;
}

void sq_setreleasehook(HSQUIRRELVM v, SQInteger idx, SQRELEASEHOOK hook) {
  SqVal& o = v->stackAt(idx);
  switch (sq_type(o)) {
    case OT_USERDATA: _userdata(o)->_hook = hook; break;
    case OT_INSTANCE: _instance(o)->_hook = hook; break;
    case OT_CLASS: _class(o)->_hook = hook; break;
    // Objects of other types are passed over without notice, as the function has no result to
    // report with.
    default: break;
  }
}

SQChar* sq_getscratchpad(HSQUIRRELVM v, SQInteger minsize) {
  // There is one pad for the whole state, shared by its threads. A later request may enlarge and
  // move it, so the pointer should not be kept past the next call.
  auto& pad = v->_ss->_scratchpad;
  size_t need = size_t(minsize < 0 ? 0 : minsize) + 1;
  // Growing by half and 16 more avoids a resize at each small increase: a request for 100 needs
  // 101 and allocates 101 + 50 + 16 = 167.
  if (pad.size() < need) pad.resize(need + need / 2 + 16);
  return pad.data();
}

SQRESULT sq_getclosureinfo(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger* nparams, SQUnsignedInteger* nfreevars) {
  SqVal& o = v->stackAt(idx);
  if (sq_type(o) == OT_CLOSURE) {
    SQFunctionProto* p = _closure(o)->proto();
    *nparams = SQUnsignedInteger(p->_nparams);
    *nfreevars = SQUnsignedInteger(p->_outerNames.size());
    return SQ_OK;
  }
  // For a native closure the first number is the count stored by sq_setparamscheck, not one taken
  // from the function itself.
  if (sq_type(o) == OT_NATIVECLOSURE) {
    *nparams = SQUnsignedInteger(_nativeclosure(o)->_nparamscheck);
    *nfreevars = SQUnsignedInteger(_nativeclosure(o)->_outers.size());
    return SQ_OK;
  }
  return fail(v, "the object is not a closure");
}

SQRESULT sq_setnativeclosurename(HSQUIRRELVM v, SQInteger idx, const SQChar* name) {
  SqVal& o = v->stackAt(idx);
  if (sq_type(o) != OT_NATIVECLOSURE) return fail(v, "the object is not a nativeclosure");
  // This is the name that sq_stackinfos later reports for the function.
  _nativeclosure(o)->_name = SqVal(v->makeString(name));
  return SQ_OK;
}

SQRESULT sq_setinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer p) {
  SqVal& o = v->stackAt(idx);
  if (sq_type(o) != OT_INSTANCE) return fail(v, "the object is not a class instance");
  // Stores the bare pointer; freeing the native object is left to a release hook or to the host.
  _instance(o)->_userpointer = p;
  return SQ_OK;
}

SQRESULT sq_getinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer typetag) {
  SqVal& o = v->stackAt(idx);
  if (sq_type(o) != OT_INSTANCE) return fail(v, "the object is not a class instance");
  SQInstance* inst = _instance(o);
  // A null tag skips the check. Otherwise the tag may belong to the instance's class or to a class
  // it derives from, so a derived instance passes where its base is asked for.
  if (typetag) {
    bool ok = false;
    for (SQClass* c = inst->_class; c; c = c->_base)
      if (c->_typetag == typetag) ok = true;
    if (!ok) return fail(v, "invalid type tag");
  }
  *p = inst->_userpointer;
  return SQ_OK;
}

SQRESULT sq_setclassudsize(HSQUIRRELVM v, SQInteger idx, SQInteger udsize) {
  SqVal& o = v->stackAt(idx);
  if (sq_type(o) != OT_CLASS) return fail(v, "the object is not a class");
  // The size can change only until the class is locked, so it has to be set before that point.
  if (_class(o)->_locked) return fail(v, "the class is locked");
  _class(o)->_udsize = udsize;
  return SQ_OK;
}

SQRESULT sq_newclass(HSQUIRRELVM v, SQBool hasbase) {
  API_TRY
  SQClass* base = nullptr;
  SqVal baseVal;
  if (hasbase) {
    // baseVal keeps the base alive on its own. The stack slot is popped only after the class
    // exists, so on a failure the base is still there for the caller to remove.
    baseVal = v->top();
    if (sq_type(baseVal) != OT_CLASS) return fail(v, "invalid base type");
    base = _class(baseVal);
  }
  SqVal c;
  v->createClass(base, SqVal(), c);
  if (hasbase) v->pop();
  v->push(static_cast<SqVal&&>(c));
  return SQ_OK;
  API_CATCH
}

SQRESULT sq_createinstance(HSQUIRRELVM v, SQInteger idx) {
  SqVal& o = v->stackAt(idx);
  if (sq_type(o) != OT_CLASS) return fail(v, "the object is not a class");
  SqVal i;
  v->createInstance(_class(o), i);
  v->push(static_cast<SqVal&&>(i));
  return SQ_OK;
}

SQRESULT sq_setattributes(HSQUIRRELVM v, SQInteger idx) {
  SqVal o = v->stackAt(idx);
  if (sq_type(o) != OT_CLASS) return fail(v, "the object is not a class");
  SqVal key = v->stackAt(-2), val = v->stackAt(-1);
  SqVal old;
  // A null key addresses the attributes of the class itself, another key those of that member.
  if (key.isNull()) {
    old = _class(o)->_attributes;
    _class(o)->_attributes = val;
  } else {
    // The old attributes are fetched first, which also proves that the member exists. On failure
    // the key and value stay on the stack; on success the old attributes replace them.
    if (!_class(o)->getAttributes(key, old)) return fail(v, "wrong index");
    _class(o)->setAttributes(key, val);
  }
  v->pop(2);
  v->push(static_cast<SqVal&&>(old));
  return SQ_OK;
}

SQRESULT sq_getattributes(HSQUIRRELVM v, SQInteger idx) {
  SqVal o = v->stackAt(idx);
  if (sq_type(o) != OT_CLASS) return fail(v, "the object is not a class");
  SqVal key = v->top();
  SqVal out;
  if (key.isNull()) {
    out = _class(o)->_attributes;
  } else if (!_class(o)->getAttributes(key, out)) {
    // The key is popped on this failure too, unlike in sq_setattributes.
    v->pop();
    return fail(v, "wrong index");
  }
  v->pop();
  v->push(static_cast<SqVal&&>(out));
  return SQ_OK;
}

SQRESULT sq_getclass(HSQUIRRELVM v, SQInteger idx) {
  SqVal& o = v->stackAt(idx);
  if (sq_type(o) != OT_INSTANCE) return fail(v, "the object must be a class instance");
  v->push(SqVal(_instance(o)->_class));
  return SQ_OK;
}

void sq_weakref(HSQUIRRELVM v, SQInteger idx) {
  SqVal o = v->stackAt(idx);
  // Plain values such as numbers have no reference count to track, and a weak reference is not
  // wrapped again; both are pushed as they are.
  if (ISREFCOUNTED(sq_type(o)) && sq_type(o) != OT_WEAKREF) {
    v->push(SqVal(_refcounted(o)->getWeakRef(sq_type(o))));
  } else {
    v->push(static_cast<SqVal&&>(o));
  }
}

SQRESULT sq_getdefaultdelegate(HSQUIRRELVM v, SQObjectType t) {
  // What gets pushed is the state's own delegate, not a copy, so changes to it affect all values
  // of that type. Integers and floats share one, and so do script and native closures.
  SQSharedState* ss = v->_ss;
  switch (t) {
    case OT_TABLE: v->push(ss->_tableDelegate); break;
    case OT_ARRAY: v->push(ss->_arrayDelegate); break;
    case OT_STRING: v->push(ss->_stringDelegate); break;
    case OT_INTEGER: case OT_FLOAT: v->push(ss->_numberDelegate); break;
    case OT_GENERATOR: v->push(ss->_generatorDelegate); break;
    case OT_CLOSURE: case OT_NATIVECLOSURE: v->push(ss->_closureDelegate); break;
    case OT_THREAD: v->push(ss->_threadDelegate); break;
    case OT_CLASS: v->push(ss->_classDelegate); break;
    case OT_INSTANCE: v->push(ss->_instanceDelegate); break;
    case OT_WEAKREF: v->push(ss->_weakrefDelegate); break;
    default: return fail(v, "the type doesn't have a default delegate");
  }
  return SQ_OK;
}

// ---- object manipulation ----
void sq_pushroottable(HSQUIRRELVM v) { v->push(v->_roottable); }
void sq_pushregistrytable(HSQUIRRELVM v) { v->push(v->_ss->_registry); }
void sq_pushconsttable(HSQUIRRELVM v) { v->push(v->_ss->_consts); }

SQRESULT sq_setroottable(HSQUIRRELVM v) {
  SqVal o = v->top();
  // Null is allowed and leaves the VM without a root table. A refused value stays on the stack.
  if (sq_type(o) != OT_TABLE && sq_type(o) != OT_NULL) return fail(v, "ivalid type");
  v->_roottable = o;
  v->pop();
  return SQ_OK;
}

SQRESULT sq_setconsttable(HSQUIRRELVM v) {
  SqVal o = v->top();
  if (sq_type(o) != OT_TABLE) return fail(v, "ivalid type, expected table");
  // Constants belong to the shared state, so this reaches all its threads, while sq_setroottable
  // changes a single VM.
  v->_ss->_consts = o;
  v->pop();
  return SQ_OK;
}

SQRESULT sq_newslot(HSQUIRRELVM v, SQInteger idx, SQBool bstatic) {
  // idx is resolved while the key and value are still on the stack, so a table right below them is
  // at -3.
  SqVal self = v->stackAt(idx);
  if (sq_type(self) != OT_TABLE && sq_type(self) != OT_CLASS) return fail(v, "invalid type");
  SqVal key = v->stackAt(-2), val = v->stackAt(-1);
  // Both are popped before the slot is made, so from here on success and failure leave the same
  // stack.
  v->pop(2);
  if (key.isNull()) return fail(v, "null is not a valid key");
  API_TRY
  v->newSlot(self, key, val, bstatic != 0);
  return SQ_OK;
  API_CATCH
}

SQRESULT sq_deleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval) {
  SqVal self = v->stackAt(idx);
  SqVal key = v->top();
  // The key is gone from the stack whatever happens next; the old value appears only on success
  // and when asked for.
  v->pop();
  API_TRY
  SqVal old;
  v->deleteSlot(self, key, old);
  if (pushval) v->push(static_cast<SqVal&&>(old));
  return SQ_OK;
  API_CATCH
}

SQRESULT sq_set(HSQUIRRELVM v, SQInteger idx) {
  SqVal self = v->stackAt(idx);
  SqVal key = v->stackAt(-2), val = v->stackAt(-1);
  // Popped before the write, which may run script code, so an error there leaves no arguments
  // behind.
  v->pop(2);
  API_TRY
  v->setOrRaise(self, key, val);
  return SQ_OK;
  API_CATCH
}

namespace {
// Pops the key and pushes the value (nothing when it fails).
SQRESULT getSlot(HSQUIRRELVM v, SQInteger idx, bool raw) {
  SqVal self = v->stackAt(idx);
  // idx counts the key as well, so a container directly below it is at -2.
  SqVal key = v->top();
  v->pop();
  API_TRY
  SqVal out;
  // raiseIdx throws, so the push below is reached only with a value that was found.
  if (!v->get(self, key, out, raw, false)) v->raiseIdx(key);
  v->push(static_cast<SqVal&&>(out));
  return SQ_OK;
  API_CATCH
}
}  // namespace

SQRESULT sq_get(HSQUIRRELVM v, SQInteger idx) { return getSlot(v, idx, false); }

SQRESULT sq_rawget(HSQUIRRELVM v, SQInteger idx) { return getSlot(v, idx, true); }

SQRESULT sq_rawset(HSQUIRRELVM v, SQInteger idx) {
  SqVal self = v->stackAt(idx);
  SqVal key = v->stackAt(-2), val = v->stackAt(-1);
  v->pop(2);
  API_TRY
  switch (sq_type(self)) {
    case OT_TABLE:
      if (key.isNull()) return fail(v, "null key");
      // Writes straight into the table and creates the slot if it is missing, without asking a
      // delegate.
      _table(self)->newSlot(key, val);
      return SQ_OK;
    case OT_CLASS:
      if (key.isNull()) return fail(v, "null key");
      // newSlot refuses once the class has instances, as their layout is fixed by then.
      if (!_class(self)->newSlot(key, val, false))
        return fail(v, "trying to modify a class that has already been instantiated");
      return SQ_OK;
    default:
      // Other types can only overwrite what exists; an unknown key raises an index error.
      if (!v->set(self, key, val, true)) v->raiseIdx(key);
      return SQ_OK;
  }
  API_CATCH
}

SQRESULT sq_rawdeleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval) {
  SqVal self = v->stackAt(idx);
  SqVal key = v->top();
  v->pop();
  if (sq_type(self) != OT_TABLE) return fail(v, "table expected");
  SqVal* s = _table(self)->slot(key);
  SqVal old;
  if (s) {
    // Taken before the removal, since s points into the table. A missing key is no error: null is
    // pushed if a value was asked for.
    old = sq::realVal(*s);
    _table(self)->remove(key);
  }
  if (pushval) v->push(static_cast<SqVal&&>(old));
  return SQ_OK;
}

SQRESULT sq_arrayappend(HSQUIRRELVM v, SQInteger idx) {
  SqVal& o = v->stackAt(idx);
  if (sq_type(o) != OT_ARRAY) return fail(v, "the object is not an array");
  // idx is counted with the new value on the stack, so an array just below it is at -2.
  _array(o)->_values.push_back(v->top());
  v->pop();
  return SQ_OK;
}

SQRESULT sq_arraypop(HSQUIRRELVM v, SQInteger idx, SQBool pushval) {
  SqVal o = v->stackAt(idx);
  if (sq_type(o) != OT_ARRAY) return fail(v, "the object is not an array");
  auto& a = _array(o)->_values;
  if (a.empty()) return fail(v, "empty array");
  // Copied before pop_back destroys the element.
  SqVal last = a.back();
  a.pop_back();
  if (pushval) v->push(static_cast<SqVal&&>(last));
  return SQ_OK;
}

SQRESULT sq_arrayresize(HSQUIRRELVM v, SQInteger idx, SQInteger newsize) {
  SqVal& o = v->stackAt(idx);
  if (sq_type(o) != OT_ARRAY) return fail(v, "the object is not an array");
  if (newsize < 0) return fail(v, "negative size");
  // Growing fills the new places with null, and shrinking drops elements from the end.
  _array(o)->_values.resize(size_t(newsize));
  return SQ_OK;
}

SQRESULT sq_arrayreverse(HSQUIRRELVM v, SQInteger idx) {
  SqVal& o = v->stackAt(idx);
  if (sq_type(o) != OT_ARRAY) return fail(v, "the object is not an array");
  auto& a = _array(o)->_values;
  // j stands one past the element to swap, so an empty array needs no special case and the
  // unsigned index never goes below zero. With five elements 0 and 4, then 1 and 3 are swapped,
  // and the middle one stays.
  for (size_t i = 0, j = a.size(); i + 1 < j; i++, j--) std::swap(a[i], a[j - 1]);
  return SQ_OK;
}

SQRESULT sq_arrayremove(HSQUIRRELVM v, SQInteger idx, SQInteger itemidx) {
  SqVal& o = v->stackAt(idx);
  if (sq_type(o) != OT_ARRAY) return fail(v, "the object is not an array");
  auto& a = _array(o)->_values;
  if (itemidx < 0 || size_t(itemidx) >= a.size()) return fail(v, "index out of range");
  a.erase(a.begin() + itemidx);
  return SQ_OK;
}

SQRESULT sq_arrayinsert(HSQUIRRELVM v, SQInteger idx, SQInteger destpos) {
  SqVal& o = v->stackAt(idx);
  if (sq_type(o) != OT_ARRAY) return fail(v, "the object is not an array");
  auto& a = _array(o)->_values;
  // A position equal to the size is allowed and appends. After an error the value is still on the
  // stack.
  if (destpos < 0 || size_t(destpos) > a.size()) return fail(v, "index out of range");
  SqVal val = v->top();
  a.insert(a.begin() + destpos, val);
  v->pop();
  return SQ_OK;
}

SQRESULT sq_setdelegate(HSQUIRRELVM v, SQInteger idx) {
  SqVal self = v->stackAt(idx);
  SqVal mt = v->top();
  SQTable* d = nullptr;
  if (sq_type(mt) == OT_TABLE) d = _table(mt);
  else if (sq_type(mt) != OT_NULL) return fail(v, "invalid type");
  if (sq_type(self) == OT_TABLE) {
    // Tables can delegate to one another, so a chain that leads back to itself is refused.
    // Userdata needs no such test because a delegate must be a table.
    if (!_table(self)->setDelegate(d)) return fail(v, "delegate cycle");
  } else if (sq_type(self) == OT_USERDATA) {
    SQUserData* ud = _userdata(self);
    // The new delegate gains its reference before the old one loses its own. In the other order,
    // setting the same table again could free it in between.
    if (d) d->_uiRef++;
    SQTable* old = ud->_delegate;
    ud->_delegate = d;
    if (old && --old->_uiRef == 0) old->release();
  } else {
    return fail(v, "invalid type");
  }
  v->pop();
  return SQ_OK;
}

SQRESULT sq_getdelegate(HSQUIRRELVM v, SQInteger idx) {
  SqVal& self = v->stackAt(idx);
  SQTable* d = nullptr;
  if (sq_type(self) == OT_TABLE) d = _table(self)->_delegate;
  else if (sq_type(self) == OT_USERDATA) d = _userdata(self)->_delegate;
  else return fail(v, "wrong type");
  if (d) v->push(SqVal(d));
  else v->push(SqVal());
  return SQ_OK;
}

SQRESULT sq_clone(HSQUIRRELVM v, SQInteger idx) {
  API_TRY
  SqVal o = v->stackAt(idx);
  // Cloning can run script code, so errors are caught and the copy is pushed only when it is
  // complete.
  SqVal c;
  v->clone(o, c);
  v->push(static_cast<SqVal&&>(c));
  return SQ_OK;
  API_CATCH
}

SQRESULT sq_setfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval) {
  SqVal& o = v->stackAt(idx);
  sq::vec<SqVal>* outers = nullptr;
  if (sq_type(o) == OT_CLOSURE) outers = &_closure(o)->_outers;
  else if (sq_type(o) == OT_NATIVECLOSURE) outers = &_nativeclosure(o)->_outers;
  // outers stays null for values that are not closures, so one test covers both the wrong type and
  // an index past the end.
  if (!outers || nval >= outers->size()) return fail(v, "invalid free var index");
  (*outers)[nval] = v->top();
  v->pop();
  return SQ_OK;
}

SQRESULT sq_next(HSQUIRRELVM v, SQInteger idx) {
  SqVal o = v->stackAt(idx);
  // The iterator on top is normally null at the start, which counts as position 0. It is updated
  // in place, so the caller must pop the key and value before the next step to bring it back to
  // the top.
  SqVal& it = v->stackAt(-1);
  SQInteger pos = sq_type(it) == OT_INTEGER ? _integer(it) : 0;
  SqVal key, val;
  SQInteger n = -1;
  switch (sq_type(o)) {
    case OT_TABLE: n = _table(o)->next(pos, key, val); break;
    case OT_CLASS: n = _class(o)->next(pos, key, val); break;
    case OT_INSTANCE: {
      n = _instance(o)->_class->next(pos, key, val);
      // The class supplies the member names and the order, and the instance then replaces the
      // class's value with its own.
      if (n >= 0) _instance(o)->get(key, val);
      break;
    }
    case OT_ARRAY:
      // With two elements, positions 0 and 1 give those keys and leave 1 and 2 in the iterator;
      // position 2 then ends the loop.
      if (pos < _array(o)->size()) {
        key = SqVal::integer(pos);
        val = sq::realVal(_array(o)->_values[size_t(pos)]);
        n = pos + 1;
      }
      break;
    default: return fail(v, "cannot iterate this type");
  }
  // The end of the iteration is reported as SQ_ERROR with no message, and the iterator is left
  // unchanged.
  if (n < 0) return SQ_ERROR;
  // Must precede the pushes, as it is a reference into the stack.
  it.setInteger(n);
  v->push(static_cast<SqVal&&>(key));
  v->push(static_cast<SqVal&&>(val));
  return SQ_OK;
}

SQRESULT sq_getweakrefval(HSQUIRRELVM v, SQInteger idx) {
  SqVal& o = v->stackAt(idx);
  if (sq_type(o) != OT_WEAKREF) return fail(v, "the object must be a weakref");
  // If the target is already gone, null is pushed.
  v->push(SqVal(_weakref(o)->_obj));
  return SQ_OK;
}

SQRESULT sq_clear(HSQUIRRELVM v, SQInteger idx) {
  SqVal& o = v->stackAt(idx);
  if (sq_type(o) == OT_TABLE) _table(o)->clear();
  else if (sq_type(o) == OT_ARRAY) _array(o)->_values.clear();
  else return fail(v, "clear only works on table and array");
  return SQ_OK;
}

// ---- calls ----
SQRESULT sq_call(HSQUIRRELVM v, SQInteger params, SQBool retval, SQBool raiseerror) {
  // params includes this, so at least one is needed, and the closure lies just below it. With
  // closure, this, a and b in slots 0 to 3, _top is 4, params 3, argbase 1 and the closure is in
  // slot 0.
  SQInteger argbase = v->_top - params;
  // A stack noted as exhausted fails the call before the argument slots are read.
  if (v->takeStackExhausted()) return fail(v, "stack overflow");
  if (params < 1 || argbase - 1 < v->_stackbase) return fail(v, "wrong number of parameters");
  // The copy keeps the function alive even if the call changes the slot it came from.
  SqVal closure = v->_stack[size_t(argbase - 1)];
  SQUnwindGuard guard(v);
  // The budget is refilled only for the outermost call. If nested calls did so too, a script could
  // renew it by going through native functions.
  if (v->_ss->_instructionLimit && v->_ss->_nesting == 0) v->_ss->_instructionBudget = v->_ss->_instructionLimit;
  SqVal res;
  bool ok = v->callProtected(closure, argbase, params, res, raiseerror != 0);
  if (ok && v->_suspendedNow) {
    // the arguments stay under the suspended frames until the thread finishes
    if (retval) v->push(static_cast<SqVal&&>(res));
    return SQ_OK;
  }
  // Arguments are removed after success and failure alike, but the closure stays below, so it can
  // be called again or popped by the caller.
  v->pop(v->_top - argbase);
  if (!ok) return SQ_ERROR;
  if (retval) v->push(static_cast<SqVal&&>(res));
  return SQ_OK;
}

SQRESULT sq_resume(HSQUIRRELVM v, SQBool retval, SQBool raiseerror) {
  // The generator stays on the stack and the yielded value goes above it, so it can be resumed
  // again after popping that value.
  SqVal g = v->top();
  if (sq_type(g) != OT_GENERATOR) return fail(v, "only generators can be resumed");
  SqVal res;
  SQUnwindGuard guard(v);
  // The flag belongs to the VM, so the previous setting is put back after both a normal return and
  // a script error.
  bool old = v->_raiseError;
  v->_raiseError = raiseerror != 0;
  try {
    v->resumeGenerator(_generator(g), res);
  } catch (sq::ScriptError&) {
    v->_raiseError = old;
    return SQ_ERROR;
  }
  v->_raiseError = old;
  if (retval) v->push(static_cast<SqVal&&>(res));
  return SQ_OK;
}

const SQChar* sq_getlocal(HSQUIRRELVM v, SQUnsignedInteger level, SQUnsignedInteger idx) {
  // Level 0 is the innermost frame, and higher levels go outward to the callers.
  SQInteger f = SQInteger(v->_frames.size()) - 1 - SQInteger(level);
  if (f < 0) return nullptr;
  SQCallInfo& ci = v->_frames[size_t(f)];
  // Native functions have no named locals to show.
  if (sq_type(ci.closure) != OT_CLOSURE) return nullptr;
  SQFunctionProto* p = _closure(ci.closure)->proto();
  // ip already points past the instruction being executed, so one is subtracted to stay inside it.
  SQInteger pc = SQInteger(ci.ip - p->_code.data()) - 1;
  SQUnsignedInteger n = 0;
  for (auto& l : p->_locals) {
    // Only variables live at this instruction are counted, because idx numbers the visible ones.
    // With idx 1 the first live entry is passed over and the second returned; its value is pushed,
    // while a nullptr result pushes nothing.
    if (pc >= l.startPc && pc < l.endPc) {
      if (n == idx) {
        v->push(v->_stack[size_t(ci.base + l.reg)]);
        return _string(l.name)->_val;
      }
      n++;
    }
  }
  return nullptr;
}

const SQChar* sq_getfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval) {
  SqVal& o = v->stackAt(idx);
  if (sq_type(o) == OT_CLOSURE) {
    SQClosure* c = _closure(o);
    if (nval >= c->_outers.size()) return nullptr;
    v->push(c->_outers[nval]);
    // The name is owned by the function prototype and the value is left on the stack for the
    // caller to pop.
    return _string(c->proto()->_outerNames[nval])->_val;
  }
  if (sq_type(o) == OT_NATIVECLOSURE) {
    SQNativeClosure* c = _nativeclosure(o);
    if (nval >= c->_outers.size()) return nullptr;
    v->push(c->_outers[nval]);
    // Free variables of native closures carry no names, so a fixed marker is returned.
    return "@NATIVE";
  }
  return nullptr;
}

SQRESULT sq_throwerror(HSQUIRRELVM v, const SQChar* err) {
  // Stores the message without throwing; a native function has to return the resulting SQ_ERROR to
  // raise it in the script.
  v->_lasterror = SqVal(v->makeString(err));
  v->_errorHandled = false;
  return SQ_ERROR;
}

void sq_reseterror(HSQUIRRELVM v) { v->_lasterror.null(); }

void sq_getlasterror(HSQUIRRELVM v) { v->push(v->_lasterror); }

SQRESULT sq_stackinfos(HSQUIRRELVM v, SQInteger level, SQStackInfos* si) {
  SQInteger f = SQInteger(v->_frames.size()) - 1 - level;
  if (level < 0 || f < 0) return SQ_ERROR;
  SQCallInfo& ci = v->_frames[size_t(f)];
  // These defaults describe a native frame. A script closure replaces what it knows, and a named
  // native closure replaces just the function name.
  si->funcname = "unknown";
  si->source = "NATIVE";
  si->line = -1;
  if (sq_type(ci.closure) == OT_CLOSURE) {
    SQFunctionProto* p = _closure(ci.closure)->proto();
    if (sq_type(p->_name) == OT_STRING) si->funcname = _string(p->_name)->_val;
    if (sq_type(p->_source) == OT_STRING) si->source = _string(p->_source)->_val;
    // The same step back as in sq_getlocal finds the line of the current instruction rather than
    // the next.
    si->line = p->lineAt(SQInteger(ci.ip - p->_code.data()) - 1);
  } else if (sq_type(ci.closure) == OT_NATIVECLOSURE) {
    SQNativeClosure* nc = _nativeclosure(ci.closure);
    if (sq_type(nc->_name) == OT_STRING) si->funcname = _string(nc->_name)->_val;
  }
  return SQ_OK;
}

// ---- raw objects ----
SQRESULT sq_getstackobj(HSQUIRRELVM v, SQInteger idx, HSQOBJECT* po) {
  *po = v->stackAt(idx);
  return SQ_OK;
}

// The stack slot takes its own reference, in addition to those counted by sq_addref.
void sq_pushobject(HSQUIRRELVM v, HSQOBJECT obj) { v->push(SqVal(obj)); }

void sq_addref(HSQUIRRELVM v, HSQOBJECT* po) {
  if (!ISREFCOUNTED(sq_type(*po))) return;
  // Host references live in a table with the object as key and the count as value. The key itself
  // keeps the object alive, so a raw HSQOBJECT remains usable after its stack slot is popped. Two
  // calls store 2 and need two releases.
  SQTable* refs = _table(v->_ss->_refs);
  SQObject n;
  SQInteger count = refs->get(*po, n) ? _integer(n) : 0;
  refs->newSlot(*po, SqVal::integer(count + 1));
}

SQBool sq_release(HSQUIRRELVM v, HSQOBJECT* po) {
  if (!ISREFCOUNTED(sq_type(*po))) return SQTrue;
  // The table is gone once sq_close has begun, and objects released during that time count as
  // done.
  if (sq_type(v->_ss->_refs) != OT_TABLE) return SQTrue;
  SQTable* refs = _table(v->_ss->_refs);
  SQObject n;
  // An object that was never added is reported as fully released too, so true means that the host
  // holds no counted reference any more.
  if (!refs->get(*po, n)) return SQTrue;
  SQInteger count = _integer(n) - 1;
  if (count <= 0) {
    // Removing the key may free the object if nothing in the VM refers to it.
    refs->remove(*po);
    return SQTrue;
  }
  refs->newSlot(*po, SqVal::integer(count));
  return SQFalse;
}

// Forgets the handle without releasing anything, so a counted object must go through sq_release
// first.
void sq_resetobject(HSQOBJECT* po) {
  po->_type = OT_NULL;
  po->_unVal.raw = 0;
}

// Gives a pointer into the string object for strings and nullptr for all other types.
const SQChar* sq_objtostring(HSQOBJECT* o) { return sq_type(*o) == OT_STRING ? _string(*o)->_val : nullptr; }
SQBool sq_objtobool(HSQOBJECT* o) { return sq::isFalse(*o) ? SQFalse : SQTrue; }
// Values that are not numeric read as 0, which looks the same as a real zero, so check the type
// where that matters.
SQInteger sq_objtointeger(HSQOBJECT* o) { return sq_isnumeric(*o) ? tointeger(*o) : 0; }
SQFloat sq_objtofloat(HSQOBJECT* o) { return sq_isnumeric(*o) ? tofloat(*o) : 0.0f; }

SQInteger sq_collectgarbage(HSQUIRRELVM v) { return v->_ss->collectGarbage(v); }

void sq_setdebughook(HSQUIRRELVM v) {
  SqVal& o = v->top();
  // Follows the same rule as sq_seterrorhandler: null clears the hook, and an unsuitable value is
  // popped without replacing it.
  if (sq_type(o) == OT_CLOSURE || sq_type(o) == OT_NATIVECLOSURE || sq_type(o) == OT_NULL) v->_debughook = o;
  v->pop();
}
