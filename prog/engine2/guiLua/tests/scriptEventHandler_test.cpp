// Lua functions as event handlers: answers, order, removal (also of itself during a dispatch),
// errors inside handlers, and states that close while hubs still hold their handlers.
#include "guiLuaState.h"
#include <guiLua/mvu_guiNode.h>
#include <guiLua/mvu_luaGuiClass.h>
#include <guiLua/mvu_scriptEventHandler.h>
#include <bindLua/mvu_scriptSys.h>
#include <guiLua/mvu_luaGuiCore.h>
#include <nameMap/mvu_nameMap.h>
#include <osApiWrappers/mvu_basePath.h>
#include <gmock/gmock.h>
#include <testing/mvu_testing.h>
#include <fstream>

// Each parameter holds the expression a handler returns and the text expected for the dispatch's
// answer.
class ScriptHandlerAnswers : public GuiLuaState, public ::testing::WithParamInterface<SnippetCase>
{
};

TEST_P(ScriptHandlerAnswers, BecomeHandlingCodes)
{
  // The expression is pasted after "return", so the empty case is a handler that returns no value
  // at all. The answer is kept in a local because node and event are deleted before the script
  // returns it.
  std::string code = std::string("local n, probe = GuiNode(), Event('ScriptHandler_probe') "
                                 "n:addHandler('ScriptHandler_probe', function(e, hub) return ") +
                     GetParam().code + " end) local answer = n:handleEvent(probe) n:delete() probe:delete() return answer";
  expect_snippet(run(code), SnippetCase{code.c_str(), GetParam().expected});
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptHandlerAnswers,
  ::testing::Values(SnippetCase{"", "0"}, SnippetCase{"nil", "0"}, SnippetCase{"false", "0"}, SnippetCase{"'text'", "0"},
    SnippetCase{"1.6", "0"}, // 2: stops in the node, the caller sees 0
    SnippetCase{"0.5", "0"}, SnippetCase{"1.5", "0"}, SnippetCase{"'1'", "1"}, SnippetCase{"1", "1"}, SnippetCase{"7", "7"},
    SnippetCase{"2.5", "0"}, SnippetCase{"3.5", "4"}));

class ScriptHandlers : public GuiLuaState
{
};

TEST_F(ScriptHandlers, LastAddedRunsFirstAndAddHandlerLastRunsLast)
{
  // The handlers return nothing, which counts as 0, so the event travels through them all. The pre
  // list comes before the event's own handlers and the other list after them, although neither was
  // added under 'E'.
  EXPECT_EQ(run("log = '' local n = GuiNode() "
                "n:addHandlerLast('E', function() log = log .. 'last ' end) "
                "n:addHandler('E', function() log = log .. 'a ' end) "
                "n:addHandlerFirst('E', function() log = log .. 'b ' end) "
                "n:addHandler('EVENT_HUB_PRE_LIST', function() log = log .. 'pre ' end) "
                "n:addHandler('EVENT_HUB_OTHER_LIST', function() log = log .. 'other ' end) "
                "local e = Event('E') n:handleEvent(e) n:delete() e:delete() return log"),
    "pre b a last other ");
}

TEST_F(ScriptHandlers, HandlersSeeTheEventAndTheHub)
{
  // The hub is compared with n inside the handler, so the node pushed for the call must equal the
  // value the script already holds.
  EXPECT_EQ(run("local n = GuiNode() n.name = 'hub' local seen "
                "n:addHandler('E', function(e, hub) seen = e.className .. ' ' .. hub.name .. ' ' .. tostring(hub == n) end) "
                "local e = Event('E') n:handleEvent(e) n:delete() e:delete() return seen"),
    "E hub true");
}

TEST_F(ScriptHandlers, RemoveHandlerTakesBothRegistrationsAndOnlyFromItsList)
{
  // The counter goes to 2 with f registered twice, then to 4, since removing f from 'Other' leaves
  // 'E' alone. After the removals the third dispatch adds nothing. Removing f again, or a function
  // that was not added, does no harm.
  EXPECT_EQ(run("count = 0 local n, e = GuiNode(), Event('E') local f = function() count = count + 1 end "
                "n:addHandler('E', f) n:addHandler('E', f) n:handleEvent(e) local twice = count "
                "n:removeHandler('Other', f) n:handleEvent(e) local stillTwice = count - twice "
                "n:removeHandler('E', f) n:removeHandler('E', f) n:removeHandler('E', function() end) n:handleEvent(e) "
                "n:delete() e:delete() return twice, stillTwice, count"),
    "2 2 4");
}

TEST_F(ScriptHandlers, AHandlerRemovingItselfDoesNotDisturbTheRest)
{
  // The local is declared before the function is assigned, so that the function can name itself as
  // an upvalue. The first dispatch must still reach 'first' after the removal in its middle, and
  // the second runs without 'self'.
  EXPECT_EQ(run("log = '' local n = GuiNode() "
                "n:addHandler('E', function() log = log .. 'first ' end) "
                "local self_remover self_remover = function(e, hub) log = log .. 'self ' hub:removeHandler('E', self_remover) end "
                "n:addHandler('E', self_remover) "
                "n:addHandler('E', function() log = log .. 'top ' end) "
                "local e = Event('E') n:handleEvent(e) n:handleEvent(e) n:delete() e:delete() return log"),
    "top self first top first ");
}

