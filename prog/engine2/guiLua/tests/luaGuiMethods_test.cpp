// Node, visual and renderer methods, property access from Lua, GuiDistance and the event classes.
#include "guiLuaState.h"
#include <guiLua/mvu_guiNode.h>
#include <guiLua/mvu_guiRenderer.h>
#include <guiLua/mvu_luaGuiClass.h>
#include <nameMap/mvu_nameMap.h>

// Calls the methods and properties of nodes, visuals, renderers, distances and events from Lua,
// and checks the returned text or the error message. The cases sit in tables by subject and run
// through one parameterised body. Two fixture tests at the end look at native fields that a
// snippet cannot show, the pass-up flag and the renderer pointer, by reaching the object behind a
// Lua global. Most snippets build a small tree and then read it back, so each table also fixes
// defaults and limits.
class LuaGuiMethods : public GuiLuaState, public ::testing::WithParamInterface<SnippetCase>
{
};

// The code of a case runs in the fixture's state, and several return values are compared as one
// string separated by spaces.
TEST_P(LuaGuiMethods, Snippet) { expect_snippet(run(GetParam().code), GetParam()); }

// show and hide take a flag that reverses them, and they work on the same state as the hidden
// property. find methods return nil for a missing name, while get methods raise an error that
// names the root searched. A nil or unknown number finds the unnamed child and skips p, which has
// a name. Half of the 800.9 wide screen comes out as 400. evalX of 50 percent parent width gives
// 100 for the root with its 200 wide screen, but 0 for the child, whose parent was not laid out by
// recalcRect.
INSTANTIATE_TEST_SUITE_P(Nodes, LuaGuiMethods,
  ::testing::Values(
    SnippetCase{"local n = own(GuiNode()) n:show(false) local a = n:isVisible() n:hide(false) return a, n:isVisible()", "false true"},
    SnippetCase{"local n = own(GuiNode()) n:hide() n.hidden = false local a = n:isVisible() n:show() return a, n:handleEvent(own(Event('GUI_MOUSE_EVENT')))",
      "true 0"},
    SnippetCase{"local p = own(GuiNode()) p.name = 'p' local c = GuiNode() p:addChild(c) return p:findNode(nil) == c, p:findNode('p') == p, "
                "p:findNode(123456) == c, p:findNode('none')",
      "true true true nil"},
    SnippetCase{"local p = own(GuiNode()) p.name = 'top' p:getNode('missing')", "error: Can't find GuiNode 'missing' in sub-tree of 'top'"},
    SnippetCase{"local p = own(GuiNode()) p:getVisual('gone')", "error: Can't find GuiVisual 'gone' in sub-tree of ''"},
    SnippetCase{"local p = own(GuiNode()) local v = GuiVisual() v.name = 'bg' p:setBackVisual(v) return p:getVisual('bg') == v, p:getBackVisual() == v, p:getFrontVisual()",
      "true true nil"},
    SnippetCase{"local n = own(GuiNode()) n:overrideScreen(800.9, 600.2) n.rect.xSize.screenWidth = 50 n:recalcRect() return n.rect.width", "400"},
    SnippetCase{"local n = own(GuiNode()) n:overrideScreen(5) n.rect.xSize.screenWidth = 100 n:recalcRect() return n.rect.width", "0"},
    SnippetCase{"local n = own(GuiNode()) n:overrideScreen() return n.rect.width", "0"},
    SnippetCase{"local p = own(GuiNode()) p:overrideScreen(200, 100) local c = GuiNode() p:addChild(c) "
                "return c:evalX(GuiDistance({parentWidth = 50})), p:evalX(GuiDistance({parentWidth = 50}))",
      "0 100"},
    SnippetCase{"return own(GuiNode()):evalX(nil)", "error: GuiDistance expected"},
    SnippetCase{"local a, b = own(GuiNode()), own(GuiNode()) return a:getUID() ~= b:getUID(), a:getUID() == a:getUID()", "true true"},
    SnippetCase{"local p = own(GuiNode()) local a, b = GuiNode(), GuiNode() p:addChild(a) p:addChild(b) a:moveToFront() return p.child[2] == a, p.child.count",
      "true 2"},
    SnippetCase{"local p = own(GuiNode()) local a = own(GuiNode()) p:addChild(a) a:unlink() return p.child.count, a.parent", "0 nil"},
    SnippetCase{"local n = own(GuiNode()) n:setRenderer('LuaGuiMethods_none') n:makeModal() n:makeModal(false) return n:handleEvent(own(Event('GUI_MOUSE_EVENT')))", "0"}));

