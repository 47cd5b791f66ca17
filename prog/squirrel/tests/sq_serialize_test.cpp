// Compiled closures round-trip through sq_writeclosure/sq_readclosure; damaged streams either
// fail to load or load code that stays inside its frame when run.
#include <climits>
#include <cstring>
#include <string>

#include "sq_test_vm.h"
#include "sqvm.h"

namespace {
SQInteger writeToString(SQUserPointer up, SQUserPointer buf, SQInteger size) {
  static_cast<std::string*>(up)->append(static_cast<const char*>(buf), size_t(size));
  return size;
}
struct Source {
  const std::string* data;
  size_t pos;
};
// Near the end it returns fewer bytes than asked: with 10 bytes and pos at 8, a request for 4
// gives 2. After that it returns 0, which is how a cut stream shows itself to the loader.
SQInteger readFromString(SQUserPointer up, SQUserPointer buf, SQInteger size) {
  auto* s = static_cast<Source*>(up);
  size_t n = s->data->size() - s->pos;
  if (size_t(size) < n) n = size_t(size);
  memcpy(buf, s->data->data() + s->pos, n);
  s->pos += n;
  return SQInteger(n);
}

// Loops, a class, a generator and a try block put nested functions and many kinds of instruction
// into the stream.
const char* kScript =
    "local t = { n = 4 }; local s = 0; for (local i = 0; i < t.n; i++) s += i * i;"
    "class K { v = 3; function get(a) { return v + a; } }"
    "function g() { yield 5; } foreach (x in g()) s += x;"
    "try { throw 1; } catch (e) { s += 10; } return s + K().get(1) + vargc;";
}  // namespace

TEST_F(SqVmTest, ClosuresRoundTrip) {
  ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, kScript, SQInteger(strlen(kScript)), "rt", SQTrue)));
  std::string bytes;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_writeclosure(v, writeToString, &bytes)));
  // The original closure is dropped, so the call below can only run the one read back.
  sq_pop(v, 1);
  Source src{&bytes, 0};
  ASSERT_TRUE(SQ_SUCCEEDED(sq_readclosure(v, readFromString, &src)));
  sq_pushroottable(v);
  // An extra argument after `this`, which makes vargc 1 in the script.
  sq_pushinteger(v, 0);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 2, SQTrue, SQTrue)));
  SQInteger r = 0;
  sq_getinteger(v, -1, &r);
  // 14 is 0 + 1 + 4 + 9 from the loop, 5 the yielded value, 10 from the catch, 4 is K().get(1) as
  // 3 + 1, and 1 is vargc.
  EXPECT_EQ(r, 14 + 5 + 10 + 4 + 1);
  sq_pop(v, 2);
  EXPECT_EQ(sq_gettop(v), 0);
}

TEST_F(SqVmTest, DamagedStreamsNeverEscapeTheirFrame) {
  ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, kScript, SQInteger(strlen(kScript)), "rt", SQTrue)));
  std::string bytes;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_writeclosure(v, writeToString, &bytes)));
  sq_pop(v, 1);
  // A damaged jump can make an endless loop, so each run needs a bound.
  sq_setinstructionlimit(v, 5000);
  int rejected = 0;
  for (size_t i = 0; i < bytes.size(); i++) {
    for (int delta : {1, 0x80, 0xFF}) {
      std::string bad = bytes;
      // Modulo 256 these deltas add one, flip the top bit and subtract one, so the byte differs
      // from the original each time.
      bad[i] = char(bad[i] + delta);
      Source src{&bad, 0};
      if (SQ_FAILED(sq_readclosure(v, readFromString, &src))) {
        rejected++;
        // A refused load leaves nothing on the stack, so there is nothing to pop; the final
        // sq_gettop check depends on that.
        continue;
      }
      sq_pushroottable(v);
      // The result is ignored because a script error is a fine outcome here. What matters is that
      // the run returns.
      sq_call(v, 1, SQFalse, SQFalse);
      sq_pop(v, 1);
    }
    // Each proper prefix, the empty one included, must be refused.
    std::string cut = bytes.substr(0, i);
    Source src{&cut, 0};
    EXPECT_TRUE(SQ_FAILED(sq_readclosure(v, readFromString, &src)));
  }
  EXPECT_GT(rejected, 0);
  EXPECT_EQ(sq_gettop(v), 0);
}

namespace {
// One instruction of compiled code given a damaged last operand.
struct Damage {
  const char* what;
  const char* script;
  SQOpcode op;
  int32_t d;  // INT_MAX: the jump lands just past the last instruction
};
// Each script has to contain its opcode, or the ASSERT in the test stops the loop. INT32_MIN has
// the bit pattern of 2^31 when read as unsigned.
const Damage kDamages[] = {
    {"array size 2^31", "local a = [1, 2, 3]; return a.len();", OP_NEWARRAY, INT32_MIN},
    {"array size -1", "local a = [1, 2, 3]; return a.len();", OP_NEWARRAY, -1},
    {"array size past the code", "local a = [1, 2, 3]; return a.len();", OP_NEWARRAY, 1 << 30},
    {"table size 2^30", "local t = { a = 1 }; return t.a;", OP_NEWTABLE, 1 << 30},
    {"table size 2^31", "local t = { a = 1 }; return t.a;", OP_NEWTABLE, INT32_MIN},
    {"jump past the end", "local i = 0; while (i < 3) i++; return i;", OP_JMP, INT_MAX},
    {"jump far away", "local i = 0; while (i < 3) i++; return i;", OP_JMP, 1 << 30},
    {"literal out of range", "local a = \"a\", b = \"b\"; return a + b;", OP_LOADK, 1000},
    {"call with too many arguments", "function f(a) { return a; } return f(1);", OP_CALL, 300},
    {"tail call with too many arguments", "function f(a) { return a; } function g() { return f(1); } return g();",
     OP_TAILCALL, 300},
};

// Gives the first instruction with that opcode, in the function or one nested in it, the
// operand d (INT_MAX: a jump just past the function's last instruction); false if none.
bool damageInstruction(SQFunctionProto* p, SQOpcode op, int32_t d) {
  auto& code = p->_code;
  for (size_t at = 0; at < code.size(); at++) {
    if (code[at].op != op) continue;
    // A jump counts from the instruction after it. With 10 instructions and the jump at 4, d is 5
    // and the target 4 + 1 + 5 = 10, one past the last index.
    code[at].d = d == INT_MAX ? int32_t(code.size() - at - 1) : d;
    return true;
  }
  // The function's own code is searched before nested ones, so the tail call is found inside g
  // although the outer function has none.
  for (auto& f : p->_functions)
    if (damageInstruction(_funcproto(f), op, d)) return true;
  return false;
}
}  // namespace

TEST_F(SqVmTest, DamagedOperandsAreRefusedOnLoad) {
  for (const Damage& dm : kDamages) {
    SCOPED_TRACE(dm.what);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, dm.script, SQInteger(strlen(dm.script)), "dmg", SQTrue)));
    // damaged in the compiled function itself (or a nested one); the writer copies what it is given
    ASSERT_TRUE(damageInstruction(_closure(v->stackAt(-1))->proto(), dm.op, dm.d));
    std::string bytes;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_writeclosure(v, writeToString, &bytes)));
    sq_pop(v, 1);
    Source src{&bytes, 0};
    // Nothing is run here: the loader itself has to refuse the operand, before the VM could use
    // it.
    EXPECT_TRUE(SQ_FAILED(sq_readclosure(v, readFromString, &src)));
    EXPECT_EQ(lastError(), "invalid stream");
    EXPECT_EQ(sq_gettop(v), 0);
  }
}
