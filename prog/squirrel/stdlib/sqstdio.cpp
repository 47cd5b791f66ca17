// Files as streams, the standard streams, and loading or running script files.
#include <sqstdio.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "sqstdstream.h"

namespace sqstd {
namespace {

// Wraps C FILE handles as script streams and loads, runs and saves script files. A wrapper either
// owns its handle and closes it, or only borrows it, as with the standard streams. Loading reads
// the whole file into memory, then picks the bytecode reader or the compiler by the first two
// bytes; running a file builds on loading it. Registration stores the class in the registry before
// wrapping the standard streams, because creating a file object from a handle looks the class up
// there.
class File : public Stream {
 public:
  File(FILE* f, bool own) : f_(f), own_(own) {}
  ~File() override { close(); }
  // Safe to repeat, since the handle is nulled at once; the destructor relies on that after an
  // explicit close. A borrowed handle is merely let go and stays open for its owner.
  void close() {
    if (f_ && own_) std::fclose(f_);
    f_ = nullptr;
  }
  // Needs an open handle: f_ goes straight to the C library here and in the stream methods below,
  // so isValid() has to hold first.
  SQInteger read(void* buf, SQInteger size) override { return SQInteger(std::fread(buf, 1, size_t(size), f_)); }
  SQInteger write(const void* buf, SQInteger size) override { return SQInteger(std::fwrite(buf, 1, size_t(size), f_)); }
  SQInteger flush() override { return std::fflush(f_); }
  SQInteger tell() override { return SQInteger(std::ftell(f_)); }
  // Measures by seeking to the end and then back to the saved position, so the handle must be
  // seekable.
  SQInteger len() override {
    long cur = std::ftell(f_);
    std::fseek(f_, 0, SEEK_END);
    long n = std::ftell(f_);
    std::fseek(f_, cur, SEEK_SET);
    return SQInteger(n);
  }
  SQInteger seek(SQInteger offset, int origin) override { return std::fseek(f_, offset, origin); }
  bool isValid() override { return f_ != nullptr; }
  // The flag is set only once a read has tried to go past the end. Reading exactly the remaining
  // bytes still leaves this false, unlike a blob's eos().
  bool eos() override { return std::feof(f_) != 0; }
  FILE* handle() { return f_; }

 private:
  FILE* f_;
  bool own_;
};

SQInteger releaseFile(SQUserPointer p, SQInteger) {
  delete static_cast<File*>(p);
  return 1;
}

SQInteger file_constructor(HSQUIRRELVM v) {
  File* f = nullptr;
  // Two forms: a path with a mode, which always owns the handle it opens, or an existing handle as
  // a user pointer, which is what sqstd_createfile passes.
  if (sq_gettype(v, 2) == OT_STRING) {
    const SQChar *path, *mode;
    sq_getstring(v, 2, &path);
    sq_getstring(v, 3, &mode);
    FILE* h = std::fopen(path, mode);
    if (!h) return sq_throwerror(v, "cannot open file");
    f = new File(h, true);
  } else if (sq_gettype(v, 2) == OT_USERPOINTER) {
    SQUserPointer p;
    sq_getuserpointer(v, 2, &p);
    // A handle passed in is borrowed unless the third slot is a bool and true, so leaving the flag
    // out never closes someone else's file.
    bool own = sq_gettop(v) > 2 && sq_gettype(v, 3) == OT_BOOL;
    if (own) {
      SQBool b;
      sq_getbool(v, 3, &b);
      own = b != 0;
    }
    f = new File(static_cast<FILE*>(p), own);
  } else {
    return sq_throwerror(v, "wrong parameter");
  }
  sq_setinstanceup(v, 1, f);
  sq_setreleasehook(v, 1, releaseFile);
  return 0;
}

SQInteger file_close(HSQUIRRELVM v) {
  SQUserPointer p = nullptr;
  // Closing a file twice, or an instance without a file behind it, does nothing and raises no
  // error.
  if (SQ_SUCCEEDED(sq_getinstanceup(v, 1, &p, &kFileTag)) && p) static_cast<File*>(p)->close();
  return 0;
}

const Method kFileMethods[] = {{"constructor", file_constructor, -3, "x"},
                               {"close", file_close, 1, "x"},
                               {nullptr, nullptr, 0, nullptr}};

bool readWhole(const char* path, std::string& out) {
  // Binary mode keeps every byte as stored, which serialized closures depend on.
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) out.append(buf, n);
  std::fclose(f);
  // a UTF-8 byte order mark is not part of the script
  if (out.size() >= 3 && (unsigned char)out[0] == 0xEF && (unsigned char)out[1] == 0xBB && (unsigned char)out[2] == 0xBF)
    out.erase(0, 3);
  return true;
}

// Expects the target table on top of the stack and leaves it there. The stream is created as not
// owned, so releasing the script object does not close the process's own handle.
void pushStdStream(HSQUIRRELVM v, const char* name, FILE* f) {
  sq_pushstring(v, name, -1);
  sqstd_createfile(v, f, SQFalse);
  sq_newslot(v, -3, SQFalse);
}

// loadfile(path [, printerror]) and dofile: pushes the compiled file
SQRESULT loadFileArgs(HSQUIRRELVM v, SQBool& printerror) {
  const SQChar* path;
  sq_getstring(v, 2, &path);
  printerror = SQFalse;
  // The flag is optional and stays false when the script passes only a path.
  if (sq_gettop(v) > 2) sq_getbool(v, 3, &printerror);
  return sqstd_loadfile(v, path, printerror);
}

SQInteger io_loadfile(HSQUIRRELVM v) {
  SQBool printerror;
  return SQ_FAILED(loadFileArgs(v, printerror)) ? SQ_ERROR : 1;
}

SQInteger io_dofile(HSQUIRRELVM v) {
  // runs with the caller's 'this'
  SQBool printerror;
  if (SQ_FAILED(loadFileArgs(v, printerror))) return SQ_ERROR;
  sq_push(v, 1);
  // The single argument is the 'this' pushed above. The script's return value ends up on top and
  // becomes the result of dofile.
  if (SQ_FAILED(sq_call(v, 1, SQTrue, printerror))) return SQ_ERROR;
  return 1;
}

SQInteger io_writeclosuretofile(HSQUIRRELVM v) {
  const SQChar* path;
  sq_getstring(v, 2, &path);
  // The writer serializes whatever is on top of the stack, so the closure argument is copied there
  // and popped again on success and failure alike.
  sq_push(v, 3);
  SQRESULT r = sqstd_writeclosuretofile(v, path);
  sq_pop(v, 1);
  return SQ_FAILED(r) ? SQ_ERROR : 0;
}

}  // namespace
}  // namespace sqstd

