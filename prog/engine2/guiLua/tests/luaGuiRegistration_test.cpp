// The GUI registration of a Lua state: constants, classes with their parents, a second registration,
// and the gui functions on key bindings (a failed save reported), pictures and the shortcut recording
// without a node.
#include "guiLuaState.h"
#include <consoleFixture.h>
#include <guiBase/mvu_shortcuts.h>
#include <guiBase/mvu_guiTextEdit.h>
#include <guiBase/mvu_guiVisualListExt.h>
#include <guiLua/mvu_guiRenderer.h>
#include <guiLua/mvu_guiVisual.h>
#include <guiLua/mvu_eventSys.h>
#include <guiLua/mvu_luaGuiRegistration.h>
#include <dataBlock/mvu_dataBlock.h>
#include <nameMap/mvu_nameMap.h>
#include <osApiWrappers/mvu_basePath.h>
#include <gtest/gtest.h>
#include <luaRun.h>
#include <lua.hpp>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
// Gives each test a fresh Lua state with the GUI registration applied, then checks from both sides
// what it provides. Snippets read the constants, class tables and gui functions, while native code
// compares ids, groups, renderers and files. Shortcuts, groups, name ids and registered renderers
// live outside the Lua state, so closing it does not reset them; the tear-down clears the
// shortcuts, and the tests give back the rest themselves.
class GuiRegistration : public ::testing::Test
{
protected:
  // The local static makes the base path go in once per process, even if the suite is set up again
  // in a repeated run.
  static void SetUpTestSuite()
  {
    static const bool paths = add_base_path("");
    (void)paths;
  }
  void SetUp() override
  {
    L = luaL_newstate();
    luaL_openlibs(L);
    lua_register(L, "__registerGUIFunctions", __registerGUIFunctions);
    // The gui and scale tables exist before the registration is called. The stub setDest counts
    // its calls in a global, which later tests read to see how often the registration ran. The
    // assertion ends the test if the registration raises an error.
    ASSERT_EQ(run("gui = {} scale = {} function scale.setDest(w, h) dest_calls = (dest_calls or 0) + 1 end "
                  "__registerGUIFunctions() return 'ok'"),
      "ok");
  }
  void TearDown() override
  {
    lua_close(L);
    DataBlock none;
    // Loading an empty block drops the shortcuts a test has added; otherwise they would still be
    // bound when the next test starts.
    load_shortcuts(none);
  }
  // The snippet's one result through tostring, or "error: " and the message.
  std::string run(const std::string &code) { return run_lua_code(L, code); }
  lua_State *L = nullptr;
};

// The expected value is text even for numbers and booleans, because run returns its one result
// through tostring.
struct Case
{
  const char *code, *expected;
};
} // namespace

TEST_F(GuiRegistration, Constants)
{
  // dest_calls is 1 here because the set-up has registered once.
  const Case cases[] = {{"return DKEY_ESCAPE", "1"}, {"return DKEY_1", "2"}, {"return DKEY_0", "11"},
    {"return DKEY_RETURN", "28"}, {"return DKEY_A", "30"}, {"return DKEY_LALT", "56"}, {"return DKEY_F11", "87"},
    {"return DKEY_RALT", "184"}, {"return DKEY_UP", "200"}, {"return DKEY_DELETE", "211"},
    {"return DKEY_MEDIASELECT", "237"}, {"return DKEY_MAX_BUTTONS", "238"}, {"return PROPTYPE_SUBPROP", "7"},
    {"return STOP_HANDLING_FOR_NODE", "2"}, {"return GUI_CURSOR_HIDDEN", "-1"}, {"return dest_calls", "1"}};
  for (const Case &c : cases)
    EXPECT_EQ(run(c.code), c.expected) << c.code;
  int n = 0;
  lua_pushnil(L);
  lua_getglobal(L, "_G");
  // Each round pops the value and leaves the key for lua_next. The key's type is tested before
  // lua_tostring, which would turn a numeric key into a string in place and confuse the traversal.
  // rfind with position 0 matches names that start with DKEY_.
  for (lua_pushnil(L); lua_next(L, -2); lua_pop(L, 1))
    if (lua_type(L, -2) == LUA_TSTRING && std::string(lua_tostring(L, -2)).rfind("DKEY_", 0) == 0)
      n++;
  // The total catches a constant added or lost that the table above does not list.
  // DKEY_MAX_BUTTONS has the prefix too and is part of the 145.
  EXPECT_EQ(n, 145);
}

