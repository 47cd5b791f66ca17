// The 'blob' class: a byte buffer that is also a stream.
#include <sqstdblob.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "sqstdstream.h"

namespace sqstd {
namespace {

// Implements a growable byte buffer with a read/write position and exposes it to scripts as a
// class with indexing, iteration, cloning and byte swapping. Each script instance holds a pointer
// to a heap object, attached by the constructor or the clone hook and deleted by the release hook.
// Native functions get that object back through a type tag check before touching it. The host
// functions create blobs through a class reference in the registry, so registration has to run
// first. Sizes are capped at 64 << 20, or 67108864 bytes.
constexpr SQInteger kMaxBlob = 64 << 20;

class Blob : public Stream {
 public:
  explicit Blob(SQInteger size) : data_(size_t(size), 0) {}
  SQInteger read(void* buf, SQInteger size) override {
    // Short reads are normal: with 10 bytes, position 8 and a request for 5, n is 2. At the end n
    // is 0 and the position stays put.
    SQInteger n = size < len() - pos_ ? size : len() - pos_;
    if (n <= 0) return 0;
    std::memcpy(buf, data_.data() + pos_, size_t(n));
    pos_ += n;
    return n;
  }
  SQInteger write(const void* buf, SQInteger size) override {
    if (size <= 0) return 0;
    // A write that would pass the cap is refused whole, not cut short, and leaves data and
    // position unchanged.
    if (pos_ + size > kMaxBlob) return 0;
    // Grows only by what overhangs the end: 5 bytes written at position 10 of a 12-byte blob
    // overwrite 2 and extend it to 15.
    if (size_t(pos_ + size) > data_.size()) data_.resize(size_t(pos_ + size));
    std::memcpy(data_.data() + pos_, buf, size_t(size));
    pos_ += size;
    return size;
  }
  SQInteger flush() override { return 0; }
  SQInteger tell() override { return pos_; }
  SQInteger len() override { return SQInteger(data_.size()); }
  SQInteger seek(SQInteger offset, int origin) override {
    SQInteger p = origin == SEEK_SET ? offset : origin == SEEK_CUR ? pos_ + offset : len() + offset;
    // Position len() is allowed so that a following write appends. An offset of -3 from the end of
    // 10 bytes gives 7; a rejected seek keeps the old position.
    if (p < 0 || p > len()) return -1;
    pos_ = p;
    return 0;
  }
  bool isValid() override { return true; }
  bool eos() override { return pos_ >= len(); }
  bool resize(SQInteger n) {
    if (n < 0 || n > kMaxBlob) return false;
    data_.resize(size_t(n), 0);
    // Shrinking pulls the position back to the new end, keeping pos_ <= len(), which read() and
    // write() rely on for their pointer arithmetic.
    if (pos_ > n) pos_ = n;
    return true;
  }
  unsigned char* data() { return data_.data(); }

