/*
 * Fills the shared tables and metamethod names, and runs the mark and sweep that frees the cycles
 * reference counting cannot. Collectable objects sit on one linked list, _gcChain; a collection
 * clears their marks, marks from the roots, then empties and releases what stayed unmarked. init
 * must run before metaMethodIndex, which compares against the names it interns.
 */
#include "sqstate.h"

#include "sqarray.h"
#include "sqvm.h"

namespace {
// Entry i must name the SQMetaMethod with value i, because metaMethodIndex returns the position of
// the match as the enum value.
const char* const kMetaNames[MT_LAST] = {"_add", "_sub", "_mul", "_div", "_unm", "_modulo",
                                         "_set", "_get", "_typeof", "_nexti", "_cmp", "_call",
                                         "_cloned", "_newslot", "_delslot", "_tostring",
                                         "_newmember", "_inherited"};
}

SQSharedState::SQSharedState() = default;

SQSharedState::~SQSharedState() = default;

void SQSharedState::init(SQVM* rootVm) {
  _rootVm = rootVm;
  _registry = SqVal(SQTable::create(this, 0));
  _consts = SqVal(SQTable::create(this, 0));
  _refs = SqVal(SQTable::create(this, 0));
  for (int i = 0; i < MT_LAST; i++) _metaNames[i] = SqVal(SQString::create(this, kMetaNames[i]));
  _constructorName = SqVal(SQString::create(this, "constructor"));
}

SQMetaMethod SQSharedState::metaMethodIndex(const SQObject& name) const {
  if (sq_type(name) != OT_STRING || name._unVal.pString->_len < 2 || name._unVal.pString->_val[0] != '_')
    return MT_LAST;
  for (int i = 0; i < MT_LAST; i++)
    if (_string(_metaNames[i]) == name._unVal.pString) return SQMetaMethod(i);
  return MT_LAST;
}

void SQSharedState::addToChain(SQCollectable* c) {
  c->_gcPrev = nullptr;
  c->_gcNext = _gcChain;
  if (_gcChain) _gcChain->_gcPrev = c;
  _gcChain = c;
}

void SQSharedState::removeFromChain(SQCollectable* c) {
  // A null _gcPrev means c is either the head or not on the list; comparing with the head keeps a
  // second removal harmless.
  if (c->_gcPrev)
    c->_gcPrev->_gcNext = c->_gcNext;
  else if (_gcChain == c)
    _gcChain = c->_gcNext;
  if (c->_gcNext) c->_gcNext->_gcPrev = c->_gcPrev;
  c->_gcNext = c->_gcPrev = nullptr;
}

SQInteger SQSharedState::collectGarbage(SQVM* current) {
  if (_collecting) return 0;
  _collecting = true;
  for (SQCollectable* c = _gcChain; c; c = c->_gcNext) c->_marked = false;
  sq::Marker m;
  m.mark(_registry);
  m.mark(_consts);
  m.mark(_refs);
  for (const SqVal* d : {&_tableDelegate, &_arrayDelegate, &_stringDelegate, &_numberDelegate,
                         &_closureDelegate, &_generatorDelegate, &_threadDelegate, &_classDelegate,
                         &_instanceDelegate, &_weakrefDelegate})
    m.mark(*d);
  if (_rootVm) m.mark(_rootVm);
  if (current) m.mark(current);
  m.drain();
  sq::vec<SQCollectable*> dead;
  for (SQCollectable* c = _gcChain; c; c = c->_gcNext) {
    if (!c->_marked) {
      // An extra reference pins each dead object, since finalizing one can drop the last reference
      // to another in this list. The last loop removes the pins and frees objects with no other
      // holder.
      c->_uiRef++;
      dead.push_back(c);
    }
  }
  for (SQCollectable* c : dead) c->finalize();
  SQInteger freed = 0;
  for (SQCollectable* c : dead) {
    if (--c->_uiRef == 0) {
      c->release();
      freed++;
    }
  }
  _collecting = false;
  return freed;
}
