/*
 * Builds a fresh Lua state for each test and registers the color, vector and GUI core classes, a
 * button class derived from GuiNode and a global `own`. A snippet hands a value to `own`, which
 * stores a release closure in the fixture's `owned` vector; TearDown runs those closures while the
 * state is still open. Snippet results come back from `run` as one string, which expect_snippet
 * compares with the expected text.
 */
#include "guiLuaState.h"
#include "luaRun.h"
#include <guiLua/mvu_guiNode.h>
#include <guiLua/mvu_luaGuiCore.h>
#include <guiLua/mvu_guiRenderer.h>
#include <guiLua/mvu_scriptEventHandler.h>
#include <bindLua/mvu_luaColorVector3.h>
#include <bindLua/mvu_scriptSys.h>
#include <osApiWrappers/mvu_basePath.h>
#include <gmock/gmock.h>
#include <fstream>

class GuiTestButton : public GuiNode
{
public:
  void pushToLua(lua_State *L) override { lua_gui_push<EventHandlerNode>(L, this, "GuiTestButton"); }
};

GuiNode *new_test_button() { return new GuiTestButton; }

namespace
{
int button_press(GuiTestButton &b, lua_State *)
{
  b.flags |= GuiNode::FLAG_PRESSED;
  return 0;
}

// own(value): the test keeps the value's object and deletes it at its end; returns the value.
int own_object(lua_State *L)
{
  // The upvalue is the plain address of the fixture's vector, set in SetUp, so the closure may run
  // only while that fixture lives.
  auto &owned = *static_cast<std::vector<std::function<void()>> *>(lua_touserdata(L, lua_upvalueindex(1)));
  // Drops extra arguments and turns a missing one into nil, so index 1 always exists and is the
  // value returned.
  lua_settop(L, 1);
  void **slot = nullptr;
  if ((slot = lua_find_class_udata(L, 1, "GuiNode")) && *slot)
    owned.push_back([node = *slot] { lua_gui_node_destroy(node); });
  else if ((slot = lua_find_class_udata(L, 1, "GuiVisual")) && *slot)
    owned.push_back([visual = *slot] { lua_gui_visual_destroy(visual); });
  else if ((slot = lua_find_class_udata(L, 1, "Event")) && *slot)
    owned.push_back([event = *slot] { lua_gui_event_destroy(event); });
  else if ((slot = lua_find_class_udata(L, 1, "GuiRenderer")) && *slot)
  {
    GuiRenderer *renderer = static_cast<GuiRenderer *>(*slot);
    renderer->addRef(); // outlives the nodes that use it
    owned.push_back([renderer] { renderer->delRef(); });
  }
  else
    return luaL_error(L, "own: a node, visual, renderer or event expected");
  return 1;
}

// The cast comes before the conversion to void *, so the stored address is that of the
// EventHandlerNode part, the same type pushToLua hands over.
void *construct_button(lua_State *) { return static_cast<EventHandlerNode *>(new GuiTestButton); }

const LuaGuiMethod button_methods[] = {{"press", lua_gui_method<GuiTestButton, button_press>}, {nullptr, nullptr}};
const LuaGuiClass button_class = {"GuiTestButton", "GuiNode", construct_button, lua_gui_node_destroy, button_methods,
  lua_gui_node_index, lua_gui_node_newindex, lua_gui_node_name, nullptr, nullptr};
} // namespace

void GuiLuaState::SetUp()
{
  // A static local, so the base path is added once per process although SetUp runs for every test.
  static const bool registered = add_base_path("");
  (void)registered;
  std::ofstream("common.lua") << "";
  L = create_lua_state();
  ASSERT_NE(L, nullptr);
  register_lua_color_class(L);
  register_lua_vector3_class(L);
  lua_register_gui_core_classes(L);
  lua_register_gui_class(L, button_class);
  set_gui_lua_error_capture(true);
  lua_pushlightuserdata(L, &owned);
  lua_pushcclosure(L, own_object, 1);
  lua_setglobal(L, "own");
}

void GuiLuaState::TearDown()
{
  // Before the state closes: handlers of a node give their functions back to it.
  for (const std::function<void()> &release : owned)
    release();
  owned.clear();
  close_gui_lua_state(L);
  set_gui_lua_error_capture(false);
}

std::string GuiLuaState::run(const std::string &code) { return run_lua_code(L, code); }

void GuiLuaState::setGlobalNode(const char *name, GuiNode *node)
{
  node->pushToLua(L);
  lua_setglobal(L, name);
}

void expect_snippet(const std::string &got, const SnippetCase &c)
{
  std::string expected = c.expected;
  // rfind with position 0 tests only the start of the text. For "error: ]:3: field", substr(7)
  // leaves "]:3: field", which may stand anywhere in an error result; other expectations must
  // match exactly.
  if (expected.rfind("error: ", 0) == 0)
    EXPECT_THAT(got, ::testing::AllOf(::testing::StartsWith("error: "), ::testing::HasSubstr(expected.substr(7)))) << c.code;
  else
    EXPECT_EQ(got, expected) << c.code;
}
