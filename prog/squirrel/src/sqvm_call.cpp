// Calls: frames for script and native closures, parameter checks, generators, protected calls.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sqarray.h"
#include "sqvm.h"

SQVM::SQVM(SQSharedState* ss, SQInteger stackSize) : SQCollectable(ss) {
  _stack.resize(size_t(stackSize));
  _frames.reserve(64);
}

SQVM::~SQVM() = default;

void SQVM::release() {
  clearWeakRef();
  sq::destroy(this);
}

void SQVM::mark(sq::Marker& m) {
  for (auto& v : _stack) m.mark(v);
  for (auto& f : _frames) {
    m.mark(f.closure);
    if (f.generator) m.mark(f.generator);
  }
  for (auto& v : _vargs) m.mark(v);
  m.mark(_roottable);
  m.mark(_lasterror);
  m.mark(_errorhandler);
  m.mark(_debughook);
  m.mark(_suspendValue);
}

void SQVM::finalize() {
  _frames.clear();
  _traps.clear();
  for (auto& v : _stack) v.null();
  _vargs.clear();
  _top = _stackbase = 0;
  _roottable.null();
  _lasterror.null();
  _errorhandler.null();
  _debughook.null();
  _suspendValue.null();
}

void SQVMState::restore() {
  SQVM* v = _v;
  SQInteger used = v->_top;
  while (v->_frames.size() > _frames) {
    if (v->_top > used) used = v->_top;
    v->popFrame();
  }
  if (v->_traps.size() > _traps) v->_traps.resize(_traps);
  if (v->_vargs.size() > _vargs) v->_vargs.resize(_vargs);
  if (v->_top > used) used = v->_top;
  for (SQInteger i = _top; i < used; i++) v->_stack[size_t(i)].null();
  v->_top = _top;
  v->_stackbase = _stackbase;
  v->_nativeDepth = _nativeDepth;
  v->_ss->_nesting = _nesting;
  v->_raiseError = _raiseError;
  v->_inHook = _inHook;
  v->_suspendRequested = _suspendRequested;
}

void SQVM::callErrorHandler(const SQObject& error) {
  if (_errorHandled || sq_type(_errorhandler) == OT_NULL) return;
  _errorHandled = true;
  SqVal handler = _errorhandler;
  SqVal res;
  SqVal err(error);
  SQInteger top = _top;
  try {
    callWith(handler, _roottable, &error, 1, res);
  } catch (sq::ScriptError&) {
    _top = top;
  }
  _lasterror = err;
}

SQInteger SQVM::bindArguments(SQClosure* c, SQInteger argbase, SQInteger nargs) {
  SQFunctionProto* fp = c->proto();
  SQInteger nparams = fp->_nparams;
  // before the defaults are written: they may go past the arguments
  if (argbase + fp->_stacksize + sq::kStackReserve > SQInteger(_stack.size())) raise("stack overflow");
  if (nargs != nparams) {
    if (nargs < nparams) {
      SQInteger missing = nparams - nargs;
      if (missing > fp->_ndefaults) raise("wrong number of parameters");
      SQInteger first = fp->_ndefaults - missing;
      for (SQInteger i = 0; i < missing; i++) _stack[size_t(argbase + nargs + i)] = c->_defaults[size_t(first + i)];
    } else if (!fp->_varparams) {
      raise("wrong number of parameters");
    }
  }
  if (sq_type(c->_env) == OT_WEAKREF) {
    SQWeakRef* w = _weakref(c->_env);
    if (sq_type(w->_obj) != OT_NULL) _stack[size_t(argbase)] = w->_obj;
  }
  SQInteger nvargs = 0;
  if (fp->_varparams && nargs > nparams) {
    nvargs = nargs - nparams;
    for (SQInteger i = 0; i < nvargs; i++) {
      _vargs.push_back(static_cast<SqVal&&>(_stack[size_t(argbase + nparams + i)]));
    }
  }
  return nvargs;
}

