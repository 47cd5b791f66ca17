#include "guiLuaState.h"
#include "luaRun.h"
#include <guiLua/mvu_guiNode.h>
#include <guiLua/mvu_luaGuiCore.h>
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

void *construct_button(lua_State *) { return static_cast<EventHandlerNode *>(new GuiTestButton); }

const LuaGuiMethod button_methods[] = {{"press", lua_gui_method<GuiTestButton, button_press>}, {nullptr, nullptr}};
const LuaGuiClass button_class = {"GuiTestButton", "GuiNode", construct_button, lua_gui_node_destroy, button_methods,
  lua_gui_node_index, lua_gui_node_newindex, lua_gui_node_name, nullptr, nullptr};
} // namespace

void GuiLuaState::SetUp()
{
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
}

void GuiLuaState::TearDown()
{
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
  if (expected.rfind("error: ", 0) == 0)
    EXPECT_THAT(got, ::testing::AllOf(::testing::StartsWith("error: "), ::testing::HasSubstr(expected.substr(7)))) << c.code;
  else
    EXPECT_EQ(got, expected) << c.code;
}
