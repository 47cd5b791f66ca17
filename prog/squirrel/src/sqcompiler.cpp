/*
 * Turns source text into bytecode as it reads, without building a syntax tree: the parsing methods
 * emit instructions while they consume tokens. An expression travels as an Exp, which says where a
 * value is or how to fetch it, and becomes code when toReg, toAnyReg, toNextReg or toExactReg
 * places it. Locals take the lowest registers and temporaries sit above them, so the order of
 * taking and releasing registers matters. The function being compiled is held in fs_, and nested
 * functions chain through its parent. A syntax error leaves as an exception, which compile turns
 * into a false result.
 */
#include "sqcompiler.h"

#include <cstdio>
#include <cstring>

#include "sqarray.h"
#include "sqclosure.h"
#include "sqlexer.h"
#include "sqstate.h"
#include "sqvm.h"

namespace sq {
namespace {

// Marks an absent register operand, such as a return without a value or a class without a base. It
// fits the 8-bit operands and lies above kMaxRegs, so it can't be mistaken for a register from
// allocReg, whose highest is 249.
constexpr int kNoReg = 0xFF;
constexpr int kMaxRegs = 250;

// Constants, names, fields and comparisons stay unplaced so that the consumer can choose the
// instruction: x < 5 kept as EK_CMPK becomes one fused jump in an if, but a stored result in an
// initializer. EK_REG may name a local's own register, so check isTemp before overwriting it.
enum ExpKind {
  EK_VOID, EK_REG, EK_INT, EK_FLOAT, EK_K, EK_NULL, EK_BOOL, EK_FIELD, EK_FIELDK, EK_ENV, EK_OUTER,
  EK_VARGV, EK_CMP, EK_CMPK, EK_CONSTOBJ
};

// An expression not yet placed: where its value is, or how to fetch it.
struct Exp {
  ExpKind k = EK_VOID;
  int r = 0;    // register (value, object, or left operand)
  int aux = 0;  // key register, constant index, outer index or right operand
  // Holds the number for EK_INT and 0 or 1 for EK_BOOL. For EK_CMP and EK_CMPK it is the opcode,
  // from OP_EQ to OP_GE.
  SQInteger i = 0;
  SQFloat f = 0;
  SqVal obj;
};

struct LocalVar {
  SqVal name;
  int reg;
  SQInteger startPc;
};

// Jumps out of the loop or to its next round are collected here until endLoop knows both targets.
// trapDepth is the number of traps open when the loop began, which breakStatement compares with
// the current depth.
struct Loop {
  vec<int> breaks;
  vec<int> continues;
  int trapDepth;
  bool isSwitch;
};

// Lives on the C++ stack of compileMain or functionExp while that function is compiled.
// protoHolder keeps the prototype referenced, and proto is the raw pointer used for access. loops
// and trapDepth are per function, so a break in a nested function can't reach a loop of the
// enclosing one.
struct FuncState {
  FuncState* parent = nullptr;
  SqVal protoHolder;
  SQFunctionProto* proto = nullptr;
  vec<LocalVar> locals;
  int freeReg = 0;
  int maxStack = 0;
  vec<Loop> loops;
  int trapDepth = 0;
  SqVal literalMap;  // table: literal -> index
  SQInteger lastLine = -1;
};

class Compiler {
 public:
  Compiler(SQVM* v, const char* src, size_t len, const char* sourceName)
      : ss_(v->_ss), lex_(src, len), sourceName_(sourceName) {}

  // Register 0 has to be 'this', because calls, new slots and deletes on plain names use the
  // number 0 directly. The hidden local is therefore added before the first token is read.
  // _nparams counts it, hence 1 although the main body declares no parameters.
  SqVal compileMain() {
    FuncState fs;
    openFunction(fs, nullptr);
    fs_->proto->_name = str("main");
    addLocal(str("this"));
    fs_->proto->_nparams = 1;
    fs_->proto->_varparams = true;
    lex_.next();
    while (lex_.token() != TK_EOF) statement();
    return closeFunction();
  }

 private:
  // ---- helpers ------------------------------------------------------------------------------
  SqVal str(const char* s) { return SqVal(SQString::create(ss_, s)); }
  SqVal str(const sq::str& s) { return SqVal(SQString::create(ss_, s.data(), SQInteger(s.size()))); }

  // Doesn't return: lex_.error throws the CompileError that compile catches. Callers depend on
  // this, for example toReg, whose EK_VOID case has no break. snprintf cuts text beyond 255
  // characters.
  [[noreturn]] void error(const char* fmt, const char* a = nullptr) {
    char buf[256];
    std::snprintf(buf, sizeof(buf), fmt, a ? a : "");
    lex_.error(buf);
  }

  void expect(int tok) {
    if (lex_.token() != tok) {
      char b[4];
      if (tok == TK_IDENTIFIER) error("expected 'IDENTIFIER'");
      error("expected '%s'", Lexer::tokenText(tok, b));
    }
    lex_.next();
  }

  bool accept(int tok) {
    if (lex_.token() != tok) return false;
    lex_.next();
    return true;
  }

  sq::str expectIdent() {
    if (lex_.token() != TK_IDENTIFIER) error("expected 'IDENTIFIER'");
    sq::str s = lex_.text();
    lex_.next();
    return s;
  }

  // Accepts four endings: a semicolon, a closing brace, the end of input, or a next token on
  // another line than the last one read. So "a = 1 b = 2" on one line is an error, while a line
  // break before b makes it two statements.
  void optionalSemicolon() {
    if (lex_.token() == ';') {
      lex_.next();
      return;
    }
    if (lex_.token() != '}' && lex_.token() != TK_EOF && lex_.line() == lex_.prevLine())
      error("end of statement expected (; or lf)");
  }

  // Makes fs the current function, so emit, literal and addLocal act on it from here on.
  // closeFunction undoes this by going back to fs.parent, so the two have to be paired.
  void openFunction(FuncState& fs, FuncState* parent) {
    fs.parent = parent;
    fs.proto = SQFunctionProto::create();
    fs.protoHolder = SqVal(fs.proto);
    fs.proto->_source = str(sourceName_);
    fs.literalMap = SqVal(SQTable::create(ss_, 0));
    fs_ = &fs;
  }

  // The RETURN is emitted even after an explicit one, so code that runs off the end, or a jump
  // patched to the end, has an instruction to land on. Locals still open, such as 'this' and the
  // parameters, get the end of the code as the end of their range.
  SqVal closeFunction() {
    emit(OP_RETURN, kNoReg, 0, 0, 0);
    SQFunctionProto* p = fs_->proto;
    p->_stacksize = fs_->maxStack;
    for (const LocalVar& l : fs_->locals)
      p->_locals.push_back({l.name, l.reg, l.startPc, SQInteger(p->_code.size())});
    SqVal out = fs_->protoHolder;
    fs_ = fs_->parent;
    return out;
  }

  SQFunctionProto* proto() { return fs_->proto; }
  int pc() const { return int(fs_->proto->_code.size()); }

  // A line entry is added when the line differs from the previous instruction's, so one entry
  // covers a run of instructions. The line is that of the last token consumed, because the
  // lookahead may already be on a later one. Operands a, b and c are cut to 8 bits; d is the wide
  // one and carries jump offsets.
  int emit(SQOpcode op, int a, int b, int c, int d) {
    SQInteger line = lex_.prevLine();
    if (line != fs_->lastLine) {
      proto()->_lines.push_back({line, SQInteger(pc())});
      fs_->lastLine = line;
    }
    proto()->_code.push_back({op, uint8_t(a), uint8_t(b), uint8_t(c), d});
    return pc() - 1;
  }

  int emitJump(SQOpcode op, int a = 0, int b = 0, int c = 0) { return emit(op, a, b, c, 0); }
  // Offsets count from the instruction after the jump: a jump at 10 to target 15 stores 4, and
  // jumpBack at 10 to target 3 stores -8. Being relative, they stay valid when a whole block of
  // code is cut and placed elsewhere.
  void patchTo(int at, int target) { proto()->_code[size_t(at)].d = target - (at + 1); }
  void patchHere(int at) { patchTo(at, pc()); }
  void jumpBack(int target) { emit(OP_JMP, 0, 0, 0, target - (pc() + 1)); }

  // Literals that the map finds equal share one index, so using a name twice adds one entry. The
  // indexes are baked into emitted instructions, so entries can't be removed or reordered later.
  int literal(const SQObject& o) {
    SQTable* map = _table(fs_->literalMap);
    SQObject idx;
    if (map->get(o, idx)) return _integer(idx);
    int n = int(proto()->_literals.size());
    proto()->_literals.push_back(SqVal(o));
    map->newSlot(o, SqVal::integer(n));
    return n;
  }
  int strLiteral(const sq::str& s) { return literal(str(s)); }

  int nlocals() const { return int(fs_->locals.size()); }
  // Registers below the local count belong to locals, those from it upward to temporaries. The
  // answer for a given register can change once addLocal or closeScope has run.
  bool isTemp(int r) const { return r >= nlocals(); }

