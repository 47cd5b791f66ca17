/*
 * Implements script classes and their instances on a shared member layout. A class maps each key
 * to an encoded integer that selects an entry in either its field defaults or its methods; an
 * instance copies the defaults and looks keys up through its class, so field indices must stay the
 * same for both. Creating the first instance locks the class against field changes, while methods
 * can still be added or replaced. Lifetimes are counted by hand through _uiRef, and finalize
 * breaks cycles before the destructors drop the remaining references.
 */
#include "sqclass.h"

#include "sqstate.h"

SQClass* SQClass::create(SQSharedState* ss, SQClass* base) {
  SQClass* c = sq::make<SQClass>(ss);
  c->_members = SQTable::create(ss, 0);
  c->_members->_uiRef++;
  if (base) {
    c->_base = base;
    base->_uiRef++;
    // The subclass needs its own member table because newSlot adds to it. The cloned indices stay
    // valid since both vectors are copied in the same order, and the empty table made above is
    // released.
    SQTable* m = base->_members->clone();
    m->_uiRef++;
    c->_members->_uiRef--;
    c->_members->release();
    c->_members = m;
    c->_defaultvalues = base->_defaultvalues;
    c->_methods = base->_methods;
    for (int i = 0; i < MT_LAST; i++) c->_metamethods[i] = base->_metamethods[i];
    c->_constructor = base->_constructor;
    c->_typetag = base->_typetag;
    c->_hook = base->_hook;
    c->_udsize = base->_udsize;
  }
  return c;
}

SQClass::~SQClass() {
  if (_members && --_members->_uiRef == 0) _members->release();
  if (_base && --_base->_uiRef == 0) _base->release();
}

void SQClass::release() {
  if (sq::deferRelease(this)) return;
  sq::ReleaseScope scope;
  clearWeakRef();
  sq::destroy(this);
}

void SQClass::mark(sq::Marker& m) {
  if (_base) m.mark(_base);
  if (_members) m.mark(_members);
  for (auto& cm : _defaultvalues) {
    m.mark(cm.val);
    m.mark(cm.attrs);
  }
  for (auto& cm : _methods) {
    m.mark(cm.val);
    m.mark(cm.attrs);
  }
  for (auto& v : _metamethods) m.mark(v);
  m.mark(_attributes);
  m.mark(_constructor);
}

void SQClass::finalize() {
  _defaultvalues.clear();
  _methods.clear();
  for (auto& v : _metamethods) v.null();
  _attributes.null();
  _constructor.null();
  // Emptied along with the vectors, so later lookups miss instead of following old indices into
  // them. The destructor still drops the table itself.
  if (_members) _members->clear();
  if (_base) {
    SQClass* b = _base;
    // Cleared before the count drops, so the destructor cannot release the base a second time.
    _base = nullptr;
    if (--b->_uiRef == 0) b->release();
  }
}

// Static values are stored with the methods, so they are shared through the class and not copied
// into instances. An existing key keeps its kind: a closure assigned to a field remains a field
// default.
bool SQClass::newSlot(const SQObject& key, const SQObject& val, bool isStatic) {
  bool isMethod = isStatic || sq_type(val) == OT_CLOSURE || sq_type(val) == OT_NATIVECLOSURE;
  SQObject enc;
  if (_members->get(key, enc)) {
    SQInteger e = _integer(enc);
    if (isField(e)) {
      // Existing instances already hold copies of the defaults, so a locked class refuses to
      // change or add fields.
      if (_locked) return false;
      _defaultvalues[size_t(memberIndex(e))].val = val;
    } else {
      _methods[size_t(memberIndex(e))].val = val;
    }
  } else {
    if (_locked && !isMethod) return false;
    if (isMethod) {
      // The low bit tells the kind and the rest is the index: the third method is stored as 2 << 1
      // = 4, the third field as 5.
      _members->newSlot(key, SqVal::integer(SQInteger(_methods.size() << 1)));
      _methods.push_back({SqVal(val), SqVal()});
    } else {
      _members->newSlot(key, SqVal::integer(SQInteger((_defaultvalues.size() << 1) | 1)));
      _defaultvalues.push_back({SqVal(val), SqVal()});
    }
  }
  if (sq_type(key) == OT_STRING) {
    if (key._unVal.pString == _string(_ss->_constructorName)) _constructor = val;
    SQMetaMethod mm = _ss->metaMethodIndex(key);
    if (mm != MT_LAST) _metamethods[mm] = val;
  }
  return true;
}

bool SQClass::get(const SQObject& key, SqVal& out) const {
  SQObject enc;
  if (!_members->get(key, enc)) return false;
  SQInteger e = _integer(enc);
  out = isField(e) ? sq::realVal(_defaultvalues[size_t(memberIndex(e))].val) : _methods[size_t(memberIndex(e))].val;
  return true;
}