 private:
  std::vector<unsigned char> data_;
  SQInteger pos_ = 0;
};

Blob* self(HSQUIRRELVM v) {
  SQUserPointer p = nullptr;
  // The tag check rejects instances of other classes, whose user pointer must not be cast to Blob.
  if (SQ_FAILED(sq_getinstanceup(v, 1, &p, &kBlobTag))) return nullptr;
  return static_cast<Blob*>(p);
}

// Declares b and may return from the enclosing function, so it belongs at the top of a native
// function whose VM parameter is called v.
#define SELF()        \
  Blob* b = self(v);  \
  if (!b) return sq_throwerror(v, "invalid blob");

SQInteger releaseBlob(SQUserPointer p, SQInteger) {
  delete static_cast<Blob*>(p);
  return 1;
}

SQInteger blob_constructor(HSQUIRRELVM v) {
  SQInteger size = 0;
  // The count includes 'this', so blob() makes an empty buffer and blob(16) makes 16 zero bytes.
  if (sq_gettop(v) > 1) sq_getinteger(v, 2, &size);
  if (size < 0 || size > kMaxBlob) return sq_throwerror(v, "cannot create blob with negative size");
  Blob* b = new (std::nothrow) Blob(size);
  if (!b) return sq_throwerror(v, "not enough memory");
  sq_setinstanceup(v, 1, b);
  // From here the VM owns the object: the hook deletes it when the instance is released.
  sq_setreleasehook(v, 1, releaseBlob);
  return 0;
}

SQInteger blob_resize(HSQUIRRELVM v) {
  SELF();
  SQInteger n;
  sq_getinteger(v, 2, &n);
  if (!b->resize(n)) return sq_throwerror(v, "negative size");
  return 0;
}

SQInteger blob_swap(HSQUIRRELVM v, int width) {
  SELF();
  unsigned char* d = b->data();
  // Reverses each complete group in place: 01 02 03 04 becomes 02 01 04 03 for width 2 and 04 03
  // 02 01 for width 4. Leftover bytes, such as the last 3 of 7 at width 4, stay as they are.
  for (SQInteger i = 0; i + width <= b->len(); i += width)
    for (int k = 0; k < width / 2; k++) std::swap(d[i + k], d[i + width - 1 - k]);
  return 0;
}
SQInteger blob_swap2(HSQUIRRELVM v) { return blob_swap(v, 2); }
SQInteger blob_swap4(HSQUIRRELVM v) { return blob_swap(v, 4); }

SQInteger blob_set(HSQUIRRELVM v) {
  SELF();
  SQInteger idx, val;
  sq_getinteger(v, 2, &idx);
  sq_getinteger(v, 3, &val);
  if (idx < 0 || idx >= b->len()) return sq_throwerror(v, "index out of range");
  // Only the low 8 bits are stored, so 300 is kept as 44 and -1 as 255. The script still gets back
  // the value it passed in.
  b->data()[idx] = static_cast<unsigned char>(val);
  sq_push(v, 3);
  return 1;
}

SQInteger blob_get(HSQUIRRELVM v) {
  SELF();
  if (sq_gettype(v, 2) != OT_INTEGER) {
    // not an index: report "not found" (a null error) so member lookup goes on
    sq_reseterror(v);
    return SQ_ERROR;
  }
  SQInteger idx;
  sq_getinteger(v, 2, &idx);
  if (idx < 0 || idx >= b->len()) return sq_throwerror(v, "index out of range");
  sq_pushinteger(v, b->data()[idx]);
  return 1;
}

SQInteger blob_nexti(HSQUIRRELVM v) {
  SELF();
  // Iteration protocol: null asks for the first index, and returning no value ends the loop. For 3
  // bytes the answers run 0, 1, 2, then nothing.
  if (sq_gettype(v, 2) == OT_NULL) {
    if (b->len() > 0) {
      sq_pushinteger(v, 0);
      return 1;
    }
    return 0;
  }
  SQInteger idx;
  if (SQ_FAILED(sq_getinteger(v, 2, &idx))) return sq_throwerror(v, "internal error (_nexti) wrong argument type");
  if (idx + 1 < b->len()) {
    sq_pushinteger(v, idx + 1);
    return 1;
  }
  return 0;
}

SQInteger blob_typeof(HSQUIRRELVM v) {
  sq_pushstring(v, "blob", -1);
  return 1;
}

SQInteger blob_cloned(HSQUIRRELVM v) {
  SQUserPointer p = nullptr;
  if (SQ_FAILED(sq_getinstanceup(v, 2, &p, &kBlobTag)) || !p) return sq_throwerror(v, "invalid blob");
  Blob* src = static_cast<Blob*>(p);
  // The clone, in slot 1, needs its own buffer; sharing the original's from slot 2 would have two
  // release hooks delete one object. Its position starts at 0, whatever the source's was.
  Blob* b = new (std::nothrow) Blob(src->len());
  if (!b) return sq_throwerror(v, "not enough memory");
  if (src->len()) std::memcpy(b->data(), src->data(), size_t(src->len()));
  sq_setinstanceup(v, 1, b);
  sq_setreleasehook(v, 1, releaseBlob);
  return 0;
}

// Parameter counts include 'this', and a negative count is a minimum. In the masks x is an
// instance, n a number and a dot anything.
const Method kBlobMethods[] = {
    {"constructor", blob_constructor, -1, "xn"}, {"resize", blob_resize, 2, "xn"}, {"swap2", blob_swap2, 1, "x"},
    {"swap4", blob_swap4, 1, "x"},   {"_set", blob_set, 3, "xnn"},   {"_get", blob_get, 2, "x."},
    {"_typeof", blob_typeof, 1, "x"}, {"_nexti", blob_nexti, 2, "x"}, {"_cloned", blob_cloned, 2, "xx"},
    {nullptr, nullptr, 0, nullptr}};

}  // namespace
}  // namespace sqstd

// The pointer goes straight into the blob's storage, so a later write or resize that reallocates
// leaves it dangling. Fetch it again after either.
SQRESULT sqstd_getblob(HSQUIRRELVM v, SQInteger idx, SQUserPointer* ptr) {
  SQUserPointer p = nullptr;
  if (SQ_FAILED(sq_getinstanceup(v, idx, &p, &sqstd::kBlobTag)) || !p) return SQ_ERROR;
  *ptr = static_cast<sqstd::Blob*>(p)->data();
  return SQ_OK;
}

SQInteger sqstd_getblobsize(HSQUIRRELVM v, SQInteger idx) {
  SQUserPointer p = nullptr;
  // -1 means the value is not a blob, which keeps it apart from 0 for an empty one.
  if (SQ_FAILED(sq_getinstanceup(v, idx, &p, &sqstd::kBlobTag)) || !p) return -1;
  return static_cast<sqstd::Blob*>(p)->len();
}

// On success the new instance is left on the stack, which keeps the returned buffer alive. On
// failure the stack is put back to its old height.
SQUserPointer sqstd_createblob(HSQUIRRELVM v, SQInteger size) {
  SQInteger top = sq_gettop(v);
  sq_pushregistrytable(v);
  sq_pushstring(v, "std_blob", -1);
  if (SQ_SUCCEEDED(sq_get(v, -2))) {
    sq_remove(v, -2);
    // Calling the class constructs an instance; the root table fills the 'this' argument, so the
    // argument count is 2.
    sq_pushroottable(v);
    sq_pushinteger(v, size);
    if (SQ_SUCCEEDED(sq_call(v, 2, SQTrue, SQFalse))) {
      sq_remove(v, -2);
      SQUserPointer data;
      if (SQ_SUCCEEDED(sqstd_getblob(v, -1, &data))) return data;
    }
  }
  sq_settop(v, top);
  return nullptr;
}

SQRESULT sqstd_register_bloblib(HSQUIRRELVM v) {
  if (SQ_FAILED(sqstd::declareStreamClass(v, "blob", &sqstd::kBlobTag, sqstd::kBlobMethods))) return SQ_ERROR;
  // the registry keeps the class for sqstd_createblob even if scripts replace 'blob'
  sq_pushregistrytable(v);
  sq_pushstring(v, "std_blob", -1);
  sq_pushroottable(v);
  sq_pushstring(v, "blob", -1);
  sq_get(v, -2);
  // Dropping the root table leaves registry, key and class in the order that sq_newslot at -3
  // expects.
  sq_remove(v, -2);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
  return SQ_OK;
}
