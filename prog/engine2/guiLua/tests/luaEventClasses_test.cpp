// The event classes in Lua: input, visual-list, property-editor and joystick events, event ids
// from arguments, and who owns what (script events, dispatched events, slot visuals, event ids).
// The LuaOwnership cases run leak-checked under the sanitizer build.
#include "guiLuaState.h"
#include <guiLua/mvu_guiNode.h>
#include <guiLua/mvu_guiRenderer.h>
#include <guiLua/mvu_guiVisual.h>
#include <guiLua/mvu_inputEvents.h>
#include <guiLua/mvu_inputEventIds.h>
#include <guiLua/mvu_luaGuiCore.h>
#include <guiLua/mvu_widgetEvents.h>
#include <nameMap/mvu_nameMap.h>

// Runs Lua snippets that build, read and delete GUI events, and compares the text of their
// results, or of their error, with a fixed string. The table-driven cases share one parameterised
// body; the other tests mix snippets with native checks and pass objects between the two sides
// through Lua globals, so a later snippet or a C++ line can pick up what an earlier one made.
// Counted deletions, name reference counts and forced collections then show which side released an
// object and when.
class LuaEventClasses : public GuiLuaState, public ::testing::WithParamInterface<SnippetCase>
{
};

// The whole case goes along with the output, so one body serves the Input, Widgets and Ids tables,
// both for plain results and for expected strings that begin with "error: ".
TEST_P(LuaEventClasses, Snippet) { expect_snippet(run(GetParam().code), GetParam()); }

// An event built from a class name alone carries no device state: the input id and button are -1,
// the input name is empty, and buttons and keys read as not pressed. A joystick event's firstB
// then reads nil, whereas isKeyPressed on a plain Event raises the unknown-field error. sub(1, 19)
// keeps "<" and the 18 letters of JoystickInputEvent, leaving out the part of the text that
// varies. The last case shows that a method taken from another class checks its receiver, even
// though both classes have an isKeyPressed.
INSTANTIATE_TEST_SUITE_P(Input, LuaEventClasses,
  ::testing::Values(
    SnippetCase{"local e = StdPcInputEvent('KEYBOARD_DOWN_EVENT') local r = {e.className, e.inputEventId, '[' .. e.inputEventName .. ']', "
                "e.x, e.y, tostring(e.leftMB), tostring(e.rightMB), tostring(e.middleMB), e.buttonId, tostring(e:isKeyPressed(1))} "
                "e:delete() return table.concat(r, ' ')",
      "KEYBOARD_DOWN_EVENT -1 [] 0 0 false false false -1 false"},
    SnippetCase{"local e = own(StdPcInputEvent('x')) e.x = 1", "error: can't set 'x' in class 'StdPcInputEvent'!"},
    SnippetCase{"local e = own(Event('x')) return e:isKeyPressed(1)", "error: field or method 'isKeyPressed' in class 'Event' does not exist!"},
    SnippetCase{"local e = JoystickInputEvent('JOYSTICK_BUTTON_DOWN_EVENT') local r = {e.className, tostring(e.firstB), e.buttonId, "
                "tostring(e:isKeyPressed(3)), tostring(e):sub(1, 19)} e:delete() return table.concat(r, ' ')",
      "JOYSTICK_BUTTON_DOWN_EVENT nil -1 false <JoystickInputEvent"},
    SnippetCase{"local e = JoystickInputEvent('x') local n = GuiNode() local r = n:handleEvent(e) e:delete() n:delete() return r", "0"},
    SnippetCase{"local e = own(JoystickInputEvent('x')) return StdPcInputEvent.isKeyPressed(e, 1)",
      "error: StdPcInputEvent expected, got userdata"}));

