// The stream interface shared by blobs and files, and the script methods every stream class has.
#pragma once
#include <squirrel.h>

namespace sqstd {

class Stream {
 public:
  virtual ~Stream() = default;
  virtual SQInteger read(void* buf, SQInteger size) = 0;
  virtual SQInteger write(const void* buf, SQInteger size) = 0;
  virtual SQInteger flush() = 0;
  virtual SQInteger tell() = 0;
  virtual SQInteger len() = 0;
  virtual SQInteger seek(SQInteger offset, int origin) = 0;  // SEEK_SET/CUR/END; 0 on success
  virtual bool isValid() = 0;
  virtual bool eos() = 0;
};

// Type tags: the base stream class and the two kinds built on it.
extern int kStreamTag;
extern int kBlobTag;
extern int kFileTag;

// Declares 'std_stream' (if missing) in the registry and pushes it.
void pushStreamClass(HSQUIRRELVM v);
// Creates a class extending std_stream with the given methods and slots it in the root table.
struct Method {
  const SQChar* name;
  SQFUNCTION f;
  SQInteger nparams;
  const SQChar* mask;
};
SQRESULT declareStreamClass(HSQUIRRELVM v, const SQChar* name, void* typetag, const Method* methods);
void registerMethods(HSQUIRRELVM v, const Method* methods);

}  // namespace sqstd
