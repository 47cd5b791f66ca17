// Native types beyond int and float: every integer width and sign, enums, double and std::string
// cross as script integers, floats and strings, in arguments, results, constructors and variables.
#include "sqplus_test_vm.h"
#include <stdint.h>
#include <string>

namespace
{
// Backed by a single unsigned byte, so it checks scoped enums with a narrow underlying type; first
// is 2.
enum class Gear : uint8_t
{
  reverse,
  neutral,
  first
};
// The gap between 0 and 5 tells a value that crossed correctly from a mere index or flag.
enum Light
{
  light_off,
  light_on = 5
};

double half(double d) { return d / 2; }
unsigned add_unsigned(unsigned a, unsigned b) { return a + b; }
// Negation works on an int after promotion, and the cast cuts the result back to 16 bits.
short negate_short(short s) { return short(-s); }
// Returns its input, so any change in the value comes from the conversion of the argument.
uint8_t low_byte(uint8_t b) { return b; }
int64_t twice_wide(int64_t i) { return i * 2; }
Gear next_gear(Gear g) { return Gear(uint8_t(g) + 1); }
Light toggle(Light l) { return l == light_off ? light_on : light_off; }
std::string greet(const std::string &name) { return "hi " + name; }
// size counts zero bytes, so a string cut at the first zero would show here.
size_t length_of(std::string s) { return s.size(); }

struct Engine
{
  // Both initialisers replace default member values; cylinders and gear keep 4 and neutral, which
  // the table below checks as integers 4 and 1.
  Engine(double r, const std::string &n) : rpm(r), name(n) {}
  double rpm = 800;
  unsigned cylinders = 4;
  Gear gear = Gear::neutral;
  std::string name = "stock";
  double redline(double share) const { return rpm * share; }
};

class ConversionsTest : public SqPlusTest
{
protected:
  void SetUp() override
  {
    // Registration needs the running machine that the base SetUp starts.
    SqPlusTest::SetUp();
    SqPlus::RegisterGlobal(&half, "half");
    SqPlus::RegisterGlobal(&add_unsigned, "addUnsigned");
    SqPlus::RegisterGlobal(&negate_short, "negateShort");
    SqPlus::RegisterGlobal(&low_byte, "lowByte");
    SqPlus::RegisterGlobal(&twice_wide, "twiceWide");
    SqPlus::RegisterGlobal(&next_gear, "nextGear");
    SqPlus::RegisterGlobal(&toggle, "toggle");
    SqPlus::RegisterGlobal(&greet, "greet");
    SqPlus::RegisterGlobal(&length_of, "lengthOf");
    SqPlus::SQClassDef<Engine>("Engine")
      .ctor<double, const std::string &>()
      .func(&Engine::redline, "redline")
      .var(&Engine::rpm, "rpm")
      .var(&Engine::cylinders, "cylinders")
      .var(&Engine::gear, "gear")
      .var(&Engine::name, "name");
  }
  // The type and value of an expression, as the script sees them.
  static std::string seen(const std::string &expression)
  {
    // The type is put in front of the value since a whole float prints without a fraction: 3500
    // alone could be an integer.
    return run(("local r = " + expression + "; return typeof r + \" \" + r").c_str()).ToString();
  }
};

struct SeenCase
{
  const char *expression, *seen;
};

// Narrow types keep the low bits: 300 as a byte is 300 - 256 = 44. For 32768 the short is already
// -32768, and negating it gives 32768, which is cut back to -32768.
const SeenCase seen_cases[] = {
  {"half(3)", "float 1.5"},
  {"half(2.5)", "float 1.25"},
  {"addUnsigned(40, 2)", "integer 42"},
  {"addUnsigned(-1, 0)", "integer -1"}, // 0xFFFFFFFF back into the script's 32 bits
  {"negateShort(12)", "integer -12"},
  {"negateShort(32768)", "integer -32768"}, // cut to 16 bits both ways
  {"lowByte(300)", "integer 44"},
  {"twiceWide(1000000)", "integer 2000000"},
  {"nextGear(1)", "integer 2"},
  {"toggle(0)", "integer 5"},
  {"greet(\"Kai\")", "string hi Kai"},
  {"lengthOf(\"a\\x00b\")", "integer 3"}, // the whole script string, zero bytes included
  {"Engine(7000, \"v8\").redline(0.5)", "float 3500"},
  {"Engine(7000.5, \"v8\").rpm", "float 7000.5"},
  {"Engine(7000, \"v8\").name", "string v8"},
  {"Engine(800, \"stock\").cylinders", "integer 4"},
  {"Engine(800, \"stock\").gear", "integer 1"},
  {"(function() { local e = Engine(800, \"stock\"); e.gear = 2; e.cylinders = 12; e.name = \"race\"; "
   "return e.gear * 100 + e.cylinders + e.name })()",
    "string 212race"},
};

TEST_F(ConversionsTest, ValuesCrossAsNumbersAndStrings)
{
  for (const SeenCase &c : seen_cases)
    EXPECT_EQ(seen(c.expression), c.seen) << c.expression;
}

// error holds the exact message, or ok for a statement that must raise nothing.
struct ArgCase
{
  const char *call, *error;
};

// Integers and enums take only integers; floating types take any number; strings only strings.
const ArgCase arg_cases[] = {
  {"addUnsigned(1.5, 2)", "Incorrect function argument"},
  {"lowByte(\"1\")", "Incorrect function argument"},
  {"nextGear(1.0)", "Incorrect function argument"},
  {"toggle(null)", "Incorrect function argument"},
  {"half(true)", "Incorrect function argument"},
  {"greet(1)", "Incorrect function argument"},
  {"greet()", "Incorrect function argument"},
  {"Engine(1, 2)", "Incorrect function argument"},
  {"Engine(800, \"stock\").cylinders = 1.5", "Incorrect function argument"},
  {"Engine(800, \"stock\").name = null", "Incorrect function argument"},
  {"Engine(800, \"stock\").rpm = 1", "ok"},
};

TEST_F(ConversionsTest, ArgumentErrorsTable)
{
  for (const ArgCase &c : arg_cases)
    EXPECT_EQ(error_of(c.call), c.error) << c.call;
}

TEST_F(ConversionsTest, ScriptResultsConvertToTheNativeType)
{
  // The text has six characters: lap, a zero byte, a space and 2; the comparison below passes the
  // length 6 because a plain literal would end at the zero.
  run("function same(x) { return x } function text() { return \"lap\\x00 2\" }");
  EXPECT_EQ(SquirrelFunction<double>("same")(2.5), 2.5);
  EXPECT_EQ(SquirrelFunction<unsigned>("same")(7u), 7u);
  // 258 does not fit a byte, so 258 - 256 = 2 remains.
  EXPECT_EQ(SquirrelFunction<uint8_t>("same")(258), 2);
  EXPECT_EQ(SquirrelFunction<short>("same")(-3.75f), -3); // a float result truncated for an integer
  EXPECT_EQ(SquirrelFunction<Gear>("same")(Gear::first), Gear::first);
  EXPECT_EQ(SquirrelFunction<std::string>("same")(std::string("ok")), "ok");
  EXPECT_EQ(SquirrelFunction<std::string>("text")(), std::string("lap\0 2", 6));
  // An integer result is not turned into text for a std::string.
  EXPECT_NE(mvu::fatal_text_of([] { SquirrelFunction<std::string>("same")(1); }).find("sq_get*() failed (type error)"),
    std::string::npos);
}
} // namespace
