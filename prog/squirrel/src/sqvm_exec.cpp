// The interpreter loop. Script-to-script calls stay inside one loop; a native call, metamethod or
// generator resume enters a nested loop whose root frame ends it.
#include <cstddef>
#include <cstring>

#include "sqarray.h"
#include "sqvm.h"

namespace {
// One test for both: the loops' arithmetic and comparisons take this path nearly always.
inline bool bothInt(const SQObject& a, const SQObject& b) {
  return __builtin_expect(((unsigned(sq_type(a)) ^ OT_INTEGER) | (unsigned(sq_type(b)) ^ OT_INTEGER)) == 0, 1);
}
}  // namespace

void SQVM::popFrame() {
  SQCallInfo& ci = _frames.back();
  SQInteger idx = SQInteger(_frames.size()) - 1;
  if (sq_type(ci.closure) == OT_CLOSURE) {
    SQInteger n = _closure(ci.closure)->proto()->_stacksize;
    for (SQInteger k = 0; k < n; k++) _stack[size_t(ci.base + k)].null();
  }
  while (!_traps.empty() && _traps.back().frame >= idx) _traps.pop_back();
  if (SQInteger(_vargs.size()) > ci.vargsBase) _vargs.resize(size_t(ci.vargsBase));
  if (ci.generator) ci.generator->_state = SQGenerator::Dead;
  _frames.pop_back();
  if (!_frames.empty() && sq_type(_frames.back().closure) == OT_CLOSURE)
    _top = _frames.back().base + _closure(_frames.back().closure)->proto()->_stacksize;
}

bool SQVM::handleError(SQInteger entry) {
  SQInteger nf = SQInteger(_frames.size());
  while (!_traps.empty() && _traps.back().frame >= nf) _traps.pop_back();
  if (!_traps.empty() && _traps.back().frame >= entry) {
    SQExceptionTrap t = _traps.back();
    _traps.pop_back();
    while (SQInteger(_frames.size()) - 1 > t.frame) popFrame();
    SQCallInfo& ci = _frames.back();
    SQFunctionProto* fp = _closure(ci.closure)->proto();
    ci.ip = fp->_code.data() + t.ip;
    _top = ci.base + fp->_stacksize;
    _stack[size_t(t.target)] = _lasterror;
    return true;
  }
  if (_raiseError && _traps.empty()) callErrorHandler(_lasterror);
  while (SQInteger(_frames.size()) > entry) popFrame();
  return false;
}

void SQVM::execute(SQInteger entry, SqVal& result) {
  for (;;) {
    try {
      run(entry, result);
      return;
    } catch (sq::ScriptError&) {
      if (!handleError(entry)) throw;
    }
  }
}

// The loop step of INCJ on anything but two integers.
bool SQVM::stepAndCompare(SqVal& x, const SqVal& lim, SQInteger step, unsigned kind) {
  if (sq_type(x) == OT_FLOAT) x._unVal.fFloat += SQFloat(step);
  else if (step < 0) arith(OP_SUB, x, SqVal::integer(-step), x);
  else arith(OP_ADD, x, SqVal::integer(step), x);
  SQInteger c = compare(x, lim);
  switch (kind) {
    case 0: return c < 0;
    case 1: return c <= 0;
    case 2: return c > 0;
    default: return c >= 0;
  }
}

bool SQVM::foreachStep(SQInteger reg) {
  SqVal& cont = _stack[size_t(reg)];
  SqVal& it = _stack[size_t(reg + 1)];
  SqVal& key = _stack[size_t(reg + 2)];
  SqVal& val = _stack[size_t(reg + 3)];
  SQInteger pos = sq_type(it) == OT_INTEGER ? _integer(it) : 0;
  switch (sq_type(cont)) {
    case OT_TABLE: {
      SQInteger n = _table(cont)->next(pos, key, val);
      if (n < 0) return false;
      it.setInteger(n);
      return true;
    }
    case OT_ARRAY: {
      SQArray* a = _array(cont);
      if (pos >= a->size()) return false;
      key.setInteger(pos);
      val = sq::realVal(a->_values[size_t(pos)]);
      it.setInteger(pos + 1);
      return true;
    }
    case OT_STRING: {
      SQString* s = _string(cont);
      if (pos >= s->_len) return false;
      key.setInteger(pos);
      val.setInteger((unsigned char)s->_val[pos]);
      it.setInteger(pos + 1);
      return true;
    }
    case OT_CLASS: {
      SQInteger n = _class(cont)->next(pos, key, val);
      if (n < 0) return false;
      it.setInteger(n);
      return true;
    }
    case OT_INSTANCE:
    case OT_USERDATA: {
      SqVal mm;
      if (metaMethod(cont, MT_NEXTI, mm)) {
        SqVal self(cont), prev(sq_type(it) == OT_NULL ? SqVal() : SqVal(key)), next;
        callWith(mm, self, &prev, 1, next);
        if (next.isNull()) return false;
        SqVal v;
        getOrRaise(self, next, v);
        _stack[size_t(reg + 2)] = next;
        _stack[size_t(reg + 3)] = v;
        _stack[size_t(reg + 1)].setInteger(1);
        return true;
      }
      if (sq_type(cont) == OT_USERDATA) break;
      SQInstance* inst = _instance(cont);
      SQInteger n = inst->_class->next(pos, key, val);
      if (n < 0) return false;
      SqVal v;
      if (inst->get(key, v)) val = v;
      it.setInteger(n);
      return true;
    }
    case OT_GENERATOR: {
      SqVal g(cont);
      if (_generator(g)->_state == SQGenerator::Dead) return false;
      SqVal r;
      resumeGenerator(_generator(g), r);
      if (_generator(g)->_state == SQGenerator::Dead) return false;
      _stack[size_t(reg + 2)].setInteger(pos);
      _stack[size_t(reg + 3)] = r;
      _stack[size_t(reg + 1)].setInteger(pos + 1);
      return true;
    }
    default: break;
  }
  raise("cannot iterate %s", sq::typeName(sq_type(cont)));
}

