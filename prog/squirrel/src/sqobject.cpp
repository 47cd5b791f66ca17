// Life cycle of the heap objects: weak references, the collector chain, marking, finalizing.
#include "sqarray.h"
#include "sqclass.h"
#include "sqclosure.h"
#include "sqstate.h"
#include "sqvm.h"

// Makes the weak reference on first request and hands out the same one afterwards. The caller
// supplies the type because it is stored beside the pointer in the reference.
SQWeakRef* SQRefCounted::getWeakRef(SQObjectType type) {
  if (!_weakref) {
    _weakref = sq::make<SQWeakRef>();
    _weakref->_obj._type = type;
    _weakref->_obj._unVal.raw = 0;
    _weakref->_obj._unVal.pRefCounted = this;
  }
  return _weakref;
}

// Called while the object is being released. The weak reference may outlive it, so it is turned
// into null, which also stops SQWeakRef::release() from writing to the freed object.
void SQRefCounted::clearWeakRef() {
  if (_weakref) {
    _weakref->_obj._type = OT_NULL;
    _weakref->_obj._unVal.raw = 0;
    _weakref = nullptr;
  }
}

void SQWeakRef::release() {
  // The reverse case: the weak reference goes first, and a living target must forget it so that
  // getWeakRef() makes a new one.
  if (ISREFCOUNTED(_obj._type)) _obj._unVal.pRefCounted->_weakref = nullptr;
  sq::destroy(this);
}

SQCollectable::SQCollectable(SQSharedState* ss) : _ss(ss) { ss->addToChain(this); }

SQCollectable::~SQCollectable() { _ss->removeFromChain(this); }

namespace sq {

namespace {
int g_releaseDepth = 0;
std::vector<SQRefCounted*>& pendingReleases() {
  static std::vector<SQRefCounted*> pending;
  return pending;
}
void drainReleases() {
  // Holds the depth above zero, so scopes ending inside these releases do not start a nested
  // drain.
  g_releaseDepth++;
  auto& pending = pendingReleases();
  while (!pending.empty()) {
    SQRefCounted* p = pending.back();
    // Popped before the call, since release() can append to this same vector.
    pending.pop_back();
    p->release();
  }
  g_releaseDepth--;
}
}  // namespace

// Bounds recursion when long chains of objects free one another. Below depth 128 the caller
// carries on; from there the object is queued, and on true the caller must return without touching
// it.
bool deferRelease(SQRefCounted* p) {
  if (g_releaseDepth < 128) return false;
  pendingReleases().push_back(p);
  return true;
}

ReleaseScope::ReleaseScope() { g_releaseDepth++; }

ReleaseScope::~ReleaseScope() {
  // Only the outermost scope drains. In the release methods the scope is a local, so this runs
  // after the object's memory has been freed.
  if (--g_releaseDepth == 0 && !pendingReleases().empty()) drainReleases();
}

void Marker::markRef(const SQObject& o) {
  switch (o._type) {
    case OT_TABLE: case OT_ARRAY: case OT_USERDATA: case OT_CLOSURE: case OT_NATIVECLOSURE:
    case OT_GENERATOR: case OT_THREAD: case OT_CLASS: case OT_INSTANCE:
      mark(static_cast<SQCollectable*>(o._unVal.pRefCounted));
      break;
    case OT_FUNCPROTO: {
      // prototypes hold only literals and nested prototypes, never collectables
      break;
    }
    case OT_WEAKREF: break;  // weak: does not keep the target
    default: break;
  }
}

const char* typeName(SQObjectType t) {
  switch (t) {
    case OT_NULL: return "null";
    case OT_INTEGER: return "integer";
    case OT_FLOAT: return "float";
    case OT_BOOL: return "bool";
    case OT_STRING: return "string";
    case OT_TABLE: return "table";
    case OT_ARRAY: return "array";
    case OT_USERDATA: return "userdata";
    case OT_CLOSURE: return "function";
    case OT_NATIVECLOSURE: return "function";
    case OT_GENERATOR: return "generator";
    case OT_USERPOINTER: return "userdata";
    case OT_THREAD: return "thread";
    case OT_FUNCPROTO: return "function";
    case OT_CLASS: return "class";
    case OT_INSTANCE: return "instance";
    case OT_WEAKREF: return "weakref";
  }
  return "unknown";
}

// Only null, zero numbers and false count as false; an empty string or table is true.
bool isFalse(const SQObject& o) {
  switch (o._type) {
    case OT_NULL: return true;
    case OT_INTEGER:
    case OT_BOOL: return o._unVal.nInteger == 0;
    case OT_FLOAT: return o._unVal.fFloat == 0.0f;
    default: return false;
  }
}

}  // namespace sq

