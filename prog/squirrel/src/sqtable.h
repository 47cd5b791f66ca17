// Hash tables: open addressing over a power-of-two slot array, with an optional delegate.
#pragma once
#include "sqfuncproto.h"
#include "sqstring.h"

struct SQTable : SQCollectable {
  struct Node {
    SqVal key;  // null with raw 0: empty; null with raw 1: deleted
    SqVal val;
  };
  static SQTable* create(SQSharedState* ss, SQInteger hint);
  ~SQTable() override;
  void release() override;
  void mark(sq::Marker& m) override;
  void finalize() override;

  bool get(const SQObject& key, SQObject& out) const {
    const Node* n = find(key);
    if (!n) return false;
    out = sq::realVal(n->val);
    return true;
  }
  // the same into an owning value (the plain overload would not add a reference)
  bool get(const SQObject& key, SqVal& out) const {
    const Node* n = find(key);
    if (!n) return false;
    out = sq::realVal(n->val);
    return true;
  }
  // As get, first trying the node where the hint last found the key: keys are unique, so a node
  // of this table that holds the key is its node, whatever happened to the table since.
  bool get(const SQObject& key, SQObject& out, SQLookupHint& hint) const {
    if (hint.nodes == _nodes && hint.index < SQHash(_size)) {
      const Node& n = _nodes[hint.index];
      if (n.key._type == key._type && n.key._unVal.raw == key._unVal.raw) {
        out = sq::realVal(n.val);
        return true;
      }
    }
    const Node* n = find(key);
    if (!n) return false;
    hint.nodes = _nodes;
    hint.index = uint32_t(n - _nodes);
    out = sq::realVal(n->val);
    return true;
  }
  // Plain pointer to the value slot, or null.
  SqVal* slot(const SQObject& key) {
    Node* n = const_cast<Node*>(find(key));
    return n ? &n->val : nullptr;
  }
  bool set(const SQObject& key, const SQObject& val) {
    SqVal* s = slot(key);
    if (!s) return false;
    *s = val;
    return true;
  }
  void newSlot(const SQObject& key, const SQObject& val);
  bool remove(const SQObject& key);
  void clear();
  SQTable* clone() const;
  // Iteration by slot position: returns the next position after a live node, or -1 at the end.
  SQInteger next(SQInteger pos, SqVal& key, SqVal& val) const;
  SQInteger count() const { return _count; }
  bool setDelegate(SQTable* d);

  SQTable* _delegate = nullptr;
  Node* _nodes = nullptr;
  SQInteger _size = 0;  // power of two
  SQInteger _count = 0;
  SQInteger _used = 0;  // live plus deleted

  explicit SQTable(SQSharedState* ss) : SQCollectable(ss) {}

 private:
  const Node* find(const SQObject& key) const;
  void rehash(SQInteger newSize);
};

namespace sq {
inline SQHash hashKey(const SQObject& k) {
  switch (k._type) {
    case OT_STRING: return k._unVal.pString->_hash;
    case OT_INTEGER:
    case OT_BOOL: {
      // near-identity keeps runs of integer keys in neighbouring slots
      SQHash h = SQHash(k._unVal.nInteger);
      return h ^ (h >> 16);
    }
    case OT_FLOAT: {
      SQHash h;
      static_assert(sizeof(h) == sizeof(float));
      __builtin_memcpy(&h, &k._unVal.fFloat, sizeof(h));
      return h * 2654435761u;
    }
    default: {
      auto p = reinterpret_cast<uintptr_t>(k._unVal.pRefCounted);
      return SQHash((p >> 4) ^ (p >> 20)) * 2654435761u;
    }
  }
}
inline bool sameKey(const SQObject& a, const SQObject& b) {
  if (a._type != b._type) return false;
  switch (a._type) {
    case OT_INTEGER:
    case OT_BOOL: return a._unVal.nInteger == b._unVal.nInteger;
    case OT_FLOAT: return a._unVal.fFloat == b._unVal.fFloat;
    default: return a._unVal.pRefCounted == b._unVal.pRefCounted;
  }
}
}  // namespace sq

inline const SQTable::Node* SQTable::find(const SQObject& key) const {
  if (_size == 0 || key._type == OT_NULL) return nullptr;
  SQHash mask = SQHash(_size - 1);
  SQHash i = sq::hashKey(key) & mask;
  for (;;) {
    const Node& n = _nodes[i];
    if (n.key._type == key._type) {
      // same bits is the common hit (interned strings, objects); numbers compare by value
      if (n.key._unVal.raw == key._unVal.raw || sq::sameKey(n.key, key)) return &n;
    } else if (n.key._type == OT_NULL && n.key._unVal.raw == 0) {
      return nullptr;
    }
    i = (i + 1) & mask;
  }
}