  // maxStack is the high-water mark that closeFunction stores as the frame's _stacksize; releasing
  // registers doesn't lower it.
  int allocReg() {
    int r = fs_->freeReg++;
    if (fs_->freeReg > kMaxRegs) error("too many locals");
    if (fs_->freeReg > fs_->maxStack) fs_->maxStack = fs_->freeReg;
    return r;
  }
  // Registers form a stack: a release takes effect when r is the topmost temporary and is ignored
  // for a local or a register further down. Repeating a release with nothing allocated in between
  // does nothing, which lets binary release operands early and freeExp release them again.
  // Registers passed over here are recovered when statement resets freeReg.
  void freeReg(int r) {
    if (r >= nlocals() && r == fs_->freeReg - 1) fs_->freeReg--;
  }
  void freeExp(const Exp& e) {
    switch (e.k) {
      case EK_REG:
      case EK_VARGV: freeReg(e.r); break;
      case EK_FIELD:
      case EK_CMP:
        // The higher register must go first, because freeReg accepts just the top one. With object
        // 4 and key 5, releasing 4 first would be ignored and it would stay taken.
        if (e.aux > e.r) {
          freeReg(e.aux);
          freeReg(e.r);
        } else {
          freeReg(e.r);
          freeReg(e.aux);
        }
        break;
      case EK_FIELDK:
      case EK_CMPK: freeReg(e.r); break;
      default: break;
    }
  }

  // A comparison against a literal, placed in register t.
  void placeCompareK(const Exp& e, int t) {
    // the literal needs a register clear of both the operand and the target
    int save = fs_->freeReg;
    // With operand 6, target 4 and next free register 4, k moves from 4 to 5 and then to 7, so
    // loading the literal overwrites neither. allocReg is called for its limit check and maxStack
    // update, and the old freeReg is put back at the end.
    int k = fs_->freeReg;
    if (k <= t) k = t + 1;
    if (k <= e.r) k = e.r + 1;
    fs_->freeReg = k;
    allocReg();
    emit(OP_LOADK, k, 0, 0, e.aux);
    emit(SQOpcode(e.i), t, e.r, k, 0);
    fs_->freeReg = save;
  }

  // Binds the name to the next register without emitting code, so the caller has to see to it that
  // the value gets there. Names added in the order 'this', a, b get registers 0, 1 and 2.
  int addLocal(const SqVal& name) {
    int reg = nlocals();
    if (reg >= kMaxRegs) error("too many locals");
    fs_->locals.push_back({name, reg, SQInteger(pc())});
    if (fs_->freeReg < reg + 1) fs_->freeReg = reg + 1;
    if (fs_->freeReg > fs_->maxStack) fs_->maxStack = fs_->freeReg;
    return reg;
  }
  int addLocal(const sq::str& name) { return addLocal(str(name)); }

  // Each local that leaves gets its code range recorded, from startPc up to the current position.
  // keep has to be the nlocals() value taken when the scope began; temporaries above it are
  // released along with the locals.
  void closeScope(int keep) {
    while (nlocals() > keep) {
      LocalVar& l = fs_->locals.back();
      proto()->_locals.push_back({l.name, l.reg, l.startPc, SQInteger(pc())});
      fs_->locals.pop_back();
    }
    fs_->freeReg = keep;
  }

  // ---- placing values -----------------------------------------------------------------------
  void toReg(Exp& e, int target) {
    switch (e.k) {
      case EK_VOID: error("expression expected");
      case EK_REG:
        if (e.r != target) emit(OP_MOVE, target, e.r, 0, 0);
        break;
      case EK_INT: emit(OP_LOADINT, target, 0, 0, e.i); break;
      case EK_FLOAT: {
        // The float's 4 bytes are copied unchanged into the integer operand; a numeric conversion
        // would turn 1.5 into 1.
        int32_t bits;
        std::memcpy(&bits, &e.f, 4);
        emit(OP_LOADFLOAT, target, 0, 0, bits);
        break;
      }
      case EK_K: emit(OP_LOADK, target, 0, 0, e.aux); break;
      case EK_NULL: emit(OP_LOADNULLS, target, 0, 0, 1); break;
      case EK_BOOL: emit(OP_LOADBOOL, target, 0, 0, int(e.i)); break;
      case EK_FIELD: emit(OP_GET, target, e.r, e.aux, 0); break;
      case EK_FIELDK: emit(OP_GETK, target, e.r, 0, e.aux); break;
      case EK_ENV: emit(OP_GETENV, target, 0, 0, e.aux); break;
      case EK_OUTER: emit(OP_GETOUTER, target, 0, 0, e.aux); break;
      case EK_VARGV: emit(OP_VARGV, target, e.r, 0, 0); break;
      case EK_CMP: emit(SQOpcode(e.i), target, e.r, e.aux, 0); break;
      case EK_CMPK: placeCompareK(e, target); break;
      case EK_CONSTOBJ: emit(OP_LOADK, target, 0, 0, literal(e.obj)); break;
    }
    freeExp(e);
    e.k = EK_REG;
    e.r = target;
    e.obj.null();
  }

  // Operands are released before the result register is taken, so the result can land on top of
  // them: for a.b.c with a in register 1 and 2 free, the first lookup writes 2, and the second
  // reads and writes 2. A local comes back as its own register without a copy, so writing to the
  // result may change the local.
  int toAnyReg(Exp& e) {
    if (e.k == EK_REG) return e.r;
    freeExp(e);
    int t = allocReg();
    placeNoFree(e, t);
    e = Exp();
    e.k = EK_REG;
    e.r = t;
    return t;
  }

  // Unlike toAnyReg, this returns the topmost temporary, copying a local or a buried temporary if
  // need be. callExp relies on that to get the receiver into the register right after the
  // function.
  int toNextReg(Exp& e) {
    if (e.k == EK_REG && isTemp(e.r) && e.r == fs_->freeReg - 1) return e.r;
    freeExp(e);
    int t = allocReg();
    placeNoFree(e, t);
    e = Exp();
    e.k = EK_REG;
    e.r = t;
    return t;
  }

  // Places an expression whose operand registers were already released.
  void placeNoFree(Exp& e, int t) {
    switch (e.k) {
      case EK_FIELD: emit(OP_GET, t, e.r, e.aux, 0); break;
      case EK_FIELDK: emit(OP_GETK, t, e.r, 0, e.aux); break;
      case EK_VARGV: emit(OP_VARGV, t, e.r, 0, 0); break;
      case EK_CMP: emit(SQOpcode(e.i), t, e.r, e.aux, 0); break;
      case EK_CMPK: placeCompareK(e, t); break;
      case EK_REG:
        if (e.r != t) emit(OP_MOVE, t, e.r, 0, 0);
        break;
      default: {
        int save = fs_->freeReg;
        toReg(e, t);
        fs_->freeReg = save;
        break;
      }
    }
  }

  // Places the value in exactly register 'target' and makes it the top of the temporaries.
  void toExactReg(Exp& e, int target) {
    if (e.k == EK_REG) {
      if (e.r != target) emit(OP_MOVE, target, e.r, 0, 0);
    } else {
      placeNoFree(e, target);
    }
    // Temporaries above target are given up in one go, whatever the expression still held. target
    // need not have come from allocReg, so maxStack has to be raised here as well.
    fs_->freeReg = target + 1;
    if (fs_->freeReg > fs_->maxStack) fs_->maxStack = fs_->freeReg;
    e.k = EK_REG;
    e.r = target;
  }

  // Jumps when the expression is false; returns the jump to patch.
  int condJumpFalse(Exp& e) {
    if (e.k == EK_CMPK) {
      // Indexed by the distance from OP_EQ, so the entries must follow the opcode order EQ, NE,
      // LT, LE, GT, GE. The literal index goes into the 8-bit operand c because d is taken by the
      // jump offset, which is why binary builds an EK_CMPK just for indexes below 256.
      static const SQOpcode kFusedK[] = {OP_JNEQK, OP_JNNEK, OP_JNLTK, OP_JNLEK, OP_JNGTK, OP_JNGEK};
      freeExp(e);
      return emit(kFusedK[SQOpcode(e.i) - OP_EQ], 0, e.r, e.aux, 0);
    }
    if (e.k == EK_CMP) {
      static const SQOpcode kFused[] = {OP_JNEQ, OP_JNNE, OP_JNLT, OP_JNLE, OP_JNGT, OP_JNGE};
      SQOpcode op = SQOpcode(e.i);
      if (op >= OP_EQ && op <= OP_GE) {
        freeExp(e);
        return emit(kFused[op - OP_EQ], 0, e.r, e.aux, 0);
      }
    }
    int r = toAnyReg(e);
    freeReg(r);
    return emit(OP_JZ, r, 0, 0, 0);
  }

