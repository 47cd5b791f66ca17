// Squirrel standard library: files ('file' class, stdin/stdout/stderr) and loading scripts
// (dofile, loadfile, writeclosuretofile).
#ifndef SQSTDIO_H
#define SQSTDIO_H
#include <squirrel.h>
#ifdef __cplusplus
extern "C" {
#endif
#define SQSTD_STREAM_TYPE_TAG 0x80000000
// A bare pointer type, so the compiler accepts any object pointer here and cannot catch a wrong
// handle.
typedef void* SQFILE;
SQFILE sqstd_fopen(const SQChar* path, const SQChar* mode);
SQInteger sqstd_fread(SQUserPointer buf, SQInteger size, SQInteger count, SQFILE f);
SQInteger sqstd_fwrite(const SQUserPointer buf, SQInteger size, SQInteger count, SQFILE f);
SQInteger sqstd_fseek(SQFILE f, SQInteger offset, SQInteger origin);
SQInteger sqstd_ftell(SQFILE f);
SQInteger sqstd_fflush(SQFILE f);
SQInteger sqstd_fclose(SQFILE f);
SQInteger sqstd_feof(SQFILE f);
// With own set, the script object closes the file when it dies; otherwise closing stays with the
// caller.
SQRESULT sqstd_createfile(HSQUIRRELVM v, SQFILE file, SQBool own);
SQRESULT sqstd_getfile(HSQUIRRELVM v, SQInteger idx, SQFILE* file);
SQRESULT sqstd_loadfile(HSQUIRRELVM v, const SQChar* filename, SQBool printerror);
// The object on top of the stack serves as this for the loaded script; retval decides whether its
// result is pushed.
SQRESULT sqstd_dofile(HSQUIRRELVM v, const SQChar* filename, SQBool retval, SQBool printerror);
SQRESULT sqstd_writeclosuretofile(HSQUIRRELVM v, const SQChar* filename);
SQRESULT sqstd_register_iolib(HSQUIRRELVM v);
#ifdef __cplusplus
}
#endif
#endif
