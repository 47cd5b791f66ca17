// Compiled closures to and from a byte stream (little-endian, field by field). A read function
// is outside input: every count, index, register and jump is checked before the code can run.
#include <cstring>

#include "sqarray.h"
#include "sqclosure.h"
#include "sqvm.h"

namespace {

constexpr uint16_t kMagic = 0xFAFA;
constexpr uint32_t kTag = 0x53514952;  // "SQIR"
constexpr uint32_t kVersion = 2;  // 2: a closure's default values come before its free variables
// Upper limit for the length prefixes the reader takes through count(): 1048576 passes and 1048577
// is refused, so a corrupt prefix cannot ask for a huge string in one step.
constexpr uint32_t kMaxCount = 1u << 20;
constexpr int kLoadedStack = 256;  // every 8-bit register index stays inside a loaded frame

// Thrown inside Writer or Reader and caught in sq_writeclosure or sq_readclosure, which turn it
// into a script error, so the code in between passes no status along.
struct BadInput {};

class Writer {
 public:
  Writer(SQWRITEFUNC f, SQUserPointer up) : f_(f), up_(up) {}
  void bytes(const void* p, SQInteger n) {
    // An empty string makes no callback call; any other length must be taken in full, and a short
    // write ends the whole operation.
    if (n > 0 && f_(up_, const_cast<void*>(p), n) != n) throw BadInput{};
  }
  void u8(uint8_t v) { bytes(&v, 1); }
  void u16(uint16_t v) {
    uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    bytes(b, 2);
  }
  void u32(uint32_t v) {
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    bytes(b, 4);
  }
  void i32(int32_t v) { u32(uint32_t(v)); }
  // The type word goes first because Reader::object picks the payload layout from it; a type added
  // here needs the same case there.
  void object(const SQObject& o) {
    u32(uint32_t(sq_type(o)));
    switch (sq_type(o)) {
      case OT_NULL: break;
      case OT_INTEGER: i32(_integer(o)); break;
      case OT_BOOL: u8(_integer(o) ? 1 : 0); break;
      case OT_FLOAT: {
        uint32_t bits;
        std::memcpy(&bits, &_float(o), 4);
        u32(bits);
        break;
      }
      case OT_STRING:
        i32(_string(o)->_len);
        bytes(_string(o)->_val, _string(o)->_len);
        break;
      default: throw BadInput{};  // tables from enum constants cannot be written
    }
  }
  // The order of these calls is the stream format: nothing in the stream names a field, so
  // Reader::proto must read the same sequence, and a change here needs a new kVersion.
  void proto(const SQFunctionProto* p) {
    object(p->_name);
    object(p->_source);
    i32(p->_nparams);
    i32(p->_ndefaults);
    i32(p->_stacksize);
    u8(p->_varparams ? 1 : 0);
    u8(p->_generator ? 1 : 0);
    u32(uint32_t(p->_literals.size()));
    for (auto& l : p->_literals) object(l);
    u32(uint32_t(p->_outerNames.size()));
    for (auto& o : p->_outerNames) object(o);
    u32(uint32_t(p->_locals.size()));
    for (auto& l : p->_locals) {
      object(l.name);
      i32(l.reg);
      i32(l.startPc);
      i32(l.endPc);
    }
    u32(uint32_t(p->_lines.size()));
    for (auto& l : p->_lines) {
      i32(l.line);
      i32(l.pc);
    }
    u32(uint32_t(p->_code.size()));
    for (auto& i : p->_code) {
      u8(i.op);
      u8(i.a);
      u8(i.b);
      u8(i.c);
      i32(i.d);
    }
    u32(uint32_t(p->_functions.size()));
    for (auto& f : p->_functions) proto(_funcproto(f));
  }

