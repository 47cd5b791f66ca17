// Squirrel standard library: environment, clock and date, running commands, removing and renaming files.
#ifndef SQSTDSYSTEM_H
#define SQSTDSYSTEM_H
#include <squirrel.h>
#ifdef __cplusplus
extern "C" {
#endif
SQInteger sqstd_register_systemlib(HSQUIRRELVM v);
#ifdef __cplusplus
}
#endif
#endif