// Alignment is held within -1 to 1, so 7 reads back as 1 and -2.9 as -1. Distances are stored as
// float, which is why 2.9 returns as 2.9000000953674. Child indices start at 1, and index 0 is an
// error even when there are children. A node has 8 properties, so name 9 is nil, and type 0 is
// returned for index 0. Type 7 of the second property is the value that Lua knows as
// PROPTYPE_SUBPROP. Both the child count and the child elements refuse assignment, each with its
// own message.
INSTANTIATE_TEST_SUITE_P(Properties, LuaGuiMethods,
  ::testing::Values(
    SnippetCase{"local n = own(GuiNode()) n.rect.alignX = 7 return n.rect.alignX, n.rect.alignY", "1 0"},
    SnippetCase{"local n = own(GuiNode()) n.rect.left = 1", "error: cannot assign read-only property 'left'"},
    SnippetCase{"local n = own(GuiNode()) n.rect = 1", "error: cannot assign read-only property 'rect'"},
    SnippetCase{"local n = own(GuiNode()) n.rect.xSize.pixels = 2.9 n.rect.alignX = -2.9 return n.rect.xSize.pixels, n.rect.alignX", "2.9000000953674 -1"},
    SnippetCase{"local p = own(GuiNode()) return p.child.count, pcall(function() return p.child[1] end)",
      "error: array index '1' out of bounds <empty array>!"},
    SnippetCase{"local p = own(GuiNode()) p:addChild(GuiNode()) return p.child[0]", "error: array index '0' out of bounds [1..1]!"},
    SnippetCase{"local p = own(GuiNode()) p:addChild(GuiNode()) p.child.count = 3", "error: cannot assign to this field!"},
    SnippetCase{"local p = own(GuiNode()) p:addChild(GuiNode()) p.child[1] = 3", "error: cannot assign read-only property '1'"},
    SnippetCase{"local p = own(GuiNode()) local c = GuiNode() p:addChild(c) return p.child[1] == c, c.parent == p, p.parent", "true true nil"},
    SnippetCase{"local n = own(GuiNode()) return n:getPropCount(), n.__properties:getPropCount(), own(GuiVisual()):getPropCount(), n:getPropName(1), n:getPropType(2)",
      "8 8 5 name 7"},
    SnippetCase{"local n = own(GuiNode()) return n:getPropName(9), n:getPropType(0), n:isArray(), n.child:isArray(), n:subpropIsArray(4), n:subpropIsArray(2)",
      "nil 0 false true true false"},
    SnippetCase{"local v = own(GuiVisual()) v.hidden = true local c = GuiVisual() v:addChild(c) return v.hidden, c.parent == v, v.child.count", "true true 1"},
    SnippetCase{"local n = own(GuiNode()) return n.rect.width, n.rect.xOffset.fontHeight", "0 0"}));

// A search begins with the visual itself: parent and child are both called 'me', and the parent is
// returned. deleteChildren is called once on a visual without children, where it must do nothing,
// and once with a child. addChild checks the class of its argument, so a node is refused even
// though it is a GUI object too.
INSTANTIATE_TEST_SUITE_P(Visuals, LuaGuiMethods,
  ::testing::Values(
    SnippetCase{"local v = own(GuiVisual()) v:hide() local a = v.hidden v:show() return a, v.hidden, (function() v:show(false) return v.hidden end)()",
      "true false true"},
    SnippetCase{"local v = own(GuiVisual()) v.name = 'me' local c = GuiVisual() c.name = 'me' v:addChild(c) return v:findVisual('me') == v, v:findVisual('x')",
      "true nil"},
    SnippetCase{"local v = own(GuiVisual()) v.name = 'root' v:getVisual('x')", "error: Can't find GuiVisual 'x' in sub-tree of 'root'"},
    SnippetCase{"local v = own(GuiVisual()) v:deleteChildren() v:addChild(GuiVisual()) v:deleteChildren() return v.child.count", "0"},
    SnippetCase{"local v = own(GuiVisual()) v:addChild(own(GuiNode()))", "error: GuiVisual expected, got userdata"},
    SnippetCase{"local r = own(GuiRenderer()) local v = GuiVisual() r:setBackVisual(v) return r:getBackVisual() == v, r:getFrontVisual()", "true nil"}));

// The constructor converts '4' to 4 and turns the non-numeric true into 0. A number may stand to
// the right of the multiplication, but on the left it is rejected. Two distances multiply part by
// part: pixels 2 * 3 = 6, fontWidth 0 * 1 = 0. Subtraction gives 2 - 5 = -3 and 0 - 1 = -1. Adding
// a deleted distance yields nil, and a default distance prints as an empty string, hence the
// trailing space in that expected text. Two variables holding one value both see its deletion.
INSTANTIATE_TEST_SUITE_P(Distances, LuaGuiMethods,
  ::testing::Values(
    SnippetCase{"local d = GuiDistance({pixels = '4', fontWidth = true, screenWidth = 50}) return d.pixels, d.fontWidth, d.screenWidth", "4 0 50"},
    SnippetCase{"return GuiDistance(1)", "error: expected table in GuiDistance constructor"},
    SnippetCase{"return GuiDistance({}, {})", "error: expected single table or no arguments in GuiDistance constructor"},
    SnippetCase{"local d = GuiDistance({screenWidth = 50}) * 2 return d.screenWidth", "100"},
    SnippetCase{"return 2 * GuiDistance({screenWidth = 50})", "error: GuiDistance expected, got number"},
    SnippetCase{"return GuiDistance() * 'x'", "error: arg #2 must be GuiDistance or number!"},
    SnippetCase{"local a = GuiDistance({pixels = 2}) * GuiDistance({pixels = 3, fontWidth = 1}) return a.pixels, a.fontWidth", "6 0"},
    SnippetCase{"local a = GuiDistance({pixels = 2}) - GuiDistance({pixels = 5, parentHeight = 1}) return a.pixels, a.parentHeight, (-a).pixels", "-3 -1 3"},
    SnippetCase{"local a, b = GuiDistance(), GuiDistance() b:delete() return a + b, tostring(b), tostring(a)", "nil <GuiDistance (NULL)> "},
    SnippetCase{"local a = GuiDistance() a.nothing = 1", "error: can't set 'nothing' in class 'GuiDistance'!"},
    SnippetCase{"local a = GuiDistance() a.pixels = 'x' return a.pixels", "0"},
    SnippetCase{"local a = GuiDistance() local b = a b:delete() collectgarbage() return tostring(a)", "<GuiDistance (NULL)>"}));

