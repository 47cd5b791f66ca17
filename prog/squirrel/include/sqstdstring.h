// Squirrel standard library: format, strip/lstrip/rstrip, split and the 'regexp' class.
#ifndef SQSTDSTRING_H
#define SQSTDSTRING_H
#include <squirrel.h>
#ifdef __cplusplus
extern "C" {
#endif
// Left incomplete, so callers can hold only pointers to it.
typedef struct SQRex SQRex;
// A piece of the matched text given by start and length; it has no terminating zero of its own.
typedef struct {
  const SQChar* begin;
  SQInteger len;
} SQRexMatch;
// The result has to be released with sqstd_rex_free.
SQRex* sqstd_rex_compile(const SQChar* pattern, const SQChar** error);
void sqstd_rex_free(SQRex* exp);
SQBool sqstd_rex_match(SQRex* exp, const SQChar* text);
SQBool sqstd_rex_search(SQRex* exp, const SQChar* text, const SQChar** out_begin, const SQChar** out_end);
// Takes the end of the text explicitly, so a part of a longer string can be searched.
SQBool sqstd_rex_searchrange(SQRex* exp, const SQChar* text_begin, const SQChar* text_end,
                             const SQChar** out_begin, const SQChar** out_end);
SQInteger sqstd_rex_getsubexpcount(SQRex* exp);
SQBool sqstd_rex_getsubexp(SQRex* exp, SQInteger n, SQRexMatch* subexp);
SQRESULT sqstd_format(HSQUIRRELVM v, SQInteger nformatstringidx, SQInteger* outlen, SQChar** output);
SQRESULT sqstd_register_stringlib(HSQUIRRELVM v);
#ifdef __cplusplus
}
#endif
#endif