#define DISPATCH()              \
  do {                          \
    memcpy(&i.word, ip++, 8);   \
    ci->ip = ip;                \
    goto* labels[i.op()];       \
  } while (0)

// leaves a handler whose scope holds objects with destructors: a plain goto runs them
#define NEXT() goto dispatch

#define BUDGET()                                                       \
  do {                                                                 \
    if (ss->_instructionLimit && --ss->_instructionBudget == 0) {      \
      ss->_instructionBudget = 1;                                      \
      raise("instruction limit exceeded");                             \
    }                                                                  \
    BREAK_CHECK();                                                     \
  } while (0)

// A break requested from another thread; the hook may raise, as a native may.
#define BREAK_CHECK()                                                                                  \
  do {                                                                                                 \
    if (ss->_breakHook.load(std::memory_order_relaxed)) [[unlikely]] {                                 \
      if (SQBREAKHOOK hook = ss->_breakHook.exchange(nullptr)) hook(this);                            \
    }                                                                                                  \
  } while (0)

namespace {
// The instruction being run, held as one word so that its fields come out of a register instead of
// a copy on the stack.
struct CurrentInstruction {
  uint64_t word;
  uint8_t op() const { return uint8_t(word); }
  uint8_t a() const { return uint8_t(word >> 8); }
  uint8_t b() const { return uint8_t(word >> 16); }
  uint8_t c() const { return uint8_t(word >> 24); }
  int32_t d() const { return int32_t(word >> 32); }
};
static_assert(offsetof(SQInstruction, op) == 0 && offsetof(SQInstruction, a) == 1 && offsetof(SQInstruction, b) == 2 &&
              offsetof(SQInstruction, c) == 3 && offsetof(SQInstruction, d) == 4);
}  // namespace