  // ---- statements ---------------------------------------------------------------------------
  void statement() {
    DepthGuard guard(*this);
    switch (lex_.token()) {
      case ';': lex_.next(); break;
      case TK_IF: ifStatement(); break;
      case TK_WHILE: whileStatement(); break;
      case TK_DO: doWhileStatement(); break;
      case TK_FOR: forStatement(); break;
      case TK_FOREACH: foreachStatement(); break;
      case TK_SWITCH: switchStatement(); break;
      case TK_LOCAL: localStatement(); break;
      case TK_RETURN:
      case TK_YIELD: returnStatement(); break;
      case TK_BREAK: breakStatement(true); break;
      case TK_CONTINUE: breakStatement(false); break;
      case TK_FUNCTION: functionStatement(); break;
      case TK_CLASS: classStatement(); break;
      case TK_ENUM: enumStatement(); break;
      case TK_CONST: constStatement(); break;
      case '{': {
        lex_.next();
        int keep = nlocals();
        while (lex_.token() != '}') {
          // At the end of input the token can't be '}', so expect raises the error that names the
          // missing brace.
          if (lex_.token() == TK_EOF) expect('}');
          statement();
        }
        lex_.next();
        closeScope(keep);
        break;
      }
      case TK_TRY: tryStatement(); break;
      case TK_THROW: {
        lex_.next();
        Exp e;
        expression(e);
        int r = toAnyReg(e);
        emit(OP_THROW, r, 0, 0, 0);
        optionalSemicolon();
        break;
      }
      default: {
        Exp e;
        commaExpression(e);
        discardValue(e);
        optionalSemicolon();
        break;
      }
    }
    // Temporaries left by the statement are dropped here, for example the object register of f().x
    // = v, which expression leaves allocated. Code that needs a register to survive across
    // statements has to make it a local, as switchStatement does.
    fs_->freeReg = nlocals();
  }

  // An expression statement's value is unused: lookups still run (they can fail), and a
  // trailing "x++" on a local needs no copy of the old value.
  void discardValue(Exp& e) {
    if (e.k == EK_FIELD || e.k == EK_FIELDK || e.k == EK_ENV || e.k == EK_VARGV) toAnyReg(e);
    auto& code = proto()->_code;
    size_t n = code.size();
    // For x++ with x in register 1 and the copy in 3, the code ends in MOVE 3 1 and ADDI 1 1 with
    // operand 1. Nothing reads 3, so the ADDI takes the MOVE's place and the last slot is removed.
    if (e.k == EK_REG && isTemp(e.r) && n >= 2 && code[n - 2].op == OP_MOVE && code[n - 2].a == e.r &&
        code[n - 1].op == OP_ADDI && code[n - 1].a == code[n - 2].b && code[n - 1].b == code[n - 2].b) {
      code[n - 2] = code[n - 1];
      code.pop_back();
    }
  }

  // Gives a body without braces its own scope, so a local declared as the sole statement of an if
  // or a loop ends with it.
  void scopedStatement() {
    int keep = nlocals();
    statement();
    closeScope(keep);
  }

  void ifStatement() {
    lex_.next();
    expect('(');
    Exp c;
    commaExpression(c);
    expect(')');
    int jf = condJumpFalse(c);
    fs_->freeReg = nlocals();
    scopedStatement();
    if (lex_.token() == TK_ELSE) {
      // The jump over the else part is emitted before jf is patched, so a false condition lands on
      // the else body and not on this jump.
      int je = emitJump(OP_JMP);
      patchHere(jf);
      lex_.next();
      scopedStatement();
      patchHere(je);
    } else {
      patchHere(jf);
    }
  }

  void beginLoop(bool isSwitch = false) { fs_->loops.push_back({{}, {}, fs_->trapDepth, isSwitch}); }
  void endLoop(int continueTarget, int breakTarget) {
    Loop& l = fs_->loops.back();
    for (int j : l.breaks) patchTo(j, breakTarget);
    for (int j : l.continues) patchTo(j, continueTarget);
    fs_->loops.pop_back();
  }

  // Takes the code emitted since 'start' out of the function, to be placed again later.
  vec<SQInstruction> cutCode(int start, size_t lineMark) {
    vec<SQInstruction> code(proto()->_code.begin() + start, proto()->_code.end());
    proto()->_code.resize(size_t(start));
    proto()->_lines.resize(lineMark);
    // The entry for the current line may just have been cut off, and emit would otherwise believe
    // it still exists. Since -1 matches no line, the next instruction writes a new entry.
    fs_->lastLine = -1;
    return code;
  }

  // Places a loop condition at the bottom: its final jump goes back to 'top' while it holds.
  void placeCondition(const vec<SQInstruction>& cond, int top) {
    int at = pc();
    for (const SQInstruction& i : cond) proto()->_code.push_back(i);
    SQInstruction& j = proto()->_code.back();
    switch (j.op) {
      case OP_JZ: j.op = OP_JNZ; break;
      case OP_JNZ: j.op = OP_JZ; break;
      case OP_JNLT: j.op = OP_JNGE; break;
      case OP_JNGE: j.op = OP_JNLT; break;
      case OP_JNLE: j.op = OP_JNGT; break;
      case OP_JNGT: j.op = OP_JNLE; break;
      case OP_JNEQ: j.op = OP_JNNE; break;
      case OP_JNNE: j.op = OP_JNEQ; break;
      case OP_JNLTK: j.op = OP_JNGEK; break;
      case OP_JNGEK: j.op = OP_JNLTK; break;
      case OP_JNLEK: j.op = OP_JNGTK; break;
      case OP_JNGTK: j.op = OP_JNLEK; break;
      case OP_JNEQK: j.op = OP_JNNEK; break;
      // The remaining opcode is OP_JNNEK: the conditions passed here end in a jump from
      // condJumpFalse, which emits no kind beyond this one and those listed.
      default: j.op = OP_JNEQK; break;
    }
    // The last instruction is the condition's own jump and gets a new offset. Jumps inside the
    // condition, as from a && b, moved together with their targets and keep theirs.
    patchTo(at + int(cond.size()) - 1, top);
  }

  // "for (...; x < limit; x += small)": the step and the test become one instruction at the
  // bottom; the first test, on entry, stays a plain one placed after the loop.
  bool fuseStepAndCondition(const vec<SQInstruction>& step, const vec<SQInstruction>& cond, int top, int entry) {
    // The condition must be a lone fused jump; a longer one has instructions that would need to
    // run again between the step and the test.
    if (step.empty() || cond.size() != 1) return false;
    const SQInstruction& inc = step.back();
    const SQInstruction& test = cond[0];
    if (inc.op != OP_ADDI || inc.a != inc.b || inc.d < -16 || inc.d > 15) return false;
    int kind;
    bool isK;
    switch (test.op) {
      case OP_JNLT: kind = 0; isK = false; break;
      case OP_JNLE: kind = 1; isK = false; break;
      case OP_JNGT: kind = 2; isK = false; break;
      case OP_JNGE: kind = 3; isK = false; break;
      case OP_JNLTK: kind = 0; isK = true; break;
      case OP_JNLEK: kind = 1; isK = true; break;
      case OP_JNGTK: kind = 2; isK = true; break;
      case OP_JNGEK: kind = 3; isK = true; break;
      default: return false;
    }
    // The stepped variable has to be the left operand and must not be the right one too. A loop
    // testing i < n with the step n++ goes the general way.
    if (test.b != inc.a || (!isK && test.c == inc.a)) return false;
    for (size_t k = 0; k + 1 < step.size(); k++) proto()->_code.push_back(step[k]);
    // Packs the comparison into bits 0-1, the literal flag into bit 2 and the step plus 16 into
    // bits 3-7. For i < 10 with i++ that is 0 | 4 | (17 << 3) = 140. Steps from -16 to 15 become 0
    // to 31, so with the range check above the largest value is 255 and fits the 8-bit operand.
    int c = kind | (isK ? 4 : 0) | ((inc.d + 16) << 3);
    int j = emit(OP_INCJ, inc.a, test.c, c, 0);
    patchTo(j, top);
    // When the fused test fails, this jump skips the entry test placed behind it. The entry test
    // is reached from the jump before the body, and either goes to top or falls out of the loop.
    int exitJump = emitJump(OP_JMP);
    patchTo(entry, pc());
    placeCondition(cond, top);
    patchHere(exitJump);
    return true;
  }

  // The condition is compiled where it stands in the source, then cut out and placed after the
  // body. The entry jump leads to it, so it is tested before the first round, and later rounds
  // need no extra jump at the top. continue lands on the condition.
  void whileStatement() {
    lex_.next();
    expect('(');
    int condStart = pc();
    size_t lineMark = proto()->_lines.size();
    Exp c;
    commaExpression(c);
    expect(')');
    condJumpFalse(c);
    fs_->freeReg = nlocals();
    vec<SQInstruction> cond = cutCode(condStart, lineMark);
    int entry = emitJump(OP_JMP);
    int top = pc();
    beginLoop();
    scopedStatement();
    int condPos = pc();
    patchTo(entry, condPos);
    placeCondition(cond, top);
    endLoop(condPos, pc());
  }

