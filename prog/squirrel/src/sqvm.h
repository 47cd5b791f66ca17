// The virtual machine (also a script thread): value stack, call frames, the interpreter loop
// and the object operations (get, set, arithmetic, comparison, calls) with metamethods.
#pragma once
#include <exception>

#include "sqclosure.h"
#include "sqstate.h"

namespace sq {
// Values kept free above a native's arguments and a script frame's registers.
constexpr SQInteger kStackReserve = 64;
// Nested interpreter loops and native calls, over all threads.
constexpr SQInteger kMaxNativeDepth = 160;
// Thrown inside the VM when a script error is raised; the error value is in SQVM::_lasterror.
struct ScriptError {};
// Thrown when a native asked the thread to suspend; the frames stay for sq_wakeupvm.
struct Suspend {};
}  // namespace sq

struct SQCallInfo {
  SQCallInfo() {}
  SQCallInfo(const SQObject& c, const SQInstruction* i, SQInteger b, SQInteger t, SQInteger vb, SQInteger top)
      : closure(c), ip(i), base(b), target(t), vargsBase(vb), callerTop(top) {}
  SqVal closure;  // script or native closure
  const SQInstruction* ip = nullptr;
  SQInteger base = 0;    // stack index of 'this'
  SQInteger target = -1; // stack index receiving the result, -1 for none
  SQInteger vargsBase = 0;
  SQInteger nvargs = 0;
  SQInteger callerTop = 0;  // the caller's stack top, restored on return
  SQGenerator* generator = nullptr;
  bool root = false;  // returning from it leaves the interpreter loop
};

struct SQVM : SQCollectable {
  SQVM(SQSharedState* ss, SQInteger stackSize);
  ~SQVM() override;
  void release() override;
  void mark(sq::Marker& m) override;
  void finalize() override;

  // ---- stack for the C API ----
  SqVal& stackAt(SQInteger idx) { return _stack[size_t(idx > 0 ? _stackbase + idx - 1 : _top + idx)]; }
  SQInteger absIndex(SQInteger idx) const { return idx > 0 ? _stackbase + idx - 1 : _top + idx; }
  // The stack never moves, so references into it stay valid; a push that finds it full is
  // dropped and the running native (or the host's next call) fails with "stack overflow".
  void push(const SQObject& o) {
    if (checkPush()) _stack[size_t(_top++)] = o;
  }
  void push(SqVal&& o) {
    if (checkPush()) _stack[size_t(_top++)] = static_cast<SqVal&&>(o);
  }
  bool checkPush() {
    if (_top < SQInteger(_stack.size())) return true;
    _stackExhausted = true;
    return false;
  }
  bool hasRoom(SQInteger n) const { return n >= 0 && _top + n <= SQInteger(_stack.size()); }
  // true (once) when a push was dropped since the last check
  bool takeStackExhausted() {
    bool was = _stackExhausted;
    _stackExhausted = false;
    return was;
  }
  void pop(SQInteger n = 1) {
    while (n-- > 0) _stack[size_t(--_top)].null();
  }
  SqVal& top() { return _stack[size_t(_top - 1)]; }

