// Classes (members, methods, metamethods, attributes) and their instances.
#pragma once
#include "sqtable.h"

// MT_LAST is a count, not a metamethod: it sizes SQClass::_metamethods, so a new entry has to go
// before it to have a slot there.
enum SQMetaMethod {
  MT_ADD, MT_SUB, MT_MUL, MT_DIV, MT_UNM, MT_MODULO, MT_SET, MT_GET, MT_TYPEOF, MT_NEXTI, MT_CMP,
  MT_CALL, MT_CLONED, MT_NEWSLOT, MT_DELSLOT, MT_TOSTRING, MT_NEWMEMBER, MT_INHERITED, MT_LAST
};

struct SQClassMember {
  SqVal val;
  SqVal attrs;
};

struct SQClass : SQCollectable {
  static SQClass* create(SQSharedState* ss, SQClass* base);
  explicit SQClass(SQSharedState* ss) : SQCollectable(ss) {}
  ~SQClass() override;
  void release() override;
  void mark(sq::Marker& m) override;
  void finalize() override;
  // Adds or replaces a member; false when the class is locked by an instance.
  bool newSlot(const SQObject& key, const SQObject& val, bool isStatic);
  bool get(const SQObject& key, SqVal& out) const;
  bool setAttributes(const SQObject& key, const SQObject& attrs);
  bool getAttributes(const SQObject& key, SqVal& out) const;
  SQInteger next(SQInteger pos, SqVal& key, SqVal& val) const;

  // The low bit of a _members value tells the kind and the remaining bits give the index: 7
  // decodes to field 3 and 6 to method 3. Both kinds can use the same index without their encoded
  // values colliding.
  static bool isField(SQInteger enc) { return enc & 1; }
  static SQInteger memberIndex(SQInteger enc) { return enc >> 1; }

  // _base and _members are plain pointers, unlike the SqVal members below, so assigning or
  // clearing them runs no code by itself; any count on the object has to be handled where they are
  // set.
  SQClass* _base = nullptr;
  SQTable* _members = nullptr;  // name -> (index << 1) | isField
  sq::vec<SQClassMember> _defaultvalues;
  sq::vec<SQClassMember> _methods;
  SqVal _metamethods[MT_LAST];
  SqVal _attributes;
  SqVal _constructor;
  SQUserPointer _typetag = nullptr;
  SQRELEASEHOOK _hook = nullptr;
  SQInteger _udsize = 0;
  bool _locked = false;
};

struct SQInstance : SQCollectable {
  static SQInstance* create(SQSharedState* ss, SQClass* c);
  explicit SQInstance(SQSharedState* ss) : SQCollectable(ss) {}
  ~SQInstance() override;
  void release() override;
  void mark(sq::Marker& m) override;
  void finalize() override;
  SQInstance* clone() const;
  bool get(const SQObject& key, SqVal& out) const;
  bool set(const SQObject& key, const SQObject& val);
  bool instanceOf(const SQClass* c) const;
  void runHook();

  SQClass* _class = nullptr;
  sq::vec<SqVal> _values;
  SQUserPointer _userpointer = nullptr;
  SQRELEASEHOOK _hook = nullptr;
  void* _ud = nullptr;  // block of the class's user data size
  bool _hookDone = false;
};