TEST_F(GuiRegistration, EventConstantsAreTheirNameIds)
{
  for (const char *name : {"GUI_MOUSE_EVENT", "TIMESTEP_EVENT", "KEYBOARD_DOWN_EVENT", "EVENT_HUB_PRE_LIST"})
  {
    // For a name that is already known this returns its existing id and adds a reference, which is
    // why each round ends with delRef.
    const int id = event_class_name_map().addNameId(name);
    EXPECT_EQ(run(std::string("return ") + name), std::to_string(id)) << name;
    event_class_name_map().delRef(id);
  }
}

TEST_F(GuiRegistration, ClassesExistWithTheirParentsAndSurviveASecondRegistration)
{
  for (const char *name : {"GuiBitmapFont", "PropertiesAccess", "Event", "PassUpEvent", "EventWithText", "StdPcInputEvent",
         "TimeStepEvent", "GuiDistance", "EventHandlerNode", "EventHandlerHub", "GuiRenderer", "GuiNode",
         "StdGuiButtonRenderer", "StdGuiVisualListRenderer", "StdGuiTextEditRenderer", "StdGuiSliderRenderer",
         "StdGuiNodeListRenderer", "GuiButton", "GuiTextEdit", "GuiVisualListExt", "GuiVisualList", "GuiSlider", "GuiNodeList",
         "GuiPropEdit", "GuiHierList", "GuiFileList", "GuiVisualListEvent", "GuiPropEditEvent", "GuiVisual", "StdGuiBoxVisual", "StdGuiSimpleTextVisual",
         "StdGuiTextVisual", "GuiHLSwitchVisual", "StdGuiPictureVisual", "GuiTextureTextVisual", "GuiMorphingVisual",
         "StdGuiGraphVisual", "GuiTilerVisual", "GuiFXRenderVisual", "GuiCursor", "StdGuiCursor"})
    EXPECT_EQ(run(std::string("return type(") + name + ")"), "table") << name;
  // The class table itself is the metatable of its objects, so a method added to the table is seen
  // by existing values.
  EXPECT_EQ(run("n = GuiNode() v = StdGuiBoxVisual() return getmetatable(n) == GuiNode and getmetatable(v) == StdGuiBoxVisual"),
    "true");
  // n was created before the second registration. Setting its name and adding a child show that
  // old values still work afterwards.
  EXPECT_EQ(run("__registerGUIFunctions() n.name = 'kept' n:addChild(GuiNode()) return n.name"), "kept");
  // One call from the set-up and one from the line above.
  EXPECT_EQ(run("return dest_calls"), "2");
  run("n:delete() v:delete()");
}

TEST_F(GuiRegistration, ShortcutCombinationsFromLua)
{
  run("gui.addShortcut('test/one', {{devId = 2, butId = 30}, {devId = 2, butId = 29}})");
  // The same two buttons in the other order count as the same combination, so no second variant
  // appears and index 1 stays nil.
  run("gui.addShortcut('test/one', {{devId = 2, butId = 29}, {devId = 2, butId = 30}})");
  // The button ids are added up, 29 + 30 = 59, so the check does not depend on the order in which
  // they are stored.
  EXPECT_EQ(run("local b = gui.getShortcutButtons('test/one', 0) return #b .. ' ' .. b[1].devId .. ' ' .. b[1].butId + b[2].butId"),
    "2 2 59");
  EXPECT_EQ(run("return gui.getShortcutButtons('test/one', 1)"), "nil");
  // A combination holds three buttons at most. Of the five given, three are kept, and the rest do
  // not spill over into a second variant.
  run("gui.addShortcut('test/five', {{devId = 2, butId = 1}, {devId = 2, butId = 2}, {devId = 2, butId = 3}, "
      "{devId = 2, butId = 4}, {devId = 2, butId = 5}})");
  EXPECT_EQ(run("return #gui.getShortcutButtons('test/five', 0)"), "3");
  EXPECT_EQ(run("return gui.getShortcutButtons('test/five', 1)"), "nil");
  // An empty combination is not stored: its buttons read as nil and its name as an empty string.
  run("gui.addShortcut('test/empty', {})");
  EXPECT_EQ(run("return gui.getShortcutButtons('test/empty', 0)"), "nil");
  EXPECT_EQ(run("return gui.getButtonName('test/empty', 0)"), "");
  // Each button of an unavailable device is written as ?dev, and the three that were kept are
  // joined with plus signs.
  EXPECT_EQ(run("return gui.getButtonName('test/five', 0)"), "?dev+?dev+?dev");
  // The buttons are listed in the reverse of the first call's order, and the combination is still
  // found and removed.
  run("gui.removeShortcut('test/one', {{devId = 2, butId = 29}, {devId = 2, butId = 30}})");
  EXPECT_EQ(run("return gui.getShortcutButtons('test/one', 0)"), "nil");
}

