#include "sqstdstream.h"

#include <cstdio>
#include <cstring>

#include <sqstdblob.h>

namespace sqstd {

int kStreamTag;
int kBlobTag;
int kFileTag;

namespace {

Stream* self(HSQUIRRELVM v) {
  SQUserPointer p = nullptr;
  if (SQ_FAILED(sq_getinstanceup(v, 1, &p, &kStreamTag)) || !p) return nullptr;
  Stream* s = static_cast<Stream*>(p);
  return s->isValid() ? s : nullptr;
}

#define SELF()                                             \
  Stream* s = self(v);                                     \
  if (!s) return sq_throwerror(v, "invalid stream");

SQInteger st_readblob(HSQUIRRELVM v) {
  SELF();
  SQInteger n;
  sq_getinteger(v, 2, &n);
  if (n <= 0) return sq_throwerror(v, "invalid size");
  SQInteger avail = s->len() - s->tell();
  if (avail < n) n = avail < 0 ? 0 : avail;
  SQUserPointer data = sqstd_createblob(v, n);
  if (!data) return SQ_ERROR;
  SQInteger got = s->read(data, n);
  if (got <= 0) return sq_throwerror(v, "no data left to read");
  return 1;
}

template <class T>
bool readValue(Stream* s, T& out) {
  return s->read(&out, SQInteger(sizeof(T))) == SQInteger(sizeof(T));
}

SQInteger st_readn(HSQUIRRELVM v) {
  SELF();
  SQInteger t;
  sq_getinteger(v, 2, &t);
  switch (t) {
    case 'l': { int64_t x; if (!readValue(s, x)) break; sq_pushinteger(v, SQInteger(x)); return 1; }
    case 'i': { int32_t x; if (!readValue(s, x)) break; sq_pushinteger(v, x); return 1; }
    case 's': { int16_t x; if (!readValue(s, x)) break; sq_pushinteger(v, x); return 1; }
    case 'w': { uint16_t x; if (!readValue(s, x)) break; sq_pushinteger(v, x); return 1; }
    case 'c': { int8_t x; if (!readValue(s, x)) break; sq_pushinteger(v, x); return 1; }
    case 'b': { uint8_t x; if (!readValue(s, x)) break; sq_pushinteger(v, x); return 1; }
    case 'f': { float x; if (!readValue(s, x)) break; sq_pushfloat(v, x); return 1; }
    case 'd': { double x; if (!readValue(s, x)) break; sq_pushfloat(v, SQFloat(x)); return 1; }
    default: return sq_throwerror(v, "invalid format");
  }
  return sq_throwerror(v, "io error");
}

SQInteger st_writeblob(HSQUIRRELVM v) {
  SELF();
  SQUserPointer data;
  if (SQ_FAILED(sqstd_getblob(v, 2, &data))) return sq_throwerror(v, "invalid parameter");
  SQInteger size = sqstd_getblobsize(v, 2);
  if (s->write(data, size) != size) return sq_throwerror(v, "io error");
  sq_pushinteger(v, size);
  return 1;
}

template <class T>
SQInteger writeValue(HSQUIRRELVM v, Stream* s, T x) {
  if (s->write(&x, SQInteger(sizeof(T))) != SQInteger(sizeof(T))) return sq_throwerror(v, "io error");
  return 0;
}

SQInteger st_writen(HSQUIRRELVM v) {
  SELF();
  SQInteger t, i = 0;
  SQFloat f = 0;
  sq_getinteger(v, 3, &t);
  sq_getinteger(v, 2, &i);
  sq_getfloat(v, 2, &f);
  switch (t) {
    case 'l': return writeValue<int64_t>(v, s, i);
    case 'i': return writeValue<int32_t>(v, s, i);
    case 's': return writeValue<int16_t>(v, s, int16_t(i));
    case 'w': return writeValue<uint16_t>(v, s, uint16_t(i));
    case 'c': return writeValue<int8_t>(v, s, int8_t(i));
    case 'b': return writeValue<uint8_t>(v, s, uint8_t(i));
    case 'f': return writeValue<float>(v, s, f);
    case 'd': return writeValue<double>(v, s, double(f));
    default: return sq_throwerror(v, "invalid format");
  }
}

SQInteger st_seek(HSQUIRRELVM v) {
  SELF();
  SQInteger offset, origin = 'b';
  sq_getinteger(v, 2, &offset);
  if (sq_gettop(v) > 2) sq_getinteger(v, 3, &origin);
  int o;
  switch (origin) {
    case 'b': o = SEEK_SET; break;
    case 'c': o = SEEK_CUR; break;
    case 'e': o = SEEK_END; break;
    default: return sq_throwerror(v, "invalid origin");
  }
  sq_pushinteger(v, s->seek(offset, o));
  return 1;
}

SQInteger st_tell(HSQUIRRELVM v) {
  SELF();
  sq_pushinteger(v, s->tell());
  return 1;
}

SQInteger st_len(HSQUIRRELVM v) {
  SELF();
  sq_pushinteger(v, s->len());
  return 1;
}

SQInteger st_flush(HSQUIRRELVM v) {
  SELF();
  sq_pushinteger(v, s->flush() == 0 ? 1 : 0);
  return 1;
}

SQInteger st_eos(HSQUIRRELVM v) {
  SELF();
  sq_pushinteger(v, s->eos() ? 1 : 0);
  return 1;
}

const Method kStreamMethods[] = {
    {"readblob", st_readblob, 2, "xn"}, {"readn", st_readn, 2, "xn"},   {"writeblob", st_writeblob, -2, "xx"},
    {"writen", st_writen, 3, "xnn"},    {"seek", st_seek, -2, "xnn"},    {"tell", st_tell, 1, "x"},
    {"len", st_len, 1, "x"},            {"eos", st_eos, 1, "x"},         {"flush", st_flush, 1, "x"},
    {nullptr, nullptr, 0, nullptr}};

}  // namespace

void registerMethods(HSQUIRRELVM v, const Method* methods) {
  for (const Method* m = methods; m->name; m++) {
    sq_pushstring(v, m->name, -1);
    sq_newclosure(v, m->f, 0);
    sq_setparamscheck(v, m->nparams, m->mask);
    sq_setnativeclosurename(v, -1, m->name);
    sq_newslot(v, -3, SQFalse);
  }
}

void pushStreamClass(HSQUIRRELVM v) {
  sq_pushregistrytable(v);
  sq_pushstring(v, "std_stream", -1);
  if (SQ_SUCCEEDED(sq_get(v, -2))) {
    sq_remove(v, -2);
    return;
  }
  sq_pushstring(v, "std_stream", -1);
  sq_newclass(v, SQFalse);
  sq_settypetag(v, -1, &kStreamTag);
  registerMethods(v, kStreamMethods);
  sq_newslot(v, -3, SQFalse);
  sq_pushroottable(v);
  sq_pushstring(v, "stream", -1);
  sq_pushstring(v, "std_stream", -1);
  sq_get(v, -4);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
  sq_pushstring(v, "std_stream", -1);
  sq_get(v, -2);
  sq_remove(v, -2);
}

SQRESULT declareStreamClass(HSQUIRRELVM v, const SQChar* name, void* typetag, const Method* methods) {
  SQInteger top = sq_gettop(v);
  sq_pushroottable(v);
  sq_pushstring(v, name, -1);
  pushStreamClass(v);
  if (SQ_FAILED(sq_newclass(v, SQTrue))) {
    sq_settop(v, top);
    return SQ_ERROR;
  }
  sq_settypetag(v, -1, typetag);
  registerMethods(v, methods);
  sq_newslot(v, -3, SQFalse);
  sq_settop(v, top);
  return SQ_OK;
}

}  // namespace sqstd