 private:
  SQWRITEFUNC f_;
  SQUserPointer up_;
};

class Reader {
 public:
  Reader(SQVM* v, SQREADFUNC f, SQUserPointer up) : v_(v), f_(f), up_(up) {}
  void bytes(void* p, SQInteger n) {
    if (n > 0 && f_(up_, p, n) != n) throw BadInput{};
  }
  uint8_t u8() {
    uint8_t b;
    bytes(&b, 1);
    return b;
  }
  uint16_t u16() {
    uint8_t b[2];
    bytes(b, 2);
    return uint16_t(b[0] | (b[1] << 8));
  }
  uint32_t u32() {
    uint8_t b[4];
    bytes(b, 4);
    // Each byte is widened before its shift, so a high top byte never lands in the sign bit of an
    // int. Bytes 1, 2, 0, 0 give 1 + 2 * 256 = 513.
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
  }
  int32_t i32() { return int32_t(u32()); }
  uint32_t count() {
    uint32_t n = u32();
    if (n > kMaxCount) throw BadInput{};
    return n;
  }
  SqVal object() {
    switch (u32()) {
      case OT_NULL: return SqVal();
      case OT_INTEGER: return SqVal::integer(i32());
      case OT_BOOL: return SqVal::boolean(u8() != 0);
      case OT_FLOAT: {
        uint32_t bits = u32();
        SQFloat f;
        std::memcpy(&f, &bits, 4);
        return SqVal::real(f);
      }
      case OT_STRING: {
        uint32_t n = count();
        sq::str s(n, '\0');
        bytes(s.data(), SQInteger(n));
        return SqVal(v_->makeString(s.data(), SQInteger(n)));
      }
      default: throw BadInput{};
    }
  }
  SqVal string() {
    SqVal s = object();
    if (sq_type(s) != OT_STRING) throw BadInput{};
    return s;
  }
  SqVal proto(int depth) {
    // Nested functions recurse on the native stack, so the depth is bounded: the outermost
    // function is 0 and level 64 is the last one accepted.
    if (depth > 64) throw BadInput{};
    // The holder owns the half-filled prototype, so a BadInput thrown by a later read releases it
    // together with the functions already attached.
    SqVal holder(SQFunctionProto::create());
    SQFunctionProto* p = _funcproto(holder);
    p->_name = object();
    p->_source = object();
    p->_nparams = i32();
    p->_ndefaults = i32();
    i32();  // the writer's frame size: loaded code always gets the full register window
    p->_stacksize = kLoadedStack;
    p->_varparams = u8() != 0;
    p->_generator = u8() != 0;
    // Defaults must be fewer than parameters, so at least one parameter has none: with 3
    // parameters, 0 to 2 defaults pass and 3 is refused.
    if (p->_nparams < 1 || p->_nparams > 250 || p->_ndefaults < 0 || p->_ndefaults >= p->_nparams) throw BadInput{};
    for (uint32_t n = count(); n > 0; n--) p->_literals.push_back(object());
    for (uint32_t n = count(); n > 0; n--) p->_outerNames.push_back(string());
    for (uint32_t n = count(); n > 0; n--) {
      SQLocalVarInfo l;
      l.name = string();
      l.reg = i32();
      l.startPc = i32();
      l.endPc = i32();
      if (l.reg < 0 || l.reg >= kLoadedStack) throw BadInput{};
      p->_locals.push_back(l);
    }
    for (uint32_t n = count(); n > 0; n--) {
      SQLineInfo l;
      l.line = i32();
      l.pc = i32();
      p->_lines.push_back(l);
    }
    for (uint32_t n = count(); n > 0; n--) {
      SQInstruction i;
      i.op = u8();
      i.a = u8();
      i.b = u8();
      i.c = u8();
      i.d = i32();
      p->_code.push_back(i);
    }
    for (uint32_t n = count(); n > 0; n--) p->_functions.push_back(proto(depth + 1));
    // Nested functions must be in place by now, as the OP_CLOSURE check reads their free variable
    // and default counts; each has already passed its own verify.
    verify(p);
    return holder;
  }

