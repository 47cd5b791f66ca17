// Squirrel standard library: the 'blob' class, a growable byte buffer with stream operations.
#ifndef SQSTDBLOB_H
#define SQSTDBLOB_H
#include <squirrel.h>
#ifdef __cplusplus
extern "C" {
#endif
SQUserPointer sqstd_createblob(HSQUIRRELVM v, SQInteger size);
SQRESULT sqstd_getblob(HSQUIRRELVM v, SQInteger idx, SQUserPointer* ptr);
SQInteger sqstd_getblobsize(HSQUIRRELVM v, SQInteger idx);
SQRESULT sqstd_register_bloblib(HSQUIRRELVM v);
#ifdef __cplusplus
}
#endif
#endif
