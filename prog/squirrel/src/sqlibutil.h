// Helpers shared by the built-in native functions.
#pragma once
#include "sqvm.h"

namespace sq {
struct NativeReg {
  const char* name;
  SQFUNCTION f;
  SQInteger nparams;
  const char* mask;
};
// Adds natives to the table on top of the stack.
void registerNatives(HSQUIRRELVM v, const NativeReg* regs);
// Fills a new table with natives, for default delegates.
SqVal makeNativeTable(HSQUIRRELVM v, const NativeReg* regs);
inline SqVal& arg(HSQUIRRELVM v, SQInteger i) { return v->stackAt(i); }
inline SQInteger ret(HSQUIRRELVM v, SqVal&& o) {
  v->push(static_cast<SqVal&&>(o));
  return 1;
}
bool strToNum(const char* s, SqVal& out);
// Stable merge sort that stays in bounds whatever the comparison returns.
void sortValues(HSQUIRRELVM v, vec<SqVal>& a, const SQObject* cmp);
}  // namespace sq
