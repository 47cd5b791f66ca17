// Arrays and user data blocks.
#pragma once
#include "sqvalue.h"

struct SQArray : SQCollectable {
  static SQArray* create(SQSharedState* ss, SQInteger size) {
    SQArray* a = sq::make<SQArray>(ss);
    // size must not be negative, because the cast would turn -1 into the largest size_t;
    // base_array rejects such values before it calls here.
    a->_values.resize(size_t(size));
    return a;
  }
  explicit SQArray(SQSharedState* ss) : SQCollectable(ss) {}
  void release() override {
    if (sq::deferRelease(this)) return;
    sq::ReleaseScope scope;
    clearWeakRef();
    sq::destroy(this);
  }
  void mark(sq::Marker& m) override {
    for (auto& v : _values) m.mark(v);
  }
  // Drops the elements but leaves the array itself alive, which breaks reference cycles that run
  // through it.
  void finalize() override { _values.clear(); }
  SQInteger size() const { return SQInteger(_values.size()); }
  sq::vec<SqVal> _values;
};

struct SQUserData : SQCollectable {
  static SQUserData* create(SQSharedState* ss, SQInteger size);
  explicit SQUserData(SQSharedState* ss) : SQCollectable(ss) {}
  ~SQUserData() override;
  void release() override;
  void mark(sq::Marker& m) override;
  void finalize() override;
  // Runs the release hook at most once.
  void runHook();
  SQTable* _delegate = nullptr;
  SQRELEASEHOOK _hook = nullptr;
  SQUserPointer _typetag = nullptr;
  SQInteger _size = 0;
  // The alignment makes both this offset and the struct size multiples of 16, so
  // sizeof(SQUserData) counts at least 16 bytes from here, not 1.
  alignas(16) unsigned char _data[1];
};
