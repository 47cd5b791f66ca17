// The table morvu: argument checks, screen and debug output, time and localized texts, fatal stop.
#include "sqbind_test_vm.h"
#include <3d/mvu_debug3d.h>
#include <cfgReader/mvu_cfgReader.h>
#include <localization/mvu_localization.h>
#include <vector>

namespace
{
// Kept at namespace scope because the hook lambda in SetUp captures nothing and can only reach a
// variable like this one.
struct Captured
{
  std::string text;
  uint32_t color = 0;
} captured;

class MorvuTest : public SqBindTest
{
protected:
  void SetUp() override
  {
    SqBindTest::SetUp();
    // The previous test's text and color would otherwise still be there, and a screenlog that
    // never reached the hook could pass.
    captured = Captured();
    set_squirrel_screen_message_hook([](const char *text, E3DCOLOR color) { captured.text = text, captured.color = color.u; });
  }
  void TearDown() override
  {
    // The hook is taken out before the machine shuts down, so no message arrives here once the
    // test is over.
    set_squirrel_screen_message_hook(nullptr);
    SqBindTest::TearDown();
  }
};

struct ArgCase
{
  const char *call, *error;
};

// Each statement is paired with the text it raises, or "ok". Surplus arguments are accepted, as in
// debug("text", 1, 2) and getCurTime(1), while missing ones are refused. In debug_line the fourth
// argument must be an integer, so 1.0 fails there, and the third takes the integer 1 but not the
// string "1".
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
  // The count is taken as a difference, because lines may have been written before this test.
  int lines = debug_lines_count();
  for (const ArgCase &c : morvu_arg_cases)
    EXPECT_EQ(error_of(c.call), c.error) << c.call;
  EXPECT_EQ(debug_lines_count(), lines + 1); // only the one well-formed call added a line
}

TEST_F(MorvuTest, ScreenlogShowsOpaqueWhiteText)
{
  EXPECT_EQ(run("return morvu.screenlog(\"lap 2\")").GetType(), OT_NULL);
  EXPECT_EQ(captured.text, "lap 2");
  EXPECT_EQ(captured.color, 0xFFFFFFFFu);
}

TEST_F(MorvuTest, TimeAndTexts)
{
  EXPECT_EQ(run("return typeof morvu.getCurTime()").ToString(), std::string("integer"));
  EXPECT_EQ(run("return morvu.getLocText(\"hello\")").ToString(), std::string("")); // no table loaded
  write_file("texts.txt", "hello;Hallo\r\nmenu_quit;Beenden\r\n");
  CfgReader cfg;
  // The selected section lists the text files: key 1 of [german] names texts.txt, which must
  // already be on disk when load_localization runs.
  ASSERT_TRUE(cfg.parseAndSelect("[german]\n1 = texts.txt\n", "german") && load_localization(cfg));
  EXPECT_EQ(run("return morvu.getLocText(\"hello\") + \"/\" + morvu.getLocText(\"menu_quit\")").ToString(),
    std::string("Hallo/Beenden"));
  EXPECT_EQ(run("return morvu.getLocText(\"Hello\")").ToString(), std::string("")); // keys keep their case
  EXPECT_EQ(run("return morvu.getLocText(\"missing\")").ToString(), std::string(""));
  // With no hook set, screenlog must still return normally, so the statement after it runs and
  // gives 1.
  set_squirrel_screen_message_hook(nullptr);
  EXPECT_EQ(run("morvu.screenlog(\"nobody\"); return 1").ToInteger(), 1);
}

TEST_F(MorvuTest, MorvuTableIsMadeOnceAndFilled)
{
  // The extra slot serves as a marker: it would vanish if the second registration built a new
  // table.
  run("morvu.extra <- 1");
  register_morvu_api(); // a second registrar keeps the table
  EXPECT_EQ(run("return morvu.extra").ToInteger(), 1);
  for (const char *name : {"screenlog", "debug_line", "runScript", "includeOnce", "debug", "fatal", "getCurTime", "getLocText"})
    EXPECT_EQ(run(std::string("return typeof morvu.") + name).ToString(), std::string("function")) << name;
}

using MorvuFatalTest = MorvuTest;

TEST_F(MorvuFatalTest, FatalStopsWithTheScriptText)
{
  // The expected text is matched as a regular expression, and the macro then runs another script
  // to show that the machine survived the unwinding.
  EXPECT_SCRIPT_FATAL("morvu.fatal(\"no track\")",
    "prog/engine2/bindSquirrel/sqMorvuApi.cpp,16:\n    Script caused fatal error:\nno track\n");
}
} // namespace