// canSelect can be written from Lua, while item and propName refuse assignment. The fourth
// argument of GuiPropEditEvent takes either an accessor or the node itself, and both end as the
// same n.__properties. A plain table there gives nil properties but keeps the name 'p', whereas a
// number raises an error. A property name left out reads as an empty string, not nil.
INSTANTIATE_TEST_SUITE_P(Widgets, LuaEventClasses,
  ::testing::Values(
    SnippetCase{"local v = GuiVisual() local e = GuiVisualListEvent('pick', nil, v) local a = {tostring(e.item == v), tostring(e.canSelect), "
                "e.itemIndex} e.canSelect = false a[4] = tostring(e.canSelect) e:delete() v:delete() return table.concat(a, ' ')",
      "true true 0 false"},
    SnippetCase{"local e = own(GuiVisualListEvent('pick')) return e.item, e.canSelect", "nil true"},
    SnippetCase{"GuiVisualListEvent('pick', nil, own(GuiNode()))", "error: GuiVisual expected, got userdata"},
    SnippetCase{"own(GuiVisualListEvent('pick')).item = 1", "error: can't set 'item' in class 'GuiVisualListEvent'!"},
    SnippetCase{"local n = own(GuiNode()) local e = own(GuiPropEditEvent('edit', nil, nil, n.__properties)) return e.properties, '[' .. e.propName .. ']'",
      "nil []"},
    SnippetCase{"local n = own(GuiNode()) local e = own(GuiPropEditEvent('edit', n, 'x', n.__properties, 'name')) "
                "return e.properties == n.__properties, e.propName, e.from == n, e.properties:getPropName(1)",
      "true name true name"},
    SnippetCase{"local n = own(GuiNode()) local e = own(GuiPropEditEvent('edit', nil, nil, n, 'name')) "
                "return e.properties == n.__properties, e.properties:getPropName(1)",
      "true name"},
    SnippetCase{"local e = own(GuiPropEditEvent('edit', nil, nil, {}, 'p')) return e.properties, e.propName", "nil p"},
    SnippetCase{"GuiPropEditEvent('edit', nil, nil, 5, 'p')", "error: PropertiesAccess expected, got number"},
    SnippetCase{"own(GuiPropEditEvent('edit')).propName = 'p'", "error: can't set 'propName' in class 'GuiPropEditEvent'!"}));

// A numeric argument is cut to a whole id, so 3.9 gives 3 and the same class name as Event(3),
// which must already belong to a name. A boolean, a table, an empty string and -1.5 end as -1 with
// no class name; the double space in the expected text is that empty name between two results. The
// number 12 is accepted as text, and a dt that is not numeric is stored as 0.
INSTANTIATE_TEST_SUITE_P(Ids, LuaEventClasses,
  ::testing::Values(SnippetCase{"return own(Event(3.9)).classId, own(Event(3.9)).className == own(Event(3)).className, own(Event(3)).className ~= ''", "3 true true"},
    SnippetCase{"return own(Event(true)).classId, own(Event({})).className, own(Event('')).classId, own(Event(-1.5)).classId", "-1  -1 -1"},
    SnippetCase{"local e = own(EventWithText('x', 12)) return e.text, own(TimeStepEvent()).dt, own(TimeStepEvent()).className", "12 0 TIMESTEP_EVENT"},
    SnippetCase{"local t = own(TimeStepEvent(1)) t.dt = 'abc' return t.dt", "0"}));

namespace
{
// Fetches the native object behind a Lua global. Asking for "Event" also accepts the derived
// classes used here, such as EventWithText. The pop leaves the stack as it was, and the pointer
// stays usable because the global still holds the value; it must not be used once the script has
// deleted the event.
Event *global_event(lua_State *L, const char *name)
{
  lua_getglobal(L, name);
  Event *e = lua_gui_check<Event>(L, -1, "Event");
  lua_pop(L, 1);
  return e;
}

// A device state that answers from fixed values and counts its deletions.
struct FixedState : InputDeviceState
{
  // The counter belongs to the test and must outlive the state, since the destructor writes
  // through this pointer without a null check.
  FixedState(unsigned word, int down, Point2 at, int *deletions) : buttons(word), held(down), pos(at), deleted(deletions) {}
  ~FixedState() override { ++*deleted; }
  unsigned getButtonWord() const override { return buttons; }
  // One id at most counts as held. The tests pass -1 for a state in which no real key is down.
  bool isButtonDown(int id) const override { return id == held; }
  // The comma expression copies the position out first and then returns true, so this state
  // reports a known position on each call.
  bool getPosition(Point2 &p) const override { return p = pos, true; }
  unsigned buttons;
  int held;
  Point2 pos;
  int *deleted;
};
} // namespace

// The arguments are name, text, sender and pass-up. The nil holds the sender's place so that false
// lands in the fourth position.
TEST_F(GuiLuaState, EventWithTextTakesItsFourthArgumentAsPassUp)
{
  EXPECT_EQ(run("up, down = EventWithText('x'), EventWithText('x', 't', nil, false) return 1"), "1");
  EXPECT_TRUE(global_event(L, "up")->passUp);
  EXPECT_FALSE(global_event(L, "down")->passUp);
  // The deletes come last because the checks above read the native events through raw pointers. A
  // snippet without a return value gives an empty string.
  EXPECT_EQ(run("up:delete() down:delete()"), "");
}

