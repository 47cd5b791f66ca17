// The GUI functions of the table "game" and MinimapVisual: the functions are there, visuallog's
// colour, the delayed start and close of the GUI script in their order, the refused constructor and
// a minimap handle cut off when its visual goes.
#include "scriptTestVm.h"
#include <gameMode.h>
#include <guiScriptApi.h>
#include <workCycle/mvu_workCycle.h>
#include <string>
#include <vector>

namespace
{
using GuiScriptApi = GameScriptTest;
// At namespace scope because the hooks are lambdas without captures.
std::vector<std::string> gui_calls;

// The values all differ, and transform doubles x and z but leaves y, so a call that reached the
// wrong method or mixed up coordinates would show.
struct TestMinimap final : MinimapVisual
{
  Point3 transform(const Point3 &p) override { return Point3(p.x * 2, p.y, p.z * 2); }
  float getMinimapSize() override { return 500; }
  void setTextureColor(const char *texture, const Color4 &) override { lastTexture = texture; }
  void renderRect(const Point3 &, const Point3 &, const Point3 &, const Point3 &) override { rects++; }
  float getPictureWidth() override { return 256; }
  float getPictureHeight() override { return 128; }
  std::string lastTexture;
  int rects = 0;
};
} // namespace

TEST_F(GuiScriptApi, FunctionsOfTheGameTable)
{
  for (const char *name : {"startGuiScript", "closeGuiScript", "visuallog", "playMovie"})
    EXPECT_EQ(run(std::string("return typeof game.") + name).ToString(), std::string("function")) << name;
  EXPECT_EQ(error_of("game.visuallog(1, 2, 3, 4)"), "Incorrect function argument");
}

TEST(VisuallogColor, ChannelsAreTheLowEightBits)
{
  // 256 has no bits in its low eight and gives 0, 511 gives 255, and alpha is FF in each case: red
  // 0, green 0, blue FF.
  EXPECT_EQ(visuallog_color(256, 0, 511).u, 0xFF0000FFu);
  EXPECT_EQ(visuallog_color(255, 128, 1).u, 0xFFFF8001u);
  // The low eight bits of -1 are all set, so a negative channel becomes 255 and is not clamped to
  // 0.
  EXPECT_EQ(visuallog_color(-1, 0, 0).u, 0xFFFF0000u);
}

TEST_F(GuiScriptApi, StartReachesTheSceneAtOnceAndCloseAtTheNextPass)
{
  gui_calls.clear();
  gui_script_hooks.startGuiScript = [](const char *f) { gui_calls.push_back(std::string("start ") + f); };
  gui_script_hooks.closeGuiScript = [] { gui_calls.push_back("close"); };
  // The close is asked for first yet arrives last: it waits for the delayed pass, while the start
  // goes through within the call.
  run("game.closeGuiScript(); game.startGuiScript(\"ui/hud.lua\")");
  EXPECT_EQ(gui_calls, (std::vector<std::string>{"start ui/hud.lua"}));
  perform_delayed_actions();
  EXPECT_EQ(gui_calls, (std::vector<std::string>{"start ui/hud.lua", "close"}));
  // The hooks are global; resetting them keeps later tests from writing to gui_calls.
  gui_script_hooks = GuiScriptHooks{};
}

TEST_F(GuiScriptApi, ConstructingAMinimapIsFatal)
{
  EXPECT_THAT(mvu::fatal_text_of([] { run("local m = MinimapVisual()"); }), testing::HasSubstr("no use this constructor"));
}

TEST_F(GuiScriptApi, AMinimapHandleIsCutOffWhenItsVisualGoes)
{
  // The script stores its argument in a global, so the handle outlives the renderMinimap call.
  run("class TestMode extends GameMode { function renderMinimap(m) {"
      "  ::kept <- m; local p = m.transform(Point3(1, 2, 3)); log(\"\" + p.x + \",\" + p.z);"
      "  log(\"\" + m.getMinimapSize()); log(\"\" + m.getPictureWidth() + \"x\" + m.getPictureHeight());"
      "  m.setTextureColor(\"track\", Color4(1, 1, 1, 1)); m.renderRect(p, p, p, p) } }"
      "function create_game_mode(name) { return TestMode() }");
  GameMode *mode = create_game_mode_object("test");
  ASSERT_NE(mode, nullptr);
  // On the heap, so that it can go before the script's handle does.
  auto *minimap = new TestMinimap;
  mode->renderMinimap(minimap);
  EXPECT_EQ(log, "2,6 500 256x128 ");
  EXPECT_EQ(minimap->lastTexture, "track");
  EXPECT_EQ(minimap->rects, 1);
  delete minimap;
  EXPECT_NE(error_of("::kept.getMinimapSize()"), "ok"); // the handle no longer reaches the visual
  // This mode was never made current, so no switch or shutdown would end it; the test deletes it.
  delete mode;
}
