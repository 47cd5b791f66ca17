// Squirrel standard library: error handlers that print the error and the call stack (with locals)
// through the VM's print function.
#ifndef SQSTDAUX_H
#define SQSTDAUX_H
#include <squirrel.h>
#ifdef __cplusplus
extern "C" {
#endif
void sqstd_seterrorhandlers(HSQUIRRELVM v);
void sqstd_printcallstack(HSQUIRRELVM v);
#ifdef __cplusplus
}
#endif
#endif