  void doWhileStatement() {
    lex_.next();
    int top = pc();
    beginLoop();
    scopedStatement();
    expect(TK_WHILE);
    // continue must still evaluate the condition, so its target is the start of the condition code
    // and not top. The body's scope is closed by now, so the condition can't use locals declared
    // in the body.
    int condPc = pc();
    expect('(');
    Exp c;
    commaExpression(c);
    expect(')');
    int jf = condJumpFalse(c);
    jumpBack(top);
    patchHere(jf);
    endLoop(condPc, pc());
    fs_->freeReg = nlocals();
  }

  void forStatement() {
    lex_.next();
    int keep = nlocals();
    expect('(');
    if (lex_.token() == TK_LOCAL) {
      localStatementBody();
    } else if (lex_.token() != ';') {
      Exp e;
      commaExpression(e);
    }
    fs_->freeReg = nlocals();
    expect(';');
    // condition and step are compiled here but run after the body: their code moves behind it
    int condStart = pc();
    size_t lineMark = proto()->_lines.size();
    bool hasCond = lex_.token() != ';';
    if (hasCond) {
      Exp c;
      commaExpression(c);
      condJumpFalse(c);
      fs_->freeReg = nlocals();
    }
    expect(';');
    vec<SQInstruction> cond = cutCode(condStart, lineMark);
    if (lex_.token() != ')') {
      Exp st;
      commaExpression(st);
      discardValue(st);
      fs_->freeReg = nlocals();
    }
    expect(')');
    // The first cut brought the code back to condStart, so the same start and line mark serve for
    // the step. Both pieces wait in memory while the body is compiled.
    vec<SQInstruction> step = cutCode(condStart, lineMark);
    int entry = hasCond ? emitJump(OP_JMP) : -1;
    int top = pc();
    beginLoop();
    scopedStatement();
    // continue lands on the step, so the loop variable still advances before the next test.
    int cont = pc();
    if (hasCond && fuseStepAndCondition(step, cond, top, entry)) {
      endLoop(cont, pc());
      closeScope(keep);
      return;
    }
    for (const SQInstruction& i : step) proto()->_code.push_back(i);
    if (hasCond) {
      patchTo(entry, pc());
      placeCondition(cond, top);
    } else {
      jumpBack(top);
    }
    endLoop(cont, pc());
    closeScope(keep);
  }

  void foreachStatement() {
    lex_.next();
    expect('(');
    sq::str first = expectIdent();
    sq::str keyName, valName;
    if (accept(',')) {
      keyName = first;
      valName = expectIdent();
    } else {
      valName = first;
    }
    expect(TK_IN);
    int keep = nlocals();
    int base = fs_->freeReg;
    Exp c;
    expression(c);
    expect(')');
    // OP_FOREACH is given just the first register, so four locals have to follow one another:
    // container at base, iterator at base + 1, key at base + 2 and value at base + 3. With a
    // single name the key keeps its register under a hidden name. The container is compiled before
    // these are added, so its expression can't see the loop's own names.
    toExactReg(c, base);
    addLocal(str("@container"));
    addLocal(str("@iterator"));
    emit(OP_LOADNULLS, base + 1, 0, 0, 1);
    addLocal(keyName.empty() ? sq::str("@key") : keyName);
    addLocal(valName);
    // The loop's test and its continue target in one: jumpBack and continue return to this
    // instruction, and its own offset, patched below, leaves the loop.
    int top = emitJump(OP_FOREACH, base);
    beginLoop();
    scopedStatement();
    jumpBack(top);
    patchHere(top);
    endLoop(top, pc());
    closeScope(keep);
  }

  void switchStatement() {
    lex_.next();
    expect('(');
    int keep = nlocals();
    int subject = fs_->freeReg;
    Exp c;
    commaExpression(c);
    expect(')');
    expect('{');
    toExactReg(c, subject);
    // The hidden local keeps the subject's register reserved; as a temporary it would be given up
    // after the first statement of a case body, and later tests would read something else.
    addLocal(str("@switch"));
    beginLoop(true);
    int skipCond = -1;   // jump into this case's body from the previous body (fall through)
    int nextCond = -1;   // jump to the next condition when this one fails
    while (lex_.token() == TK_CASE) {
      lex_.next();
      if (nextCond >= 0) patchHere(nextCond);
      Exp v;
      expression(v);
      expect(':');
      int r = toAnyReg(v);
      freeReg(r);
      // Cases are tested in source order at run time, and their values may be ordinary
      // expressions. With cases 1 and 2, a failed test of 1 jumps to the test of 2, while the end
      // of body 1 jumps past that test into body 2.
      nextCond = emit(OP_JNEQ, 0, subject, r, 0);
      if (skipCond >= 0) patchHere(skipCond);
      int bodyKeep = nlocals();
      while (lex_.token() != TK_CASE && lex_.token() != TK_DEFAULT && lex_.token() != '}') {
        if (lex_.token() == TK_EOF) expect('}');
        statement();
      }
      closeScope(bodyKeep);
      skipCond = emitJump(OP_JMP);
    }
    // Both pending jumps meet here: a failed last test and a last body without break go on to the
    // default body, or out of the switch if there is none. A case written after default is a
    // syntax error, because the default body runs up to the closing brace.
    if (nextCond >= 0) patchHere(nextCond);
    if (skipCond >= 0) patchHere(skipCond);
    if (accept(TK_DEFAULT)) {
      expect(':');
      int bodyKeep = nlocals();
      while (lex_.token() != '}') {
        if (lex_.token() == TK_EOF) expect('}');
        statement();
      }
      closeScope(bodyKeep);
    }
    expect('}');
    endLoop(pc(), pc());
    closeScope(keep);
  }

  void breakStatement(bool isBreak) {
    lex_.next();
    Loop* target = nullptr;
    for (size_t i = fs_->loops.size(); i-- > 0;) {
      // break stops at the innermost loop or switch, while continue passes over switches to the
      // loop around them.
      if (isBreak || !fs_->loops[i].isSwitch) {
        target = &fs_->loops[i];
        break;
      }
    }
    if (!target) error(isBreak ? "'break' has to be in a loop block" : "'continue' has to be in a loop block");
    // Traps opened since the loop began have to be popped before jumping out of their try blocks.
    // For a break in a try inside an outermost while, the depths are 1 and 0, so one trap goes.
    int traps = fs_->trapDepth - target->trapDepth;
    if (traps > 0) emit(OP_POPTRAP, 0, 0, 0, traps);
    int j = emitJump(OP_JMP);
    (isBreak ? target->breaks : target->continues).push_back(j);
    optionalSemicolon();
  }

  void returnStatement() {
    bool isYield = lex_.token() == TK_YIELD;
    lex_.next();
    if (isYield) proto()->_generator = true;
    int r = kNoReg;
    // The value has to begin on the line of the keyword. A return followed by a line break returns
    // nothing, and the next line is a statement of its own.
    if (lex_.token() != ';' && lex_.token() != '}' && lex_.token() != TK_EOF &&
        lex_.line() == lex_.prevLine()) {
      int start = pc();
      Exp e;
      commaExpression(e);
      r = toAnyReg(e);
      // 'return f(...)' in a function (not the main body) outside a try: the callee takes over
      // the frame; the RETURN stays for the paths that jump to it and for callees that cannot
      SQInstruction* last = pc() > start ? &proto()->_code.back() : nullptr;
      if (!isYield && fs_->parent && fs_->trapDepth == 0 && last && last->op == OP_CALL && last->a == r)
        last->op = OP_TAILCALL;
    }
    // The traps are popped after the value was computed, so an exception thrown by the expression
    // is still caught by the enclosing try. A yield leaves them open because the function can go
    // on from there.
    if (!isYield && fs_->trapDepth > 0) emit(OP_POPTRAP, 0, 0, 0, fs_->trapDepth);
    emit(isYield ? OP_YIELD : OP_RETURN, r, 0, 0, 0);
    optionalSemicolon();
  }

  void localStatement() {
    localStatementBody();
    optionalSemicolon();
  }

  void localStatementBody() {
    lex_.next();
    if (lex_.token() == TK_FUNCTION) {
      lex_.next();
      sq::str name = expectIdent();
      int r = fs_->freeReg;
      Exp f;
      functionExp(f, name);
      toExactReg(f, r);
      addLocal(name);
      return;
    }
    do {
      sq::str name = expectIdent();
      int r = fs_->freeReg;
      if (accept('=')) {
        Exp e;
        expression(e);
        toExactReg(e, r);
      } else {
        allocReg();
        emit(OP_LOADNULLS, r, 0, 0, 1);
      }
      // The name is added after its initializer was compiled into the register it will own. In
      // local x = x + 1 the right-hand x therefore still means an earlier x.
      addLocal(name);
    } while (accept(','));
  }

  // The target of 'function a.b.c' / 'class a.b.c': the object holding the last name (this for
  // a plain name) and that name, each loaded into a register for OP_NEWSLOT.
  void dottedSlot(bool doubleColon, sq::str& key, int& objReg, int& keyReg) {
    // For a.b.c the loop resolves a like an ordinary name, turns b into a field lookup and leaves
    // c as the key, so objReg receives a.b. A plain name skips the loop and is stored on register
    // 0, 'this'.
    Exp obj;
    obj.k = EK_REG;
    obj.r = 0;
    key = expectIdent();
    bool first = true;
    while (lex_.token() == '.' || (doubleColon && lex_.token() == TK_DOUBLE_COLON)) {
      lex_.next();
      if (first) {
        resolveName(obj, key);
        first = false;
      } else {
        int r = toAnyReg(obj);
        obj.k = EK_FIELDK;
        obj.r = r;
        obj.aux = strLiteral(key);
      }
      key = expectIdent();
    }
    objReg = toAnyReg(obj);
    keyReg = allocReg();
    emit(OP_LOADK, keyReg, 0, 0, strLiteral(key));
  }

