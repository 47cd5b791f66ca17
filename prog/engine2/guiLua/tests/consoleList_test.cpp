// The console line list: appending with line feeds, removal, layout and scroll limits, properties,
// drawing through "StdConsoleList" and its Lua class.
#include "guiDevice.h"
#include <guiLua/mvu_guiConsole.h>
#include <guiLua/mvu_guiRenderer.h>
#include <guiLua/mvu_luaGuiClass.h>
#include <guiLua/mvu_luaGuiCore.h>
#include <guiLua/mvu_propertiesAccess.h>
#include <memory/mvu_mem.h>
#include <nameMap/mvu_nameMap.h>
#include <lua.hpp>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> lines_of(const GuiConsoleList &l)
{
  std::vector<std::string> out;
  for (int i = 0; i < l.count(); i++)
    out.push_back(l.item(i));
  return out;
}

struct PushCase
{
  // Pushed in this order into one fresh list; the order matters because a push continues whatever
  // line the one before it left open.
  std::vector<const char *> pushes;
  std::vector<std::string> lines;
};

class ConsoleList : public GuiDevice
{
protected:
  // A 200 x 100 list at (10, 20) on an 800 x 600 screen.
  void place(GuiConsoleList &l)
  {
    // The screen and the pixel sizes have to be in place before recalcLayout(), which works out
    // the rectangle that layout and drawing then use.
    l.setScreen(&screen);
    l.rect.xOffset.pixels = 10;
    l.rect.yOffset.pixels = 20;
    l.rect.xSize.pixels = 200;
    l.rect.ySize.pixels = 100;
    l.rect.align = 0;
    l.recalcLayout();
  }
  GuiScreenInfo screen{800, 600, 8, 12};
};
} // namespace

TEST(ConsoleListItems, PushItemCutsAtLineFeedsAndContinuesTheNewestLine)
{
  // A line feed closes the newest line and opens an empty one. For "x" then "a\nb\nc", "a" joins
  // "x" to give "xa", and the two feeds open "b" and "c". A lone "\n" gives two empty lines: the
  // one it closes and the one it opens.
  const PushCase cases[] = {
    {{"abc"}, {"abc"}},
    {{"abc", "def"}, {"abcdef"}},
    {{"abc", "def\n"}, {"abcdef", ""}},
    {{"abc\n", "def"}, {"abc", "def"}},
    {{"one\ntwo\nthree"}, {"one", "two", "three"}},
    {{"x", "a\nb\nc"}, {"xa", "b", "c"}},
    {{"\n"}, {"", ""}},
    {{""}, {""}},
  };
  for (const PushCase &c : cases)
  {
    GuiConsoleList l;
    for (const char *p : c.pushes)
      l.pushItem(p);
    EXPECT_EQ(lines_of(l), c.lines) << c.pushes.front();
  }
}

TEST(ConsoleListItems, RemoveClearSetAndLongPieces)
{
  GuiConsoleList l;
  l.removeItem(); // empty: nothing
  EXPECT_EQ(l.count(), 0);
  l.pushItem("a\nb\nc");
  // Removal takes the oldest line, at index 0, and the others move down by one.
  l.removeItem();
  EXPECT_EQ(lines_of(l), (std::vector<std::string>{"b", "c"}));
  ConsoleStrList set(string_allocator);
  set.append(clone_string("one", string_allocator));
  set.append(clone_string("", string_allocator));
  l.setItems(set);
  // The caller's strings are freed before the list is read back, so the check below also shows
  // that setItems() made copies of its own.
  console_free_strings(set);
  EXPECT_EQ(lines_of(l), (std::vector<std::string>{"one", ""}));
  EXPECT_EQ(l.items[1], nullptr); // an empty line holds no text
  l.clearAll();
  EXPECT_EQ(l.count(), 0);
  const std::string longer(3000, 'x');
  l.pushItem((longer + "\nend").c_str());
  // The 3000 characters are cut to MAX_PIECE and the rest is dropped, not wrapped: the next line
  // is already "end".
  EXPECT_EQ(std::string(l.item(0)).size(), size_t(GuiConsoleList::MAX_PIECE));
  EXPECT_STREQ(l.item(1), "end");
}

