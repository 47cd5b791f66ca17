// Error handlers printing the error, the call stack and each frame's locals through the print function.
#include <sqstdaux.h>

#include <cstdio>

// Dumps a script's call stack and local variables as text through the VM's print function, and
// prints nothing when none is set. The runtime handler prints the error value and then calls the
// stack dump; the compile error handler prints one line and no stack. Registration hooks both into
// a VM, so a print function has to be set on that VM for output to appear.
void sqstd_printcallstack(HSQUIRRELVM v) {
  SQPRINTFUNCTION pf = sq_getprintfunc(v);
  if (!pf) return;
  SQStackInfos si;
  pf(v, "\nCALLSTACK\n");
  // Level 0 is the function now running, which is the handler itself when an error triggers the
  // dump, so the walk starts at its caller.
  for (SQInteger level = 1; SQ_SUCCEEDED(sq_stackinfos(v, level, &si)); level++) {
    const char* fn = si.funcname ? si.funcname : "unknown";
    const char* src = si.source ? si.source : "unknown";
    pf(v, "*FUNCTION [%s()] %s line [%d]\n", fn, src, int(si.line));
  }
  pf(v, "\nLOCALS\n");
  // Locals are listed for at most ten frames, levels 1 to 10, so deep recursion does not flood the
  // output.
  for (SQInteger level = 1; level < 11 && SQ_SUCCEEDED(sq_stackinfos(v, level, &si)); level++) {
    for (SQUnsignedInteger seq = 0;; seq++) {
      // A non-null name means the local's value was pushed too; the sq_pop ending each round
      // balances it. Null ends the frame with nothing to pop.
      const SQChar* name = sq_getlocal(v, SQUnsignedInteger(level), seq);
      if (!name) break;
      switch (sq_gettype(v, -1)) {
        case OT_NULL: pf(v, "[%s] NULL\n", name); break;
        case OT_INTEGER: {
          SQInteger i;
          sq_getinteger(v, -1, &i);
          pf(v, "[%s] %d\n", name, int(i));
          break;
        }
        case OT_FLOAT: {
          SQFloat f;
          sq_getfloat(v, -1, &f);
          pf(v, "[%s] %.14g\n", name, double(f));
          break;
        }
        case OT_STRING: {
          const SQChar* s;
          sq_getstring(v, -1, &s);
          pf(v, "[%s] \"%s\"\n", name, s);
          break;
        }
        case OT_BOOL: {
          SQBool b;
          sq_getbool(v, -1, &b);
          pf(v, "[%s] %s\n", name, b ? "true" : "false");
          break;
        }
        case OT_TABLE: pf(v, "[%s] TABLE\n", name); break;
        case OT_ARRAY: pf(v, "[%s] ARRAY\n", name); break;
        case OT_CLOSURE: pf(v, "[%s] CLOSURE\n", name); break;
        case OT_NATIVECLOSURE: pf(v, "[%s] NATIVECLOSURE\n", name); break;
        case OT_GENERATOR: pf(v, "[%s] GENERATOR\n", name); break;
        case OT_USERDATA: pf(v, "[%s] USERDATA\n", name); break;
        case OT_THREAD: pf(v, "[%s] THREAD\n", name); break;
        case OT_CLASS: pf(v, "[%s] CLASS\n", name); break;
        case OT_INSTANCE: pf(v, "[%s] INSTANCE\n", name); break;
        case OT_WEAKREF: pf(v, "[%s] WEAKREF\n", name); break;
        default: pf(v, "[%s] USERPOINTER\n", name); break;
      }
      sq_pop(v, 1);
    }
  }
}

namespace {

SQInteger aux_printerror(HSQUIRRELVM v) {
  SQPRINTFUNCTION pf = sq_getprintfunc(v);
  if (!pf) return 0;
  const SQChar* msg = "unknown";
  // Slot 1 is 'this' and slot 2 the error value. A thrown non-string, such as a table, fails the
  // conversion and is reported as "unknown".
  if (sq_gettop(v) >= 2 && SQ_FAILED(sq_getstring(v, 2, &msg))) msg = "unknown";
  pf(v, "\nAN ERROR HAS OCCURED [%s]\n", msg);
  sqstd_printcallstack(v);
  return 0;
}

void aux_compiler_error(HSQUIRRELVM v, const SQChar* desc, const SQChar* source, SQInteger line, SQInteger column) {
  SQPRINTFUNCTION pf = sq_getprintfunc(v);
  if (pf) pf(v, "%s line = (%d) column = (%d) : error %s\n", source, int(line), int(column), desc);
}

}  // namespace

void sqstd_seterrorhandlers(HSQUIRRELVM v) {
  sq_setcompilererrorhandler(v, aux_compiler_error);
  // The runtime handler must be a script closure, which sq_seterrorhandler takes off the stack,
  // while the compiler handler is a plain C pointer.
  sq_newclosure(v, aux_printerror, 0);
  sq_seterrorhandler(v);
}