SQFILE sqstd_fopen(const SQChar* path, const SQChar* mode) { return std::fopen(path, mode); }
// Counts whole elements, not bytes, as fread does: with 22 bytes left, a size of 4 and a count of
// 10 give 5.
SQInteger sqstd_fread(SQUserPointer buf, SQInteger size, SQInteger count, SQFILE f) {
  return SQInteger(std::fread(buf, size_t(size), size_t(count), static_cast<FILE*>(f)));
}
SQInteger sqstd_fwrite(const SQUserPointer buf, SQInteger size, SQInteger count, SQFILE f) {
  return SQInteger(std::fwrite(buf, size_t(size), size_t(count), static_cast<FILE*>(f)));
}
SQInteger sqstd_fseek(SQFILE f, SQInteger offset, SQInteger origin) { return std::fseek(static_cast<FILE*>(f), offset, int(origin)); }
SQInteger sqstd_ftell(SQFILE f) { return SQInteger(std::ftell(static_cast<FILE*>(f))); }
SQInteger sqstd_fflush(SQFILE f) { return std::fflush(static_cast<FILE*>(f)); }
SQInteger sqstd_fclose(SQFILE f) { return std::fclose(static_cast<FILE*>(f)); }
SQInteger sqstd_feof(SQFILE f) { return std::feof(static_cast<FILE*>(f)); }

// Leaves the new file object on the stack when it succeeds and restores the old height when it
// fails.
SQRESULT sqstd_createfile(HSQUIRRELVM v, SQFILE file, SQBool own) {
  SQInteger top = sq_gettop(v);
  sq_pushregistrytable(v);
  sq_pushstring(v, "std_file", -1);
  if (SQ_SUCCEEDED(sq_get(v, -2))) {
    sq_remove(v, -2);
    sq_pushroottable(v);
    sq_pushuserpointer(v, file);
    sq_pushbool(v, own);
    // The three arguments are the root table as 'this', the handle and the ownership flag.
    if (SQ_SUCCEEDED(sq_call(v, 3, SQTrue, SQFalse))) {
      sq_remove(v, -2);
      return SQ_OK;
    }
  }
  sq_settop(v, top);
  return SQ_ERROR;
}

// The handle is lent, not handed over: the file object may still close it. For a file already
// closed the result is SQ_OK with a null handle.
SQRESULT sqstd_getfile(HSQUIRRELVM v, SQInteger idx, SQFILE* file) {
  SQUserPointer p = nullptr;
  if (SQ_FAILED(sq_getinstanceup(v, idx, &p, &sqstd::kFileTag)) || !p) return sq_throwerror(v, "not a file");
  *file = static_cast<sqstd::File*>(p)->handle();
  return SQ_OK;
}