  void functionStatement() {
    lex_.next();
    sq::str key;
    int objReg, keyReg;
    dottedSlot(true, key, objReg, keyReg);
    Exp f;
    functionExp(f, key);
    int fr = toAnyReg(f);
    emit(OP_NEWSLOT, objReg, keyReg, fr, 0);
  }

  void classStatement() {
    lex_.next();
    sq::str key;
    int objReg, keyReg;
    dottedSlot(false, key, objReg, keyReg);
    Exp c;
    classExp(c);
    int cr = toAnyReg(c);
    emit(OP_NEWSLOT, objReg, keyReg, cr, 0);
  }

  // The value must be a literal, since it is needed while parsing and no code is emitted for it. A
  // minus sign is accepted before numbers and rejected before strings and booleans.
  SqVal constValue() {
    bool neg = accept('-');
    SqVal v;
    switch (lex_.token()) {
      case TK_INTEGER: v = SqVal::integer(neg ? -lex_.intValue() : lex_.intValue()); break;
      case TK_FLOAT: v = SqVal::real(neg ? -lex_.floatValue() : lex_.floatValue()); break;
      case TK_STRING_LITERAL:
        if (neg) error("scalar expected : integer,float or string");
        v = str(lex_.text());
        break;
      case TK_TRUE:
      case TK_FALSE:
        if (neg) error("scalar expected : integer,float or string");
        v = SqVal::boolean(lex_.token() == TK_TRUE);
        break;
      default: error("scalar expected : integer,float or string");
    }
    lex_.next();
    return v;
  }

  void enumStatement() {
    lex_.next();
    sq::str name = expectIdent();
    expect('{');
    SqVal table(SQTable::create(ss_, 0));
    SQInteger next = 0;
    while (lex_.token() != '}') {
      sq::str member = expectIdent();
      SqVal v;
      if (accept('=')) {
        v = constValue();
      } else {
        v = SqVal::integer(next);
      }
      // Automatic numbering goes on from the last integer: A, B = 5, C gives 0, 5 and 6. A string,
      // float or boolean value leaves the counter as it was.
      if (sq_type(v) == OT_INTEGER) next = _integer(v) + 1;
      _table(table)->newSlot(str(member), v);
      accept(',');
    }
    lex_.next();
    // The table belongs to the shared state and is changed while parsing, so the name resolves as
    // a constant from this point of the source on, and the entry isn't undone by a later syntax
    // error.
    _table(ss_->_consts)->newSlot(str(name), table);
    optionalSemicolon();
  }

  void constStatement() {
    lex_.next();
    sq::str name = expectIdent();
    expect('=');
    SqVal v = constValue();
    _table(ss_->_consts)->newSlot(str(name), v);
    optionalSemicolon();
  }

  void tryStatement() {
    lex_.next();
    // This is the number the next local will get. The catch part starts with the same local count,
    // so addLocal(name) binds the exception's name to exactly this register. It isn't taken
    // through allocReg, hence the manual maxStack update below.
    int exReg = nlocals();
    int trap = emit(OP_PUSHTRAP, exReg, 0, 0, 0);
    fs_->trapDepth++;
    if (exReg + 1 > fs_->maxStack) fs_->maxStack = exReg + 1;
    scopedStatement();
    // The depth drops before the catch part is compiled, so a return or break in there doesn't pop
    // this trap a second time.
    fs_->trapDepth--;
    emit(OP_POPTRAP, 0, 0, 0, 1);
    int jend = emitJump(OP_JMP);
    patchHere(trap);
    expect(TK_CATCH);
    expect('(');
    sq::str name = expectIdent();
    expect(')');
    int keep = nlocals();
    addLocal(name);
    statement();
    closeScope(keep);
    patchHere(jend);
  }

  // ---- expressions --------------------------------------------------------------------------
  void commaExpression(Exp& e) {
    expression(e);
    while (lex_.token() == ',') {
      lex_.next();
      // Placing the value makes a pending lookup or comparison run although its result is dropped.
      // The value of the whole expression is that of the last part.
      int r = toAnyReg(e);
      freeReg(r);
      e = Exp();
      expression(e);
    }
  }

  static bool isAssignOp(int t) {
    return t == '=' || t == TK_NEWSLOT || t == TK_PLUSEQ || t == TK_MINUSEQ || t == TK_MULEQ ||
           t == TK_DIVEQ || t == TK_MODEQ;
  }

  static SQOpcode compoundOp(int t) {
    switch (t) {
      case TK_PLUSEQ: return OP_ADD;
      case TK_MINUSEQ: return OP_SUB;
      case TK_MULEQ: return OP_MUL;
      case TK_DIVEQ: return OP_DIV;
      default: return OP_MOD;
    }
  }

  // Assignment binds loosest and groups to the right: in a = b = 1 the recursive call handles b =
  // 1, and its result then goes into a. The left side is still an unplaced Exp when the operator
  // is seen, so it can serve as a store target without a read having been emitted.
  void expression(Exp& e) {
    DepthGuard guard(*this);
    ternary(e);
    int t = lex_.token();
    if (!isAssignOp(t)) return;
    lex_.next();
    if (e.k == EK_REG && isTemp(e.r)) error("can't assign expression");
    if (e.k != EK_REG && e.k != EK_FIELD && e.k != EK_FIELDK && e.k != EK_ENV) {
      if (e.k == EK_OUTER) error("cannot assign a free variable");
      error("can't assign expression");
    }
    if (t == TK_NEWSLOT) {
      if (e.k == EK_REG) error("can't 'create' a local slot");
      int objReg, keyReg;
      if (e.k == EK_FIELD) {
        objReg = e.r;
        keyReg = e.aux;
      } else {
        objReg = e.k == EK_ENV ? 0 : e.r;
        keyReg = allocReg();
        emit(OP_LOADK, keyReg, 0, 0, e.aux);
      }
      Exp rhs;
      expression(rhs);
      int v = toAnyReg(rhs);
      emit(OP_NEWSLOT, objReg, keyReg, v, 0);
      e = Exp();
      e.k = EK_REG;
      e.r = v;
      return;
    }
    if (t == '=') {
      Exp rhs;
      expression(rhs);
      if (e.k == EK_REG) {
        // The value is placed straight into the local's register. e remains that local, which
        // makes it the result of the assignment.
        toReg(rhs, e.r);
        return;
      }
      int v = toAnyReg(rhs);
      storeTo(e, v);
      e = Exp();
      e.k = EK_REG;
      e.r = v;
      return;
    }
    SQOpcode op = compoundOp(t);
    if (e.k == EK_REG) {
      Exp rhs;
      expression(rhs);
      int v = toAnyReg(rhs);
      emit(op, e.r, e.r, v, 0);
      freeReg(v);
      return;
    }
    // The object and key registers stay allocated through the load, the right side and the store,
    // so a[f()] += 2 calls f once and uses the same key for reading and writing. cur ends up as
    // the expression's value.
    int cur = allocReg();
    Exp target = e;
    Exp load = e;
    placeNoFree(load, cur);
    Exp rhs;
    expression(rhs);
    int v = toAnyReg(rhs);
    emit(op, cur, cur, v, 0);
    freeReg(v);
    storeTo(target, cur);
    e = Exp();
    e.k = EK_REG;
    e.r = cur;
  }

  void storeTo(const Exp& target, int v) {
    switch (target.k) {
      case EK_FIELD: emit(OP_SET, target.r, target.aux, v, 0); break;
      case EK_FIELDK: emit(OP_SETK, target.r, 0, v, target.aux); break;
      case EK_ENV: emit(OP_SETENV, 0, 0, v, target.aux); break;
      case EK_REG: emit(OP_MOVE, target.r, v, 0, 0); break;
      default: error("can't assign expression");
    }
  }

  void ternary(Exp& e) {
    binary(e, 0);
    if (lex_.token() != '?') return;
    lex_.next();
    int jf = condJumpFalse(e);
    // Both arms end in register t, so the code behind them need not know which one ran. toExactReg
    // leaves t on top after the first arm, giving the second arm the same register state to start
    // from.
    int t = allocReg();
    Exp a;
    expression(a);
    toExactReg(a, t);
    int je = emitJump(OP_JMP);
    expect(':');
    patchHere(jf);
    Exp b;
    expression(b);
    toExactReg(b, t);
    patchHere(je);
    e = Exp();
    e.k = EK_REG;
    e.r = t;
  }

  struct BinOp {
    int prec;
    SQOpcode op;
  };