TEST_F(ConsoleList, ContentHeightAndScrollLimits)
{
  load_box_fonts({box_font("fonts/list", 12, 5)});
  GuiConsoleList l;
  place(l);
  // The feed leads each push except the first, which gives exactly ten lines; a trailing feed
  // would add an empty eleventh and change the height.
  for (int i = 0; i < 10; i++)
    l.pushItem(i ? "\nline" : "line");
  l.layout();
  EXPECT_FLOAT_EQ(l.contentHeight, 156); // 10 x (12 + 4) - 4
  // The requests of 1000 overshoot on purpose: the offset is compared after layout(), which brings
  // it back into the range from 0 to the hidden height.
  l.scrollUp(1000);
  l.layout();
  EXPECT_FLOAT_EQ(l.scroll, 64); // 156 - (100 - 2 x 4)
  l.scrollDown(1000);
  l.layout();
  EXPECT_FLOAT_EQ(l.scroll, 0);
  l.scrollUp(30);
  l.layout();
  EXPECT_FLOAT_EQ(l.scroll, 30);
  l.pushItem("more"); // new text goes back to the newest line
  EXPECT_FLOAT_EQ(l.scroll, 0);
  GuiConsoleList few;
  place(few);
  few.pushItem("a\nb");
  few.scrollUp(20);
  few.layout();
  // Two lines take 2 x (12 + 4) - 4 = 28 pixels of the 92 available, so the requested 20 falls
  // back to 0.
  EXPECT_FLOAT_EQ(few.scroll, 0); // the lines fit: nothing to scroll
}

TEST_F(ConsoleList, PropertiesFontSpacingAndRefusedTypes)
{
  load_box_fonts({box_font("fonts/a", 10, 4), box_font("fonts/b", 14, 6)});
  GuiConsoleList l;
  PropertiesAccess *pa = l.getPropertiesAccess();
  EXPECT_EQ(pa->getPropCount(), 13);
  EXPECT_EQ(pa->getPropIndex("textSpacing"), 12);
  EXPECT_EQ(pa->getPropType(pa->getPropIndex("font")), PROPTYPE_TEXT);
  // Properties are addressed by index from here on: 8 is the text colour, 9 the font, 10 borderX
  // and 12 the text spacing.
  EXPECT_TRUE(pa->setText(9, "fonts/b"));
  EXPECT_EQ(l.font, 1);
  EXPECT_STREQ(pa->getText(9), "fonts/b");
  // An unknown font name is still accepted with true, but selects font 0, so the return value does
  // not tell whether the font was found.
  EXPECT_TRUE(pa->setText(9, "no such font"));
  EXPECT_EQ(l.font, 0);
  // Cleared by hand so that the next two calls show which of them marks the list for a new layout.
  l.dirty = false;
  EXPECT_TRUE(pa->setReal(12, 4.f)); // unchanged: still laid out
  EXPECT_FALSE(l.dirty);
  EXPECT_TRUE(pa->setReal(12, 6.f));
  EXPECT_TRUE(l.dirty);
  EXPECT_TRUE(pa->setColor(8, E3DCOLOR(0xFF102030u)));
  EXPECT_EQ(l.textColor.u, 0xFF102030u);
  EXPECT_FALSE(pa->setReal(8, 1.f)); // the colour is no number
  EXPECT_FALSE(pa->setColor(10, E3DCOLOR(0u)));
  EXPECT_TRUE(pa->setReal(10, 7.f));
  EXPECT_FLOAT_EQ(l.borderX, 7.f);
}