// ---- closures ----
SQClosure* SQClosure::create(SQSharedState* ss, SQFunctionProto* p) {
  SQClosure* c = sq::make<SQClosure>(ss);
  c->_proto = SqVal(p);
  return c;
}
void SQClosure::release() {
  if (sq::deferRelease(this)) return;
  sq::ReleaseScope scope;
  clearWeakRef();
  sq::destroy(this);
}
// The prototype is left out because it never holds collectables.
void SQClosure::mark(sq::Marker& m) {
  for (auto& v : _outers) m.mark(v);
  for (auto& v : _defaults) m.mark(v);
}
// Drops references that could form cycles but leaves the closure itself allocated, with its
// prototype still set.
void SQClosure::finalize() {
  _outers.clear();
  _defaults.clear();
  _env.null();
}
// Shares the prototype and copies the value lists, so the clone gets its own slots.
SQClosure* SQClosure::clone() const {
  SQClosure* c = create(_ss, proto());
  c->_outers = _outers;
  c->_defaults = _defaults;
  c->_env = _env;
  return c;
}

SQNativeClosure* SQNativeClosure::create(SQSharedState* ss, SQFUNCTION f, SQInteger nouters) {
  SQNativeClosure* c = sq::make<SQNativeClosure>(ss);
  c->_function = f;
  c->_outers.resize(size_t(nouters));
  return c;
}
void SQNativeClosure::release() {
  if (sq::deferRelease(this)) return;
  sq::ReleaseScope scope;
  clearWeakRef();
  sq::destroy(this);
}
void SQNativeClosure::mark(sq::Marker& m) {
  for (auto& v : _outers) m.mark(v);
}
void SQNativeClosure::finalize() {
  _outers.clear();
  _env.null();
}
SQNativeClosure* SQNativeClosure::clone() const {
  // Created with no outer slots because the assignment below sizes the list.
  SQNativeClosure* c = create(_ss, _function, 0);
  c->_outers = _outers;
  c->_name = _name;
  c->_env = _env;
  c->_nparamscheck = _nparamscheck;
  c->_typecheck = _typecheck;
  return c;
}

SQGenerator* SQGenerator::create(SQSharedState* ss, SQClosure* c) {
  SQGenerator* g = sq::make<SQGenerator>(ss);
  g->_closure = SqVal(c);
  return g;
}
void SQGenerator::release() {
  if (sq::deferRelease(this)) return;
  sq::ReleaseScope scope;
  clearWeakRef();
  sq::destroy(this);
}
void SQGenerator::mark(sq::Marker& m) {
  m.mark(_closure);
  for (auto& v : _stack) m.mark(v);
  for (auto& v : _vargs) m.mark(v);
}
void SQGenerator::finalize() {
  _stack.clear();
  _vargs.clear();
  _closure.null();
  // With stack and closure gone there is nothing left to resume.
  _state = Dead;
}

// ---- user data ----
SQUserData* SQUserData::create(SQSharedState* ss, SQInteger size) {
  // Object and payload share one block, so release() must free it with this same total, not with
  // sq::destroy(), which counts only the type's size.
  size_t bytes = sizeof(SQUserData) + size_t(size);
  void* mem = sq_vm_malloc(SQUnsignedInteger(bytes));
  auto* ud = new (mem) SQUserData(ss);
  ud->_size = size;
  return ud;
}
SQUserData::~SQUserData() {
  // The delegate is a raw pointer counted by hand, so its last owner must release it.
  if (_delegate && --_delegate->_uiRef == 0) _delegate->release();
}
void SQUserData::runHook() {
  SQRELEASEHOOK h = _hook;
  // Cleared before the call, so the hook runs at most once even when finalize() comes before
  // release().
  _hook = nullptr;
  if (h) h(_data, _size);
}
void SQUserData::release() {
  if (sq::deferRelease(this)) return;
  sq::ReleaseScope scope;
  // The extra count keeps a reference taken and dropped by the hook from reaching zero and
  // releasing the object again.
  _uiRef++;  // the hook may look at the object
  runHook();
  clearWeakRef();
  // Computed while _size can still be read, before the destructor ends the object's life.
  size_t bytes = sizeof(SQUserData) + size_t(_size);
  this->~SQUserData();
  sq_vm_free(this, SQUnsignedInteger(bytes));
}
void SQUserData::mark(sq::Marker& m) {
  if (_delegate) m.mark(_delegate);
}
void SQUserData::finalize() {
  runHook();
  if (_delegate) {
    SQTable* d = _delegate;
    // Cleared first, so the destructor does not drop the same count twice.
    _delegate = nullptr;
    if (--d->_uiRef == 0) d->release();
  }
}

SQInteger SQFunctionProto::lineAt(SQInteger pc) const {
  SQInteger line = _lines.empty() ? 0 : _lines[0].line;
  for (const SQLineInfo& l : _lines) {
    if (l.pc > pc) break;
    line = l.line;
  }
  return line;
}
