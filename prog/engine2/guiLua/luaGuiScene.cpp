// LuaGuiScene: its state, the watched files and the time-step sweep over them.
#include <guiLua/mvu_luaGuiScene.h>
#include <guiLua/mvu_scriptEventHandler.h>
#include <guiBase/mvu_guiOsWindow.h>
#include <guiLua/mvu_guiNode.h>
#include <debug/mvu_fatal.h>
#include <osApiWrappers/mvu_basePath.h>
#include <win32/w32_file.h>
#include <lua.hpp>
#include <sys/stat.h>

// Restarts a scene's Lua state when one of its script files changes. Load reports, good or failed,
// reach record, which stores the path with its modification time; LuaGuiSceneTimeStep passes each
// time step to checkFiles, which compares those times and calls restart on a difference. A null
// path, a file not found and a failed stat all give time 0, so a missing file that appears later
// also counts as changed.
int32_t lua_gui_file_mod_time(const char *path)
{
  const char *found = path ? find_file_in_base_paths(path) : nullptr;
  struct stat st;
  if (!found || stat(w32_resolve_path(found).c_str(), &st) != 0)
    return 0;
  return int32_t(st.st_mtime);
}

int LuaGuiSceneTimeStep::handleEvent(Event &event, EventHandlerHub *)
{
  if (auto *step = dynamic_cast<TimeStepEvent *>(&event))
    scene.checkFiles(step->dt);
  return CONT_HANDLING;
}

LuaGuiScene::~LuaGuiScene()
{
  closeOwnState();
  unhookTimestep();
}

// Takes reports from the scene's own state only, or from the one being created while luaState is
// still null. A file loaded twice is listed twice.
void LuaGuiScene::record(lua_State *L, const char *path)
{
  if (L && path && (L == luaState || (creating && !luaState)))
    watched.push_back({lua_gui_file_mod_time(path), path});
}

void LuaGuiScene::onScriptLoaded(lua_State *L, const char *path) { record(L, path); }
void LuaGuiScene::onScriptLoadFailed(lua_State *L, const char *path) { record(L, path); }

// close_gui_lua_state first clears the pointer in the handlers of this state, so their destructors
// do not touch a closed state. Setting luaState to null makes a second call harmless.
void LuaGuiScene::closeOwnState()
{
  if (luaState)
    close_gui_lua_state(luaState);
  luaState = nullptr;
}

void LuaGuiScene::closeLuaState() { closeOwnState(); }

void LuaGuiScene::restart()
{
  closeLuaState();
  // Must come before create_lua_state, because scripts run during creation are already recorded in
  // the new list.
  watched.clear();
  LuaScriptOwner *previous = get_current_lua_scene();
  set_current_lua_scene(this);
  // The state is not known before create_lua_state returns, so what it runs meanwhile is its own.
  creating = true;
  luaState = create_lua_state();
  creating = false;
  set_current_lua_scene(previous);
  registerLuaFunctions();
  accumulated = 0;
  nextFile = -1;
}

void LuaGuiScene::loadScript(const char *path)
{
  LuaScriptOwner *previous = get_current_lua_scene();
  set_current_lua_scene(this);
  if (!lua_run_file(luaState, path)) // only a scene without a state gets here: script errors end the program inside
    MVU_FATAL("can't load %s", path);
  set_current_lua_scene(previous);
}

void LuaGuiScene::hookTimestep()
{
  GuiNode *root = getRoot();
  if (hooked || !root)
    return;
  root->getEventDelegates(TIMESTEP_EVENT).append(static_cast<EventHandlerNode *>(&timeStepPart), forward_to_handle_event);
  hooked = true;
}

void LuaGuiScene::unhookTimestep()
{
  if (!hooked)
    return;
  hooked = false;
  if (GuiNode *root = getRoot())
    if (EventDelegateList *list = root->findEventDelegates(TIMESTEP_EVENT))
      list->remove(static_cast<EventHandlerNode *>(&timeStepPart), forward_to_handle_event);
}

GuiNode *main_gui_root()
{
  GuiOsWindow *w = get_main_gui_os_window();
  return w ? w->rootNode : nullptr;
}

GuiNode *LuaGuiScene::getRoot() { return main_gui_root(); }

// Checks one file per time step, to spread the cost. With a period of 1, steps of 0.25 and three
// files, the fourth call starts a sweep with file 0, the next two check files 1 and 2, and
// nextFile returns to -1. Time keeps adding up during the sweep, so the period runs from start to
// start.
void LuaGuiScene::checkFiles(float dt)
{
  const float t = accumulated + dt;
  if (!watching || watched.empty() || (nextFile == -1 && t < checkPeriod))
  {
    accumulated = t;
    return;
  }
  if (nextFile == -1)
    nextFile = 0, accumulated = 0;
  else
    accumulated = t;
  const WatchedFile &file = watched[nextFile];
  if (lua_gui_file_mod_time(file.path.c_str()) != file.modTime)
  {
    // The list that file refers into is cleared by restart, so nothing may use it afterwards.
    restart();
    return;
  }
  if (++nextFile >= int(watched.size()))
    nextFile = -1;
}