TEST_F(GuiRegistration, GroupFormOfTheButtonName)
{
  const int ids[] = {event_class_name_map().addNameId("test/grouped")};
  ShortcutGroup *group = register_shortcut_group("testgroup", ids, 1);
  run("gui.addShortcut('test/grouped', {{devId = 7, butId = 1}})");
  // The new group is taken to be the last one, so this index is read right after the registration
  // and before another group could follow.
  const int g = get_shortcut_groups_count() - 1;
  const std::string prefix = "local g = " + std::to_string(g) + " ";
  EXPECT_EQ(run(prefix + "return gui.getGroupName(g) .. ' ' .. gui.getShortcutName(g, 0) .. ' ' .. gui.getButtonsNumber(g, 0)"),
    "testgroup test/grouped 1");
  EXPECT_EQ(run(prefix + "return gui.getButtonName(g, 0, 0)"), "?dev");
  // Variant 5 and the group after the last one are out of range. Both must return an empty string,
  // since joining a nil would raise an error.
  EXPECT_EQ(run(prefix + "return gui.getButtonName(g, 0, 5) .. gui.getGroupName(g + 1)"), "");
  // The group goes before the reference on its only id is given back, so it does not outlive the
  // name it lists.
  unregister_shortcut_group(group);
  event_class_name_map().delRef(ids[0]);
}

