// The tagged value (16 bytes: type word + payload) and the reference-counted object bases.
#pragma once
#include "sqmem.h"

#include <cstdint>

struct SQSharedState;
namespace sq {
class Marker;
}

// Every heap object: a count of strong references and an optional weak reference to it.
struct SQRefCounted {
  SQUnsignedInteger _uiRef = 0;
  SQWeakRef* _weakref = nullptr;
  virtual ~SQRefCounted() = default;
  // Called when the last strong reference goes.
  virtual void release() = 0;
  SQWeakRef* getWeakRef(SQObjectType type);
  void clearWeakRef();
};

// Does not keep its target alive; the target clears it when it dies.
struct SQWeakRef : SQRefCounted {
  SQObject _obj;
  void release() override;
};

// Objects that can be part of a cycle: kept on the shared state's list for the collector.
struct SQCollectable : SQRefCounted {
  SQCollectable* _gcNext = nullptr;
  SQCollectable* _gcPrev = nullptr;
  SQSharedState* _ss = nullptr;
  bool _marked = false;
  explicit SQCollectable(SQSharedState* ss);
  ~SQCollectable() override;
  virtual void mark(sq::Marker& m) = 0;
  // Drops every reference this object holds (breaks cycles during collection).
  virtual void finalize() = 0;
};

#define _table(o) ((o)._unVal.pTable)
#define _array(o) ((o)._unVal.pArray)
#define _closure(o) ((o)._unVal.pClosure)
#define _generator(o) ((o)._unVal.pGenerator)
#define _nativeclosure(o) ((o)._unVal.pNativeClosure)
#define _string(o) ((o)._unVal.pString)
#define _userdata(o) ((o)._unVal.pUserData)
#define _userpointer(o) ((o)._unVal.pUserPointer)
#define _funcproto(o) ((o)._unVal.pFunctionProto)
#define _class(o) ((o)._unVal.pClass)
#define _instance(o) ((o)._unVal.pInstance)
#define _weakref(o) ((o)._unVal.pWeakRef)
#define _thread(o) ((o)._unVal.pThread)
#define _refcounted(o) ((o)._unVal.pRefCounted)
#define _integer(o) ((o)._unVal.nInteger)
#define _float(o) ((o)._unVal.fFloat)
#define _rawval(o) ((o)._unVal.raw)
#define sq_type(o) ((o)._type)
#define tofloat(o) ((sq_type(o) == OT_INTEGER) ? SQFloat(_integer(o)) : _float(o))
#define tointeger(o) ((sq_type(o) == OT_FLOAT) ? SQInteger(_float(o)) : _integer(o))

inline void sq_addref_raw(const SQObject& o) {
  if (ISREFCOUNTED(o._type)) o._unVal.pRefCounted->_uiRef++;
}
inline void sq_release_raw(const SQObject& o) {
  if (ISREFCOUNTED(o._type) && --o._unVal.pRefCounted->_uiRef == 0) o._unVal.pRefCounted->release();
}

