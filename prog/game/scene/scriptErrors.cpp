// Collecting a script error's report.
#include "scriptErrors.h"

#include <sqstdaux.h>
#include <util/mvu_string.h>
#include <stdarg.h>
#include <stdio.h>

namespace
{
// Turns a script error into text by letting the Squirrel machine print into a string. The handler
// empties the shared report, swaps the machine's print function for one that appends to it, prints
// the error and the call stack, and puts the previous function back. The string is created on
// first use and lives until the process ends.
DynString &error_text()
{
  static DynString *text = new DynString;
  return *text;
}

// Each printed piece goes through one 2048-byte buffer: a longer piece is cut there.
void append_printed(HSQUIRRELVM, const SQChar *format, ...)
{
  static char piece[2048];
  va_list args;
  va_start(args, format);
  vsnprintf(piece, sizeof(piece), format, args);
  va_end(args);
  error_text().append(piece);
}
} // namespace

SQInteger script_error_handler(HSQUIRRELVM v)
{
  if (sq_gettop(v) < 1)
    return 0;
  error_text() = DynString();
  const SQPRINTFUNCTION previous = sq_getprintfunc(v);
  sq_setprintfunc(v, append_printed);
  const SQChar *error = nullptr;
  // Slot 1 holds the call's environment and slot 2 the thrown value; a value that is not a string
  // is reported as unknown.
  if (sq_gettop(v) >= 2 && sq_gettype(v, 2) == OT_STRING && SQ_SUCCEEDED(sq_getstring(v, 2, &error)))
    append_printed(v, "\nAN ERROR HAS OCCURED [%s]\n", error);
  else
    append_printed(v, "\nAN ERROR HAS OCCURED [unknown]\n");
  sqstd_printcallstack(v);
  sq_setprintfunc(v, previous);
  return 0;
}

void install_script_error_handler(HSQUIRRELVM v)
{
  sq_newclosure(v, script_error_handler, 0);
  sq_seterrorhandler(v);
}

const char *get_script_error_text() { return error_text().str(); }