bool SQVM::startCall(const SQObject& closure, SQInteger argbase, SQInteger nargs, SQInteger target, bool root) {
  SQClosure* c = _closure(closure);
  SQFunctionProto* fp = c->proto();
  SQInteger nparams = fp->_nparams;
  SQInteger vbase = SQInteger(_vargs.size());
  SQInteger nvargs = bindArguments(c, argbase, nargs);
  if (fp->_generator) {
    SqVal g(SQGenerator::create(_ss, c));
    SQGenerator* gen = _generator(g);
    gen->_stack.resize(size_t(fp->_stacksize));
    for (SQInteger i = 0; i < nparams; i++) gen->_stack[size_t(i)] = _stack[size_t(argbase + i)];
    for (SQInteger i = 0; i < nvargs; i++) gen->_vargs.push_back(static_cast<SqVal&&>(_vargs[size_t(vbase + i)]));
    _vargs.resize(size_t(vbase));
    for (SQInteger i = 0; i < nargs && i < fp->_stacksize; i++) _stack[size_t(argbase + i)].null();
    _stack[size_t(target)] = static_cast<SqVal&&>(g);
    return false;
  }
  if (_frames.size() >= 4096) raise("stack overflow");
  _frames.emplace_back();
  SQCallInfo& ci = _frames.back();
  ci.closure = closure;
  ci.ip = fp->_code.data();
  ci.base = argbase;
  ci.target = target;
  ci.vargsBase = vbase;
  ci.nvargs = nvargs;
  ci.root = root;
  ci.callerTop = _top;
  _top = argbase + fp->_stacksize;
  return true;
}

void SQVM::callNative(SQNativeClosure* nc, SQInteger argbase, SQInteger nargs, SqVal& result) {
  if (!tryCallNative(nc, argbase, nargs, result)) throw sq::ScriptError{};
}

bool SQVM::tryCallNative(SQNativeClosure* nc, SQInteger argbase, SQInteger nargs, SqVal& result) {
  if (_ss->_nesting >= sq::kMaxNativeDepth) raise("stack overflow");
  if (argbase + nargs + SQInteger(nc->_outers.size()) + sq::kStackReserve > SQInteger(_stack.size()))
    raise("stack overflow");
  SQInteger np = nc->_nparamscheck;
  if ((np > 0 && nargs != np) || (np < 0 && nargs < -np)) raise("wrong number of parameters");
  for (size_t i = 0; i < nc->_typecheck.size() && SQInteger(i) < nargs; i++) {
    SQInteger mask = nc->_typecheck[i];
    SQObjectType t = sq_type(_stack[size_t(argbase) + i]);
    if (mask != -1 && !(_RAW_TYPE(t) & mask)) {
      char expected[256] = "";
      size_t len = 0;
      for (int bit = 0; bit < 17; bit++) {
        if (mask & (1 << bit)) {
          static const SQObjectType kAll[] = {OT_NULL, OT_INTEGER, OT_FLOAT, OT_BOOL, OT_STRING, OT_TABLE,
                                              OT_ARRAY, OT_USERDATA, OT_CLOSURE, OT_NATIVECLOSURE,
                                              OT_GENERATOR, OT_USERPOINTER, OT_THREAD, OT_FUNCPROTO,
                                              OT_CLASS, OT_INSTANCE, OT_WEAKREF};
          const char* n = sq::typeName(kAll[bit]);
          if (std::strstr(expected, n)) continue;  // closures and natives share a name
          len += size_t(std::snprintf(expected + len, sizeof(expected) - len, "%s%s", len ? "|" : "", n));
          if (len >= sizeof(expected)) break;
        }
      }
      raise("parameter %d has an invalid type '%s' ; expected: '%s'", int(i), sq::typeName(t), expected);
    }
  }
  SqVal keep(nc);
  SQVMState entry(this);
  for (size_t i = 0; i < nc->_outers.size(); i++) _stack[size_t(argbase + nargs) + i] = nc->_outers[i];
  nargs += SQInteger(nc->_outers.size());
  if (sq_type(nc->_env) == OT_WEAKREF) {
    SQWeakRef* w = _weakref(nc->_env);
    if (sq_type(w->_obj) != OT_NULL) _stack[size_t(argbase)] = w->_obj;
  }
  SQInteger oldBase = _stackbase, oldTop = _top;
  _stackbase = argbase;
  _top = argbase + nargs;
  size_t frameCount = _frames.size();
  _frames.emplace_back();
  _frames.back().closure = keep;
  _frames.back().base = argbase;
  _frames.back().vargsBase = SQInteger(_vargs.size());
  enterNested();
  SQInteger r;
  try {
    r = nc->_function(this);
  } catch (sq::ScriptError&) {
    // our own library functions raise directly
    r = -2;
  } catch (...) {
    // a host exception: a try block costs nothing on the way a native normally returns
    entry.restore();
    throw;
  }
  leaveNested();
  if (takeStackExhausted() && r != -2) {
    _lasterror = SqVal(makeString("stack overflow"));
    r = SQ_ERROR;
  }
  if (r > 0 && _top > argbase) result = _stack[size_t(_top - 1)];
  else result.null();
  // the arguments are dead in the caller too
  for (SQInteger i = argbase; i < _top; i++) _stack[size_t(i)].null();
  while (_frames.size() > frameCount) _frames.pop_back();
  _stackbase = oldBase;
  _top = oldTop;
  if (r < 0) {
    if (r != -2) _errorHandled = false;
    return false;
  }
  return true;
}

