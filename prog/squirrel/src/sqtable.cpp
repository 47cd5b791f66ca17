/*
 * Stores key and value pairs by linear probing. newSlot overwrites an existing key or claims a
 * slot, calling rehash first when room is short. Removal leaves a marker that lookups step over
 * until an insert reuses the slot or a rehash drops it.
 */
#include "sqtable.h"

#include "sqstate.h"

SQTable* SQTable::create(SQSharedState* ss, SQInteger hint) {
  SQTable* t = sq::make<SQTable>(ss);
  if (hint > 0) {
    SQInteger n = 4;
    while (n < hint * 2) n *= 2;
    t->rehash(n);
  }
  return t;
}

SQTable::~SQTable() {
  setDelegate(nullptr);
  if (_nodes) {
    for (SQInteger i = 0; i < _size; i++) _nodes[i].~Node();
    sq_vm_free(_nodes, SQUnsignedInteger(_size * sizeof(Node)));
  }
}

void SQTable::release() {
  if (sq::deferRelease(this)) return;
  sq::ReleaseScope scope;
  clearWeakRef();
  sq::destroy(this);
}

void SQTable::mark(sq::Marker& m) {
  if (_delegate) m.mark(_delegate);
  for (SQInteger i = 0; i < _size; i++) {
    if (_nodes[i].key._type != OT_NULL) {
      m.mark(_nodes[i].key);
      m.mark(_nodes[i].val);
    }
  }
}

void SQTable::finalize() {
  clear();
  setDelegate(nullptr);
}

// newSize must be a power of two for the mask and exceed the live count, so that probing finds a
// free slot.
void SQTable::rehash(SQInteger newSize) {
  Node* old = _nodes;
  SQInteger oldSize = _size;
  _nodes = static_cast<Node*>(sq_vm_malloc(SQUnsignedInteger(newSize * sizeof(Node))));
  for (SQInteger i = 0; i < newSize; i++) new (&_nodes[i]) Node();
  _size = newSize;
  _count = 0;
  _used = 0;
  SQHash mask = SQHash(newSize - 1);
  for (SQInteger i = 0; i < oldSize; i++) {
    Node& n = old[i];
    if (n.key._type != OT_NULL) {
      SQHash j = sq::hashKey(n.key) & mask;
      while (_nodes[j].key._type != OT_NULL) j = (j + 1) & mask;
      _nodes[j].key = static_cast<SqVal&&>(n.key);
      _nodes[j].val = static_cast<SqVal&&>(n.val);
      _count++;
      _used++;
    }
    n.~Node();
  }
  if (old) sq_vm_free(old, SQUnsignedInteger(oldSize * sizeof(Node)));
}

void SQTable::newSlot(const SQObject& key, const SQObject& val) {
  if (SqVal* s = slot(key)) {
    *s = val;
    return;
  }
  // linear probing stays short only well below full: at most half the slots used
  if ((_used + 1) * 2 > _size) {
    // With 8 slots and 4 used, a fifth key forces a rehash: 4 live keys need 15 and go to 16
    // slots, while 1 live and 3 deleted need only 6 and stay at 8.
    SQInteger n = _size ? _size : 4;
    while ((_count + 1) * 3 > n) n *= 2;  // a third full once deleted slots are dropped
    rehash(n);
  }
  SQHash mask = SQHash(_size - 1);
  SQHash i = sq::hashKey(key) & mask;
  while (_nodes[i].key._type != OT_NULL) i = (i + 1) & mask;
  if (_nodes[i].key._unVal.raw == 0) _used++;
  _nodes[i].key = key;
  _nodes[i].val = val;
  _count++;
}

bool SQTable::remove(const SQObject& key) {
  Node* n = const_cast<Node*>(find(key));
  if (!n) return false;
  n->key.null();
  // The slot becomes deleted, not empty, so find keeps probing to keys placed after it; _used
  // stays unchanged because the slot still lengthens probes.
  n->key._unVal.raw = 1;
  n->val.null();
  _count--;
  return true;
}

void SQTable::clear() {
  if (!_nodes) return;
  Node* old = _nodes;
  SQInteger oldSize = _size;
  // The array is detached first, so a release set off by a destroyed value sees an empty table
  // rather than half-destroyed nodes.
  _nodes = nullptr;
  _size = _count = _used = 0;
  for (SQInteger i = 0; i < oldSize; i++) old[i].~Node();
  sq_vm_free(old, SQUnsignedInteger(oldSize * sizeof(Node)));
}

SQTable* SQTable::clone() const {
  SQTable* t = create(_ss, _count);
  for (SQInteger i = 0; i < _size; i++)
    if (_nodes[i].key._type != OT_NULL) t->newSlot(_nodes[i].key, _nodes[i].val);
  t->setDelegate(_delegate);
  return t;
}

// Pass the result back in as pos: live nodes at 2 and 5 give 3, 6, then -1. Removing a key leaves
// positions valid, but an insert may rehash and move the nodes.
SQInteger SQTable::next(SQInteger pos, SqVal& key, SqVal& val) const {
  for (SQInteger i = pos < 0 ? 0 : pos; i < _size; i++) {
    if (_nodes[i].key._type != OT_NULL) {
      key = _nodes[i].key;
      val = sq::realVal(_nodes[i].val);
      return i + 1;
    }
  }
  return -1;
}

bool SQTable::setDelegate(SQTable* d) {
  for (SQTable* p = d; p; p = p->_delegate)
    if (p == this) return false;
  // The new delegate is counted before the old one is released, so setting the same delegate again
  // cannot free it.
  if (d) d->_uiRef++;
  SQTable* old = _delegate;
  _delegate = d;
  if (old && --old->_uiRef == 0) old->release();
  return true;
}