TEST_F(GuiLuaState, PropEditAndVisualListEventsAreSentUpwards)
{
  // The false and the nil stand where PassUpEvent would read its pass-up flag. Both events must
  // still come out with the flag set, so neither constructor takes the third argument for it.
  EXPECT_EQ(run("a, b = GuiPropEditEvent('x', nil, false), GuiVisualListEvent('x', nil, nil) return 1"), "1");
  EXPECT_TRUE(global_event(L, "a")->passUp);
  EXPECT_TRUE(global_event(L, "b")->passUp);
  run("a:delete() b:delete()");
}

TEST_F(GuiLuaState, OneEventPushedAsTwoClassesComparesUnequal)
{
  PassUpEvent e(-1);
  // Two pushes of one object under its own class must compare equal in Lua, so scripts can use ==
  // to test for the same event.
  e.pushToLua(L);
  e.pushToLua(L);
  EXPECT_TRUE(lua_equal(L, -1, -2));
  // The native address is the same, but the value now carries another class name. The comparison
  // is with the second PassUpEvent value, directly below it on the stack.
  lua_gui_push<Event>(L, &e, "Event");
  EXPECT_FALSE(lua_equal(L, -1, -2));
  lua_pop(L, 3);
}

TEST_F(GuiLuaState, OverrideResReadsOnlyTheArgumentsGiven)
{
  GuiVisual v;
  v.pushToLua(L);
  lua_setglobal(L, "v");
  // A single argument ends up in the height and leaves the width 0. With three arguments the last
  // two become width and height, and the leading 1 shows up in neither. Fractions are kept: 800.9
  // is not cut to 800.
  EXPECT_EQ(run("v:overrideRes(7.5)"), "");
  EXPECT_TRUE(v.ownResolution);
  EXPECT_FLOAT_EQ(v.ownWidth, 0);
  EXPECT_FLOAT_EQ(v.ownHeight, 7.5f);
  EXPECT_EQ(run("v:overrideRes(1, 800.9, 600.2)"), "");
  EXPECT_FLOAT_EQ(v.ownWidth, 800.9f);
  EXPECT_FLOAT_EQ(v.ownHeight, 600.2f);
  // A call without arguments overwrites the earlier 800.9 by 600.2 with zeros; it does not keep
  // the previous size.
  EXPECT_EQ(run("v:overrideRes()"), "");
  EXPECT_FLOAT_EQ(v.ownWidth, 0);
  EXPECT_FLOAT_EQ(v.ownHeight, 0);
}

// Adds nothing to its base. The separate fixture name puts the ownership tests in a suite of their
// own, which a gtest filter can select as a group.
class LuaOwnership : public GuiLuaState
{
};