// A value that owns a strong reference when it holds an object.
struct SqVal : SQObject {
  SqVal() {
    _type = OT_NULL;
    _unVal.raw = 0;
  }
  SqVal(const SqVal& o) : SQObject(o) { sq_addref_raw(*this); }
  SqVal(const SQObject& o) : SQObject(o) { sq_addref_raw(*this); }
  SqVal(SqVal&& o) noexcept : SQObject(o) {
    o._type = OT_NULL;
    o._unVal.raw = 0;
  }
  SqVal(SQObjectType t, SQRefCounted* p) {
    _type = t;
    _unVal.raw = 0;
    _unVal.pRefCounted = p;
    p->_uiRef++;
  }
  SqVal(SQTable* p) : SqVal(OT_TABLE, reinterpret_cast<SQRefCounted*>(p)) {}
  SqVal(SQArray* p) : SqVal(OT_ARRAY, reinterpret_cast<SQRefCounted*>(p)) {}
  SqVal(SQString* p) : SqVal(OT_STRING, reinterpret_cast<SQRefCounted*>(p)) {}
  SqVal(SQClosure* p) : SqVal(OT_CLOSURE, reinterpret_cast<SQRefCounted*>(p)) {}
  SqVal(SQNativeClosure* p) : SqVal(OT_NATIVECLOSURE, reinterpret_cast<SQRefCounted*>(p)) {}
  SqVal(SQGenerator* p) : SqVal(OT_GENERATOR, reinterpret_cast<SQRefCounted*>(p)) {}
  SqVal(SQUserData* p) : SqVal(OT_USERDATA, reinterpret_cast<SQRefCounted*>(p)) {}
  SqVal(SQFunctionProto* p) : SqVal(OT_FUNCPROTO, reinterpret_cast<SQRefCounted*>(p)) {}
  SqVal(SQClass* p) : SqVal(OT_CLASS, reinterpret_cast<SQRefCounted*>(p)) {}
  SqVal(SQInstance* p) : SqVal(OT_INSTANCE, reinterpret_cast<SQRefCounted*>(p)) {}
  SqVal(SQWeakRef* p) : SqVal(OT_WEAKREF, reinterpret_cast<SQRefCounted*>(p)) {}
  SqVal(SQVM* p) : SqVal(OT_THREAD, reinterpret_cast<SQRefCounted*>(p)) {}
  static SqVal integer(SQInteger i) {
    SqVal v;
    v._type = OT_INTEGER;
    v._unVal.nInteger = i;
    return v;
  }
  static SqVal real(SQFloat f) {
    SqVal v;
    v._type = OT_FLOAT;
    v._unVal.fFloat = f;
    return v;
  }
  static SqVal boolean(bool b) {
    SqVal v;
    v._type = OT_BOOL;
    v._unVal.nInteger = b ? 1 : 0;
    return v;
  }
  static SqVal userpointer(SQUserPointer p) {
    SqVal v;
    v._type = OT_USERPOINTER;
    v._unVal.pUserPointer = p;
    return v;
  }
  ~SqVal() { sq_release_raw(*this); }
  SqVal& operator=(const SqVal& o) {
    SQObject old = *this;
    _type = o._type;
    _unVal = o._unVal;
    sq_addref_raw(*this);
    sq_release_raw(old);
    return *this;
  }
  SqVal& operator=(const SQObject& o) {
    SQObject old = *this;
    _type = o._type;
    _unVal = o._unVal;
    sq_addref_raw(*this);
    sq_release_raw(old);
    return *this;
  }
  SqVal& operator=(SqVal&& o) noexcept {
    if (this != &o) {
      SQObject old = *this;
      _type = o._type;
      _unVal = o._unVal;
      o._type = OT_NULL;
      o._unVal.raw = 0;
      sq_release_raw(old);
    }
    return *this;
  }
  void setInteger(SQInteger i) {
    if (_type == OT_INTEGER) {
      _unVal.nInteger = i;  // the rest of the word is clear already
      return;
    }
    SQObject old = *this;
    _type = OT_INTEGER;
    _unVal.raw = 0;
    _unVal.nInteger = i;
    sq_release_raw(old);
  }
  void setFloat(SQFloat f) {
    SQObject old = *this;
    _type = OT_FLOAT;
    _unVal.raw = 0;
    _unVal.fFloat = f;
    sq_release_raw(old);
  }
  void setBool(bool b) {
    SQObject old = *this;
    _type = OT_BOOL;
    _unVal.raw = 0;
    _unVal.nInteger = b ? 1 : 0;
    sq_release_raw(old);
  }
  void null() {
    SQObject old = *this;
    _type = OT_NULL;
    _unVal.raw = 0;
    sq_release_raw(old);
  }
  bool isNull() const { return _type == OT_NULL; }
};
static_assert(sizeof(SqVal) == 16, "values stay 16 bytes");

namespace sq {
// A weak reference kept in a table, array or field reads as its target (null once it died).
inline const SQObject& realVal(const SQObject& o) {
  return o._type == OT_WEAKREF ? o._unVal.pWeakRef->_obj : o;
}

// Freeing a long chain of objects would recurse once per link; past a depth the release is
// queued and done by the outermost release instead.
bool deferRelease(SQRefCounted* p);
struct ReleaseScope {
  ReleaseScope();
  ~ReleaseScope();
};

// Collects reachable objects without recursion.
class Marker {
 public:
  void mark(const SQObject& o) {
    if (o._type & SQOBJECT_REF_COUNTED) markRef(o);
  }
  void mark(SQCollectable* c) {
    if (c && !c->_marked) {
      c->_marked = true;
      gray_.push_back(c);
    }
  }
  void drain() {
    while (!gray_.empty()) {
      SQCollectable* c = gray_.back();
      gray_.pop_back();
      c->mark(*this);
    }
  }

 private:
  void markRef(const SQObject& o);
  vec<SQCollectable*> gray_;
};

const char* typeName(SQObjectType t);
bool isFalse(const SQObject& o);
}  // namespace sq
