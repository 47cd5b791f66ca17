/*
 * Checks how the Lua script system enters and leaves the list of startup modules.
 * init_lua_script_system puts its module into the list, the init and term passes change the
 * module's state, and term_lua_script_system or a term pass takes it out. The list is shared by
 * the whole process, so the counts and orders expected here assume that a test begins with an
 * empty one.
 */
#include <bindLua/mvu_scriptSys.h>
#include <workCycle/mvu_startupModules.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A module that does nothing but hold a place in the list; it shares the flag 0x40, so the same
// passes reach it.
struct OtherModule final : StartupModule
{
  OtherModule(const char *n, int priority) : StartupModule(priority, 0x40), name(n) {}
  const char *getModuleName() override { return name; }
  void init() override {}
  void term() override {}
  const char *name;
};

class LuaScriptSystemStart : public ::testing::Test
{
protected:
  void TearDown() override
  {
    term_lua_script_system();
    while (startup_module_count())
      unregister_startup_module(get_startup_module(0));
  }
  static std::vector<std::string> names()
  {
    std::vector<std::string> out;
    for (int i = 0; i < startup_module_count(); i++)
      out.push_back(get_startup_module(i)->getModuleName());
    return out;
  }
  static StartupModule *listed(const char *name)
  {
    for (int i = 0; i < startup_module_count(); i++)
      if (get_startup_module(i)->getModuleName() == std::string(name))
        return get_startup_module(i);
    return nullptr;
  }
};

TEST_F(LuaScriptSystemStart, RegistersOneModuleOnceWithItsPriorityAndFlags)
{
  EXPECT_TRUE(init_lua_script_system());
  EXPECT_TRUE(init_lua_script_system());
  ASSERT_EQ(names(), std::vector<std::string>{"lua_script_system"});
  EXPECT_EQ(get_startup_module(0)->priority, 200);
  EXPECT_EQ(get_startup_module(0)->flags, 0x40);
}

// Higher priorities come first, and among equals the one registered earlier: "same" also has 200
// and stays ahead of the script system.
TEST_F(LuaScriptSystemStart, TakesItsPlaceByPriorityAmongOthers)
{
  OtherModule high("high", 300), same("same", 200), low("low", 100);
  register_startup_module(&low);
  register_startup_module(&same);
  register_startup_module(&high);
  init_lua_script_system();
  EXPECT_EQ(names(), (std::vector<std::string>{"high", "same", "lua_script_system", "low"}));
}

TEST_F(LuaScriptSystemStart, InitPassConfirmsAndTermPassTakesItOut)
{
  OtherModule low("low", 100);
  register_startup_module(&low);
  init_lua_script_system();
  // The pointer is kept because the term pass removes the module from the list, after which it can
  // no longer be looked up by name. The module "low" goes through the same pass and stays listed.
  StartupModule *module = listed("lua_script_system");
  ASSERT_NE(module, nullptr);
  init_startup_modules(0x40);
  EXPECT_EQ(module->state, 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"lua_script_system", "low"}));

  term_startup_modules(0x40);
  EXPECT_EQ(module->state, 0);
  EXPECT_EQ(low.state, 0);
  EXPECT_EQ(names(), std::vector<std::string>{"low"});
  EXPECT_FALSE(term_lua_script_system());

  // Started again, the same module object goes back in.
  EXPECT_TRUE(init_lua_script_system());
  EXPECT_EQ(listed("lua_script_system"), module);
}

TEST_F(LuaScriptSystemStart, PassesOfOtherFlagsLeaveItAlone)
{
  init_lua_script_system();
  init_startup_modules(0x01);
  EXPECT_EQ(get_startup_module(0)->state, 0);
}

TEST_F(LuaScriptSystemStart, TermWithoutStartAnswersFalse)
{
  EXPECT_FALSE(term_lua_script_system());
  init_lua_script_system();
  EXPECT_TRUE(term_lua_script_system());
  EXPECT_EQ(startup_module_count(), 0);
  EXPECT_FALSE(term_lua_script_system());
}
} // namespace