TEST_F(ConsoleList, DrawsTheBoxAndTheNewestLineAtTheBottom)
{
  load_box_fonts({box_font("fonts/list", 12, 5)});
  // The state serves only to run the registration and is closed before anything is drawn; the
  // renderer is still found by name afterwards, so it does not depend on this state.
  lua_State *L = luaL_newstate();
  lua_register_gui_core_classes(L);
  lua_register_gui_console_list(L);
  lua_close(L);
  GuiConsoleList l;
  place(l);
  l.setRenderer(get_gui_renderer(gui_name_map().addNameId("StdConsoleList")));
  l.pushItem("AAAA\nBBBB");
  const std::vector<uint32_t> f = draw_frame([&] {
    Event render(RENDER_GUI_NODE_EVENT, &l, false);
    l.handleEvent(render, nullptr);
  });
  // Box: 0x0A1E40 at alpha 0x80 over black; the border grey at alpha 0xC8.
  EXPECT_TRUE(near_rgb(at(f, 150, 40), 0x050F20)) << std::hex << at(f, 150, 40);
  EXPECT_TRUE(near_rgb(at(f, 10, 60), 0x646464)) << std::hex << at(f, 10, 60);
  // The newest line's baseline at top + height - 2 x borderY = 112: its glyph boxes span 100..112.
  EXPECT_TRUE(near_rgb(at(f, 16, 106), 0xFFFFFF)) << std::hex << at(f, 16, 106);
  // The older line one step (16) higher: 84..96.
  EXPECT_TRUE(near_rgb(at(f, 16, 90), 0xFFFFFF)) << std::hex << at(f, 16, 90);
  EXPECT_TRUE(near_rgb(at(f, 150, 106), 0x050F20)); // past the text
  EXPECT_TRUE(near_rgb(at(f, 300, 60), 0)); // outside the node
}

TEST_F(ConsoleList, AnotherClassWithTheRendererIsFatal)
{
  lua_State *L = luaL_newstate();
  lua_register_gui_core_classes(L);
  lua_register_gui_console_list(L);
  lua_close(L);
  GuiNode plain;
  plain.setRenderer(get_gui_renderer(gui_name_map().addNameId("StdConsoleList")));
  Event render(RENDER_GUI_NODE_EVENT, &plain, false);
  // Setting the renderer on a plain GuiNode goes through; the class is checked when the render
  // event reaches it, and the failed cast ends in this fatal message.
  EXPECT_EQ(fatal_message([&] { plain.handleEvent(render, nullptr); }),
    "RTTI_cast - cannot convert from GuiNode to GuiConsoleList");
}

TEST(ConsoleListLua, MethodsPropertiesAndClassChecks)
{
  lua_State *L = luaL_newstate();
  luaL_openlibs(L);
  lua_register_gui_core_classes(L);
  lua_register_gui_console_list(L);
  // The pushes leave "a" and "bc", and removeItem() drops "a". The doubled backslash lets Lua
  // itself read the \n. Both pcalls are expected to fail: one writes an unknown field, the other
  // hands a GuiNode to a GuiConsoleList method.
  const char *script = "l = GuiConsoleList() l.name = 'lst' l:pushItem('a\\nb') l:pushItem('c') l:removeItem()"
                       " l.borderX = 6 l:scrollUp(5)"
                       " ok = pcall(function() l.noSuchField = 1 end)"
                       " n = GuiNode() bad = pcall(function() GuiConsoleList.pushItem(n, 'x') end)"
                       " return tostring(l), l.borderX, l.name, ok, bad";
  ASSERT_EQ(luaL_dostring(L, script), 0) << lua_tostring(L, -1);
  // The five returned values sit at -5 to -1 in the order of the return statement, so a value
  // added there shifts these indices.
  EXPECT_NE(std::string(lua_tostring(L, -5)).find("<GuiConsoleList ("), std::string::npos);
  EXPECT_EQ(lua_tonumber(L, -4), 6);
  EXPECT_STREQ(lua_tostring(L, -3), "lst");
  EXPECT_FALSE(lua_toboolean(L, -2));
  EXPECT_FALSE(lua_toboolean(L, -1));
  lua_getglobal(L, "l");
  auto *l = static_cast<GuiConsoleList *>(lua_gui_check<EventHandlerNode>(L, -1, "GuiConsoleList"));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(lines_of(*l), (std::vector<std::string>{"bc"}));
  // No layout has run since scrollUp(5), so the offset is still the requested one, not yet limited
  // to the content.
  EXPECT_FLOAT_EQ(l->scroll, 5);
  // The script's objects are deleted explicitly, since a Lua value does not own its node; the
  // pointer l is dangling after this.
  ASSERT_EQ(luaL_dostring(L, "l:delete() n:delete()"), 0) << lua_tostring(L, -1);
  lua_close(L);
}
