// Single-pass compiler from source text to a function prototype for the register VM.
#pragma once
#include "sqvalue.h"

namespace sq {
// Compiles a whole script into a closure-ready prototype. On failure reports through the
// compiler error handler (when raiseerror) and stores the message as the VM's last error.
bool compile(SQVM* v, const char* src, size_t len, const char* sourceName, bool raiseError, SqVal& outProto);
}  // namespace sq
