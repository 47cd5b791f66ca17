// Argument matching of bound functions: exact types, "number" for int or float, instances by tag.
#include "sqplus_test_vm.h"
#include "test_classes.h"

namespace
{
// Checks how script arguments are matched to native parameter types and how values come back.
// SetUp registers small native functions, one for each kind of parameter, next to the bound test
// classes. The table cases call them from scripts and compare the error text, and the other tests
// look at the converted results, at writes through a reference and at an instance without a native
// object.
int take_int(int i) { return i * 2; }
float take_number(float f) { return f / 2; }
bool take_bool(bool b) { return !b; }
const char *take_string(const char *s) { return s; }
float take_vec(const Vec &v) { return v.sum(); }
// Answers true for null, so the tests can see that a script null arrives as a null pointer. The
// reference parameter of take_vec refuses null instead.
bool take_ptr(Vec *v) { return v == nullptr; }
void two_args(int, const char *) {}
// Assigns through the reference, so the change lands in the script instance's own native object.
void fill_out(Vec &v) { v = Vec(1, 2, 3); }
int handle_key(const Handle &h) { return h.key; }

class ArgsTest : public SqPlusTest
{
protected:
  void SetUp() override
  {
    SqPlusTest::SetUp();
    bind_test_classes();
    SqPlus::RegisterGlobal(&take_int, "takeInt");
    SqPlus::RegisterGlobal(&take_number, "takeNumber");
    SqPlus::RegisterGlobal(&take_bool, "takeBool");
    SqPlus::RegisterGlobal(&take_string, "takeString");
    SqPlus::RegisterGlobal(&take_vec, "takeVec");
    SqPlus::RegisterGlobal(&take_ptr, "takePtr");
    SqPlus::RegisterGlobal(&two_args, "twoArgs");
    SqPlus::RegisterGlobal(&fill_out, "fillOut");
    SqPlus::RegisterGlobal(&handle_key, "handleKey");
  }
};

struct ArgCase
{
  // call is a script expression; error is the exact text expected from it, or "ok" when it should
  // run through.
  const char *call, *error;
};

// Too few arguments fail with the same text as a wrong type, while extra ones are ignored. A wrong
// "this" has its own text, "Invalid Instance Type", as calling Vec.sum on an Other shows. An int
// parameter refuses 1.5, but a float parameter takes both 1 and 1.5.
const ArgCase arg_cases[] = {
  {"takeInt(1)", "ok"},
  {"takeInt(1.5)", "Incorrect function argument"},
  {"takeInt(\"1\")", "Incorrect function argument"},
  {"takeInt()", "Incorrect function argument"},
  {"takeInt(1, \"extra\", null)", "ok"},
  {"takeNumber(1)", "ok"},
  {"takeNumber(1.5)", "ok"},
  {"takeNumber(true)", "Incorrect function argument"},
  {"takeNumber(null)", "Incorrect function argument"},
  {"takeBool(false)", "ok"},
  {"takeBool(0)", "Incorrect function argument"},
  {"takeString(\"a\")", "ok"},
  {"takeString(null)", "Incorrect function argument"},
  {"takeString(1)", "Incorrect function argument"},
  {"takeVec(Vec(1, 2, 3))", "ok"},
  {"takeVec(Other())", "Incorrect function argument"},
  {"takeVec(null)", "Incorrect function argument"},
  {"takeVec({x = 1})", "Incorrect function argument"},
  {"takePtr(null)", "ok"},
  {"takePtr(Vec(1, 2, 3))", "ok"},
  {"takePtr(1)", "Incorrect function argument"},
  {"twoArgs(1, \"a\")", "ok"},
  {"twoArgs(\"a\", 1)", "Incorrect function argument"},
  {"twoArgs(1)", "Incorrect function argument"},
  {"Vec(1, 2, 3).sum()", "ok"},
  {"Vec(1, 2, 3).scale(\"2\")", "Incorrect function argument"},
  {"Vec.sum.call(Other())", "Invalid Instance Type"},
  {"Vec.sum.call({})", "Invalid Instance Type"},
  {"Other().n = 1.5", "Incorrect function argument"},
  {"Handle().getKey()", "Invalid Instance Type"},
  {"handleKey(Vec(1, 2, 3))", "Incorrect function argument"},
};

TEST_F(ArgsTest, TypeErrorsTable)
{
  for (const ArgCase &c : arg_cases)
    EXPECT_EQ(error_of(c.call), c.error) << c.call;
}

TEST_F(ArgsTest, ValuesCrossBothWays)
{
  EXPECT_EQ(run("return takeInt(21)").ToInteger(), 42);
  EXPECT_EQ(run("return typeof takeNumber(3)").ToString(), std::string("float"));
  // The integer 3 is converted before the division, giving 1.5 where integer division would give
  // 1.
  EXPECT_FLOAT_EQ(run("return takeNumber(3)").ToFloat(), 1.5f);
  EXPECT_TRUE(run("return takeBool(false)").ToBool());
  EXPECT_EQ(run("return takeString(\"abc\")").ToString(), std::string("abc"));
  EXPECT_FLOAT_EQ(run("return takeVec(Vec(1, 2, 3.5))").ToFloat(), 6.5f);
  EXPECT_TRUE(run("return takePtr(null)").ToBool());
  // A vector of zeros is still an object, so the pointer is not null.
  EXPECT_FALSE(run("return takePtr(Vec(0, 0, 0))").ToBool());
}

TEST_F(ArgsTest, InstanceArgumentIsAnOutArgument)
{
  // Each component gets its own decimal digit: 1 * 100 + 2 * 10 + 3 = 123, so swapped or unwritten
  // components would change the sum.
  EXPECT_FLOAT_EQ(run("local v = Vec(0, 0, 0); fillOut(v); return v.x * 100 + v.y * 10 + v.z").ToFloat(), 123.f);
}
} // namespace

namespace
{
TEST_F(ArgsTest, InstanceWithoutNativeObjectFailsTheFetch)
{
  // Handle() has the right tag, so it passes the argument match, and only fetching its null native
  // pointer fails. That is a fatal error, not a script error, hence fatal_text_of instead of a row
  // in arg_cases.
  EXPECT_NE(mvu::fatal_text_of([] { run("handleKey(Handle())"); })
              .find("exception: SquirrelError(_T(\"GetInstance: Invalid argument type\"))"),
    std::string::npos);
  EXPECT_EQ(run("return 6 * 7").ToInteger(), 42); // the machine survives the fatal error
}
} // namespace
