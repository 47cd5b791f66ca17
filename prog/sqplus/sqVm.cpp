// The one machine of the process, and the layer's fatal error.
#include <sqplus/mvu_sqplus.h>
#include <debug/mvu_fatal.h>
#include "sqplus_local.h"
#include <sqstdaux.h>
#include <sqstdblob.h>
#include <sqstdio.h>
#include <sqstdmath.h>
#include <sqstdstring.h>
#include <stdarg.h>
#include <stdio.h>

// Runs the process's single script machine and turns script failures into fatal errors. Init has
// to come before compiling, running or creating tables, as those calls use vm without checking it.
// CompileBuffer gives a script object that RunScript calls, and both end in sq_plus_fatal with the
// machine's error text when they fail. Shutdown closes the machine, after which Init can open
// another.
HSQUIRRELVM SquirrelVM::vm = nullptr;
// Tells successive machines apart: an object stamped 1 under the first Init no longer matches
// after a second Init makes this 2.
unsigned SquirrelVM::generation = 0;

namespace
{
void print_to_stdout(HSQUIRRELVM, const SQChar *format, ...)
{
  va_list args;
  va_start(args, format);
  vprintf(format, args);
  va_end(args);
}

[[noreturn]] void script_failed(HSQUIRRELVM v) { SqPlus::sq_plus_fatal(nullptr, SqPlus::last_error_text(v)); }

// The standard report line of a compile error, kept for the fatal report as well as printed.
char compile_error[512];

void report_compile_error(HSQUIRRELVM v, const SQChar *desc, const SQChar *source, SQInteger line, SQInteger column)
{
  // Longer reports are cut to 511 characters and the terminator.
  snprintf(compile_error, sizeof(compile_error), "%s line = (%d) column = (%d) : error %s", source, int(line),
    int(column), desc);
  if (SQPRINTFUNCTION print = sq_getprintfunc(v))
    print(v, "%s\n", compile_error);
}
} // namespace

void SquirrelVM::Init()
{
  vm = sq_open(1024);
  generation++;
  sq_setprintfunc(vm, print_to_stdout);
  // The library registration calls add their functions to the table on top of the stack.
  sq_pushroottable(vm);
  sqstd_register_iolib(vm);
  sqstd_register_bloblib(vm);
  sqstd_register_mathlib(vm);
  sqstd_register_stringlib(vm);
  sq_poptop(vm);
  sqstd_seterrorhandlers(vm);
  // Has to follow sqstd_seterrorhandlers, which installs a compile error handler of its own.
  sq_setcompilererrorhandler(vm, report_compile_error);
}

void SquirrelVM::Shutdown()
{
  if (!vm)
    return;
  HSQUIRRELVM v = vm;
  vm = nullptr; // objects still held by native code are dropped with the machine
  SqPlus::forget_member_vars();
  sq_close(v);
}

SquirrelObject SquirrelVM::GetRootTable()
{
  sq_pushroottable(vm);
  SquirrelObject root;
  root.AttachToStackObject(-1);
  sq_poptop(vm);
  return root;
}

SquirrelObject SquirrelVM::CreateTable()
{
  sq_newtable(vm);
  SquirrelObject table;
  table.AttachToStackObject(-1);
  sq_poptop(vm);
  return table;
}

SquirrelObject SquirrelVM::CompileBuffer(const char *text, int len, const char *source_name)
{
  // Cleared so that a failure which does not reach the handler falls back to the last error
  // instead of repeating an earlier compile's report.
  compile_error[0] = '\0';
  if (SQ_FAILED(sq_compilebuffer(vm, text, len, source_name, SQTrue)))
    SqPlus::sq_plus_fatal(nullptr, compile_error[0] ? compile_error : SqPlus::last_error_text(vm));
  SquirrelObject script;
  script.AttachToStackObject(-1);
  sq_poptop(vm);
  return script;
}

SquirrelObject SquirrelVM::CompileBuffer(const char *text, const char *source_name)
{
  int len = 0;
  while (text[len])
    len++;
  return CompileBuffer(text, len, source_name);
}

SquirrelObject SquirrelVM::RunScript(const SquirrelObject &script, const SquirrelObject *this_obj)
{
  SQInteger top = sq_gettop(vm);
  sq_pushobject(vm, script.GetObjectHandle());
  if (this_obj)
    sq_pushobject(vm, this_obj->GetObjectHandle());
  else
    sq_pushroottable(vm);
  // The single argument is the "this" object pushed above, the root table by default.
  if (SQ_FAILED(sq_call(vm, 1, SQTrue, SQTrue)))
  {
    // The stack is put back before the fatal error because the machine may be used again
    // afterwards, as the tests do. The error text is not kept on the stack, so it is still there
    // to report.
    sq_settop(vm, top);
    script_failed(vm);
  }
  SquirrelObject result;
  result.AttachToStackObject(-1);
  sq_settop(vm, top);
  return result;
}

namespace SqPlus
{
void sq_plus_fatal(const char *reason, const char *detail)
{
  const char *sep = detail ? "\n" : "";
  // A reason "x" with detail "y" gives exception: SquirrelError(_T("x")), then y on a line of its
  // own.
  if (reason)
    fatal_error("exception: SquirrelError(_T(\"%s\"))%s%s", reason, sep, detail ? detail : "");
  fatal_error("exception: SquirrelError()%s%s", sep, detail ? detail : "");
}

const char *last_error_text(HSQUIRRELVM v)
{
  sq_getlasterror(v);
  // Stands for errors that are not strings, such as a script's "throw 5".
  const SQChar *text = "(no error text)";
  if (sq_gettype(v, -1) == OT_STRING)
    sq_getstring(v, -1, &text); // the machine keeps its last error alive
  sq_poptop(v);
  return text;
}

bool RootFunctionExists(const char *name)
{
  SQObjectType t = SquirrelVM::GetRootTable().GetValue(name).GetType();
  // A class can be called from a script too, but does not count as a function here.
  return t == OT_CLOSURE || t == OT_NATIVECLOSURE;
}
} // namespace SqPlus
