// The cursor: the module "GUI"'s cursor through the draw seam, its modes and their visuals, drawn
// at the pointer, and its Lua methods.
#include "visualsDevice.h"

#include <guiBase/mvu_guiCursor.h>
#include <3d/mvu_texMgr.h>
#include <guiBase/mvu_guiModules.h>
#include <nameMap/mvu_nameMap.h>
#include <gmock/gmock.h>
#include <memory>

namespace
{
// Runs the cursor through the global gui_draw_seam, as the GUI frame would reach it, with scripts
// seeing the same object as gui.cursor.
class GuiCursorTest : public VisualsDevice
{
protected:
  void SetUp() override
  {
    VisualsDevice::SetUp();
    addQuadrantTexture("ui/arrowcur.dds", 32);
    // Must precede createCursor: with a factory set, the normal mode has its arrow from the start.
    // Without one its visual is nil until the first draw, as a test below shows.
    texmgr_set_default_factory(get_stub_texture_factory()); // the texture system is up
    install_gui_cursor();
    gui_draw_seam.createCursor();
    lua_register_gui_cursor(L);
    lua_pushnumber(L, GUI_CURSOR_NORMAL);
    lua_setglobal(L, "GUI_CURSOR_NORMAL");
  }
  void TearDown() override
  {
    // The cursor is destroyed through the seam, so this comes before the seam is reset, and before
    // the base class takes down the renderer.
    gui_draw_seam.destroyCursor();
    gui_draw_seam = GuiDrawSeam{};
    texmgr_set_default_factory(nullptr);
    VisualsDevice::TearDown();
  }
  // Asks for visibility inside the frame before drawing, so a hidden cursor leaves the black clear
  // colour.
  std::vector<uint32_t> drawCursor(float x, float y)
  {
    return draw_frame([&] {
      if (gui_draw_seam.cursorVisible())
        gui_draw_seam.renderCursor(Point2(x, y), screen);
    });
  }
};

// Counts its deletions.
class CountedBox : public StdGuiBoxVisual
{
public:
  explicit CountedBox(int &d) : StdGuiBoxVisual(E3DCOLOR(0xFF0000FFu), E3DCOLOR(0xFF0000FFu), 1), deleted(d) {}
  ~CountedBox() override { deleted++; }
  // A reference to the test's own counter, which can still be read after the box is gone.
  int &deleted;
};
} // namespace

TEST_F(GuiCursorTest, TheModulesCursorDrawsNothingUntilItsModeIsNormal)
{
  ASSERT_TRUE(get_gui_cursor());
  EXPECT_EQ(get_gui_cursor()->mode, GUI_CURSOR_HIDDEN);
  std::vector<uint32_t> f = drawCursor(100, 100);
  EXPECT_PRED2(near_rgb, at(f, 100, 100), BLACK);
  EXPECT_EQ(run("return gui.cursor:getModeVisual(GUI_CURSOR_NORMAL).picture"), "ui/arrowcur.dds");
  EXPECT_EQ(run("gui.cursor:setMode(GUI_CURSOR_NORMAL) return gui.cursor:getModeName(), gui.cursor:getModeId() == GUI_CURSOR_NORMAL"),
    "normal true");
  // The arrow's top-left corner lies 8 pixels left of and above the pointer; it is 32 x 32.
  f = drawCursor(100, 100);
  // With the pointer at 100 the arrow covers 92..123 on both axes and its quadrants meet at 108.
  // So 93 is in the first half, 115 in the second, 123 is the last column, and 91 and 124 lie just
  // outside.
  EXPECT_PRED2(near_rgb, at(f, 93, 93), RED);
  EXPECT_PRED2(near_rgb, at(f, 115, 115), WHITE);
  EXPECT_PRED2(near_rgb, at(f, 123, 93), GREEN);
  EXPECT_PRED2(near_rgb, at(f, 91, 100), BLACK);
  EXPECT_PRED2(near_rgb, at(f, 124, 100), BLACK);
  // A table is no mode: the id becomes -1, the name is empty and nothing is drawn.
  EXPECT_EQ(run("gui.cursor:setMode({}) return gui.cursor:getModeName() == '', gui.cursor:getModeId()"), "true -1");
  EXPECT_PRED2(near_rgb, at(drawCursor(100, 100), 100, 100), BLACK);
}

