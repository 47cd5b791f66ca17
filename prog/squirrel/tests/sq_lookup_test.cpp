// Reads through the C API: a lookup's _get reports no error for "not found", weak references
// kept in containers read as their targets.
#include <string>
#include <vector>

#include "sq_test_vm.h"

namespace {
std::vector<std::string> g_reported;

SQInteger recordingHandler(HSQUIRRELVM v) {
  const SQChar* s = "(not a string)";
  if (sq_gettype(v, 2) == OT_NULL) s = "(null)";
  else sq_getstring(v, 2, &s);
  g_reported.push_back(s);
  return 0;
}

// Pushes root[name][key] read with sq_get or sq_rawget; returns its type and pops it.
SQObjectType slotType(HSQUIRRELVM v, const char* name, const char* key, bool raw) {
  sq_pushroottable(v);
  sq_pushstring(v, name, -1);
  sq_get(v, -2);
  sq_pushstring(v, key, -1);
  SQRESULT r = raw ? sq_rawget(v, -2) : sq_get(v, -2);
  SQObjectType t = SQ_SUCCEEDED(r) ? sq_gettype(v, -1) : OT_USERPOINTER;
  sq_settop(v, 0);
  return t;
}
}  // namespace

TEST_F(SqVmTest, LookupGetMetamethodThatThrowsNullReportsNothing) {
  g_reported.clear();
  sq_newclosure(v, recordingHandler, 0);
  sq_seterrorhandler(v);
  ASSERT_TRUE(run("rootName <- 5;"
                  "class Finder { function _get(k) { throw null; } function find() { return rootName; } }"
                  "local env = delegate { _get = function(k) { throw null; } } : { function look() { return rootName; } };"
                  "result <- Finder().find() + env.look();"));
  EXPECT_TRUE(g_reported.empty());
  // a real error in _get is reported once, where it ends up
  EXPECT_FALSE(run("class Broken { function _get(k) { throw \"broken \" + k; } function use() { return missing; } }"
                   "Broken().use();"));
  ASSERT_EQ(g_reported.size(), 1u);
  EXPECT_EQ(g_reported[0], "broken missing");
  EXPECT_EQ(lastError(), "broken missing");
  // not found anywhere: the index error, reported once
  EXPECT_FALSE(run("class Empty { function _get(k) { throw null; } function use() { return nowhere; } } Empty().use();"));
  ASSERT_EQ(g_reported.size(), 2u);
  EXPECT_EQ(g_reported[1], "the index 'nowhere' does not exist");
}

TEST_F(SqVmTest, WeakReferencesInContainersReadAsTheirTarget) {
  ASSERT_TRUE(run("target <- { v = 7 }; holder <- { w = target.weakref() }; list <- [target.weakref()];"
                  "class H { f = null; } inst <- H(); inst.f = target.weakref();"));
  EXPECT_EQ(slotType(v, "holder", "w", false), OT_TABLE);
  EXPECT_EQ(slotType(v, "holder", "w", true), OT_TABLE);
  EXPECT_EQ(slotType(v, "inst", "f", false), OT_TABLE);
  sq_pushroottable(v);
  sq_pushstring(v, "list", -1);
  sq_get(v, -2);
  sq_pushinteger(v, 0);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
  EXPECT_EQ(sq_gettype(v, -1), OT_TABLE);
  sq_pop(v, 1);
  sq_pushnull(v);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_next(v, -2)));
  EXPECT_EQ(sq_gettype(v, -1), OT_TABLE);
  sq_settop(v, 0);
  sq_pushroottable(v);
  sq_pushstring(v, "holder", -1);
  sq_get(v, -2);
  sq_pushnull(v);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_next(v, -2)));
  EXPECT_EQ(sq_gettype(v, -1), OT_TABLE);
  sq_settop(v, 0);
  // once the target is gone the slots read as null
  ASSERT_TRUE(run("delete ::target;"));
  EXPECT_EQ(slotType(v, "holder", "w", false), OT_NULL);
  EXPECT_EQ(slotType(v, "holder", "w", true), OT_NULL);
  EXPECT_EQ(slotType(v, "inst", "f", false), OT_NULL);
}

namespace {
// A host class's _get as a binding layer writes it: "num" is a member, "bad" an error, anything
// else "not found" (a null error).
SQInteger hostGet(HSQUIRRELVM v) {
  const SQChar* k = "";
  if (sq_gettype(v, 2) == OT_STRING) sq_getstring(v, 2, &k);
  std::string key = k;
  if (key == "num") {
    sq_pushinteger(v, 42);
    return 1;
  }
  if (key == "bad") return sq_throwerror(v, "bad member");
  sq_reseterror(v);
  return SQ_ERROR;
}

void defineHostClass(HSQUIRRELVM v) {
  sq_pushroottable(v);
  sq_pushstring(v, "Host", -1);
  sq_newclass(v, SQFalse);
  sq_pushstring(v, "_get", -1);
  sq_newclosure(v, hostGet, 0);
  sq_newslot(v, -3, SQFalse);
  sq_newslot(v, -3, SQFalse);
  sq_settop(v, 0);
}
}  // namespace

TEST_F(SqVmTest, NativeGetMetamethodCases) {
  defineHostClass(v);
  g_reported.clear();
  sq_newclosure(v, recordingHandler, 0);
  sq_seterrorhandler(v);
  ASSERT_TRUE(run("glob <- 7;"
                  "class Script extends Host { own = 1; function readGlob() { return glob; }"
                  "  function readNum() { return num; } function readBad() { return bad; }"
                  "  function readNone() { return none; } }"
                  "h <- Script();"));
  struct Case {
    const char* expr;
    const char* result;  // printed value, or the error after "!"
    size_t reported;     // errors that reached the handler
  };
  const Case cases[] = {
      {"h.own", "1", 0},
      {"h.num", "42", 0},
      {"h.readNum()", "42", 0},
      {"h.readGlob()", "7", 0},
      {"typeof h.getclass()", "class", 0},
      {"h.none", "!the index 'none' does not exist", 1},
      {"h.readNone()", "!the index 'none' does not exist", 1},
      {"h.bad", "!bad member", 1},
      {"h.readBad()", "!bad member", 1},
      {"(function() { try { return h.none; } catch (e) { return \"caught \" + e; } })()",
       "caught the index 'none' does not exist", 0},
      {"(function() { try { return h.bad; } catch (e) { return \"caught \" + e; } })()", "caught bad member", 0},
      {"(\"num\" in h) + \" \" + (\"own\" in h)", "false true", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expr);
    g_reported.clear();
    out().clear();
    bool ok = run(std::string("print(") + c.expr + ");");
    std::string got = ok ? out() : "!" + lastError();
    EXPECT_EQ(got, c.result);
    EXPECT_EQ(g_reported.size(), c.reported);
  }
  // the C API's get: a miss fails with the index error, a hit leaves no error behind
  sq_pushroottable(v);
  sq_pushstring(v, "h", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
  sq_pushstring(v, "none", -1);
  EXPECT_TRUE(SQ_FAILED(sq_get(v, -2)));
  EXPECT_EQ(lastError(), "the index 'none' does not exist");
  sq_reseterror(v);
  sq_pushstring(v, "num", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
  SQInteger n = 0;
  sq_getinteger(v, -1, &n);
  EXPECT_EQ(n, 42);
  sq_pop(v, 1);
  sq_pushstring(v, "missing", -1);
  EXPECT_TRUE(SQ_FAILED(sq_rawget(v, -2)));
  sq_settop(v, 0);
  EXPECT_TRUE(g_reported.empty());
}