  static bool binOp(int tok, BinOp& out) {
    switch (tok) {
      // A higher number binds tighter. For || and && the opcode is the jump that skips the right
      // side: OP_JNZ when the left is already true, OP_JZ when it is already false.
      case TK_OR: out = {1, OP_JNZ}; return true;
      case TK_AND: out = {2, OP_JZ}; return true;
      case '|': out = {3, OP_BOR}; return true;
      case '^': out = {4, OP_BXOR}; return true;
      case '&': out = {5, OP_BAND}; return true;
      case TK_EQ: out = {6, OP_EQ}; return true;
      case TK_NE: out = {6, OP_NE}; return true;
      case TK_3WAYSCMP: out = {6, OP_CMP3}; return true;
      case '<': out = {7, OP_LT}; return true;
      case TK_LE: out = {7, OP_LE}; return true;
      case '>': out = {7, OP_GT}; return true;
      case TK_GE: out = {7, OP_GE}; return true;
      case TK_IN: out = {7, OP_IN}; return true;
      case TK_INSTANCEOF: out = {7, OP_INSTANCEOF}; return true;
      case TK_SHIFTL: out = {8, OP_SHL}; return true;
      case TK_SHIFTR: out = {8, OP_SHR}; return true;
      case TK_USHIFTR: out = {8, OP_USHR}; return true;
      case '+': out = {9, OP_ADD}; return true;
      case '-': out = {9, OP_SUB}; return true;
      case '*': out = {10, OP_MUL}; return true;
      case '/': out = {10, OP_DIV}; return true;
      case '%': out = {10, OP_MOD}; return true;
      default: return false;
    }
  }

  // Takes operators that bind tighter than limit and parses their right side with their own
  // precedence as the new limit. In 1 - 2 - 3 the inner call stops at the second minus, since 9 >
  // 9 is false, which gives (1 - 2) - 3. In 1 + 2 * 3 it goes on, since 10 > 9, and the product
  // becomes the right operand.
  void binary(Exp& e, int limit) {
    unary(e);
    BinOp bo;
    while (binOp(lex_.token(), bo) && bo.prec > limit) {
      lex_.next();
      if (bo.op == OP_JZ || bo.op == OP_JNZ) {
        // The left value stays in t if the jump is taken and is overwritten by the right one if
        // not. The result of a && b is thus one of the operands, not a converted boolean.
        int t = allocRegFor(e);
        int j = emit(bo.op, t, 0, 0, 0);
        Exp rhs;
        binary(rhs, bo.prec);
        toExactReg(rhs, t);
        patchHere(j);
        e = Exp();
        e.k = EK_REG;
        e.r = t;
        continue;
      }
      int l = toAnyReg(e);
      Exp rhs;
      binary(rhs, bo.prec);
      // A small literal on the right goes into the instruction, so x - 3 becomes ADDI with -3 and
      // c set to 1. The bounds keep the negated value within 32 bits. If l is a local, allocReg
      // supplies another register and the local keeps its value.
      if ((bo.op == OP_ADD || bo.op == OP_SUB) && rhs.k == EK_INT && rhs.i > -0x40000000 && rhs.i < 0x40000000) {
        freeReg(l);
        int t = allocReg();
        // c remembers a subtraction so the slow path keeps the operator's meaning
        emit(OP_ADDI, t, l, bo.op == OP_SUB ? 1 : 0, int32_t(bo.op == OP_ADD ? rhs.i : -rhs.i));
        e = Exp();
        e.k = EK_REG;
        e.r = t;
        continue;
      }
      // Applies to a literal on the right side, including a named constant that resolves to one.
      // With index 256 or above the code falls through to the general path, which loads the
      // literal into a register.
      if (bo.op >= OP_EQ && bo.op <= OP_GE && (rhs.k == EK_INT || rhs.k == EK_FLOAT || rhs.k == EK_K)) {
        SqVal lit = rhs.k == EK_INT ? SqVal::integer(rhs.i) : rhs.k == EK_FLOAT ? SqVal::real(rhs.f) : proto()->_literals[size_t(rhs.aux)];
        int idx = literal(lit);
        if (idx < 256) {
          freeReg(l);
          e = Exp();
          e.k = EK_CMPK;
          e.r = l;
          e.aux = idx;
          e.i = bo.op;
          continue;
        }
      }
      int r = toAnyReg(rhs);
      if (r > l) {
        freeReg(r);
        freeReg(l);
      } else {
        freeReg(l);
        freeReg(r);
      }
      // The operand registers are already released but still named in e, so the comparison has to
      // be placed or turned into a jump before something else takes those registers.
      e = Exp();
      if (bo.op >= OP_EQ && bo.op <= OP_GE) {
        e.k = EK_CMP;
        e.r = l;
        e.aux = r;
        e.i = bo.op;
        continue;
      }
      int t = allocReg();
      if (bo.op == OP_IN)
        emit(OP_IN, t, l, r, 0);
      else
        emit(bo.op, t, l, r, 0);
      e.k = EK_REG;
      e.r = t;
    }
  }

  // A fresh temporary holding the value of e (for short-circuit results).
  int allocRegFor(Exp& e) {
    // The right side will be written over the returned register, so a local must be copied first;
    // otherwise a && b would assign b to a. A value already on top of the temporaries is used as
    // it is.
    if (e.k == EK_REG && isTemp(e.r) && e.r == fs_->freeReg - 1) return e.r;
    int r = toAnyReg(e);
    if (isTemp(r) && r == fs_->freeReg - 1) return r;
    int t = allocReg();
    emit(OP_MOVE, t, r, 0, 0);
    return t;
  }

  void unaryOperand(Exp& e, SQOpcode op) {
    lex_.next();
    unary(e);
    // Negated numbers are folded, so -5 stays a literal and can still be used in ADDI or a literal
    // comparison. Going through unsigned arithmetic makes negation of the smallest integer wrap
    // instead of overflowing.
    if (op == OP_UNM && e.k == EK_INT) {
      e.i = SQInteger(0u - uint32_t(e.i));
      return;
    }
    if (op == OP_UNM && e.k == EK_FLOAT) {
      e.f = -e.f;
      return;
    }
    int r = toAnyReg(e);
    freeReg(r);
    int t = allocReg();
    emit(op, t, r, 0, 0);
    e = Exp();
    e.k = EK_REG;
    e.r = t;
  }

  void incDec(Exp& e, int delta, bool prefix) {
    if (e.k == EK_REG) {
      if (isTemp(e.r)) error("can't assign expression");
      if (prefix) {
        emit(OP_ADDI, e.r, e.r, 0, delta);
        return;
      }
      // The old value is copied out before the local changes: y = x++ gives MOVE t x, ADDI x x 1,
      // MOVE y t. When the result is unused, discardValue removes the copy again.
      int t = allocReg();
      emit(OP_MOVE, t, e.r, 0, 0);
      emit(OP_ADDI, e.r, e.r, 0, delta);
      e.r = t;
      return;
    }
    if (e.k != EK_FIELD && e.k != EK_FIELDK && e.k != EK_ENV) error("can't assign expression");
    Exp target = e;
    int cur = allocReg();
    Exp load = e;
    placeNoFree(load, cur);
    if (prefix) {
      emit(OP_ADDI, cur, cur, 0, delta);
      storeTo(target, cur);
    } else {
      // The new value needs a register of its own here, because cur must keep the old one as the
      // expression's result.
      int n = allocReg();
      emit(OP_ADDI, n, cur, 0, delta);
      storeTo(target, n);
      freeReg(n);
    }
    e = Exp();
    e.k = EK_REG;
    e.r = cur;
  }

  void unary(Exp& e) {
    DepthGuard guard(*this);
    switch (lex_.token()) {
      case '-': unaryOperand(e, OP_UNM); return;
      case '!': unaryOperand(e, OP_NOT); return;
      case '~': unaryOperand(e, OP_BNOT); return;
      case TK_TYPEOF: unaryOperand(e, OP_TYPEOF); return;
      case TK_CLONE: unaryOperand(e, OP_CLONE); return;
      case TK_RESUME: unaryOperand(e, OP_RESUME); return;
      case TK_PLUSPLUS:
      case TK_MINUSMINUS: {
        int d = lex_.token() == TK_PLUSPLUS ? 1 : -1;
        lex_.next();
        unary(e);
        incDec(e, d, true);
        return;
      }
      case TK_DELETE: {
        lex_.next();
        unary(e);
        if (e.k != EK_FIELD && e.k != EK_FIELDK && e.k != EK_ENV) error("can't delete an expression");
        // A bare name is deleted from 'this'. e still describes the place and not its value, so no
        // lookup is emitted before the delete.
        int objReg = e.k == EK_ENV ? 0 : e.r;
        int keyReg;
        if (e.k == EK_FIELD) {
          keyReg = e.aux;
        } else {
          keyReg = allocReg();
          emit(OP_LOADK, keyReg, 0, 0, e.aux);
        }
        int t = allocReg();
        emit(OP_DELETE, t, objReg, keyReg, 0);
        e = Exp();
        e.k = EK_REG;
        e.r = t;
        return;
      }
      default: postfix(e); return;
    }
  }