void SQVM::run(SQInteger entry, SqVal& result) {
  // the VM's shared state never changes; a local saves reloading it at each backward jump
  SQSharedState* const ss = _ss;
  SQCallInfo* ci;
  SQFunctionProto* fp;
  SqVal* R;
  const SqVal* K;
  const SQInstruction* ip;
  CurrentInstruction i;
  // threaded dispatch: one indirect jump per handler predicts far better than a shared switch
  static const void* const kLabels[] = {
      &&L_OP_LOADK,
      &&L_OP_LOADINT,
      &&L_OP_LOADFLOAT,
      &&L_OP_LOADBOOL,
      &&L_OP_LOADNULLS,
      &&L_OP_MOVE,
      &&L_OP_LOADROOT,
      &&L_OP_GETOUTER,
      &&L_OP_GET,
      &&L_OP_GETK,
      &&L_OP_GETENV,
      &&L_OP_SET,
      &&L_OP_SETK,
      &&L_OP_SETENV,
      &&L_OP_NEWSLOT,
      &&L_OP_NEWMEMBER,
      &&L_OP_DELETE,
      &&L_OP_ADD,
      &&L_OP_SUB,
      &&L_OP_MUL,
      &&L_OP_DIV,
      &&L_OP_MOD,
      &&L_OP_ADDI,
      &&L_OP_BAND,
      &&L_OP_BOR,
      &&L_OP_BXOR,
      &&L_OP_SHL,
      &&L_OP_SHR,
      &&L_OP_USHR,
      &&L_OP_UNM,
      &&L_OP_NOT,
      &&L_OP_BNOT,
      &&L_OP_EQ,
      &&L_OP_NE,
      &&L_OP_LT,
      &&L_OP_LE,
      &&L_OP_GT,
      &&L_OP_GE,
      &&L_OP_CMP3,
      &&L_OP_JMP,
      &&L_OP_JZ,
      &&L_OP_JNZ,
      &&L_OP_JNLT,
      &&L_OP_JNLE,
      &&L_OP_JNGT,
      &&L_OP_JNGE,
      &&L_OP_JNEQ,
      &&L_OP_JNNE,
      &&L_OP_NEWTABLE,
      &&L_OP_NEWARRAY,
      &&L_OP_APPEND,
      &&L_OP_CLOSURE,
      &&L_OP_CALL,
      &&L_OP_RETURN,
      &&L_OP_FOREACH,
      &&L_OP_TYPEOF,
      &&L_OP_INSTANCEOF,
      &&L_OP_IN,
      &&L_OP_CLONE,
      &&L_OP_CLASS,
      &&L_OP_PUSHTRAP,
      &&L_OP_POPTRAP,
      &&L_OP_THROW,
      &&L_OP_YIELD,
      &&L_OP_RESUME,
      &&L_OP_VARGC,
      &&L_OP_VARGV,
      &&L_OP_DELEGATE,
      &&L_OP_PARENT,
      &&L_OP_PREPCALL,
      &&L_OP_PREPCALLK,
      &&L_OP_JNEQK,
      &&L_OP_JNNEK,
      &&L_OP_JNLTK,
      &&L_OP_JNLEK,
      &&L_OP_JNGTK,
      &&L_OP_JNGEK,
      &&L_OP_INCJ,
      &&L_OP_PREPCALLENV,
      &&L_OP_TAILCALL};
  static_assert(sizeof(kLabels) / sizeof(kLabels[0]) == size_t(kOpcodeCount), "one label per opcode");
  // with a debug hook every instruction passes the line check first
  static const void* kHooked[kOpcodeCount];
  if (!kHooked[0])
    for (auto& l : kHooked) l = &&L_HOOK;
  const void* const* labels = kLabels;
  SQInteger hookLine = -1;
newframe:
  ci = &_frames.back();
  fp = _closure(ci->closure)->proto();
  R = _stack.data() + ci->base;
  K = fp->_literals.data();
  ip = ci->ip;
  labels = kLabels;
  BREAK_CHECK();
  if (sq_type(_debughook) != OT_NULL && !_inHook) {
    labels = kHooked;
    hookLine = -1;
    if (ip == fp->_code.data()) callDebugHook('c', fp, fp->lineAt(0));
  }
dispatch:
  DISPATCH();
      L_HOOK: {
        SQInteger line = fp->lineAt(SQInteger(ip - fp->_code.data()) - 1);
        if (line != hookLine) {
          hookLine = line;
          callDebugHook('l', fp, line);
          ci = &_frames.back();
          if (sq_type(_debughook) == OT_NULL) labels = kLabels;
        }
        if (i.op() == OP_RETURN) callDebugHook('r', fp, line);
        goto* kLabels[i.op()];
      }
      L_OP_LOADK: R[i.a()] = K[i.d()]; DISPATCH();
      L_OP_LOADINT: R[i.a()].setInteger(i.d()); DISPATCH();
      L_OP_LOADFLOAT: {
        SQFloat f;
        const int32_t bits = i.d();
        std::memcpy(&f, &bits, 4);
        R[i.a()].setFloat(f);
        DISPATCH();
      }
      L_OP_LOADBOOL: R[i.a()].setBool(i.d() != 0); DISPATCH();
      L_OP_LOADNULLS:
        for (int n = 0; n < i.d(); n++) R[i.a() + n].null();
        DISPATCH();
      L_OP_MOVE: R[i.a()] = R[i.b()]; DISPATCH();
      L_OP_LOADROOT: R[i.a()] = _roottable; DISPATCH();
      L_OP_GETOUTER: R[i.a()] = _closure(ci->closure)->_outers[size_t(i.d())]; DISPATCH();
      L_OP_GET: {
        const SqVal& o = R[i.b()];
        if (sq_type(o) == OT_TABLE) {
          SQObject v;
          if (_table(o)->get(R[i.c()], v)) {
            R[i.a()] = v;
            DISPATCH();
          }
        } else if (sq_type(o) == OT_ARRAY && sq_type(R[i.c()]) == OT_INTEGER) {
          SQArray* a = _array(o);
          SQInteger k = _integer(R[i.c()]);
          if (k >= 0 && k < a->size()) {
            R[i.a()] = sq::realVal(a->_values[size_t(k)]);
            DISPATCH();
          }
        }
        SqVal tmp;
        if (!get(o, R[i.c()], tmp, false, false)) raiseIdx(R[i.c()]);
        R[i.a()] = static_cast<SqVal&&>(tmp);
        NEXT();
      }
      L_OP_GETK: {
        const SqVal& o = R[i.b()];
        if (sq_type(o) == OT_TABLE) {
          SQObject v;
          if (_table(o)->get(K[i.d()], v)) {
            R[i.a()] = v;
            DISPATCH();
          }
        } else if (sq_type(o) == OT_INSTANCE) {
          SqVal v;
          if (_instance(o)->get(K[i.d()], v)) {
            R[i.a()] = static_cast<SqVal&&>(v);
            NEXT();
          }
        }
        SqVal tmp;
        if (!get(o, K[i.d()], tmp, false, false)) raiseIdx(K[i.d()]);
        R[i.a()] = static_cast<SqVal&&>(tmp);
        NEXT();
      }
      L_OP_PREPCALLENV: {
        if (sq_type(R[0]) == OT_TABLE) {
          SQObject fn;
          if (_table(R[0])->get(K[i.d()], fn, fp->hintAt(ip - 1))) {
            R[i.a()] = fn;
            R[i.a() + 1] = R[0];
            DISPATCH();
          }
        }
        SqVal fn;
        if (!get(R[0], K[i.d()], fn, false, true)) raiseIdx(K[i.d()]);
        R[i.a()] = static_cast<SqVal&&>(fn);
        R[i.a() + 1] = R[0];
        NEXT();
      }
      L_OP_GETENV: {
        SqVal tmp;
        if (sq_type(R[0]) == OT_TABLE) {
          SQObject v;
          if (_table(R[0])->get(K[i.d()], v, fp->hintAt(ip - 1))) {
            R[i.a()] = v;
            NEXT();
          }
        }
        if (sq_type(R[0]) == OT_INSTANCE && _instance(R[0])->get(K[i.d()], tmp)) {
          R[i.a()] = static_cast<SqVal&&>(tmp);
          NEXT();
        }
        if (!get(R[0], K[i.d()], tmp, false, true)) raiseIdx(K[i.d()]);
        R[i.a()] = static_cast<SqVal&&>(tmp);
        NEXT();
      }
      L_OP_SET: {
        const SqVal& o = R[i.a()];
        if (sq_type(o) == OT_TABLE && _table(o)->set(R[i.b()], R[i.c()])) DISPATCH();
        if (sq_type(o) == OT_ARRAY && sq_type(R[i.b()]) == OT_INTEGER) {
          SQArray* a = _array(o);
          SQInteger k = _integer(R[i.b()]);
          if (k >= 0 && k < a->size()) {
            a->_values[size_t(k)] = R[i.c()];
            DISPATCH();
          }
        }
        setOrRaise(o, R[i.b()], R[i.c()]);
        DISPATCH();
      }
      L_OP_SETK: {
        const SqVal& o = R[i.a()];
        if (sq_type(o) == OT_TABLE && _table(o)->set(K[i.d()], R[i.c()])) DISPATCH();
        if (sq_type(o) == OT_INSTANCE && _instance(o)->set(K[i.d()], R[i.c()])) DISPATCH();
        setOrRaise(o, K[i.d()], R[i.c()]);
        DISPATCH();
      }
      L_OP_SETENV: {
        if (sq_type(R[0]) == OT_INSTANCE && _instance(R[0])->set(K[i.d()], R[i.c()])) DISPATCH();
        if (set(R[0], K[i.d()], R[i.c()], false)) DISPATCH();
        if (sq_type(_roottable) == OT_TABLE && _table(_roottable)->set(K[i.d()], R[i.c()])) DISPATCH();
        raiseIdx(K[i.d()]);
      }
      L_OP_NEWSLOT: newSlot(R[i.a()], R[i.b()], R[i.c()], false); DISPATCH();
      L_OP_NEWMEMBER: {
        int attrReg = i.d() & 0xFFFF;
        bool isStatic = (i.d() & 0x10000) != 0;
        SqVal attrs;
        if (attrReg) attrs = R[attrReg - 1];
        if (sq_type(R[i.a()]) != OT_CLASS) raise("internal error: member of a %s", sq::typeName(sq_type(R[i.a()])));
        newMember(R[i.a()], R[i.b()], R[i.c()], attrs, isStatic);
        NEXT();
      }
      L_OP_DELETE: {
        SqVal tmp;
        deleteSlot(R[i.b()], R[i.c()], tmp);
        R[i.a()] = static_cast<SqVal&&>(tmp);
        NEXT();
      }
      L_OP_ADD: {
        const SqVal &a = R[i.b()], &b = R[i.c()];
        if (bothInt(a, b)) R[i.a()].setInteger(SQInteger(uint32_t(_integer(a)) + uint32_t(_integer(b))));
        else if (sq_type(a) == OT_FLOAT && sq_type(b) == OT_FLOAT) R[i.a()].setFloat(_float(a) + _float(b));
        else arith(OP_ADD, a, b, R[i.a()]);
        DISPATCH();
      }
      L_OP_SUB: {
        const SqVal &a = R[i.b()], &b = R[i.c()];
        if (bothInt(a, b)) R[i.a()].setInteger(SQInteger(uint32_t(_integer(a)) - uint32_t(_integer(b))));
        else if (sq_type(a) == OT_FLOAT && sq_type(b) == OT_FLOAT) R[i.a()].setFloat(_float(a) - _float(b));
        else arith(OP_SUB, a, b, R[i.a()]);
        DISPATCH();
      }
      L_OP_MUL: {
        const SqVal &a = R[i.b()], &b = R[i.c()];
        if (bothInt(a, b)) R[i.a()].setInteger(SQInteger(uint32_t(_integer(a)) * uint32_t(_integer(b))));
        else if (sq_type(a) == OT_FLOAT && sq_type(b) == OT_FLOAT) R[i.a()].setFloat(_float(a) * _float(b));
        else arith(OP_MUL, a, b, R[i.a()]);
        DISPATCH();
      }
      L_OP_DIV:
      L_OP_MOD: arith(SQOpcode(i.op()), R[i.b()], R[i.c()], R[i.a()]); DISPATCH();
      L_OP_ADDI: {
        const SqVal& a = R[i.b()];
        if (sq_type(a) == OT_INTEGER) R[i.a()].setInteger(SQInteger(uint32_t(_integer(a)) + uint32_t(i.d())));
        else if (sq_type(a) == OT_FLOAT) R[i.a()].setFloat(_float(a) + SQFloat(i.d()));
        else if (i.c()) arith(OP_SUB, a, SqVal::integer(SQInteger(0u - uint32_t(i.d()))), R[i.a()]);
        else arith(OP_ADD, a, SqVal::integer(i.d()), R[i.a()]);
        DISPATCH();
      }
      L_OP_BAND: L_OP_BOR: L_OP_BXOR: L_OP_SHL: L_OP_SHR: L_OP_USHR:
        bitwise(SQOpcode(i.op()), R[i.b()], R[i.c()], R[i.a()]);
        DISPATCH();
      L_OP_UNM: unaryMinus(R[i.b()], R[i.a()]); DISPATCH();
      L_OP_NOT: R[i.a()].setBool(sq::isFalse(R[i.b()])); DISPATCH();
      L_OP_BNOT:
        if (sq_type(R[i.b()]) != OT_INTEGER) raise("attempt to perform a bitwise op on a %s", sq::typeName(sq_type(R[i.b()])));
        R[i.a()].setInteger(~_integer(R[i.b()]));
        DISPATCH();
      L_OP_EQ: R[i.a()].setBool(isEqual(R[i.b()], R[i.c()])); DISPATCH();
      L_OP_NE: R[i.a()].setBool(!isEqual(R[i.b()], R[i.c()])); DISPATCH();
      L_OP_LT: R[i.a()].setBool(compare(R[i.b()], R[i.c()]) < 0); DISPATCH();
      L_OP_LE: R[i.a()].setBool(compare(R[i.b()], R[i.c()]) <= 0); DISPATCH();
      L_OP_GT: R[i.a()].setBool(compare(R[i.b()], R[i.c()]) > 0); DISPATCH();
      L_OP_GE: R[i.a()].setBool(compare(R[i.b()], R[i.c()]) >= 0); DISPATCH();
      L_OP_CMP3: R[i.a()].setInteger(compare(R[i.b()], R[i.c()])); DISPATCH();
      L_OP_JMP:
        if (i.d() < 0) BUDGET();
        ip += i.d();
        DISPATCH();
      L_OP_JZ:
        if (sq::isFalse(R[i.a()])) {
          if (i.d() < 0) BUDGET();
          ip += i.d();
        }
        DISPATCH();
      L_OP_JNZ:
        if (!sq::isFalse(R[i.a()])) {
          if (i.d() < 0) BUDGET();
          ip += i.d();
        }
        DISPATCH();
      L_OP_JNLT: {
        const SqVal &a = R[i.b()], &b = R[i.c()];
        bool c = bothInt(a, b) ? _integer(a) < _integer(b) : compare(a, b) < 0;
        if (!c) {
          if (i.d() < 0) BUDGET();
          ip += i.d();
        }
        DISPATCH();
      }
      L_OP_JNLE: {
        const SqVal &a = R[i.b()], &b = R[i.c()];
        bool c = bothInt(a, b) ? _integer(a) <= _integer(b) : compare(a, b) <= 0;
        if (!c) {
          if (i.d() < 0) BUDGET();
          ip += i.d();
        }
        DISPATCH();
      }
      L_OP_JNGT: {
        const SqVal &a = R[i.b()], &b = R[i.c()];
        bool c = bothInt(a, b) ? _integer(a) > _integer(b) : compare(a, b) > 0;
        if (!c) {
          if (i.d() < 0) BUDGET();
          ip += i.d();
        }
        DISPATCH();
      }
      L_OP_JNGE: {
        const SqVal &a = R[i.b()], &b = R[i.c()];
        bool c = bothInt(a, b) ? _integer(a) >= _integer(b) : compare(a, b) >= 0;
        if (!c) {
          if (i.d() < 0) BUDGET();
          ip += i.d();
        }
        DISPATCH();
      }
      L_OP_JNEQ:
        if (!isEqual(R[i.b()], R[i.c()])) {
          if (i.d() < 0) BUDGET();
          ip += i.d();
        }
        DISPATCH();
      L_OP_JNNE:
        if (isEqual(R[i.b()], R[i.c()])) {
          if (i.d() < 0) BUDGET();
          ip += i.d();
        }
        DISPATCH();
#define JUMP_UNLESS_K(test)                                          \
  {                                                                  \
    const SqVal &a = R[i.b()], &b = K[i.c()];                             \
    bool c = bothInt(a, b) ? _integer(a) test _integer(b) : compare(a, b) test 0; \
    if (!c) {                                                        \
      if (i.d() < 0) BUDGET();                                         \
      ip += i.d();                                                     \
    }                                                                \
    DISPATCH();                                                      \
  }
      L_OP_JNLTK: JUMP_UNLESS_K(<)
      L_OP_JNLEK: JUMP_UNLESS_K(<=)
      L_OP_JNGTK: JUMP_UNLESS_K(>)
      L_OP_JNGEK: JUMP_UNLESS_K(>=)
#undef JUMP_UNLESS_K
      L_OP_JNEQK:
        if (!isEqual(R[i.b()], K[i.c()])) {
          if (i.d() < 0) BUDGET();
          ip += i.d();
        }
        DISPATCH();
      L_OP_JNNEK:
        if (isEqual(R[i.b()], K[i.c()])) {
          if (i.d() < 0) BUDGET();
          ip += i.d();
        }
        DISPATCH();
      L_OP_INCJ: {
        // x += step; jump back while x <op> limit (c: comparison, literal flag, step + 16)
        SqVal& x = R[i.a()];
        const unsigned c = i.c();
        const SqVal& lim = (c & 4) ? K[i.b()] : R[i.b()];
        const SQInteger step = SQInteger(c >> 3) - 16;
        bool go;
        if (bothInt(x, lim)) {
          const SQInteger nx = SQInteger(uint32_t(_integer(x)) + uint32_t(step));
          x._unVal.nInteger = nx;
          // <, <=, >, >= as one sign test on 64 bits, where the difference cannot overflow
          int64_t d = int64_t(nx) - int64_t(_integer(lim));
          if (c & 2) d = -d;
          go = d - int64_t(c & 1) < 0;
        } else {
          go = stepAndCompare(x, lim, step, c & 3);
        }
        if (go) {
          BUDGET();
          ip += i.d();
        }
        DISPATCH();
      }
      L_OP_NEWTABLE:
        R[i.a()] = SqVal(SQTable::create(_ss, i.d()));
        checkMemory();
        DISPATCH();
      L_OP_NEWARRAY: {
        SQArray* a = SQArray::create(_ss, 0);
        R[i.a()] = SqVal(a);
        a->_values.reserve(size_t(i.d()));
        checkMemory();
        DISPATCH();
      }
      L_OP_APPEND:
        if (sq_type(R[i.a()]) != OT_ARRAY) raise("internal error: append to a %s", sq::typeName(sq_type(R[i.a()])));
        _array(R[i.a()])->_values.push_back(R[i.b()]);
        DISPATCH();
      L_OP_CLOSURE: {
        SQFunctionProto* p = _funcproto(fp->_functions[size_t(i.d())]);
        SQClosure* c = SQClosure::create(_ss, p);
        SqVal cv(c);
        // default values, then free variables, in consecutive registers
        SQInteger nd = p->_ndefaults;
        for (SQInteger k = 0; k < nd; k++) c->_defaults.push_back(R[i.b() + k]);
        for (size_t k = 0; k < p->_outerNames.size(); k++) c->_outers.push_back(R[i.b() + nd + SQInteger(k)]);
        R[i.a()] = static_cast<SqVal&&>(cv);
        checkMemory();
        NEXT();
      }
      L_OP_CALL: {
        const SqVal& fn = R[i.b()];
        SQInteger argbase = ci->base + i.c();
        SQInteger target = ci->base + i.a();
        BUDGET();
        if (sq_type(fn) == OT_CLOSURE) {
          SQClosure* cl = _closure(fn);
          SQFunctionProto* np = cl->proto();
          if (np->_nparams == i.d() && !np->_generator && sq_type(cl->_env) == OT_NULL &&
              argbase + np->_stacksize + sq::kStackReserve <= SQInteger(_stack.size()) && _frames.size() < 4096) {
            // plain call: no defaults, varargs, bound environment or generator to set up
            _frames.emplace_back(fn, np->_code.data(), argbase, target, SQInteger(_vargs.size()), _top);
            _top = argbase + np->_stacksize;
            goto newframe;
          }
          if (startCall(fn, argbase, i.d(), target, false)) goto newframe;
          DISPATCH();
        }
        SqVal res;
        if (sq_type(fn) == OT_NATIVECLOSURE) {
          callNative(_nativeclosure(fn), argbase, i.d(), res);
        } else {
          SqVal f = fn;
          SQInteger top = _top;
          call(f, argbase, i.d(), res);
          _top = top;
        }
        ci = &_frames.back();
        labels = sq_type(_debughook) != OT_NULL && !_inHook ? kHooked : kLabels;  // setdebughook() takes effect here
        if (_suspendRequested) {
          // suspend() from a native: the frames stay and continue on wakeup
          _suspendRequested = false;
          _suspendTarget = target;
          throw sq::Suspend{};
        }
        _stack[size_t(target)] = static_cast<SqVal&&>(res);
        NEXT();
      }
      L_OP_TAILCALL:
        if (!tailCall(ip[-1])) goto L_OP_CALL;
        goto newframe;
      L_OP_PREPCALLK: {
        // method lookup on an instance or table without copying the key or the object twice
        const SqVal& o = R[i.b()];
        SQObject fn;
        bool found = false;
        if (sq_type(o) == OT_INSTANCE) {
          SQInstance* inst = _instance(o);
          SQObject enc;
          if (inst->_class->_members->get(K[i.d()], enc) && !SQClass::isField(_integer(enc))) {
            fn = inst->_class->_methods[size_t(SQClass::memberIndex(_integer(enc)))].val;
            found = true;
          }
        } else if (sq_type(o) == OT_TABLE) {
          found = _table(o)->get(K[i.d()], fn);
        }
        if (found) {
          if (i.b() != i.a() + 1) R[i.a() + 1] = o;
          R[i.a()] = fn;
          DISPATCH();
        }
      }
      // not found on the fast path: the general lookup below also handles PREPCALLK
      L_OP_PREPCALL: {
        SqVal obj = R[i.b()];
        SqVal key = i.op() == OP_PREPCALLK ? SqVal(K[i.d()]) : SqVal(R[i.c()]);
        SqVal fn;
        if (sq_type(obj) == OT_CLASS && _class(obj)->get(key, fn)) {
          // a method called through its class runs on the caller's 'this': Base.constructor(k)
          R[i.a()] = static_cast<SqVal&&>(fn);
          R[i.a() + 1] = R[0];
          NEXT();
        }
        if (sq_type(obj) == OT_INSTANCE && _instance(obj)->get(key, fn)) {
        } else if (!get(obj, key, fn, false, false)) {
          raiseIdx(key);
        }
        R[i.a()] = static_cast<SqVal&&>(fn);
        R[i.a() + 1] = static_cast<SqVal&&>(obj);
        NEXT();
      }
      L_OP_RETURN: {
        SqVal ret;
        if (i.a() != 0xFF) ret = R[i.a()];
        bool root = ci->root;
        SQInteger target = ci->target;
        if (!root && !ci->generator && ci->nvargs == 0 &&
            (_traps.empty() || _traps.back().frame < SQInteger(_frames.size()) - 1)) {
          // dead registers must not keep objects alive (release hooks run on time)
          for (SqVal *r = R, *end = R + fp->_stacksize; r < end; ++r) {
            if (ISREFCOUNTED(r->_type)) {
              SQRefCounted* obj = r->_unVal.pRefCounted;
              r->_type = OT_NULL;
              if (--obj->_uiRef == 0) obj->release();
            } else {
              r->_type = OT_NULL;
            }
          }
          _top = ci->callerTop;
          _frames.pop_back();
          _stack[size_t(target)] = static_cast<SqVal&&>(ret);
          goto newframe;
        }
        popFrame();
        if (root) {
          result = static_cast<SqVal&&>(ret);
          return;
        }
        _stack[size_t(target)] = static_cast<SqVal&&>(ret);
        goto newframe;
      }
      L_OP_FOREACH:
        BUDGET();
        if (!foreachStep(ci->base + i.a())) ip += i.d();
        ci = &_frames.back();
        DISPATCH();
      L_OP_TYPEOF: {
        SqVal tmp;
        typeOf(R[i.b()], tmp);
        R[i.a()] = static_cast<SqVal&&>(tmp);
        NEXT();
      }
      L_OP_INSTANCEOF: {
        const SqVal &o = R[i.b()], &c = R[i.c()];
        if (sq_type(c) != OT_CLASS)
          raise("cannot apply instanceof between a %s and a %s", sq::typeName(sq_type(o)), sq::typeName(sq_type(c)));
        R[i.a()].setBool(sq_type(o) == OT_INSTANCE && _instance(o)->instanceOf(_class(c)));
        DISPATCH();
      }
      L_OP_IN: R[i.a()].setBool(inOp(R[i.b()], R[i.c()])); DISPATCH();
      L_OP_CLONE: {
        SqVal tmp;
        clone(R[i.b()], tmp);
        R[i.a()] = static_cast<SqVal&&>(tmp);
        NEXT();
      }
      L_OP_CLASS: {
        SQClass* base = nullptr;
        if (i.b() != 0xFF) {
          if (sq_type(R[i.b()]) != OT_CLASS) raise("trying to inherit from a %s", sq::typeName(sq_type(R[i.b()])));
          base = _class(R[i.b()]);
        }
        SqVal attrs;
        if (i.c() != 0xFF) attrs = R[i.c()];
        SqVal tmp;
        createClass(base, attrs, tmp);
        R[i.a()] = static_cast<SqVal&&>(tmp);
        NEXT();
      }
      L_OP_PUSHTRAP:
        _traps.push_back({ci->base, SQInteger(_frames.size()) - 1, SQInteger(ip - fp->_code.data()) + i.d(), ci->base + i.a()});
        DISPATCH();
      L_OP_POPTRAP:
        for (int n = 0; n < i.d() && !_traps.empty(); n++) _traps.pop_back();
        DISPATCH();
      L_OP_THROW:
        if (entry == _missEntry && sq_type(R[i.a()]) == OT_NULL) {
          // a lookup's "not found": handled as the exception would be, without it
          _lasterror.null();
          _errorHandled = false;
          if (handleError(entry)) goto newframe;
          _missed = true;
          return;
        }
        raiseValue(R[i.a()]);
      L_OP_YIELD: {
        SQGenerator* g = ci->generator;
        if (!g) raise("internal error: yield outside a generator");
        SqVal ret;
        if (i.a() != 0xFF) ret = R[i.a()];
        SQInteger idx = SQInteger(_frames.size()) - 1;
        g->_stack.resize(size_t(fp->_stacksize));
        for (SQInteger k = 0; k < fp->_stacksize; k++) g->_stack[size_t(k)] = static_cast<SqVal&&>(R[k]);
        g->_ip = SQInteger(ip - fp->_code.data());
        size_t firstTrap = _traps.size();
        while (firstTrap > 0 && _traps[firstTrap - 1].frame >= idx) firstTrap--;
        for (size_t t = firstTrap; t < _traps.size(); t++)
          g->_traps.push_back({0, 0, _traps[t].ip, _traps[t].target - ci->base});
        _traps.resize(firstTrap);
        for (SQInteger k = 0; k < ci->nvargs; k++) g->_vargs.push_back(static_cast<SqVal&&>(_vargs[size_t(ci->vargsBase + k)]));
        ci->generator = nullptr;
        popFrame();
        g->_state = SQGenerator::Suspended;
        result = static_cast<SqVal&&>(ret);
        return;
      }
      L_OP_RESUME: {
        if (sq_type(R[i.b()]) != OT_GENERATOR) raise("trying to resume a '%s',only genenerator can be resumed", sq::typeName(sq_type(R[i.b()])));
        SqVal g = R[i.b()];
        SqVal res;
        resumeGenerator(_generator(g), res);
        ci = &_frames.back();
        R[i.a()] = static_cast<SqVal&&>(res);
        NEXT();
      }
      L_OP_VARGC: R[i.a()].setInteger(ci->nvargs); DISPATCH();
      L_OP_VARGV: {
        const SqVal& k = R[i.b()];
        if (sq_type(k) != OT_INTEGER) raise("indexing 'vargv' with %s", sq::typeName(sq_type(k)));
        SQInteger n = _integer(k);
        if (n < 0 || n >= ci->nvargs) raise("vargv index out of range");
        R[i.a()] = _vargs[size_t(ci->vargsBase + n)];
        DISPATCH();
      }
      L_OP_DELEGATE: {
        const SqVal &p = R[i.b()], &t = R[i.c()];
        if (sq_type(t) != OT_TABLE) raise("delegating a '%s'", sq::typeName(sq_type(t)));
        if (sq_type(p) == OT_TABLE) {
          if (!_table(t)->setDelegate(_table(p))) raise("delegate cycle");
        } else if (sq_type(p) == OT_NULL) {
          _table(t)->setDelegate(nullptr);
        } else {
          raise("using '%s' as delegate", sq::typeName(sq_type(p)));
        }
        R[i.a()] = t;
        DISPATCH();
      }
      L_OP_PARENT: {
        const SqVal& self = R[0];
        SqVal out;
        if (sq_type(self) == OT_TABLE && _table(self)->_delegate) out = SqVal(_table(self)->_delegate);
        else if (sq_type(self) == OT_INSTANCE && _instance(self)->_class->_base) out = SqVal(_instance(self)->_class->_base);
        else if (sq_type(self) == OT_CLASS && _class(self)->_base) out = SqVal(_class(self)->_base);
        R[i.a()] = static_cast<SqVal&&>(out);
        NEXT();
      }
      raise("internal error: bad instruction");
}

