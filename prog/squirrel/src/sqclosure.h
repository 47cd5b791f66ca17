// Script closures, native closures and generators.
#pragma once
#include "sqfuncproto.h"

struct SQClosure : SQCollectable {
  static SQClosure* create(SQSharedState* ss, SQFunctionProto* p);
  explicit SQClosure(SQSharedState* ss) : SQCollectable(ss) {}
  void release() override;
  void mark(sq::Marker& m) override;
  void finalize() override;
  SQFunctionProto* proto() const { return _funcproto(_proto); }
  SQClosure* clone() const;

  SqVal _proto;
  sq::vec<SqVal> _outers;
  sq::vec<SqVal> _defaults;
  SqVal _env;  // weak reference to the bound 'this', or null
};

struct SQNativeClosure : SQCollectable {
  static SQNativeClosure* create(SQSharedState* ss, SQFUNCTION f, SQInteger nouters);
  explicit SQNativeClosure(SQSharedState* ss) : SQCollectable(ss) {}
  void release() override;
  void mark(sq::Marker& m) override;
  void finalize() override;
  SQNativeClosure* clone() const;

  SQFUNCTION _function = nullptr;
  sq::vec<SqVal> _outers;
  SqVal _name;
  SqVal _env;
  SQInteger _nparamscheck = 0;
  sq::vec<SQInteger> _typecheck;
};

struct SQExceptionTrap {
  SQInteger stackbase;  // frame base of the frame holding the trap
  SQInteger frame;      // index of that frame
  SQInteger ip;         // handler position
  SQInteger target;     // register receiving the exception
};

struct SQGenerator : SQCollectable {
  enum State { Suspended, Running, Dead };
  static SQGenerator* create(SQSharedState* ss, SQClosure* c);
  explicit SQGenerator(SQSharedState* ss) : SQCollectable(ss) {}
  void release() override;
  void mark(sq::Marker& m) override;
  void finalize() override;

  SqVal _closure;
  sq::vec<SqVal> _stack;  // saved registers while suspended
  sq::vec<SqVal> _vargs;
  sq::vec<SQExceptionTrap> _traps;  // with positions relative to the frame
  SQInteger _ip = 0;
  SQInteger _target = -1;  // register receiving the value of the next 'resume'-ed yield
  State _state = Suspended;
};