  void postfix(Exp& e) {
    primary(e);
    for (;;) {
      switch (lex_.token()) {
        case '.': {
          lex_.next();
          sq::str key;
          if (lex_.token() == TK_CONSTRUCTOR) {
            key = "constructor";
            lex_.next();
          } else {
            key = expectIdent();
          }
          // A member of a constant table, such as an enum, is looked up while compiling and
          // replaced by its value, so no field access remains in the code. A name missing from the
          // table is a compile error.
          if (e.k == EK_CONSTOBJ && sq_type(e.obj) == OT_TABLE) {
            SQObject v;
            if (!_table(e.obj)->get(str(key), v)) error("invalid constant [%s]", key.c_str());
            setConstant(e, SqVal(v));
            break;
          }
          int r = toAnyReg(e);
          e = Exp();
          e.k = EK_FIELDK;
          e.r = r;
          e.aux = strLiteral(key);
          break;
        }
        case '[': {
          lex_.next();
          int r = toAnyReg(e);
          Exp k;
          commaExpression(k);
          expect(']');
          int kr = toAnyReg(k);
          e = Exp();
          e.k = EK_FIELD;
          e.r = r;
          e.aux = kr;
          break;
        }
        case '(': callExp(e); break;
        case TK_PLUSPLUS:
        case TK_MINUSMINUS: {
          // A ++ or -- on a new line isn't taken as a postfix operator, so it can begin the next
          // statement.
          if (lex_.line() != lex_.prevLine()) return;
          int d = lex_.token() == TK_PLUSPLUS ? 1 : -1;
          lex_.next();
          incDec(e, d, false);
          return;
        }
        default: return;
      }
    }
  }

  // Lays the call out in consecutive registers from base on: 'this' first, then the arguments. n
  // starts at 1 to count 'this', so f(1, 2) passes 3. A member call takes the object as receiver
  // through PREPCALL, while a function from a local or a computed value gets the caller's register
  // 0.
  void callExp(Exp& e) {
    lex_.next();
    int fnReg, base;
    if (e.k == EK_FIELD || e.k == EK_FIELDK) {
      Exp f = e;
      freeExp(f);
      fnReg = allocReg();
      base = allocReg();
      if (e.k == EK_FIELDK)
        emit(OP_PREPCALLK, fnReg, e.r, 0, e.aux);
      else
        emit(OP_PREPCALL, fnReg, e.r, e.aux, 0);
    } else if (e.k == EK_ENV) {
      // a free function name: lookup and 'this' in one instruction
      fnReg = allocReg();
      base = allocReg();
      emit(OP_PREPCALLENV, fnReg, 0, 0, e.aux);
    } else if (e.k == EK_REG && !isTemp(e.r)) {
      fnReg = e.r;
      base = allocReg();
      emit(OP_MOVE, base, 0, 0, 0);
    } else {
      fnReg = toNextReg(e);
      base = allocReg();
      emit(OP_MOVE, base, 0, 0, 0);
    }
    int n = 1;
    while (lex_.token() != ')') {
      Exp a;
      expression(a);
      toExactReg(a, base + n);
      n++;
      if (lex_.token() == ',') {
        lex_.next();
      } else if (lex_.token() != ')') {
        expect(')');
      }
    }
    lex_.next();
    // The result replaces a temporary function register. If the function came from a local, it
    // goes to base, so that calling f doesn't overwrite f.
    int dst = isTemp(fnReg) ? fnReg : base;
    emit(OP_CALL, dst, fnReg, base, n);
    fs_->freeReg = dst + 1;
    e = Exp();
    e.k = EK_REG;
    e.r = dst;
  }

  void setConstant(Exp& e, const SqVal& v) {
    e = Exp();
    switch (sq_type(v)) {
      case OT_INTEGER: e.k = EK_INT; e.i = _integer(v); break;
      case OT_FLOAT: e.k = EK_FLOAT; e.f = _float(v); break;
      case OT_BOOL: e.k = EK_BOOL; e.i = _integer(v); break;
      case OT_NULL: e.k = EK_NULL; break;
      case OT_STRING: e.k = EK_K; e.aux = literal(v); break;
      default: e.k = EK_CONSTOBJ; e.obj = v; break;
    }
  }

  // The order decides shadowing: locals from the innermost outward, then the declared free
  // variables, then constants, and last a lookup at run time. Locals of an enclosing function
  // aren't searched, so a function has to list them after its parameters to use them. Names are
  // compared by pointer, which relies on equal text giving the same string object.
  void resolveName(Exp& e, const sq::str& name) {
    SqVal key = str(name);
    for (size_t i = fs_->locals.size(); i-- > 0;) {
      if (_string(fs_->locals[i].name) == _string(key)) {
        e = Exp();
        e.k = EK_REG;
        e.r = fs_->locals[i].reg;
        return;
      }
    }
    auto& outers = proto()->_outerNames;
    for (size_t i = 0; i < outers.size(); i++) {
      if (_string(outers[i]) == _string(key)) {
        e = Exp();
        e.k = EK_OUTER;
        e.aux = int(i);
        return;
      }
    }
    SQObject cv;
    if (_table(ss_->_consts)->get(key, cv)) {
      setConstant(e, SqVal(cv));
      return;
    }
    e = Exp();
    e.k = EK_ENV;
    e.aux = literal(key);
  }

  // vargc, parent: a keyword whose value one instruction puts in a new register
  void registerOf(SQOpcode op, Exp& e) {
    lex_.next();
    int t = allocReg();
    emit(op, t, 0, 0, 0);
    e.k = EK_REG;
    e.r = t;
  }

  void primary(Exp& e) {
    e = Exp();
    switch (lex_.token()) {
      case TK_IDENTIFIER: {
        sq::str name = lex_.text();
        lex_.next();
        resolveName(e, name);
        return;
      }
      case TK_THIS: lex_.next(); e.k = EK_REG; e.r = 0; return;
      case TK_NULL: lex_.next(); e.k = EK_NULL; return;
      case TK_TRUE: lex_.next(); e.k = EK_BOOL; e.i = 1; return;
      case TK_FALSE: lex_.next(); e.k = EK_BOOL; e.i = 0; return;
      case TK_INTEGER: e.k = EK_INT; e.i = lex_.intValue(); lex_.next(); return;
      case TK_FLOAT: e.k = EK_FLOAT; e.f = lex_.floatValue(); lex_.next(); return;
      case TK_STRING_LITERAL: e.k = EK_K; e.aux = strLiteral(lex_.text()); lex_.next(); return;
      case TK_LINE: e.k = EK_INT; e.i = lex_.line(); lex_.next(); return;
      case TK_FILE: e.k = EK_K; e.aux = strLiteral(sourceName_); lex_.next(); return;
      case TK_VARGC: registerOf(OP_VARGC, e); return;
      case TK_VARGV: {
        lex_.next();
        expect('[');
        Exp i;
        commaExpression(i);
        expect(']');
        e.k = EK_VARGV;
        e.r = toAnyReg(i);
        return;
      }
      case TK_PARENT: registerOf(OP_PARENT, e); return;
      case TK_DOUBLE_COLON: {
        lex_.next();
        int t = allocReg();
        emit(OP_LOADROOT, t, 0, 0, 0);
        sq::str key = expectIdent();
        e.k = EK_FIELDK;
        e.r = t;
        e.aux = strLiteral(key);
        return;
      }
      case '(': {
        lex_.next();
        commaExpression(e);
        expect(')');
        return;
      }
      case '[': {
        lex_.next();
        int t = allocReg();
        int at = emit(OP_NEWARRAY, t, 0, 0, 0);
        int n = 0;
        while (lex_.token() != ']') {
          Exp v;
          expression(v);
          int r = toAnyReg(v);
          emit(OP_APPEND, t, r, 0, 0);
          // Elements are appended one by one and their registers released at once, so a long array
          // literal needs no more registers than a short one. The element count is known at the
          // end and written back into the NEWARRAY instruction.
          fs_->freeReg = t + 1;
          n++;
          if (!accept(',') && lex_.token() != ']') expect(']');
        }
        lex_.next();
        proto()->_code[size_t(at)].d = n;
        e.k = EK_REG;
        e.r = t;
        return;
      }
      case '{': {
        lex_.next();
        int t = allocReg();
        int at = emit(OP_NEWTABLE, t, 0, 0, 0);
        int n = tableBody(t, '}');
        proto()->_code[size_t(at)].d = n;
        e.k = EK_REG;
        e.r = t;
        return;
      }
      case TK_FUNCTION: {
        lex_.next();
        functionExp(e, "");
        return;
      }
      case TK_CLASS: {
        lex_.next();
        classExp(e);
        return;
      }
      case TK_DELEGATE: {
        lex_.next();
        Exp parent;
        expression(parent);
        int p = toAnyReg(parent);
        expect(':');
        Exp t;
        expression(t);
        int tr = toAnyReg(t);
        if (tr > p) { freeReg(tr); freeReg(p); } else { freeReg(p); freeReg(tr); }
        int d = allocReg();
        emit(OP_DELEGATE, d, p, tr, 0);
        e.k = EK_REG;
        e.r = d;
        return;
      }
      case '-': case '!': case '~': case TK_TYPEOF: case TK_CLONE: case TK_RESUME: case TK_DELETE:
      case TK_PLUSPLUS: case TK_MINUSMINUS:
        unary(e);
        return;
      default: error("expression expected");
    }
  }

