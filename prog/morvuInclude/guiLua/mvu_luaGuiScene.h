// LuaGuiScene: the base of a GUI written in Lua. It owns one Lua state, runs script files in it on
// its own behalf, remembers every file loaded for it with the file's modification time and, while
// watching is on, examines one of them per GUI time step, rebuilding the whole state when one changed.
#pragma once
#include <bindLua/mvu_scriptSys.h>
#include <guiLua/mvu_eventSys.h>
#include <stdint.h>
#include <string>
#include <vector>

class GuiNode;
class LuaGuiScene;

// The scene's receiver of the root node's time steps.
class LuaGuiSceneTimeStep final : public EventHandlerNode
{
public:
  explicit LuaGuiSceneTimeStep(LuaGuiScene &owner) : scene(owner) {}
  int handleEvent(Event &event, EventHandlerHub *hub) override;

private:
  LuaGuiScene &scene;
};

class LuaGuiScene : public LuaScriptOwner
{
public:
  struct WatchedFile
  {
    int32_t modTime; // 0 when the file could not be examined
    std::string path;
  };

  LuaGuiScene() : timeStepPart(*this) {}
  LuaGuiScene(const LuaGuiScene &) = delete;
  LuaGuiScene &operator=(const LuaGuiScene &) = delete;
  // Closes the state (the base's close, not the derived one) and unhooks.
  virtual ~LuaGuiScene();

  // Records the file when L is this scene's state (the same file twice is recorded twice).
  virtual void onScriptLoaded(lua_State *L, const char *path);
  virtual void onScriptLoadFailed(lua_State *L, const char *path);
  // The derived scene's functions and scripts, run in a fresh state.
  virtual void registerLuaFunctions() = 0;
  virtual void closeLuaState();
  // A new state with every watched file forgotten, then registerLuaFunctions.
  virtual void restart();
  // Runs one file in the scene's state with the scene current.
  virtual void loadScript(const char *path);
  // The derived scene's answer to a script error it is told of (every Lua error of this program ends
  // it through the fatal path, so only a caller of its own reaches this).
  virtual void onScriptError(const char *error) = 0;
  // Once: the scene's time-step receiver joins the root node's TIMESTEP_EVENT list.
  virtual void hookTimestep();
  virtual void unhookTimestep();
  // The main window's root node; null when there is none.
  virtual GuiNode *getRoot();

  // The watch sweep for one time step of dt seconds.
  void checkFiles(float dt);

  void watchFile(lua_State *L, const char *path) override { onScriptLoaded(L, path); }
  void watchFailedFile(lua_State *L, const char *path) override { onScriptLoadFailed(L, path); }

  std::vector<WatchedFile> watched;
  lua_State *luaState = nullptr;
  float checkPeriod = 2.f;
  bool watching = false;
  float accumulated = 0;
  int nextFile = -1;
  bool hooked = false;

protected:
  void closeOwnState();
  void record(lua_State *L, const char *path);

private:
  LuaGuiSceneTimeStep timeStepPart;
  bool creating = false;
};

// The root node of the main OS window, null when there is none.
GuiNode *main_gui_root();
// The modification time of a file found through the search folders (seconds), 0 when none.
int32_t lua_gui_file_mod_time(const char *path);