 private:
  static void check(bool ok) {
    if (!ok) throw BadInput{};
  }
  // Every operand must stay inside the frame, the literals, the nested functions and the code.
  static void verify(const SQFunctionProto* p) {
    SQInteger ncode = SQInteger(p->_code.size());
    SQInteger nlit = SQInteger(p->_literals.size());
    SQInteger nfun = SQInteger(p->_functions.size());
    check(ncode > 0 && p->_code.back().op == OP_RETURN);
    // a jump lands on an instruction: the code ends with the RETURN, nothing runs past it
    auto jump = [&](SQInteger pc, int32_t d) {
      // Offsets count from the instruction after the jump, and 64 bits keep the sum from
      // overflowing. In 10 instructions, a jump at 4 may use offsets -5 to 4, reaching 0 to 9.
      int64_t t = int64_t(pc) + 1 + int64_t(d);
      check(t >= 0 && t < int64_t(ncode));
    };
    for (SQInteger pc = 0; pc < ncode; pc++) {
      const SQInstruction& i = p->_code[size_t(pc)];
      check(i.op < kOpcodeCount);
      switch (i.op) {
        case OP_LOADK: case OP_GETK: case OP_GETENV: case OP_SETK: case OP_SETENV: case OP_PREPCALLK:
        case OP_PREPCALLENV:
          check(i.d >= 0 && i.d < nlit);
          // Register a + 1 must fit as well as a, so a = 255 is refused although it is a valid
          // 8-bit index.
          if (i.op == OP_PREPCALLK || i.op == OP_PREPCALLENV) check(i.a + 1 < kLoadedStack);
          break;
        case OP_PREPCALL: check(i.a + 1 < kLoadedStack); break;
        // a constructor's size hint: every element or slot it announces needs an instruction
        case OP_NEWARRAY: case OP_NEWTABLE: check(i.d >= 0 && i.d <= ncode); break;
        // Testing d alone first keeps a + d from overflowing. The run may stop exactly at the
        // frame's end: a = 250 with d = 6 covers registers 250 to 255, and d = 7 fails.
        case OP_LOADNULLS: check(i.d >= 0 && i.d <= kLoadedStack && i.a + i.d <= kLoadedStack); break;
        case OP_GETOUTER: check(i.d >= 0 && size_t(i.d) < p->_outerNames.size()); break;
        case OP_NEWMEMBER: check((i.d & 0xFFFF) <= kLoadedStack); break;
        case OP_CALL: case OP_TAILCALL: check(i.d >= 1 && i.d <= kLoadedStack && i.c + i.d <= kLoadedStack); break;
        case OP_CLOSURE: {
          check(i.d >= 0 && i.d < nfun);
          const SQFunctionProto* f = _funcproto(p->_functions[size_t(i.d)]);
          // The registers from b on must have room for one value per free variable and default of
          // the nested function; d is checked first because it selects that function.
          check(i.b + SQInteger(f->_outerNames.size()) + f->_ndefaults <= kLoadedStack);
          break;
        }
        // The frame must reach three registers past a, so 252 is the highest a that passes.
        case OP_FOREACH: check(i.a + 3 < kLoadedStack); jump(pc, i.d); break;
        case OP_JMP: case OP_JZ: case OP_JNZ: case OP_JNLT: case OP_JNLE: case OP_JNGT: case OP_JNGE:
        case OP_JNEQ: case OP_JNNE: case OP_PUSHTRAP: case OP_INCJ:
          jump(pc, i.d);
          if (i.op == OP_INCJ && (i.c & 4)) check(i.b < nlit);
          break;
        case OP_JNEQK: case OP_JNNEK: case OP_JNLTK: case OP_JNLEK: case OP_JNGTK: case OP_JNGEK:
          check(i.c < nlit);
          jump(pc, i.d);
          break;
        case OP_POPTRAP: check(i.d >= 0); break;
        default: break;
      }
    }
  }

  SQVM* v_;
  SQREADFUNC f_;
  SQUserPointer up_;
};

}  // namespace

SQRESULT sq_writeclosure(HSQUIRRELVM v, SQWRITEFUNC writef, SQUserPointer up) {
  SqVal& o = v->stackAt(-1);
  if (sq_type(o) != OT_CLOSURE) return sq_throwerror(v, "the object must be a closure");
  if (!_closure(o)->_outers.empty()) return sq_throwerror(v, "a closure with free variables cannot be serialized");
  try {
    Writer w(writef, up);
    w.u16(kMagic);
    w.u32(kTag);
    w.u32(kVersion);
    w.proto(_closure(o)->proto());
  } catch (BadInput&) {
    // Bytes already passed to the callback are not taken back, so a failed write can leave a
    // partial stream behind.
    return sq_throwerror(v, "cannot serialize the closure");
  }
  return SQ_OK;
}

SQRESULT sq_readclosure(HSQUIRRELVM v, SQREADFUNC readf, SQUserPointer up) {
  try {
    Reader r(v, readf, up);
    if (r.u16() != kMagic || r.u32() != kTag || r.u32() != kVersion) return sq_throwerror(v, "invalid stream");
    SqVal p = r.proto(0);
    SQFunctionProto* fp = _funcproto(p);
    // The outermost function has no enclosing code to fill its free variables or defaults, and the
    // stream carries no values for them.
    if (!fp->_outerNames.empty() || fp->_ndefaults) return sq_throwerror(v, "invalid stream");
    // The push comes last: no closure reaches the stack until the whole tree of functions has been
    // read and verified.
    v->push(SqVal(SQClosure::create(v->_ss, fp)));
    return SQ_OK;
  } catch (BadInput&) {
    return sq_throwerror(v, "invalid stream");
  }
}
