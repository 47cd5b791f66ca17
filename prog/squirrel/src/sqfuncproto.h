// Compiled functions: instructions, constants, nested functions, local and line debug data.
#pragma once
#include "sqvalue.h"

enum SQOpcode : uint8_t {
  OP_LOADK, OP_LOADINT, OP_LOADFLOAT, OP_LOADBOOL, OP_LOADNULLS, OP_MOVE, OP_LOADROOT,
  OP_GETOUTER, OP_GET, OP_GETK, OP_GETENV, OP_SET, OP_SETK, OP_SETENV, OP_NEWSLOT, OP_NEWMEMBER,
  OP_DELETE, OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_MOD, OP_ADDI, OP_BAND, OP_BOR, OP_BXOR, OP_SHL,
  OP_SHR, OP_USHR, OP_UNM, OP_NOT, OP_BNOT, OP_EQ, OP_NE, OP_LT, OP_LE, OP_GT, OP_GE, OP_CMP3,
  OP_JMP, OP_JZ, OP_JNZ, OP_JNLT, OP_JNLE, OP_JNGT, OP_JNGE, OP_JNEQ, OP_JNNE, OP_NEWTABLE,
  OP_NEWARRAY, OP_APPEND, OP_CLOSURE, OP_CALL, OP_RETURN, OP_FOREACH, OP_TYPEOF, OP_INSTANCEOF,
  OP_IN, OP_CLONE, OP_CLASS, OP_PUSHTRAP, OP_POPTRAP, OP_THROW, OP_YIELD, OP_RESUME, OP_VARGC,
  OP_VARGV, OP_DELEGATE, OP_PARENT, OP_PREPCALL, OP_PREPCALLK, OP_JNEQK, OP_JNNEK, OP_JNLTK, OP_JNLEK,
  OP_JNGTK, OP_JNGEK, OP_INCJ, OP_PREPCALLENV, OP_TAILCALL,
};
constexpr int kOpcodeCount = OP_TAILCALL + 1;

// a, b, c: registers (or small operands); d: constant index, jump offset or immediate.
struct SQInstruction {
  uint8_t op;
  uint8_t a;
  uint8_t b;
  uint8_t c;
  int32_t d;
};
static_assert(sizeof(SQInstruction) == 8);

struct SQLocalVarInfo {
  SqVal name;
  SQInteger reg;
  SQInteger startPc;
  SQInteger endPc;
};

struct SQLineInfo {
  SQInteger line;
  SQInteger pc;
};

// Where a lookup of a constant key last found its node (see SQTable::get with a hint).
struct SQLookupHint {
  const void* nodes = nullptr;
  uint32_t index = 0;
};

struct SQFunctionProto : SQRefCounted {
  static SQFunctionProto* create() { return sq::make<SQFunctionProto>(); }
  void release() override {
    clearWeakRef();
    sq::destroy(this);
  }
  SQInteger lineAt(SQInteger pc) const;

  sq::vec<SQInstruction> _code;
  sq::vec<SqVal> _literals;
  sq::vec<SqVal> _functions;  // nested prototypes
  sq::vec<SQLocalVarInfo> _locals;
  sq::vec<SQLineInfo> _lines;
  sq::vec<SqVal> _outerNames;
  SqVal _name;
  SqVal _source;
  SQInteger _nparams = 0;  // including 'this'
  SQInteger _ndefaults = 0;
  SQInteger _stacksize = 0;
  bool _varparams = false;
  bool _generator = false;
  // One per instruction, made on first use by the lookups of globals.
  sq::vec<SQLookupHint> _hints;
  SQLookupHint& hintAt(const SQInstruction* pc) {
    if (_hints.empty()) _hints.resize(_code.size());
    return _hints[size_t(pc - _code.data())];
  }
};