void SQVM::call(const SQObject& closure, SQInteger argbase, SQInteger nargs, SqVal& result) {
  switch (sq_type(closure)) {
    case OT_CLOSURE: {
      SqVal keep(closure);
      SQInteger top = _top;
      if (_ss->_nesting >= sq::kMaxNativeDepth) raise("stack overflow");
      if (!startCall(closure, argbase, nargs, argbase, true)) {
        result = static_cast<SqVal&&>(_stack[size_t(argbase)]);
        _top = top;
        return;
      }
      enterNested();
      try {
        execute(SQInteger(_frames.size()) - 1, result);
      } catch (sq::Suspend&) {
        leaveNested();
        throw;
      } catch (...) {
        leaveNested();
        _top = top;
        throw;
      }
      leaveNested();
      _top = top;
      return;
    }
    case OT_NATIVECLOSURE: callNative(_nativeclosure(closure), argbase, nargs, result); return;
    case OT_CLASS: {
      SqVal inst;
      createInstance(_class(closure), inst);
      SqVal ctor = _class(closure)->_constructor;
      if (!ctor.isNull()) {
        _stack[size_t(argbase)] = inst;
        SqVal r;
        call(ctor, argbase, nargs, r);
      }
      result = inst;
      return;
    }
    case OT_TABLE:
    case OT_INSTANCE:
    case OT_USERDATA: {
      SqVal mm;
      if (metaMethod(closure, MT_CALL, mm)) {
        SqVal self(closure);
        // the object becomes 'this'; the original 'this' is passed as the first argument
        if (argbase + nargs + sq::kStackReserve > SQInteger(_stack.size())) raise("stack overflow");
        for (SQInteger i = nargs; i > 0; i--) _stack[size_t(argbase + i)] = _stack[size_t(argbase + i - 1)];
        _stack[size_t(argbase)] = self;
        SQInteger top = _top;
        if (_top < argbase + nargs + 1) _top = argbase + nargs + 1;
        call(mm, argbase, nargs + 1, result);
        _top = top;
        return;
      }
      break;
    }
    default: break;
  }
  raise("attempt to call '%s'", sq::typeName(sq_type(closure)));
}

void SQVM::callWith(const SQObject& closure, const SQObject& self, const SQObject* args, int nargs, SqVal& result) {
  if (!tryCallWith(closure, self, args, nargs, result)) throw sq::ScriptError{};
}

bool SQVM::tryCallWith(const SQObject& closure, const SQObject& self, const SQObject* args, int nargs,
                       SqVal& result) {
  SqVal fn(closure);
  SQInteger base = _top;
  if (base + nargs + 1 + sq::kStackReserve > SQInteger(_stack.size())) raise("stack overflow");
  _stack[size_t(base)] = self;
  for (int i = 0; i < nargs; i++) _stack[size_t(base + 1 + i)] = args[i];
  _top = base + nargs + 1;
  SqVal r;
  bool ok = true;
  try {
    if (sq_type(fn) == OT_NATIVECLOSURE) ok = tryCallNative(_nativeclosure(fn), base, nargs + 1, r);
    else call(fn, base, nargs + 1, r);
  } catch (...) {
    for (SQInteger i = base; i < base + nargs + 1; i++) _stack[size_t(i)].null();
    _top = base;
    throw;
  }
  for (SQInteger i = base; i < base + nargs + 1; i++) _stack[size_t(i)].null();
  _top = base;
  if (ok) result = static_cast<SqVal&&>(r);
  return ok;
}

