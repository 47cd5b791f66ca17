// LuaGuiScene: the files a scene records, the watch sweep one file per step, the restart that rebuilds
// the state, and the time-step hook on the root node.
#include <guiBase/mvu_guiOsWindow.h>
#include <guiLua/mvu_guiNode.h>
#include <guiLua/mvu_luaGuiScene.h>
#include <osApiWrappers/mvu_basePath.h>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <utime.h>

namespace
{
void write_script(const std::string &path, const std::string &text)
{
  std::ofstream(path) << text;
}

void set_mod_time(const std::string &path, time_t t)
{
  struct utimbuf times{t, t};
  utime(path.c_str(), &times);
}

// Runs its three scripts; counts its registrations.
class TestScene final : public LuaGuiScene
{
public:
  void registerLuaFunctions() override
  {
    registrations++;
    for (const char *f : {"scene_a.lua", "scene_b.lua", "scene_c.lua"})
      loadScript(f);
  }
  void onScriptError(const char *) override {}
  int registrations = 0;
};

class LuaGuiSceneTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    static const bool paths = add_base_path("") && add_base_path(DEMO_DATA_FOLDER);
    (void)paths;
  }
  void SetUp() override
  {
    for (const char *f : {"scene_a.lua", "scene_b.lua", "scene_c.lua"})
    {
      write_script(f, "loaded = (loaded or 0) + 1\n");
      set_mod_time(f, 1000000);
    }
  }
};
} // namespace

TEST_F(LuaGuiSceneTest, RestartRecordsTheScriptsOfTheNewState)
{
  TestScene scene;
  scene.restart();
  ASSERT_NE(scene.luaState, nullptr);
  EXPECT_EQ(scene.registrations, 1);
  // common.lua of the state's creation, then the three scripts.
  ASSERT_EQ(scene.watched.size(), 4u);
  EXPECT_NE(scene.watched[0].path.find("common.lua"), std::string::npos);
  EXPECT_EQ(scene.watched[3].path, "scene_c.lua");
  EXPECT_EQ(scene.watched[3].modTime, 1000000);
  lua_getglobal(scene.luaState, "loaded");
  EXPECT_EQ(lua_tonumber(scene.luaState, -1), 3);
  lua_pop(scene.luaState, 1);
  lua_State *other = luaL_newstate();
  scene.onScriptLoaded(other, "other.lua"); // another state's file is not this scene's
  lua_close(other);
  EXPECT_EQ(scene.watched.size(), 4u);
}

TEST_F(LuaGuiSceneTest, WatchingOffChangesNothing)
{
  TestScene scene;
  scene.restart();
  set_mod_time("scene_c.lua", 2000000);
  for (int i = 0; i < 50; i++)
    scene.checkFiles(0.5f);
  EXPECT_EQ(scene.registrations, 1);
}

TEST_F(LuaGuiSceneTest, AChangedFileIsFoundOneFilePerStepAndRestarts)
{
  TestScene scene;
  scene.restart();
  scene.watching = true;
  scene.checkFiles(1.0f); // below the period: no sweep
  EXPECT_EQ(scene.nextFile, -1);
  set_mod_time("scene_c.lua", 2000000);
  scene.checkFiles(1.0f); // the period reached: the sweep starts with the first file (common.lua)
  EXPECT_EQ(scene.nextFile, 1);
  EXPECT_FLOAT_EQ(scene.accumulated, 0);
  scene.checkFiles(0.01f); // scene_a
  EXPECT_EQ(scene.registrations, 1);
  scene.checkFiles(0.01f); // scene_b
  EXPECT_EQ(scene.registrations, 1);
  scene.checkFiles(0.01f); // scene_c, the fourth file, on the fourth step: changed
  EXPECT_EQ(scene.registrations, 2);
  EXPECT_EQ(scene.nextFile, -1);
  EXPECT_EQ(scene.watched.size(), 4u);
  EXPECT_EQ(scene.watched[3].modTime, 2000000);
}

TEST_F(LuaGuiSceneTest, ASweepWithoutChangesEndsAndWaitsAPeriod)
{
  TestScene scene;
  scene.restart();
  scene.watching = true;
  scene.checkFiles(2.0f);
  for (int i = 0; i < 3; i++)
    scene.checkFiles(0.1f);
  EXPECT_EQ(scene.nextFile, -1);
  EXPECT_NEAR(scene.accumulated, 0.3f, 1e-5f);
  scene.checkFiles(0.1f);
  EXPECT_EQ(scene.nextFile, -1); // 0.4 s since the sweep began
  EXPECT_EQ(scene.registrations, 1);
}

TEST_F(LuaGuiSceneTest, NoWatchedFilesStartNoSweep)
{
  TestScene scene;
  scene.watching = true;
  scene.checkFiles(5.0f);
  EXPECT_EQ(scene.nextFile, -1);
  EXPECT_FLOAT_EQ(scene.accumulated, 5.0f);
}

TEST_F(LuaGuiSceneTest, HookOnceOnTheRootAndUnhookWithoutARoot)
{
  TestScene scene;
  scene.hookTimestep(); // no root: nothing
  EXPECT_FALSE(scene.hooked);
  GuiOsWindow *w = create_gui_os_window(reinterpret_cast<HWND>(uintptr_t(96)));
  set_main_gui_os_window(w);
  scene.hookTimestep();
  scene.hookTimestep();
  EXPECT_TRUE(scene.hooked);
  EXPECT_EQ(w->rootNode->getEventDelegates(TIMESTEP_EVENT).size(), 1);
  scene.restart();
  scene.watching = true;
  set_mod_time("scene_a.lua", 3000000);
  for (int i = 0; i < 3; i++)
  {
    TimeStepEvent e(i ? 0.01f : 2.0f);
    w->rootNode->handleEvent(e, nullptr); // the sweep through the root's time steps
  }
  EXPECT_EQ(scene.registrations, 2);
  scene.unhookTimestep();
  EXPECT_FALSE(scene.hooked);
  EXPECT_EQ(w->rootNode->getEventDelegates(TIMESTEP_EVENT).size(), 0);
  scene.hookTimestep();
  set_main_gui_os_window(nullptr);
  scene.unhookTimestep(); // the root is gone: only the flag
  EXPECT_FALSE(scene.hooked);
  destroy_all_gui_os_windows();
}