  // Table constructor slots: key = value, [expr] = value, "key" : value, function name() {}.
  int tableBody(int t, int terminator) {
    int n = 0;
    while (lex_.token() != terminator) {
      if (lex_.token() == TK_EOF) expect(terminator);
      // The key register is taken before the value is compiled, so a computed key runs before its
      // value. The reset to t + 1 after each slot keeps register use independent of the number of
      // slots.
      int k = allocReg();
      Exp v;
      if (lex_.token() == TK_FUNCTION) {
        lex_.next();
        sq::str name = expectIdent();
        emit(OP_LOADK, k, 0, 0, strLiteral(name));
        functionExp(v, name);
      } else if (lex_.token() == '[') {
        lex_.next();
        Exp ke;
        commaExpression(ke);
        expect(']');
        toExactReg(ke, k);
        expect('=');
        expression(v);
      } else if (lex_.token() == TK_STRING_LITERAL) {
        emit(OP_LOADK, k, 0, 0, strLiteral(lex_.text()));
        lex_.next();
        if (!accept(':')) expect('=');
        expression(v);
      } else {
        sq::str name = expectIdent();
        emit(OP_LOADK, k, 0, 0, strLiteral(name));
        expect('=');
        expression(v);
      }
      int vr = toAnyReg(v);
      emit(OP_NEWSLOT, t, k, vr, 0);
      fs_->freeReg = t + 1;
      n++;
      accept(',');
    }
    lex_.next();
    return n;
  }

  void classExp(Exp& e) {
    DepthGuard guard(*this);
    int baseReg = kNoReg;
    int t = allocReg();
    if (accept(TK_EXTENDS)) {
      Exp b;
      expression(b);
      baseReg = toAnyReg(b);
    }
    int attrReg = kNoReg;
    if (accept(TK_ATTR_OPEN)) {
      attrReg = allocReg();
      emit(OP_NEWTABLE, attrReg, 0, 0, 0);
      tableBody(attrReg, TK_ATTR_CLOSE);
    }
    expect('{');
    // The class is created before its body is read, because the NEWMEMBER instructions below add
    // to the object in t. After this the base and attribute registers are no longer needed and are
    // released together.
    emit(OP_CLASS, t, baseReg, attrReg, 0);
    fs_->freeReg = t + 1;
    while (lex_.token() != '}') {
      if (lex_.token() == TK_EOF) expect('}');
      int a = kNoReg;
      if (accept(TK_ATTR_OPEN)) {
        a = allocReg();
        emit(OP_NEWTABLE, a, 0, 0, 0);
        tableBody(a, TK_ATTR_CLOSE);
      }
      bool isStatic = accept(TK_STATIC);
      int k = allocReg();
      Exp v;
      if (lex_.token() == TK_FUNCTION) {
        lex_.next();
        sq::str name = expectIdent();
        emit(OP_LOADK, k, 0, 0, strLiteral(name));
        functionExp(v, name);
      } else if (lex_.token() == TK_CONSTRUCTOR) {
        lex_.next();
        emit(OP_LOADK, k, 0, 0, strLiteral("constructor"));
        functionExp(v, "constructor");
      } else if (lex_.token() == '[') {
        lex_.next();
        Exp ke;
        commaExpression(ke);
        expect(']');
        toExactReg(ke, k);
        expect('=');
        expression(v);
      } else {
        sq::str name = expectIdent();
        emit(OP_LOADK, k, 0, 0, strLiteral(name));
        expect('=');
        expression(v);
      }
      int vr = toAnyReg(v);
      // The attribute register is stored plus one, so that 0 means no attributes, and bit 16 marks
      // a static member. A static member with attributes in register 4 gives 0x10005.
      int flags = (a == kNoReg ? 0 : a + 1) | (isStatic ? 0x10000 : 0);
      emit(OP_NEWMEMBER, t, k, vr, flags);
      fs_->freeReg = t + 1;
      if (!accept(';')) accept(',');
    }
    lex_.next();
    fs_->freeReg = t + 1;
    e = Exp();
    e.k = EK_REG;
    e.r = t;
  }

  void functionExp(Exp& e, const sq::str& name) {
    DepthGuard guard(*this);
    expect('(');
    FuncState fs;
    FuncState* outer = fs_;
    openFunction(fs, outer);
    fs.proto->_name = str(name.empty() ? sq::str("unknown") : name);
    addLocal(str("this"));
    // parameters belong to the new function; default values are expressions of the enclosing
    // one, evaluated when the closure is made into consecutive registers, the free variables after
    int first = outer->freeReg;
    int nparams = 1, ndefaults = 0;
    while (lex_.token() != ')') {
      if (lex_.token() == TK_VARPARAMS) {
        lex_.next();
        fs.proto->_varparams = true;
        if (lex_.token() != ')') expect(')');
        break;
      }
      sq::str pname = expectIdent();
      addLocal(pname);
      nparams++;
      if (accept('=')) {
        // The default value is compiled into the enclosing function, so fs_ switches over for this
        // expression and back. It therefore sees the enclosing function's locals, not the
        // parameters declared before it.
        fs_ = outer;
        Exp d;
        expression(d);
        toExactReg(d, first + ndefaults++);
        fs_ = &fs;
      } else if (ndefaults) {
        // Once a parameter has a default, those after it need one too, so the defaults belong to
        // the last ndefaults parameters.
        error("expected '='");
      }
      if (lex_.token() == ',') {
        lex_.next();
      } else if (lex_.token() != ')') {
        expect(')');
      }
    }
    lex_.next();
    fs.proto->_nparams = nparams;
    fs.proto->_ndefaults = ndefaults;
    vec<sq::str> outerNames;
    if (accept(':')) {
      expect('(');
      while (lex_.token() != ')') {
        sq::str n = expectIdent();
        outerNames.push_back(n);
        // Registered before the body is compiled, so resolveName finds the name there as EK_OUTER.
        // The value is resolved further down, in the enclosing function, after closeFunction has
        // made that one current again.
        fs.proto->_outerNames.push_back(str(n));
        if (!accept(',') && lex_.token() != ')') expect(')');
      }
      lex_.next();
    }
    if (lex_.token() == '{') {
      lex_.next();
      while (lex_.token() != '}') {
        if (lex_.token() == TK_EOF) expect('}');
        statement();
      }
      lex_.next();
    } else {
      error("expected '{'");
    }
    SqVal p = closeFunction();
    int idx = int(proto()->_functions.size());
    proto()->_functions.push_back(p);
    int reg = first + ndefaults;
    for (const sq::str& n : outerNames) {
      Exp o;
      resolveName(o, n);
      toExactReg(o, reg++);
    }
    // OP_CLOSURE gets just the start of the block, so defaults and free variables must lie there
    // without a gap. With first = 5, two defaults and one free variable they occupy 5, 6 and 7.
    // Resetting freeReg makes t equal first, so the closure replaces the first of them and the
    // others are released.
    fs_->freeReg = first;
    int t = allocReg();
    emit(OP_CLOSURE, t, first, 0, idx);
    e = Exp();
    e.k = EK_REG;
    e.r = t;
  }

  // Bounds the parser's recursion on deeply nested input.
  struct DepthGuard {
    // statement, expression, unary, classExp and functionExp share this counter, so one source
    // level can cost more than one unit: a pair of parentheses adds two, through expression and
    // unary. Further recursive methods need a guard of their own unless they pass through one of
    // these.
    explicit DepthGuard(Compiler& c) : c_(c) {
      if (++c_.depth_ > 160) c_.error("script too deeply nested");
    }
    ~DepthGuard() { c_.depth_--; }
    Compiler& c_;
  };

  int depth_ = 0;
  SQSharedState* ss_;
  Lexer lex_;
  const char* sourceName_;
  FuncState* fs_ = nullptr;
};

}  // namespace

// outProto is assigned on success and left alone on a syntax error. A null sourceName is replaced
// by "unnamed" for the prototype and for the error handler.
bool compile(SQVM* v, const char* src, size_t len, const char* sourceName, bool raiseError, SqVal& outProto) {
  try {
    Compiler c(v, src, len, sourceName ? sourceName : "unnamed");
    outProto = c.compileMain();
    return true;
  } catch (const CompileError& e) {
    // raiseError controls just the call of the handler; the message is stored in _lasterror either
    // way. The handler runs first, so it doesn't find this message there yet.
    if (raiseError && v->_ss->_compilererrorhandler)
      v->_ss->_compilererrorhandler(v, e.message.c_str(), sourceName ? sourceName : "unnamed", e.line, e.column);
    v->_lasterror = SqVal(SQString::create(v->_ss, e.message.data(), SQInteger(e.message.size())));
    return false;
  }
}

}  // namespace sq