TEST_F(GuiCursorTest, ModesGetVisualsWhenScriptsNameThem)
{
  // A mode may be set before it has a visual; it then has its name but draws nothing.
  EXPECT_EQ(run("gui.cursor:setMode('busy') return gui.cursor:getModeName(), gui.cursor:getModeVisual('busy')"), "busy nil");
  EXPECT_PRED2(near_rgb, at(drawCursor(100, 100), 102, 102), BLACK);
  ASSERT_EQ(run("b = StdGuiBoxVisual() b.backColor = Color(0, 255, 0, 255) b.borderColor = b.backColor "
                "b.rect.alignX = -1 b.rect.alignY = -1 b.rect.xSize.pixels = 10 b.rect.ySize.pixels = 10 "
                "gui.cursor:setModeVisual('busy', b) return gui.cursor:getModeVisual('busy') == b"),
    "true");
  // The box starts at the pointer and is 10 pixels wide, so it covers 100..109: 105 is inside, 111
  // is outside.
  std::vector<uint32_t> f = drawCursor(100, 100);
  EXPECT_PRED2(near_rgb, at(f, 105, 105), GREEN);
  EXPECT_PRED2(near_rgb, at(f, 111, 105), BLACK);
  EXPECT_EQ(run("return gui.cursor:getModeVisual('never set')"), "nil");
  // A script that takes the arrow away before "normal" is first drawn keeps it away.
  ASSERT_EQ(run("gui.cursor:setModeVisual('normal', nil) gui.cursor:setMode('normal')"), "");
  EXPECT_PRED2(near_rgb, at(drawCursor(100, 100), 110, 110), BLACK);
  EXPECT_EQ(run("return gui.cursor:getModeVisual(GUI_CURSOR_NORMAL)"), "nil");
  EXPECT_THAT(run("gui.cursor:setModeVisual('busy', 5)"), ::testing::HasSubstr("GuiVisual expected"));
  EXPECT_EQ(run("return tostring(gui.cursor):match('^<StdGuiCursor') ~= nil, getmetatable(gui.cursor) ~= nil"), "true true");
}

// A module started before the texture system makes the arrow at the first draw in "normal", unless a
// script gave that mode its own entry before: a visual, or none.
TEST_F(GuiCursorTest, BeforeTheTextureSystemTheArrowWaitsForTheFirstDraw)
{
  for (bool scriptTakesIt : {false, true})
  {
    // Replaces the cursor made by SetUp, which already has its arrow; in the second pass it
    // replaces the one left by the first.
    gui_draw_seam.destroyCursor();
    texmgr_set_default_factory(nullptr);
    gui_draw_seam.createCursor();
    // The earlier registration was made for the cursor just destroyed, so gui.cursor has to be set
    // up again for the new one.
    lua_register_gui_cursor(L);
    EXPECT_EQ(run("return gui.cursor:getModeVisual(GUI_CURSOR_NORMAL)"), "nil");
    if (scriptTakesIt)
    {
      // An explicit nil counts as the mode's own entry, so the first draw must not fill in the
      // arrow and the pixel stays black.
      ASSERT_EQ(run("gui.cursor:setModeVisual('normal', nil)"), "");
    }
    ASSERT_EQ(run("gui.cursor:setMode(GUI_CURSOR_NORMAL)"), "");
    const std::vector<uint32_t> f = drawCursor(100, 100);
    EXPECT_PRED2(near_rgb, at(f, 115, 115), scriptTakesIt ? BLACK : WHITE) << scriptTakesIt;
    EXPECT_EQ(run("local v = gui.cursor:getModeVisual(GUI_CURSOR_NORMAL) return v and v.picture"),
      scriptTakesIt ? "nil" : "ui/arrowcur.dds");
  }
}

TEST_F(GuiCursorTest, ANewVisualForAModeDeletesTheOldOne)
{
  // Held by pointer so that the cursor can be destroyed within the test and the deletions counted
  // afterwards.
  auto owned = std::make_unique<StdGuiCursor>();
  StdGuiCursor &cursor = *owned;
  int deleted = 0;
  const int busy = gui_name_map().addNameId("busy");
  cursor.setModeVisual(busy, new CountedBox(deleted));
  cursor.setMode(busy);
  // current is the index of the active mode's entry in modes; busy was added first, so it is 0.
  EXPECT_EQ(cursor.current, 0);
  cursor.setModeVisual(busy, new CountedBox(deleted));
  EXPECT_EQ(deleted, 1);
  // The new visual replaced the old one in the same entry, so the index in current stays valid.
  EXPECT_EQ(cursor.modes.size(), 1u);
  cursor.setModeVisual(GUI_CURSOR_NORMAL, nullptr);
  // Giving another mode an entry does not switch to it.
  EXPECT_EQ(cursor.current, 0);
  cursor.setMode(GUI_CURSOR_NORMAL);
  EXPECT_EQ(cursor.current, 1);
  cursor.setMode(GUI_CURSOR_HIDDEN);
  // The hidden mode has no entry, which current shows as -1.
  EXPECT_EQ(cursor.current, -1);
  EXPECT_FALSE(cursor.setSizedMode(busy, 1, 1, 0, 0, 0));
  gui_name_map().delRef(busy);
  owned.reset();
  // One box was deleted when it was replaced, the other with the cursor that owned it.
  EXPECT_EQ(deleted, 2);
}