namespace sqstd {
namespace {
// Read cursor over a string it does not own; the string has to outlive the sq_readclosure call
// that uses it.
struct MemReader {
  const std::string* data;
  size_t pos;
};
SQInteger memRead(SQUserPointer up, SQUserPointer buf, SQInteger size) {
  auto* r = static_cast<MemReader*>(up);
  size_t n = r->data->size() - r->pos;
  // Clamps to what is left: 10 bytes at position 8 with a request for 4 yield 2, and later calls
  // yield 0.
  if (size_t(size) < n) n = size_t(size);
  std::memcpy(buf, r->data->data() + r->pos, n);
  r->pos += n;
  return SQInteger(n);
}
SQInteger memWrite(SQUserPointer up, SQUserPointer buf, SQInteger size) {
  static_cast<std::string*>(up)->append(static_cast<const char*>(buf), size_t(size));
  return size;
}
}  // namespace
}  // namespace sqstd

SQRESULT sqstd_loadfile(HSQUIRRELVM v, const SQChar* filename, SQBool printerror) {
  std::string src;
  if (!sqstd::readWhole(filename, src)) return sq_throwerror(v, "cannot open the file");
  // Two leading 0xFA bytes mark a serialized closure. They are only peeked at: the reader starts
  // at position 0 and sees them too. Anything else, including a file under two bytes, is compiled
  // as source.
  if (src.size() >= 2 && (unsigned char)src[0] == 0xFA && (unsigned char)src[1] == 0xFA) {
    sqstd::MemReader r{&src, 0};
    return sq_readclosure(v, sqstd::memRead, &r);
  }
  return sq_compilebuffer(v, src.data(), SQInteger(src.size()), filename, printerror);
}

// The caller must have the 'this' object on top of the stack. It remains there afterwards, with
// the result above it if retval is set.
SQRESULT sqstd_dofile(HSQUIRRELVM v, const SQChar* filename, SQBool retval, SQBool printerror) {
  if (SQ_FAILED(sqstd_loadfile(v, filename, printerror))) return SQ_ERROR;
  // After loading, the closure is on top and the caller's object just below, so -2 copies that
  // object as the argument.
  sq_push(v, -2);
  if (SQ_FAILED(sq_call(v, 1, retval, printerror))) {
    sq_pop(v, 1);
    return SQ_ERROR;
  }
  // With a result the closure lies beneath it at -2; without one the closure itself is on top at
  // -1.
  sq_remove(v, retval ? -2 : -1);
  return SQ_OK;
}

SQRESULT sqstd_writeclosuretofile(HSQUIRRELVM v, const SQChar* filename) {
  // serialized first, so a closure that cannot be written leaves the file alone
  std::string data;
  if (SQ_FAILED(sq_writeclosure(v, sqstd::memWrite, &data))) return SQ_ERROR;
  FILE* f = std::fopen(filename, "wb");
  if (!f) return sq_throwerror(v, "cannot open the file");
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // Buffered data may reach the disk only at close, so a full disk can show up here even though
  // fwrite reported every byte.
  if (std::fclose(f) != 0) ok = false;
  return ok ? SQ_OK : sq_throwerror(v, "io error");
}

SQRESULT sqstd_register_iolib(HSQUIRRELVM v) {
  SQInteger top = sq_gettop(v);
  if (SQ_FAILED(sqstd::declareStreamClass(v, "file", &sqstd::kFileTag, sqstd::kFileMethods))) return SQ_ERROR;
  sq_pushregistrytable(v);
  sq_pushstring(v, "std_file", -1);
  sq_pushroottable(v);
  sq_pushstring(v, "file", -1);
  sq_get(v, -2);
  sq_remove(v, -2);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
  sq_pushroottable(v);
  static const sqstd::Method kFuncs[] = {{"loadfile", sqstd::io_loadfile, -2, ".sb"},
                                         {"dofile", sqstd::io_dofile, -2, ".sb"},
                                         {"writeclosuretofile", sqstd::io_writeclosuretofile, 3, ".sc"},
                                         {nullptr, nullptr, 0, nullptr}};
  sqstd::registerMethods(v, kFuncs);
  // These go through sqstd_createfile, so the std_file slot above must be filled first. The root
  // table is still on top to receive them.
  sqstd::pushStdStream(v, "stdout", stdout);
  sqstd::pushStdStream(v, "stdin", stdin);
  sqstd::pushStdStream(v, "stderr", stderr);
  sq_settop(v, top);
  return SQ_OK;
}