TEST_F(LuaOwnership, InputEventsAnswerFromTheirSnapshotsAndRoutingCopiesBorrowThem)
{
  int deletions = 0;
  // The first snapshot supplies the mouse: button word 5 is binary 101, so left and middle are
  // down and right is up, at position 12, 34. The second supplies the keyboard with key 57 held.
  // The event takes over both, and each adds one to the counter when it goes.
  auto *e = new StdPcInputEvent(STD_PC_INPUT_EVENT, MOUSE_LBDOWN_EVENT, 0, 0, new FixedState(5, -1, Point2(12, 34), &deletions),
    new FixedState(0, 57, Point2(0, 0), &deletions), true);
  GuiNode node;
  setGlobalNode("node", &node);
  // The handler stores its findings in the global seen because the event value is only good during
  // the call. Key 57.2 is cut to 57 and found. 313 is 256 + 57, so its false result shows that the
  // id is not reduced to one byte.
  EXPECT_EQ(run("node:addHandler('GUI_PROCESS_MOUSE_EVENT', function(e) seen = table.concat({e.className, e.inputEventName, e.x, e.y, "
                "tostring(e.leftMB), tostring(e.rightMB), tostring(e.middleMB), e.buttonId, tostring(e:isKeyPressed(57.2)), "
                "tostring(e:isKeyPressed(56)), tostring(e:isKeyPressed(313))}, ' ') return 1 end)"),
    "");
  // The event is routed under another class name but keeps its input name, which is why the
  // handler sees GUI_PROCESS_MOUSE_EVENT beside MOUSE_LBDOWN_EVENT. The 1 is the handler's own
  // return value.
  EXPECT_EQ(e->sendAsProcessMouseEvent(node), 1);
  // Still zero after the send: if the routed event owned the snapshots, they would be gone here
  // and the delete below would free them a second time.
  EXPECT_EQ(deletions, 0);
  EXPECT_EQ(run("return seen"), "GUI_PROCESS_MOUSE_EVENT MOUSE_LBDOWN_EVENT 12 34 true false true 0 true false false");
  delete e;
  EXPECT_EQ(deletions, 2);

  // The joystick event owns a single snapshot, so the shared counter goes from 2 to 3 when it is
  // deleted natively.
  auto *j = new JoystickInputEvent(JOYSTICK_INPUT_EVENT, 4, JOYSTICK_BUTTON_UP_EVENT, 33, 0, new FixedState(0, 33, Point2(0, 0), &deletions),
    true);
  j->pushToLua(L);
  lua_setglobal(L, "j");
  EXPECT_EQ(run("return j.inputEventName, j.buttonId, j:isKeyPressed(33), j:isKeyPressed(32), j.className"),
    "JOYSTICK_BUTTON_UP_EVENT 33 true false JOYSTICK_INPUT_EVENT");
  EXPECT_EQ(run("j:delete() return tostring(j)"), "<JoystickInputEvent (NULL)>");
  EXPECT_EQ(deletions, 2); // a native event: the script's delete frees nothing
  delete j;
  EXPECT_EQ(deletions, 3);
}

TEST_F(LuaOwnership, DispatchedEventsStayTheSendersAndTheirValuesEmptyAfterTheCall)
{
  GuiNode node;
  setGlobalNode("node", &node);
  // The handler puts the event in a global and then deletes it, so that the checks after the call
  // can tell the script's value from the native object.
  EXPECT_EQ(run("node:addHandler('Own_native', function(e) kept = e inside = e.className e:delete() return 1 end)"), "");
  {
    EventWithText e(event_class_name_map().addNameId("Own_native"), "text", nullptr);
    // Gives back the reference that addNameId took. It has to follow the construction, so that the
    // name cannot lose its last user before the event holds the id.
    event_class_name_map().delRef(e.eventId);
    EXPECT_EQ(node.handleEvent(e, nullptr), 1);
    // The text is still readable after the handler's e:delete(), so the delete did not reach the
    // sender's object.
    EXPECT_STREQ(e.getText(), "text");
  }
  EXPECT_EQ(run("return inside, tostring(kept)"), "Own_native <EventWithText (NULL)>");
  // The snippet has already run, so the case carries just the expected error. The emptied value
  // still knows its class name, but its fields are gone.
  expect_snippet(run("return kept.text"), SnippetCase{"", "error: field or method 'text' in class 'EventWithText' does not exist!"});
  // A script's event deleted by a handler of its own send goes when the send returns.
  EXPECT_EQ(run("local e = Event('Own_script') node:addHandler('Own_script', function(ev) e:delete() return 1 end) "
                "local r = node:handleEvent(e) return r, tostring(e)"),
    "1 <Event (NULL)>");
}

TEST_F(LuaOwnership, AnEventIdIsFreedWithTheLastEventThatUsesIt)
{
  GlobalNameMap &map = event_class_name_map();
  // Two events made from one new name share an id, and each counts as one user. They are globals
  // because the following snippets delete them one at a time.
  EXPECT_EQ(run("a, b = Event('Own_fresh_name'), PassUpEvent('Own_fresh_name') id = a.classId return a.classId == b.classId"), "true");
  lua_getglobal(L, "id");
  int id = int(lua_tonumber(L, -1));
  lua_pop(L, 1);
  EXPECT_EQ(map.getRefCount(id), 2);
  // Looking the id up by number adds a user for as long as that event lives: the count goes from 2
  // to 1 with a, up to 2 with again, and back to 1.
  EXPECT_EQ(run("a:delete() local again = Event(id) local r = again.classId == id again:delete() return r"), "true");
  EXPECT_EQ(map.getRefCount(id), 1);
  // With b gone the id has no user left, so an event made from the old number gets -1.
  EXPECT_EQ(run("b:delete() local late = Event(id) local r = late.classId late:delete() return r"), "-1");
  EXPECT_EQ(map.getRefCount(id), 0);
  EXPECT_EQ(run("collectgarbage() return 1"), "1");
}