TEST_F(GuiRegistration, SaveShortcutsWritesNothingWhenAllAreEmpty)
{
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // save runs.
  std::ofstream("hotkeys_test.blk") << "kept{}\n";
  // No shortcut is bound at this point, and the save must leave the existing content untouched
  // rather than write an empty file.
  run("gui.saveShortcuts('hotkeys_test.blk')");
  std::ifstream in("hotkeys_test.blk");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "kept{}\n");
  // Shortcuts are named by the groups that hold their ids; the call's own reference goes with it.
  const int id = event_class_name_map().addNameId("test/saved");
  run("gui.addShortcut('test/saved', {{devId = 2, butId = 30}})");
  run("gui.saveShortcuts('hotkeys_test.blk')");
  // A new stream is needed, because the first one has been read to its end and would not deliver
  // the new content.
  std::ifstream again("hotkeys_test.blk");
  std::string saved((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
  EXPECT_NE(saved.find("test/saved"), std::string::npos);
  event_class_name_map().delRef(id);
  // Loading a file that does not exist still replaces the bindings, which is why the shortcut
  // added above is gone afterwards.
  run("gui.loadShortcuts('no_such_file.blk')");
  EXPECT_EQ(run("return gui.getShortcutButtons('test/saved', 0)"), "nil");
}

// A save that cannot write leaves the old file whole and says so on the console.
TEST_F(GuiRegistration, AFailedShortcutSaveKeepsTheFileAndIsReported)
{
  // The driver is a local object, so the test puts the null driver back before the function ends;
  // the console would otherwise keep a pointer to a destroyed recorder.
  RecordingConsole console;
  console::set_driver(&console, "test");
  std::ofstream("hotkeys_failed.blk") << "kept{}\n";
  std::filesystem::create_directory("hotkeys_failed.blk.new"); // where the new text would be written
  const int id = event_class_name_map().addNameId("test/unsaved");
  run("gui.addShortcut('test/unsaved', {{devId = 2, butId = 30}})");
  run("gui.saveShortcuts('hotkeys_failed.blk')");
  std::ifstream in("hotkeys_failed.blk");
  // The old text must survive in full, neither cut short nor replaced.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "kept{}\n");
  EXPECT_NE(console.out.find("can't save hotkeys_failed.blk"), std::string::npos) << console.out;
  event_class_name_map().delRef(id);
  console::set_driver(nullptr, "null");
  // The directory has to go as well, or a later save under this name would fail in the same way.
  std::filesystem::remove("hotkeys_failed.blk.new");
  std::filesystem::remove("hotkeys_failed.blk");
}

TEST_F(GuiRegistration, ArgumentsReadInsideTheCallFrame)
{
  // run hands back one result, so both sizes are joined into one string. A call without a picture
  // gives zeros.
  EXPECT_EQ(run("local w, h = gui.getPicSize() return w .. ' ' .. h"), "0 0");
  // Without a node to take the input there is nothing to record, so the call returns nil instead
  // of waiting for a button.
  EXPECT_EQ(run("return gui.inputShortcut(nil, nil, DKEY_ESCAPE)"), "nil");
  run("gui.inputAndAddShortcut('test/recorded', nil, DKEY_ESCAPE)");
  EXPECT_EQ(run("return gui.getShortcutButtons('test/recorded', 0)"), "nil");
  // A name with no combination bound counts as not pressed, even though the node is nil.
  EXPECT_EQ(run("return gui.checkShortcut('test/recorded', nil)"), "false");
  EXPECT_EQ(run("return gui.getMouseCapture()"), "nil");
}

TEST_F(GuiRegistration, WidgetAndRendererClassesUnderTheirParents)
{
  // The parent is stored by name in the registry. The chain can have several steps: GuiFileList
  // leads to GuiHierList, then GuiVisualList, then GuiNode.
  const Case cases[] = {{"StdGuiButtonRenderer", "GuiRenderer"}, {"StdGuiVisualListRenderer", "GuiRenderer"},
    {"StdGuiTextEditRenderer", "GuiRenderer"}, {"StdGuiSliderRenderer", "GuiRenderer"}, {"StdGuiNodeListRenderer", "GuiRenderer"},
    {"GuiButton", "GuiNode"}, {"GuiTextEdit", "GuiNode"}, {"GuiVisualListExt", "GuiNode"}, {"GuiVisualList", "GuiNode"},
    {"GuiSlider", "GuiNode"}, {"GuiNodeList", "GuiNode"}, {"GuiPropEdit", "GuiNodeList"}, {"GuiHierList", "GuiVisualList"},
    {"GuiFileList", "GuiHierList"}, {"StdGuiBoxVisual", "GuiVisual"}};
  for (const Case &c : cases)
    EXPECT_EQ(run(std::string("return debug.getregistry()['") + c.code + "'].__parent"), c.expected) << c.code;
  // The box's four methods are its own closures; the widgets' tables hold the node methods too.
  EXPECT_EQ(run("return StdGuiBoxVisual.show ~= GuiVisual.show and StdGuiBoxVisual.moveToFront == GuiVisual.moveToFront and "
                "GuiSlider.initControlHandlers == GuiNode.initControlHandlers"),
    "true");
  // The two properties are opposite views of one setting, so turning vertical on makes horizontal
  // read false.
  EXPECT_EQ(run("local s = GuiSlider() s.vertical = true local h = s.horizontal s:delete() return h"), "false");
  const struct
  {
    const char *name;
    int id;
  } events[] = {{"GUI_BUTTON_UP_EVENT", GUI_BUTTON_UP_EVENT}, {"GUI_BUTTON_HILITE_EVENT", GUI_BUTTON_HILITE_EVENT},
    {"GUI_LIST_ITEM_SELECTED", GUI_LIST_ITEM_SELECTED}, {"GUI_SLIDER_POS_CHANGING", GUI_SLIDER_POS_CHANGING},
    {"GUI_TEXT_EDIT_CHANGED", GUI_TEXT_EDIT_CHANGED}, {"GUI_TEXT_EDIT_ENTER_KEY", GUI_TEXT_EDIT_ENTER_KEY}};
  for (const auto &e : events)
    EXPECT_EQ(run(std::string("return ") + e.name), std::to_string(e.id)) << e.name;
  EXPECT_EQ(run("return GUI_LIST_ITEM_SIZE"), "nil"); // a name of the table, not a constant
}

TEST_F(GuiRegistration, RemovedRendererGoesWithItsVisuals)
{
  // The counter is static and may hold deletions from earlier tests.
  CountedVisual::deleted = 0;
  for (int i = 0; i < 2; i++)
  {
    (new CountedVisual)->pushToLua(L);
    lua_setglobal(L, i ? "v1" : "v0");
  }
  // The renderer is registered before r:delete(), so the registration keeps it alive when the
  // script's value is emptied. The two visuals sit in different slots, one of them the button
  // renderer's own up slot.
  ASSERT_EQ(run("r = StdGuiButtonRenderer() r:setUpVisual(v0) r:setBackVisual(v1) gui.addRenderer('test/removed', r) "
                "r:delete() return tostring(r)"),
    "<StdGuiButtonRenderer (NULL)>");
  const int id = gui_name_map().addNameId("test/removed");
  EXPECT_NE(get_gui_renderer(id), nullptr); // `delete` of the value left it alive
  // Nothing may be deleted yet, since the registered renderer still holds both visuals.
  EXPECT_EQ(CountedVisual::deleted, 0);
  EXPECT_EQ(run("gui.removeRenderer('test/removed') return 'ok'"), "ok");
  EXPECT_EQ(get_gui_renderer(id), nullptr);
  // Both visuals go with the renderer, although the Lua globals v0 and v1 still refer to them.
  EXPECT_EQ(CountedVisual::deleted, 2);
  gui_name_map().delRef(id);
}
