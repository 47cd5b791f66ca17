/*
 * Interns strings in a chained hash table. SQString::create hands the text to StringTable::add,
 * which returns the existing object or links a new one, and release unlinks the object before
 * freeing it. The table holds no reference of its own, so a string leaves once its last user drops
 * it.
 */
#include "sqstring.h"

#include <cstring>

#include "sqstate.h"

namespace sq {

SQHash hashString(const char* s, size_t len) {
  // long strings hash a sample of at most about 32 bytes: building text piece by piece would
  // otherwise hash every intermediate string in full
  SQHash h = 2166136261u ^ SQHash(len);
  // A 100-byte string gives step 4 and hashes 25 bytes, from index 99 down to 3. Texts that differ
  // only in skipped bytes share a hash, and add tells them apart with memcmp.
  size_t step = (len >> 5) + 1;
  for (size_t i = len; i >= step; i -= step) h = (h ^ static_cast<unsigned char>(s[i - 1])) * 16777619u;
  // tables use the low bits: fold the high ones in
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  return h;
}

StringTable::StringTable() : buckets_(nullptr), size_(0), count_(0) { resize(256); }

StringTable::~StringTable() { sq_vm_free(buckets_, SQUnsignedInteger(size_ * sizeof(SQString*))); }

void StringTable::resize(size_t n) {
  auto* nb = static_cast<SQString**>(sq_vm_malloc(SQUnsignedInteger(n * sizeof(SQString*))));
  std::memset(nb, 0, n * sizeof(SQString*));
  for (size_t i = 0; i < size_; i++) {
    SQString* s = buckets_[i];
    while (s) {
      SQString* next = s->_next;
      // The mask needs n to be a power of two, hence the start at 256 and the doubling in add.
      size_t b = s->_hash & (n - 1);
      s->_next = nb[b];
      nb[b] = s;
      s = next;
    }
  }
  sq_vm_free(buckets_, SQUnsignedInteger(size_ * sizeof(SQString*)));
  buckets_ = nb;
  size_ = n;
}

SQString* StringTable::add(SQSharedState* ss, const char* s, SQInteger len) {
  SQHash h = hashString(s, size_t(len));
  for (SQString* p = buckets_[h & (size_ - 1)]; p; p = p->_next)
    if (p->_len == len && std::memcmp(p->_val, s, size_t(len)) == 0) return p;
  // The one char in _val already makes room for the terminating zero; release must compute the
  // same size.
  size_t bytes = sizeof(SQString) + size_t(len);
  void* mem = sq_vm_malloc(SQUnsignedInteger(bytes));
  auto* str = new (mem) SQString();
  str->_ss = ss;
  str->_len = len;
  str->_hash = h;
  std::memcpy(str->_val, s, size_t(len));
  str->_val[len] = 0;
  size_t b = h & (size_ - 1);
  str->_next = buckets_[b];
  buckets_[b] = str;
  if (++count_ > size_) resize(size_ * 2);
  return str;
}

void StringTable::remove(SQString* s) {
  SQString** pp = &buckets_[s->_hash & (size_ - 1)];
  while (*pp != s) pp = &(*pp)->_next;
  *pp = s->_next;
  count_--;
}

}  // namespace sq

SQString* SQString::create(SQSharedState* ss, const char* s, SQInteger len) {
  if (len < 0) len = SQInteger(std::strlen(s));
  return ss->_strings.add(ss, s, len);
}

void SQString::release() {
  clearWeakRef();
  _ss->_strings.remove(this);
  size_t bytes = sizeof(SQString) + size_t(_len);
  this->~SQString();
  sq_vm_free(this, SQUnsignedInteger(bytes));
}