// An unused name gets an id when the event is built, whereas a number that belongs to no name,
// such as 1e9, gives -1 and an empty class name. The sender must be a handler node: GuiNode is
// accepted and GuiVisual is refused. sub(1, 12) keeps "<" and the 11 letters of PassUpEvent.
// TimeStepEvent takes just its time, because its class name is fixed. dt and text can be assigned,
// classId cannot.
INSTANTIATE_TEST_SUITE_P(Events, LuaGuiMethods,
  ::testing::Values(
    SnippetCase{"local e = own(Event('LuaGuiMethods_new_event')) return e.className, e.classId >= 0, e.from", "LuaGuiMethods_new_event true nil"},
    SnippetCase{"local e = own(Event(1e9)) return e.classId, e.className", "-1 "},
    SnippetCase{"local n = own(GuiNode()) local e = own(Event('GUI_HIDE_EVENT', n)) return e.from == n", "true"},
    SnippetCase{"return own(Event('x', own(GuiVisual())))", "error: EventHandlerNode expected, got userdata"},
    SnippetCase{"local a, b = own(PassUpEvent('x')), own(PassUpEvent('x', nil, false)) return a.className, tostring(a):sub(1, 12)", "x <PassUpEvent"},
    SnippetCase{"local t = own(TimeStepEvent(0.5)) t.dt = 2 return t.dt, t.className", "2 TIMESTEP_EVENT"},
    SnippetCase{"local t = own(EventWithText('x')) local a = t.text t.text = 'hi' return '[' .. a .. ']', t.text", "[] hi"},
    SnippetCase{"own(Event('x')).classId = 1", "error: can't set 'classId' in class 'Event'!"},
    SnippetCase{"return own(TimeStepEvent(1)).nope", "error: field or method 'nope' in class 'TimeStepEvent' does not exist!"},
    SnippetCase{"return own(GuiNode()):handleEvent(nil)", "error: handleEvent: an event expected"}));

// Pass-up is a native field: read it through a handler's view of the event.
TEST_F(GuiLuaState, PassUpEventTakesItsThirdArgument)
{
  // Both events are globals so that they stay reachable after this snippet returns. Leaving out
  // the third argument means pass-up is on.
  EXPECT_EQ(run("up, down = PassUpEvent('x'), PassUpEvent('x', nil, false) return 1"), "1");
  lua_getglobal(L, "up");
  lua_getglobal(L, "down");
  // up was pushed first and therefore lies at -2. Both pointers are taken before the pop, and the
  // globals keep the events alive after it.
  Event *up = lua_gui_check<Event>(L, -2, "Event"), *down = lua_gui_check<Event>(L, -1, "Event");
  lua_pop(L, 2);
  EXPECT_TRUE(up->passUp);
  EXPECT_FALSE(down->passUp);
  EXPECT_EQ(run("up:delete() down:delete()"), "");
}

TEST_F(GuiLuaState, SetRendererTakesTheRegisteredInstance)
{
  // Takes a reference on the name, which is given back at the end of the test, after the last call
  // that uses the id.
  int name = gui_name_map().addNameId("LuaGuiMethods_box");
  GuiRenderer *box = new GuiRenderer;
  add_gui_renderer(name, box);
  GuiNode *node = new GuiNode;
  setGlobalNode("node", node);
  EXPECT_EQ(run("node:setRenderer('LuaGuiMethods_box')"), "");
  // The node must point at the very object that was registered under the name, not at a copy.
  EXPECT_EQ(node->renderer, box);
  // An unknown name raises no error. It clears the renderer that was set before, so the node holds
  // no pointer to box when the registration is removed.
  EXPECT_EQ(run("node:setRenderer('LuaGuiMethods_unknown')"), "");
  EXPECT_EQ(node->renderer, nullptr);
  // box is not used after this call; its registration was what tied it to the test.
  remove_gui_renderer(name);
  gui_name_map().delRef(name);
  // The node was made with new and merely shown to Lua, so the test deletes it.
  delete node;
}
