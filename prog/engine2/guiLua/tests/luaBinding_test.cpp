// The binding pattern as scripts meet it: construction, inheritance by copying, the class check,
// properties before methods, identity, delete and the text forms.
#include "guiLuaState.h"
#include <guiLua/mvu_guiNode.h>
#include <guiLua/mvu_luaGuiCore.h>
#include <guiLua/mvu_guiRenderer.h>
#include <gmock/gmock.h>
#include <cinttypes>
#include <cstdio>

class LuaBindingPattern : public GuiLuaState, public ::testing::WithParamInterface<SnippetCase>
{
};

TEST_P(LuaBindingPattern, Snippet) { expect_snippet(run(GetParam().code), GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, LuaBindingPattern,
  ::testing::Values(
    // Construction: the class table called, or its `new` with method syntax.
    SnippetCase{"local b = own(GuiTestButton()) local c = own(GuiTestButton:new()) return tostring(b):sub(1, 16), b ~= c", "<GuiTestButton ( true"},
    SnippetCase{"return getmetatable(own(GuiTestButton())) == GuiTestButton, GuiTestButton.show == GuiNode.show", "true true"},
    // A derived object passes a parent's method; a parent object fails a derived method.
    SnippetCase{"local b = own(GuiTestButton()) b:hide() b:press() return b:isVisible(), b.pressed", "false true"},
    SnippetCase{"local n = own(GuiNode()) return GuiTestButton.press(n)", "error: GuiTestButton expected, got userdata"},
    SnippetCase{"return GuiNode.isVisible(own(GuiVisual()))", "error: GuiNode expected, got userdata"},
    SnippetCase{"return GuiNode.isVisible(5)", "error: GuiNode expected, got number"},
    SnippetCase{"local n = own(GuiNode()) n:addChild(GuiTestButton()) return n.child.count", "1"},
    SnippetCase{"own(GuiNode()):addChild(own(GuiVisual()))", "error: GuiNode expected, got userdata"},
    // Class tables: later additions to a parent are not inherited; the class's own are.
    SnippetCase{"GuiNode.extra = 1 return pcall(function() return own(GuiTestButton()).extra end)",
      "error: field or method 'extra' in class 'GuiTestButton' does not exist!"},
    SnippetCase{"GuiTestButton.extra = 2 return own(GuiTestButton()).extra", "2"},
    // A property shadows a method of the same name; assignments never land in the class table.
    SnippetCase{"GuiNode.hidden = function() end return own(GuiNode()).hidden", "false"},
    SnippetCase{"local n = own(GuiNode()) n.name = 'x' return n.name, rawget(GuiNode, 'name')", "x nil"},
    SnippetCase{"own(GuiRenderer()).x = 1", "error: can't set 'x' in class 'GuiRenderer'!"},
    SnippetCase{"own(GuiNode()).nothing = 1", "error: can't set 'nothing' in class 'GuiNode'!"},
    SnippetCase{"return own(GuiRenderer()).nothing", "error: field or method 'nothing' in class 'GuiRenderer' does not exist!"},
    // Text forms.
    SnippetCase{"local n = own(GuiNode()) n.name = 'ok' return tostring(n):match(\"^<GuiNode %(%x+%) 'ok'>$\") ~= nil", "true"},
    SnippetCase{"return tostring(own(GuiRenderer())):match('^<GuiRenderer %(%x+%)>$') ~= nil", "true"},
    SnippetCase{"local r = own(GuiRenderer()) r:delete() return tostring(r)", "<GuiRenderer (NULL)>"},
    SnippetCase{"local b = GuiTestButton() b:delete() return tostring(b)", "<GuiTestButton (NULL)>"},
    SnippetCase{"local e = own(Event('LuaBinding_e')) return tostring(e):match('^<Event %(%x+%)>$') ~= nil", "true"},
    // delete clears only its own value; a value without an object reaches no native code.
    SnippetCase{"local p = own(GuiNode()) local c = GuiNode() p:addChild(c) local again = p.child[1] c:delete() "
                "return tostring(c), again == c, p.child.count",
      "<GuiNode (NULL)> false 0"},
    SnippetCase{"local n = GuiNode() n:delete() n:show()", "error: show of class 'GuiNode' used without an object"},
    SnippetCase{"GuiNode.delete(own(GuiVisual()))", "error: GuiNode expected, got userdata"},
    // Identity: values of one class holding one object are equal; different classes are not.
    SnippetCase{"local p = own(GuiNode()) p:addChild(GuiNode()) return p.child[1] == p.child[1], rawequal(p.child[1], p.child[1])",
      "true false"},
    SnippetCase{"local a, b = GuiNode(), GuiNode() a:delete() b:delete() return a == b", "true"},
    SnippetCase{"local p = own(GuiNode()) p:addChild(GuiTestButton()) local b = p.child[1] return b == p:findNode(nil)", "false"},
    // Method reads found before still follow the class table and the global as they are now.
    SnippetCase{"local n = own(GuiNode()) n:show() GuiNode.show = function() return 'mine' end return n:show()", "mine"},
    SnippetCase{"local n = own(GuiNode()) local s = n.show GuiNode = {show = 5} return n.show", "5"},
    SnippetCase{"local n = own(GuiNode()) n:isVisible() GuiNode.isVisible = nil return n:isVisible()",
      "error: field or method 'isVisible' in class 'GuiNode' does not exist!"},
    SnippetCase{"local r = own(GuiRenderer()) r:getBackVisual() GuiRenderer = nil return r.getBackVisual",
      "error: field or method 'getBackVisual' in class 'GuiRenderer' does not exist!"},
    SnippetCase{"local n = own(GuiNode()) local f = n.hidden GuiNode.hidden = 1 return n.hidden, f", "false false"},
    SnippetCase{"GuiNode['1'] = 7 local n = own(GuiNode()) return n[1], n['1']", "7 7"},
    SnippetCase{"local r = own(GuiRenderer()) r:getBackVisual() GuiRenderer.getBackVisual = function() return 'mine' end "
                "return r:getBackVisual()",
      "mine"},
    SnippetCase{"GuiRenderer['1'] = 7 GuiRenderer.off = false local r = own(GuiRenderer()) return r[1], r['1'], r.off", "7 7 false"},
    // The error names the script's line, not the binding's.
    SnippetCase{"local n = own(GuiNode())\nlocal a = n.show\nlocal b = n.nothing", "error: ]:3: field or method 'nothing'"},
    // Classes that are not constructible.
    SnippetCase{"return EventHandlerHub()", "error: attempt to call global 'EventHandlerHub'"},
    SnippetCase{"return rawget(GuiNode, 'new') ~= nil, rawget(EventHandlerHub, 'new')", "true nil"}));

TEST_F(GuiLuaState, NativePushesAreNewValuesOfTheMostDerivedClass)
{
  GuiNode *button = new_test_button();
  setGlobalNode("b", button);
  EXPECT_EQ(run("local again = b return getmetatable(b) == GuiTestButton"), "true");
  button->pushToLua(L);
  button->pushToLua(L);
  EXPECT_FALSE(lua_rawequal(L, -1, -2));
  EXPECT_TRUE(lua_equal(L, -1, -2));
  lua_pop(L, 2);
  // A value of another class holding the same object is unequal.
  lua_gui_push<EventHandlerNode>(L, button, "GuiNode");
  button->pushToLua(L);
  EXPECT_FALSE(lua_equal(L, -1, -2));
  lua_pop(L, 2);
  // Addresses are printed in full, however many digits they take.
  char address[32];
  snprintf(address, sizeof(address), "%" PRIXPTR, uintptr_t(static_cast<EventHandlerNode *>(button)));
  EXPECT_EQ(run("return tostring(b)"), std::string("<GuiTestButton (") + address + ") ''>");
  delete button;
}

TEST_F(GuiLuaState, DeletingARendererLeavesItWithItsNodes)
{
  EXPECT_EQ(run("local r = GuiRenderer() gui_r = r return 1"), "1");
  GuiRenderer *r = lua_gui_check<GuiRenderer>(L, (lua_getglobal(L, "gui_r"), -1), "GuiRenderer");
  lua_pop(L, 1);
  GuiNode node;
  node.setRenderer(r);
  EXPECT_EQ(run("gui_r:delete() return tostring(gui_r)"), "<GuiRenderer (NULL)>");
  EXPECT_EQ(node.renderer, r);
  EXPECT_EQ(r->getRefCount(), 1);
}
