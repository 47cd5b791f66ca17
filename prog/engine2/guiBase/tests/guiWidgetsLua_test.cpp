// The widgets from Lua: classes and parents, the list methods with 1-based item numbers and their
// argument errors, the wrapper's forwarding, and the visual slots of buttons and renderers.
#include "guiLuaState.h"
#include <guiBase/mvu_guiVisualListExt.h>
#include <guiBase/mvu_guiWidgetsLua.h>
#include <guiLua/mvu_luaGuiClass.h>

namespace
{
struct WidgetsLua : GuiLuaState
{
  void SetUp() override
  {
    GuiLuaState::SetUp();
    lua_register_gui_widget_classes(L);
  }
  void TearDown() override
  {
    run("if l then l:delete() end if x then x:delete() end if btn then btn:delete() end if nd then nd:delete() end");
    // `delete` of a renderer only clears the value.
    for (const char *name : {"r", "r1", "r2"})
    {
      lua_getglobal(L, name);
      delete lua_gui_check<GuiRenderer>(L, -1, "GuiRenderer");
      lua_pop(L, 1);
    }
    GuiLuaState::TearDown();
  }
};
} // namespace

TEST_F(WidgetsLua, ClassesAndConstants)
{
  const SnippetCase cases[] = {
    // Each a node with the GuiNode methods, named after its class.
    {"local out = {} for _, c in ipairs({GuiButton, GuiSlider, GuiVisualList, GuiVisualListExt}) do local n = c() "
     "n:initControlHandlers() out[#out + 1] = tostring(n):match('^<(%a+)') n:delete() end return table.concat(out, ' ')",
      "GuiButton GuiSlider GuiVisualList GuiVisualListExt"},
    {"r1, r2 = StdGuiVisualListRenderer(), StdGuiSliderRenderer() return tostring(r1):match('^<(%a+)'), tostring(r2):match('^<(%a+)')",
      "StdGuiVisualListRenderer StdGuiSliderRenderer"},
    {"return gui.DKEY_HOME, gui.DKEY_NEXT, gui.STOP_HANDLING", "199 209 1"},
  };
  for (const SnippetCase &c : cases)
    expect_snippet(run(c.code), c);
}

TEST_F(WidgetsLua, ListMethodsCountItemsFromOne)
{
  const SnippetCase cases[] = {
    {"l = GuiVisualList() a, b, c = GuiVisual(), GuiVisual(), GuiVisual() l:addItemLast(a) l:addItemLast(b) l:addItemFirst(c) "
     "return l:itemCount(), l:getItemIndex(c), l:getItem(1) == c",
      "3 1 true"},
    {"return l:getSelectedIndex()", "0"},
    {"l:selectItem(3) return l:getSelectedIndex(), l:getSelectedItem() == b, l:isSelected(b), l:isSelected(2)", "3 true true false"},
    {"l:selectItem(a, false) return l:getSelectedIndex()", "2"},
    {"l:addItemFirst(nil) l:addItem(a, 1) return l:itemCount()", "3"},
    {"return l:removeItem(1), l:removeItemLast(), l:itemCount(), l:getItem(5)", "true true 1 nil"},
    {"l:removeItem('x')", "error: GuiVisual or index requiered!"},
    {"l:removeItem(nil)", "error: GuiVisual or index requiered!"},
    {"l:selectItem({})", "error: GuiVisual or index required!"},
    {"l:addItemLast(5)", "error: GuiVisual expected"},
    {"l:clearItems() return l:itemCount(), l:getDelayTime()", "0 0.30000001192093"},
    {"l:setStepScroll('no') return l:getStepScroll()", "0"},
  };
  for (const SnippetCase &c : cases)
    expect_snippet(run(c.code), c);
}

TEST_F(WidgetsLua, WrapperForwardsToItsList)
{
  register_gui_widget_renderers();
  const SnippetCase cases[] = {
    {"x = GuiVisualListExt() x:addItemLast(GuiVisual()) x:addItemLast(GuiVisual()) x:selectItem(2) "
     "return x:itemCount(), x:getSelectedIndex()",
      "2 2"},
    {"return x:getSliderWidth().pixels", "20"},
    {"local d = GuiDistance() d.pixels = 30 x:setSliderWidth(d) return x:getSliderWidth().pixels", "30"},
  };
  for (const SnippetCase &c : cases)
    expect_snippet(run(c.code), c);
}

TEST_F(WidgetsLua, VisualSlotsOwnWhatTheyHold)
{
  const SnippetCase cases[] = {
    {"btn = GuiButton() v = GuiVisual() btn:setUpVisual(v) return btn:getUpVisual() == v, btn:getDownVisual()", "true nil"},
    {"btn:setUpVisual(GuiVisual()) v = nil return btn:getUpVisual() ~= nil", "true"}, // the old one deleted by the button
    {"nd = GuiNode() btn:setDownVisual(nd)", "error: GuiVisual expected"},
    {"r = StdGuiVisualListRenderer() r:setSelectedHilight(GuiVisual()) return r:getMouseHilight(), r:getSelectedHilight() ~= nil",
      "nil true"},
  };
  for (const SnippetCase &c : cases)
    expect_snippet(run(c.code), c);
}