bool SQVM::callProtected(const SQObject& closure, SQInteger argbase, SQInteger nargs, SqVal& result, bool raiseError) {
  SQInteger frames = SQInteger(_frames.size());
  SQInteger top = _top, base = _stackbase;
  bool oldRaise = _raiseError;
  _raiseError = raiseError;
  _suspendedNow = false;
  try {
    call(closure, argbase, nargs, result);
    _raiseError = oldRaise;
    return true;
  } catch (sq::Suspend&) {
    _raiseError = oldRaise;
    _suspendedNow = true;
    _suspendArgBase = argbase;
    _state = SQ_VMSTATE_SUSPENDED;
    result = _suspendValue;
    _suspendValue.null();
    return true;
  } catch (sq::ScriptError&) {
    // a native called directly never reached an interpreter loop that reports errors
    if (raiseError && _traps.empty()) callErrorHandler(_lasterror);
    _raiseError = oldRaise;
    while (SQInteger(_frames.size()) > frames) _frames.pop_back();
    _top = top;
    _stackbase = base;
    return false;
  }
}

void SQVM::resumeGenerator(SQGenerator* g, SqVal& result) {
  if (g->_state == SQGenerator::Dead) raise("resuming dead generator");
  if (g->_state == SQGenerator::Running) raise("resuming active generator");
  SqVal keep(g);
  SQFunctionProto* fp = _closure(g->_closure)->proto();
  SQInteger base = _top;
  if (base + fp->_stacksize + sq::kStackReserve > SQInteger(_stack.size())) raise("stack overflow");
  if (_ss->_nesting >= sq::kMaxNativeDepth) raise("stack overflow");
  for (size_t i = 0; i < g->_stack.size(); i++) _stack[size_t(base) + i] = static_cast<SqVal&&>(g->_stack[i]);
  g->_stack.clear();
  SQInteger vbase = SQInteger(_vargs.size());
  for (auto& v : g->_vargs) _vargs.push_back(static_cast<SqVal&&>(v));
  SQInteger nvargs = SQInteger(g->_vargs.size());
  g->_vargs.clear();
  SQInteger frameIndex = SQInteger(_frames.size());
  _frames.emplace_back();
  SQCallInfo& ci = _frames.back();
  ci.closure = g->_closure;
  ci.ip = fp->_code.data() + g->_ip;
  ci.base = base;
  ci.target = -1;
  ci.vargsBase = vbase;
  ci.nvargs = nvargs;
  ci.generator = g;
  ci.root = true;
  for (auto& t : g->_traps) _traps.push_back({base, frameIndex, t.ip, base + t.target});
  g->_traps.clear();
  g->_state = SQGenerator::Running;
  SQInteger top = _top;
  _top = base + fp->_stacksize;
  enterNested();
  try {
    execute(frameIndex, result);
  } catch (...) {
    leaveNested();
    g->_state = SQGenerator::Dead;
    _top = top;
    throw;
  }
  leaveNested();
  _top = top;
}

SQRESULT SQVM::suspend(const SQObject& value) {
  if (this == _ss->_rootVm) return sq_throwerror(this, "cannot suspend the main vm");
  // only the thread's own call chain can stop: this native, under the call that started it
  if (_nativeDepth != 2 || _frames.size() < 2) return sq_throwerror(this, "cannot suspend through native calls");
  _suspendRequested = true;
  _suspendValue = value;
  return SQ_OK;
}

SQRESULT SQVM::wakeup(const SQObject& value, SqVal& result, bool raiseError) {
  if (_state != SQ_VMSTATE_SUSPENDED || _frames.empty()) return sq_throwerror(this, "cannot wakeup a non suspended vm");
  if (_ss->_nesting >= sq::kMaxNativeDepth) return sq_throwerror(this, "stack overflow");
  _stack[size_t(_suspendTarget)] = value;
  _state = SQ_VMSTATE_RUNNING;
  bool oldRaise = _raiseError;
  _raiseError = raiseError;
  SQRESULT r = SQ_OK;
  enterNested();
  try {
    execute(0, result);
    _state = SQ_VMSTATE_IDLE;
  } catch (sq::Suspend&) {
    _state = SQ_VMSTATE_SUSPENDED;
    result = _suspendValue;
    _suspendValue.null();
  } catch (sq::ScriptError&) {
    _state = SQ_VMSTATE_IDLE;
    r = SQ_ERROR;
  } catch (...) {
    // a host exception abandons the thread's calls; the caller's guard restores the rest
    while (!_frames.empty()) popFrame();
    _state = SQ_VMSTATE_IDLE;
    throw;
  }
  leaveNested();
  _raiseError = oldRaise;
  if (_state == SQ_VMSTATE_IDLE) {
    // the call that was suspended is over: drop its arguments like sq_call would
    while (_top > _suspendArgBase) pop(1);
  }
  return r;
}