  // ---- errors ----
  [[noreturn]] void raise(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  [[noreturn]] void raiseValue(const SQObject& v);
  [[noreturn]] void raiseIdx(const SQObject& key);

  // ---- calls ----
  // Calls closure with nargs values (this first) at stack index argbase. Throws on error.
  void call(const SQObject& closure, SQInteger argbase, SQInteger nargs, SqVal& result);
  bool callProtected(const SQObject& closure, SQInteger argbase, SQInteger nargs, SqVal& result, bool raiseError);
  // Pushes this and args, calls, pops; for metamethods and library helpers.
  void callWith(const SQObject& closure, const SQObject& self, const SQObject* args, int nargs, SqVal& result);
  // The same, but a native that returns an error returns false here instead of throwing; the
  // error is in _lasterror.
  bool tryCallWith(const SQObject& closure, const SQObject& self, const SQObject* args, int nargs, SqVal& result);
  void callNative(SQNativeClosure* nc, SQInteger argbase, SQInteger nargs, SqVal& result);
  bool tryCallNative(SQNativeClosure* nc, SQInteger argbase, SQInteger nargs, SqVal& result);
  void execute(SQInteger frameIndex, SqVal& result);  // runs until that root frame returns
  void run(SQInteger entryFrame, SqVal& result);
  bool handleError(SQInteger entryFrame);
  void popFrame();
  bool startCall(const SQObject& closure, SQInteger argbase, SQInteger nargs, SQInteger target, bool root);
  bool tailCall(const SQInstruction& i);
  // Fits the arguments at argbase to the closure's parameters (defaults, bound 'this', extra
  // arguments to the varargs) and checks the stack room; returns the number of varargs.
  SQInteger bindArguments(SQClosure* c, SQInteger argbase, SQInteger nargs);
  void resumeGenerator(SQGenerator* g, SqVal& result);
  void callErrorHandler(const SQObject& error);
  // event 'c' (call), 'l' (new line) or 'r' (return) for the debug hook
  void callDebugHook(int event, SQFunctionProto* fp, SQInteger line);
  SQRESULT suspend(const SQObject& value);
  SQRESULT wakeup(const SQObject& value, SqVal& result, bool raiseError);

  // ---- object operations ----
  bool get(const SQObject& self, const SQObject& key, SqVal& out, bool raw, bool rootFallback);
  void getOrRaise(const SQObject& self, const SQObject& key, SqVal& out);
  bool set(const SQObject& self, const SQObject& key, const SQObject& val, bool raw);
  void setOrRaise(const SQObject& self, const SQObject& key, const SQObject& val);
  void newSlot(const SQObject& self, const SQObject& key, const SQObject& val, bool isStatic);
  void newMember(const SQObject& cls, const SQObject& key, const SQObject& val, const SQObject& attrs, bool isStatic);
  void deleteSlot(const SQObject& self, const SQObject& key, SqVal& out);
  bool getDelegated(SQTable* del, const SQObject& key, SqVal& out);
  bool getDefault(const SQObject& self, const SQObject& key, SqVal& out);
  bool metaMethod(const SQObject& self, SQMetaMethod mm, SqVal& out);
  void arith(SQOpcode op, const SQObject& a, const SQObject& b, SqVal& out);
  void bitwise(SQOpcode op, const SQObject& a, const SQObject& b, SqVal& out);
  void unaryMinus(const SQObject& a, SqVal& out);
  SQInteger compare(const SQObject& a, const SQObject& b);
  bool isEqual(const SQObject& a, const SQObject& b);
  void toString(const SQObject& o, SqVal& out);
  void typeOf(const SQObject& o, SqVal& out);
  void clone(const SQObject& o, SqVal& out);
  bool inOp(const SQObject& key, const SQObject& obj);
  void concat(const SQObject& a, const SQObject& b, SqVal& out);
  bool foreachStep(SQInteger reg);  // registers: container, iterator, key, value
  bool stepAndCompare(SqVal& x, const SqVal& lim, SQInteger step, unsigned kind);  // INCJ off the integer path
  void createClass(SQClass* base, const SQObject& attrs, SqVal& out);
  void createInstance(SQClass* c, SqVal& out);
  SQString* makeString(const char* s, SQInteger len = -1) { return SQString::create(_ss, s, len); }
  void checkMemory();

  sq::vec<SqVal> _stack;
  SQInteger _top = 0;
  SQInteger _stackbase = 0;
  sq::vec<SQCallInfo> _frames;
  sq::vec<SQExceptionTrap> _traps;
  sq::vec<SqVal> _vargs;
  SqVal _roottable;
  SqVal _lasterror;
  SqVal _errorhandler;
  SqVal _debughook;
  SQPRINTFUNCTION _printfunc = nullptr;
  SQUserPointer _foreignptr = nullptr;
  SQInteger _nativeDepth = 0;  // nested interpreter loops and native calls on this VM
  void enterNested() {
    _nativeDepth++;
    _ss->_nesting++;
  }
  void leaveNested() {
    _nativeDepth--;
    _ss->_nesting--;
  }
  SQInteger _suspended = 0;
  SQInteger _state = SQ_VMSTATE_IDLE;
  bool _suspendRequested = false;
  SqVal _suspendValue;
  SQInteger _suspendTarget = -1;  // register receiving the wakeup value
  SQInteger _suspendArgBase = 0;  // arguments of the suspended outermost call
  bool _suspendedNow = false;     // the last protected call ended suspended
  bool _inHook = false;  // the debug hook runs unhooked
  bool _stackExhausted = false;
  bool _errorHandled = false;  // the handler already saw the current error
  bool _raiseError = false;    // the innermost protected call reports uncaught errors
  // A lookup's _get runs in the loop whose root frame is _missEntry: a null thrown there and
  // caught by nothing ends that loop as a plain return with _missed set, not as an exception.
  SQInteger _missEntry = -1;
  bool _missed = false;
};

// What a VM's calls look like at one moment (frames, traps, varargs, stack top and base, nesting
// counters); restore() pops back to it, after a C++ exception of the host (a native or hook that
// throws) skipped the VM's own cleanup.
class SQVMState {
 public:
  explicit SQVMState(SQVM* v)
      : _v(v),
        _frames(v->_frames.size()),
        _traps(v->_traps.size()),
        _vargs(v->_vargs.size()),
        _top(v->_top),
        _stackbase(v->_stackbase),
        _nativeDepth(v->_nativeDepth),
        _nesting(v->_ss->_nesting),
        _raiseError(v->_raiseError),
        _inHook(v->_inHook),
        _suspendRequested(v->_suspendRequested) {}
  void restore();

 protected:
  SQVM* _v;

 private:
  size_t _frames, _traps, _vargs;
  SQInteger _top, _stackbase, _nativeDepth, _nesting;
  bool _raiseError, _inHook, _suspendRequested;
};

// At an API entry: restores the state of the entry when a host exception unwinds past it (the
// VM's own exceptions are caught before they get there), then lets the exception go on.
class SQUnwindGuard : SQVMState {
 public:
  explicit SQUnwindGuard(SQVM* v) : SQVMState(v), _exceptions(std::uncaught_exceptions()) {}
  ~SQUnwindGuard() {
    if (std::uncaught_exceptions() > _exceptions) restore();
  }
  SQUnwindGuard(const SQUnwindGuard&) = delete;
  SQUnwindGuard& operator=(const SQUnwindGuard&) = delete;

 private:
  int _exceptions;
};

namespace sq {
void registerBaseLib(SQVM* v);
void createDefaultDelegates(SQVM* v);
}  // namespace sq
