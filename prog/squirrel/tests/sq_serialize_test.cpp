// Compiled closures round-trip through sq_writeclosure/sq_readclosure; damaged streams either
// fail to load or load code that stays inside its frame when run.
#include <string>

#include "sq_test_vm.h"

namespace {
SQInteger writeToString(SQUserPointer up, SQUserPointer buf, SQInteger size) {
  static_cast<std::string*>(up)->append(static_cast<const char*>(buf), size_t(size));
  return size;
}
struct Source {
  const std::string* data;
  size_t pos;
};
SQInteger readFromString(SQUserPointer up, SQUserPointer buf, SQInteger size) {
  auto* s = static_cast<Source*>(up);
  size_t n = s->data->size() - s->pos;
  if (size_t(size) < n) n = size_t(size);
  memcpy(buf, s->data->data() + s->pos, n);
  s->pos += n;
  return SQInteger(n);
}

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
  sq_pop(v, 1);
  Source src{&bytes, 0};
  ASSERT_TRUE(SQ_SUCCEEDED(sq_readclosure(v, readFromString, &src)));
  sq_pushroottable(v);
  sq_pushinteger(v, 0);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 2, SQTrue, SQTrue)));
  SQInteger r = 0;
  sq_getinteger(v, -1, &r);
  EXPECT_EQ(r, 14 + 5 + 10 + 4 + 1);
  sq_pop(v, 2);
  EXPECT_EQ(sq_gettop(v), 0);
}

TEST_F(SqVmTest, DamagedStreamsNeverEscapeTheirFrame) {
  ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, kScript, SQInteger(strlen(kScript)), "rt", SQTrue)));
  std::string bytes;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_writeclosure(v, writeToString, &bytes)));
  sq_pop(v, 1);
  sq_setinstructionlimit(v, 5000);
  int rejected = 0;
  for (size_t i = 0; i < bytes.size(); i++) {
    for (int delta : {1, 0x80, 0xFF}) {
      std::string bad = bytes;
      bad[i] = char(bad[i] + delta);
      Source src{&bad, 0};
      if (SQ_FAILED(sq_readclosure(v, readFromString, &src))) {
        rejected++;
        continue;
      }
      sq_pushroottable(v);
      sq_call(v, 1, SQFalse, SQFalse);
      sq_pop(v, 1);
    }
    std::string cut = bytes.substr(0, i);
    Source src{&cut, 0};
    EXPECT_TRUE(SQ_FAILED(sq_readclosure(v, readFromString, &src)));
  }
  EXPECT_GT(rejected, 0);
  EXPECT_EQ(sq_gettop(v), 0);
}
