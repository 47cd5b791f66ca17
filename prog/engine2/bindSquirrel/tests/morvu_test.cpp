// The table morvu: argument checks, screen and debug output, time and localized texts, fatal stop.
#include "sqbind_test_vm.h"
#include <string.h>
#include <vector>

namespace
{
struct Captured
{
  std::string text;
  uint32_t color = 0;
  Point3 from, to;
  E3DCOLOR lineColor;
  int lines = 0;
} captured;

class MorvuTest : public SqBindTest
{
protected:
  void SetUp() override
  {
    SqBindTest::SetUp();
    captured = Captured();
    SquirrelEngineHooks hooks;
    hooks.addScreenMessage = [](const char *text, uint32_t color) { captured.text = text, captured.color = color; };
    hooks.addDebugLine = [](const Point3 &from, const Point3 &to, E3DCOLOR c) {
      captured.from = from, captured.to = to, captured.lineColor = c, captured.lines++;
    };
    hooks.findLocalizedText = [](const char *key) -> const char * { return strcmp(key, "hello") == 0 ? "Hallo" : nullptr; };
    set_squirrel_engine_hooks(hooks);
  }
  void TearDown() override
  {
    set_squirrel_engine_hooks(SquirrelEngineHooks{});
    SqBindTest::TearDown();
  }
};

struct ArgCase
{
  const char *call, *error;
};

const ArgCase morvu_arg_cases[] = {
  {"morvu.debug(\"text\")", "ok"},
  {"morvu.debug(1)", "Incorrect function argument"},
  {"morvu.debug()", "Incorrect function argument"},
  {"morvu.debug(\"text\", 1, 2)", "ok"},
  {"morvu.screenlog(null)", "Incorrect function argument"},
  {"morvu.runScript(5)", "Incorrect function argument"},
  {"morvu.includeOnce(true)", "Incorrect function argument"},
  {"morvu.fatal(1.5)", "Incorrect function argument"},
  {"morvu.getLocText(7)", "Incorrect function argument"},
  {"morvu.getCurTime(1)", "ok"},
  {"morvu.debug_line(Point3(), Point3(), 1, 1, 2, 3)", "ok"},
  {"morvu.debug_line(Point3(), Point3(), 1, 1, 2)", "Incorrect function argument"},
  {"morvu.debug_line(Point3(), Point3(), 1, 1.0, 2, 3)", "Incorrect function argument"},
  {"morvu.debug_line(Point3(), Color3(), 1, 1, 2, 3)", "Incorrect function argument"},
  {"morvu.debug_line(Point3(), Point3(), \"1\", 1, 2, 3)", "Incorrect function argument"},
};

TEST_F(MorvuTest, ArgumentErrorsTable)
{
  for (const ArgCase &c : morvu_arg_cases)
    EXPECT_EQ(error_of(c.call), c.error) << c.call;
  EXPECT_EQ(captured.lines, 1); // only the one well-formed call drew
}

TEST_F(MorvuTest, ScreenlogShowsOpaqueWhiteText)
{
  EXPECT_EQ(run("return morvu.screenlog(\"lap 2\")").GetType(), OT_NULL);
  EXPECT_EQ(captured.text, "lap 2");
  EXPECT_EQ(captured.color, 0xFFFFFFFFu);
}

TEST_F(MorvuTest, DebugLineScalesTheDirection)
{
  run("morvu.debug_line(Point3(1, 2, 3), Point3(0, 0, 2), 5, 256, 128, 511)");
  EXPECT_EQ(captured.from, Point3(1, 2, 3));
  EXPECT_NEAR(captured.to.z, 8.f, 1e-3f);
  EXPECT_EQ(captured.to.x, 1.f);
  EXPECT_EQ(captured.lineColor.u, 0xFF0080FFu); // red 256 wraps to 0
  run("morvu.debug_line(Point3(1, 2, 3), Point3(0, 0, 0), 5, 1, 2, 3)");
  EXPECT_EQ(captured.to, Point3(1, 2, 3));
}

TEST_F(MorvuTest, TimeAndTexts)
{
  EXPECT_EQ(run("return typeof morvu.getCurTime()").ToString(), std::string("integer"));
  EXPECT_EQ(run("return morvu.getLocText(\"hello\")").ToString(), std::string("Hallo"));
  EXPECT_EQ(run("return morvu.getLocText(\"missing\")").ToString(), std::string(""));
  set_squirrel_engine_hooks(SquirrelEngineHooks{});
  EXPECT_EQ(run("return morvu.getLocText(\"hello\")").ToString(), std::string(""));
  EXPECT_EQ(run("morvu.screenlog(\"nobody\"); return 1").ToInteger(), 1);
}

TEST_F(MorvuTest, MorvuTableIsMadeOnceAndFilled)
{
  run("morvu.extra <- 1");
  register_morvu_api(); // a second registrar keeps the table
  EXPECT_EQ(run("return morvu.extra").ToInteger(), 1);
  for (const char *name : {"screenlog", "debug_line", "runScript", "includeOnce", "debug", "fatal", "getCurTime", "getLocText"})
    EXPECT_EQ(run(std::string("return typeof morvu.") + name).ToString(), std::string("function")) << name;
}

using MorvuFatalTest = MorvuTest;

TEST_F(MorvuFatalTest, FatalStopsWithTheScriptText)
{
  EXPECT_SCRIPT_FATAL("morvu.fatal(\"no track\")",
    "prog/engine2/bindSquirrel/sqMorvuApi.cpp,16:\n    Script caused fatal error:\nno track\n");
}
} // namespace