TEST_F(LuaOwnership, OneVisualInSeveralSlotsIsDeletedOnce)
{
  // Both slots of a node, and a visual below the other slot's visual.
  EXPECT_EQ(run("local n = GuiNode() local v = GuiVisual() n:setBackVisual(v) n:setFrontVisual(v) n:delete() "
                "local m = GuiNode() local outer, inner = GuiVisual(), GuiVisual() outer:addChild(inner) "
                "m:setBackVisual(outer) m:setFrontVisual(inner) m:delete() return 1"),
    "1");
  GuiRenderer *r = new GuiRenderer;
  // The test's own reference. Without it, the script's r:delete() could destroy the renderer, and
  // the checks below would read freed memory.
  r->addRef();
  r->pushToLua(L);
  lua_setglobal(L, "r");
  EXPECT_EQ(run("local v = GuiVisual() r:setBackVisual(v) r:setFrontVisual(v) r:delete() return tostring(r)"), "<GuiRenderer (NULL)>");
  // The script's delete empties its value but leaves the visuals in their slots, because the
  // renderer is still referenced. They go with the delRef below.
  EXPECT_NE(r->backVisual, nullptr);
  r->delRef();
}

TEST_F(LuaOwnership, DistancesAreOwnedByTheirValues)
{
  // With a at 2 pixels, b is 6, c is -6 and d is 0. Adding the deleted a gives nil instead of an
  // error. After a and b are dropped and collected, c and d still read correctly, so a result does
  // not depend on its operands.
  EXPECT_EQ(run("local a = GuiDistance({pixels = 2}) local b = a * 3 local c = -b local d = b + c local s = a.__properties.pixels "
                "a:delete() local gone = a + b a = nil b = nil collectgarbage() return s, d.pixels, gone, tostring(c.pixels)"),
    "2 0 nil -6");
  GuiNode node;
  setGlobalNode("node", &node);
  // The distance is a temporary that nothing refers to after the call. The collection may free it,
  // while x is already a plain number.
  EXPECT_EQ(run("local x = node:evalX(GuiDistance({pixels = 5})) collectgarbage() return x"), "5");
}

TEST_F(LuaOwnership, AccessorValuesKeptAfterTheirOwnersReachNothing)
{
  // An accessor kept after its owner has gone reports the same error as an unknown field, also for
  // a nested one such as rect.xSize. The last two cases fix whose accessor an edit event hands
  // out: deleting the event leaves pa.name readable as 'q', while deleting the node ends it even
  // though the event still exists.
  const SnippetCase cases[] = {
    {"local d = GuiDistance({pixels = 3}) local pa = d.__properties local before = pa.pixels d:delete() collectgarbage() "
     "return before, pa.pixels",
      "error: field or method 'pixels' in class 'PropertiesAccess' does not exist!"},
    {"local d = GuiDistance() local pa = d.__properties d:delete() pa.pixels = 1", "error: can't set 'pixels' in class 'PropertiesAccess'!"},
    {"local n = GuiNode() local r = n.rect n:delete() collectgarbage() return r.width",
      "error: field or method 'width' in class 'PropertiesAccess' does not exist!"},
    {"local n = GuiNode() n:addChild(GuiNode()) local c = n.child n:delete() collectgarbage() return c.count",
      "error: field or method 'count' in class 'PropertiesAccess' does not exist!"},
    {"local n = GuiNode() local x = n.rect.xSize n:delete() return x.pixels", "error: field or method 'pixels' in class 'PropertiesAccess'"},
    {"local n = GuiNode() local c = n.child local f = n.getPropCount n:delete() return f(c)",
      "error: field or method '__properties' in class 'PropertiesAccess' does not exist!"},
    {"local n = GuiNode() n.name = 'q' local e = GuiPropEditEvent('edit', nil, nil, n.__properties, 'name') local pa = e.properties "
     "e:delete() collectgarbage() local a = pa.name n:delete() return a",
      "q"},
    {"local n = GuiNode() local e = GuiPropEditEvent('edit', nil, nil, n.__properties, 'name') local pa = e.properties "
     "n:delete() e:delete() return pa.name",
      "error: field or method 'name' in class 'PropertiesAccess' does not exist!"},
  };
  // The cases share one Lua state, but their variables are local, so one case does not hand
  // objects to the next.
  for (const SnippetCase &c : cases)
    expect_snippet(run(c.code), c);
}