// 'return f(...)': a script callee takes over the frame, so tail recursion runs in constant
// stack; false for anything else, which is a plain call (the RETURN after it does the rest).
// Kept out of the interpreter loop, whose hot paths it would crowd.
[[gnu::noinline]] bool SQVM::tailCall(const SQInstruction& i) {
  SQCallInfo* ci = &_frames.back();
  SqVal* R = _stack.data() + ci->base;
  const SqVal& fn = R[i.b];
  if (sq_type(fn) != OT_CLOSURE || _closure(fn)->proto()->_generator || ci->generator ||
      (!_traps.empty() && _traps.back().frame >= SQInteger(_frames.size()) - 1))
    return false;
  SQSharedState* const ss = _ss;
  BUDGET();
  SqVal callee = fn;
  SQClosure* cl = _closure(callee);
  if (ci->nvargs) {
    _vargs.resize(size_t(ci->vargsBase));
    ci->nvargs = 0;
  }
  // checked where the arguments are, while this frame is still whole
  SQInteger nvargs = bindArguments(cl, ci->base + i.c, i.d);
  SQInteger n = cl->proto()->_nparams, size = _closure(ci->closure)->proto()->_stacksize;
  for (SQInteger k = 0; k < n; k++) R[k] = static_cast<SqVal&&>(R[i.c + k]);
  for (SQInteger k = n; k < size; k++) R[k].null();
  ci->closure = static_cast<SqVal&&>(callee);
  ci->ip = cl->proto()->_code.data();
  ci->nvargs = nvargs;
  _top = ci->base + cl->proto()->_stacksize;
  return true;
}

void SQVM::callDebugHook(int event, SQFunctionProto* fp, SQInteger line) {
  SqVal hook = _debughook;
  if (sq_type(hook) == OT_NULL) return;
  SQObject args[4] = {SqVal::integer(event), fp->_source, SqVal::integer(line), fp->_name};
  SqVal res;
  _inHook = true;
  try {
    callWith(hook, _roottable, args, 4, res);
  } catch (...) {
    _inHook = false;
    throw;
  }
  _inHook = false;
}