bool SQClass::setAttributes(const SQObject& key, const SQObject& attrs) {
  SQObject enc;
  if (!_members->get(key, enc)) return false;
  SQInteger e = _integer(enc);
  (isField(e) ? _defaultvalues : _methods)[size_t(memberIndex(e))].attrs = attrs;
  return true;
}

bool SQClass::getAttributes(const SQObject& key, SqVal& out) const {
  SQObject enc;
  if (!_members->get(key, enc)) return false;
  SQInteger e = _integer(enc);
  out = (isField(e) ? _defaultvalues : _methods)[size_t(memberIndex(e))].attrs;
  return true;
}

SQInteger SQClass::next(SQInteger pos, SqVal& key, SqVal& val) const {
  SqVal enc;
  SQInteger n = _members->next(pos, key, enc);
  // A negative position means the iteration is over, and enc holds nothing to decode.
  if (n < 0) return n;
  SQInteger e = _integer(enc);
  val = isField(e) ? sq::realVal(_defaultvalues[size_t(memberIndex(e))].val) : _methods[size_t(memberIndex(e))].val;
  return n;
}

SQInstance* SQInstance::create(SQSharedState* ss, SQClass* c) {
  SQInstance* i = sq::make<SQInstance>(ss);
  i->_class = c;
  c->_uiRef++;
  c->_locked = true;
  i->_values.reserve(c->_defaultvalues.size());
  // Copied in index order, so a field's encoded index is valid in _values too. The constructor is
  // not called here.
  for (auto& cm : c->_defaultvalues) i->_values.push_back(cm.val);
  i->_hook = c->_hook;
  if (c->_udsize > 0) {
    i->_ud = sq_vm_malloc(SQUnsignedInteger(c->_udsize));
    __builtin_memset(i->_ud, 0, size_t(c->_udsize));
    i->_userpointer = i->_ud;
  }
  return i;
}

SQInstance::~SQInstance() {
  // The block's size comes from the class, so this must run before the class reference is dropped,
  // and _udsize must not change while instances exist.
  if (_ud) sq_vm_free(_ud, SQUnsignedInteger(_class ? _class->_udsize : 0));
  if (_class && --_class->_uiRef == 0) _class->release();
}

void SQInstance::runHook() {
  if (_hookDone) return;
  // Set before the call, so that a hook leading back here does not run twice.
  _hookDone = true;
  SQRELEASEHOOK h = _hook;
  _hook = nullptr;
  if (h) h(_userpointer, _class ? _class->_udsize : 0);
}

void SQInstance::release() {
  if (sq::deferRelease(this)) return;
  sq::ReleaseScope scope;
  // Holds the count above zero while the hook runs; otherwise a reference taken and dropped inside
  // it would start a second release.
  _uiRef++;
  runHook();
  clearWeakRef();
  sq::destroy(this);
}

void SQInstance::mark(sq::Marker& m) {
  if (_class) m.mark(_class);
  for (auto& v : _values) m.mark(v);
}

void SQInstance::finalize() {
  runHook();
  // _class and _ud stay, because the destructor needs both to free the user block.
  _values.clear();
}

SQInstance* SQInstance::clone() const {
  // The clone gets a fresh, zeroed user block and the hook from the class; only the field values
  // are copied over.
  SQInstance* i = create(_ss, _class);
  i->_values = _values;
  return i;
}

bool SQInstance::get(const SQObject& key, SqVal& out) const {
  SQObject enc;
  if (!_class->_members->get(key, enc)) return false;
  SQInteger e = _integer(enc);
  if (SQClass::isField(e)) {
    size_t idx = size_t(SQClass::memberIndex(e));
    // finalize empties _values while the class still lists the field, so a known key can have no
    // value here.
    if (idx >= _values.size()) return false;
    out = sq::realVal(_values[idx]);
  } else {
    out = _class->_methods[size_t(SQClass::memberIndex(e))].val;
  }
  return true;
}

bool SQInstance::set(const SQObject& key, const SQObject& val) {
  SQObject enc;
  if (!_class->_members->get(key, enc)) return false;
  SQInteger e = _integer(enc);
  // Methods and statics belong to the class, so assigning to them through an instance fails.
  if (!SQClass::isField(e)) return false;
  size_t idx = size_t(SQClass::memberIndex(e));
  if (idx >= _values.size()) return false;
  _values[idx] = val;
  return true;
}

bool SQInstance::instanceOf(const SQClass* c) const {
  // Starts at the instance's own class, so that one counts as a match as well as its ancestors.
  for (const SQClass* p = _class; p; p = p->_base)
    if (p == c) return true;
  return false;
}
