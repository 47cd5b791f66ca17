// String functions: format, strip/lstrip/rstrip, split, and the 'regexp' class.
#include <sqstdstring.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sqstdstream.h"

namespace {

int kRexTag;

bool isFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }

}  // namespace

SQRESULT sqstd_format(HSQUIRRELVM v, SQInteger nformatstringidx, SQInteger* outlen, SQChar** output) {
  const SQChar* fmt;
  if (SQ_FAILED(sq_getstring(v, nformatstringidx, &fmt))) return sq_throwerror(v, "format must be a string");
  SQInteger fmtLen = sq_getsize(v, nformatstringidx);
  std::string out;
  SQInteger nparam = nformatstringidx + 1;
  for (SQInteger i = 0; i < fmtLen;) {
    char c = fmt[i];
    if (c != '%') {
      out += c;
      i++;
      continue;
    }
    if (i + 1 < fmtLen && fmt[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    // %[flags][width][.precision]conversion, width and precision at most two digits
    std::string directive = "%";
    i++;
    while (i < fmtLen && isFlag(fmt[i]) && directive.size() < 7) directive += fmt[i++];
    int digits = 0;
    while (i < fmtLen && std::isdigit((unsigned char)fmt[i])) {
      if (++digits > 2) return sq_throwerror(v, "width format too long");
      directive += fmt[i++];
    }
    if (i < fmtLen && fmt[i] == '.') {
      directive += fmt[i++];
      digits = 0;
      while (i < fmtLen && std::isdigit((unsigned char)fmt[i])) {
        if (++digits > 2) return sq_throwerror(v, "precision format too long");
        directive += fmt[i++];
      }
    }
    if (i >= fmtLen) return sq_throwerror(v, "invalid format");
    char conv = fmt[i++];
    if (nparam > sq_gettop(v)) return sq_throwerror(v, "not enough paramters for the given format string");
    char buf[512];
    switch (conv) {
      case 'd': case 'i': case 'x': case 'X': case 'o': case 'u': case 'c': {
        SQInteger n;
        if (SQ_FAILED(sq_getinteger(v, nparam, &n))) return sq_throwerror(v, "integer expected for the specified format");
        directive += conv;
        std::snprintf(buf, sizeof(buf), directive.c_str(), int(n));
        out += buf;
        break;
      }
      case 'f': case 'g': case 'G': case 'e': case 'E': {
        SQFloat f;
        if (SQ_FAILED(sq_getfloat(v, nparam, &f))) return sq_throwerror(v, "float expected for the specified format");
        directive += conv;
        std::snprintf(buf, sizeof(buf), directive.c_str(), double(f));
        out += buf;
        break;
      }
      case 's': {
        const SQChar* s;
        if (SQ_FAILED(sq_getstring(v, nparam, &s))) return sq_throwerror(v, "string expected for the specified format");
        directive += 's';
        if (directive == "%s") {
          out.append(s, size_t(sq_getsize(v, nparam)));
        } else {
          std::vector<char> big(size_t(sq_getsize(v, nparam)) + 256);
          std::snprintf(big.data(), big.size(), directive.c_str(), s);
          out += big.data();
        }
        break;
      }
      default: return sq_throwerror(v, "invalid format");
    }
    nparam++;
  }
  SQChar* dst = sq_getscratchpad(v, SQInteger(out.size()));
  std::memcpy(dst, out.data(), out.size());
  dst[out.size()] = 0;
  *outlen = SQInteger(out.size());
  *output = dst;
  return SQ_OK;
}

namespace {

SQInteger str_format(HSQUIRRELVM v) {
  SQChar* dest;
  SQInteger len;
  if (SQ_FAILED(sqstd_format(v, 2, &len, &dest))) return SQ_ERROR;
  sq_pushstring(v, dest, len);
  return 1;
}

SQInteger stripImpl(HSQUIRRELVM v, bool left, bool right) {
  const SQChar* s;
  sq_getstring(v, 2, &s);
  SQInteger len = sq_getsize(v, 2);
  SQInteger b = 0, e = len;
  if (left)
    while (b < e && std::isspace((unsigned char)s[b])) b++;
  if (right)
    while (e > b && std::isspace((unsigned char)s[e - 1])) e--;
  sq_pushstring(v, s + b, e - b);
  return 1;
}
SQInteger str_strip(HSQUIRRELVM v) { return stripImpl(v, true, true); }
SQInteger str_lstrip(HSQUIRRELVM v) { return stripImpl(v, true, false); }
SQInteger str_rstrip(HSQUIRRELVM v) { return stripImpl(v, false, true); }

// Splits at any of the separator characters; empty pieces are dropped.
SQInteger str_split(HSQUIRRELVM v) {
  const SQChar *s, *seps;
  sq_getstring(v, 2, &s);
  sq_getstring(v, 3, &seps);
  SQInteger len = sq_getsize(v, 2), nseps = sq_getsize(v, 3);
  if (nseps == 0) return sq_throwerror(v, "empty separators string");
  sq_newarray(v, 0);
  SQInteger start = 0;
  for (SQInteger i = 0; i <= len; i++) {
    bool sep = i == len || std::memchr(seps, s[i], size_t(nseps)) != nullptr;
    if (!sep) continue;
    if (i > start) {
      sq_pushstring(v, s + start, i - start);
      sq_arrayappend(v, -2);
    }
    start = i + 1;
  }
  return 1;
}

SQRex* self(HSQUIRRELVM v) {
  SQUserPointer p = nullptr;
  if (SQ_FAILED(sq_getinstanceup(v, 1, &p, &kRexTag))) return nullptr;
  return static_cast<SQRex*>(p);
}

SQInteger releaseRex(SQUserPointer p, SQInteger) {
  sqstd_rex_free(static_cast<SQRex*>(p));
  return 1;
}

SQInteger rex_constructor(HSQUIRRELVM v) {
  const SQChar* pattern;
  sq_getstring(v, 2, &pattern);
  const SQChar* err = nullptr;
  SQRex* r = sqstd_rex_compile(pattern, &err);
  if (!r) return sq_throwerror(v, err ? err : "invalid regexp");
  sq_setinstanceup(v, 1, r);
  sq_setreleasehook(v, 1, releaseRex);
  return 0;
}

void pushRange(HSQUIRRELVM v, SQInteger b, SQInteger e) {
  sq_newtable(v);
  sq_pushstring(v, "begin", -1);
  sq_pushinteger(v, b);
  sq_newslot(v, -3, SQFalse);
  sq_pushstring(v, "end", -1);
  sq_pushinteger(v, e);
  sq_newslot(v, -3, SQFalse);
}

bool startArg(HSQUIRRELVM v, const SQChar*& str, SQInteger& start) {
  sq_getstring(v, 2, &str);
  start = 0;
  if (sq_gettop(v) > 2) sq_getinteger(v, 3, &start);
  return start >= 0 && start <= sq_getsize(v, 2);
}

SQInteger rex_match(HSQUIRRELVM v) {
  SQRex* r = self(v);
  if (!r) return sq_throwerror(v, "invalid regexp");
  const SQChar* s;
  sq_getstring(v, 2, &s);
  sq_pushbool(v, sqstd_rex_match(r, s));
  return 1;
}

// search and capture: 1 when the pattern was found from the start argument on, 0 when not,
// an error result otherwise
SQInteger searchFromStart(HSQUIRRELVM v, SQRex*& r, const SQChar*& s, const SQChar*& b, const SQChar*& e) {
  r = self(v);
  if (!r) return sq_throwerror(v, "invalid regexp");
  SQInteger start;
  if (!startArg(v, s, start)) return sq_throwerror(v, "invalid start index");
  return sqstd_rex_searchrange(r, s + start, s + sq_getsize(v, 2), &b, &e) ? 1 : 0;
}

SQInteger rex_search(HSQUIRRELVM v) {
  SQRex* r;
  const SQChar *s, *b, *e;
  SQInteger found = searchFromStart(v, r, s, b, e);
  if (found != 1) return found;
  pushRange(v, SQInteger(b - s), SQInteger(e - s));
  return 1;
}

SQInteger rex_capture(HSQUIRRELVM v) {
  SQRex* r;
  const SQChar *s, *b, *e;
  SQInteger found = searchFromStart(v, r, s, b, e);
  if (found != 1) return found;
  SQInteger n = sqstd_rex_getsubexpcount(r);
  sq_newarray(v, 0);
  for (SQInteger i = 0; i < n; i++) {
    SQRexMatch m;
    sqstd_rex_getsubexp(r, i, &m);
    SQInteger mb = m.begin ? SQInteger(m.begin - s) : 0;
    pushRange(v, mb, mb + m.len);
    sq_arrayappend(v, -2);
  }
  return 1;
}

SQInteger rex_subexpcount(HSQUIRRELVM v) {
  SQRex* r = self(v);
  if (!r) return sq_throwerror(v, "invalid regexp");
  sq_pushinteger(v, sqstd_rex_getsubexpcount(r));
  return 1;
}

SQInteger rex_typeof(HSQUIRRELVM v) {
  sq_pushstring(v, "regexp", -1);
  return 1;
}

const sqstd::Method kRexMethods[] = {{"constructor", rex_constructor, 2, ".s"},
                                     {"search", rex_search, -2, "xsn"},
                                     {"match", rex_match, 2, "xs"},
                                     {"capture", rex_capture, -2, "xsn"},
                                     {"subexpcount", rex_subexpcount, 1, "x"},
                                     {"_typeof", rex_typeof, 1, "x"},
                                     {nullptr, nullptr, 0, nullptr}};

const sqstd::Method kStringFuncs[] = {{"format", str_format, -2, ".s"}, {"strip", str_strip, 2, ".s"},
                                      {"lstrip", str_lstrip, 2, ".s"},  {"rstrip", str_rstrip, 2, ".s"},
                                      {"split", str_split, 3, ".ss"},    {nullptr, nullptr, 0, nullptr}};

}  // namespace

SQRESULT sqstd_register_stringlib(HSQUIRRELVM v) {
  sq_pushroottable(v);
  sq_pushstring(v, "regexp", -1);
  sq_newclass(v, SQFalse);
  sq_settypetag(v, -1, &kRexTag);
  sqstd::registerMethods(v, kRexMethods);
  sq_newslot(v, -3, SQFalse);
  sqstd::registerMethods(v, kStringFuncs);
  sq_pop(v, 1);
  return SQ_OK;
}