TEST_F(ScriptHandlers, IdsThatAreNotLiveShareTheRecordOfNoName)
{
  // The handler is added under a number that is no live id. 'E' is a live name with a record of
  // its own, so two of the three events count.
  EXPECT_EQ(run("local hits = 0 local n = GuiNode() n:addHandler(1e9, function() hits = hits + 1 end) "
                "for _, id in ipairs({2e9, '', 'E'}) do local e = Event(id) n:handleEvent(e) e:delete() end "
                "n:delete() return hits"),
    "2");
}

TEST_F(ScriptHandlers, AnErrorInAHandlerTakesTheFatalPath)
{
  // Both handlers fail, and a failed handler answers 0, so the dispatch itself returns normally.
  EXPECT_EQ(run("local n = GuiNode() n:addHandler('E', function() error('boom') end) "
                "n:addHandler('E', function() return nil + 1 end) local e = Event('E') local answer = n:handleEvent(e) "
                "n:delete() e:delete() return answer"),
    "0");
  // In capture mode the dispatch goes on: both handlers ran, the later one first.
  ASSERT_EQ(gui_lua_captured_error_count(), 2);
  EXPECT_THAT(gui_lua_captured_error(0), ::testing::HasSubstr("attempt to perform arithmetic on a nil value"));
  EXPECT_THAT(gui_lua_captured_error(1), ::testing::HasSubstr("boom"));
  // Inside a script's pcall it is still fatal: the script never sees it.
  EXPECT_EQ(run("local n = GuiNode() n:addHandler('E', function() error('inside') end) "
                "local e = Event('E') local ok, answer = pcall(function() return n:handleEvent(e) end) "
                "n:delete() e:delete() return ok, answer"),
    "true 0");
  // The captured errors add up over the test: two from the first script and one from this one.
  ASSERT_EQ(gui_lua_captured_error_count(), 3);
  EXPECT_THAT(gui_lua_captured_error(2), ::testing::HasSubstr("inside"));
}

TEST_F(ScriptHandlers, NativeDispatchReachesScriptHandlers)
{
  GuiNode *node = new GuiNode;
  // The script reaches the native node through this global.
  setGlobalNode("node", node);
  EXPECT_EQ(run("node:addHandler('GUI_HIDE_EVENT', function(e) hidden_from = e.from return STOP or 1 end)"), "");
  // The node given as sender is what the script reads as e.from.
  Event hide(GUI_HIDE_EVENT, node);
  EXPECT_EQ(node->handleEvent(hide, nullptr), 1);
  EXPECT_EQ(run("return hidden_from == node"), "true");
  // The node belongs to the test, and is deleted only after the last script that compares it.
  delete node;
}

TEST(ScriptHandlerStates, AClosedStateDisablesItsHandlers)
{
  add_base_path("");
  // Creating a state loads common.lua, so an empty one is put where the base path finds it.
  std::ofstream("common.lua") << "";
  // The state is made by hand instead of by the fixture, because the test has to close it while
  // the node lives on.
  lua_State *L = create_lua_state();
  ASSERT_NE(L, nullptr);
  lua_register_gui_core_classes(L);
  GuiNode node;
  node.pushToLua(L);
  lua_setglobal(L, "node");
  ASSERT_EQ(luaL_dostring(L, "node:addHandler('E', function() return 1 end)"), 0);
  // The reference taken by addNameId is given back at once; the event keeps the bare id, which
  // must still match the handler's record.
  Event e(event_class_name_map().addNameId("E"));
  event_class_name_map().delRef(e.eventId);
  EXPECT_EQ(node.handleEvent(e, nullptr), 1);
  close_gui_lua_state(L);
  // The hub still holds the handler: it answers 0 and calls nothing.
  EXPECT_EQ(node.handleEvent(e, nullptr), 0);
}

// An error in a handler ends the program with the Lua exception; the error itself, with its line, is
// told before, on standard error.
TEST_F(ScriptHandlers, AnErrorThatEndsTheProgramIsToldWithItsLine)
{
  // The line breaks matter: the failing index stands on the third line of the chunk, which is the
  // ":3:" looked for below. n and e are globals so that the native call can fetch them.
  ASSERT_EQ(run("n, e = GuiNode(), Event('E') n:addHandler('E', function()\n local t = nil\n return t.x end)"), "");
  // With capture off the error ends in the fatal path. It is switched on again before the cleanup
  // script runs.
  set_gui_lua_error_capture(false);
  ::testing::internal::CaptureStderr();
  const std::string fatal = mvu::fatal_text_of([&] {
    // Builds n.handleEvent(n, e) on the stack: the node is pushed, its method is fetched and moved
    // below it, then the event follows, which makes two arguments.
    lua_getglobal(L, "n");
    lua_getfield(L, -1, "handleEvent");
    lua_insert(L, -2);
    lua_getglobal(L, "e");
    gui_lua_pcall(L, 2, 0);
  });
  const std::string told = ::testing::internal::GetCapturedStderr();
  set_gui_lua_error_capture(true);
  // The fatal exit leaves the call halfway, so whatever it left on the stack is dropped before the
  // state is used again.
  lua_settop(L, 0);
  EXPECT_THAT(fatal, ::testing::HasSubstr("exception: LuaException(L, errcode)"));
  EXPECT_THAT(told, ::testing::ContainsRegex(":3: attempt to index local 't' \\(a nil value\\)"));
  run("n:delete() e:delete()");
}
