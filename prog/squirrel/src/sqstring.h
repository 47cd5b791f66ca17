// Immutable interned strings: equal text means the same object, so comparing keys is one compare.
#pragma once
#include "sqvalue.h"

struct SQString : SQRefCounted {
  SQSharedState* _ss;
  SQString* _next;  // chain in the intern table
  SQInteger _len;
  SQHash _hash;
  char _val[1];
  static SQString* create(SQSharedState* ss, const char* s, SQInteger len = -1);
  void release() override;
};

namespace sq {
SQHash hashString(const char* s, size_t len);

class StringTable {
 public:
  StringTable();
  ~StringTable();
  SQString* add(SQSharedState* ss, const char* s, SQInteger len);
  void remove(SQString* s);

 private:
  void resize(size_t n);
  SQString** buckets_;
  size_t size_;
  size_t count_;
};
}  // namespace sq
