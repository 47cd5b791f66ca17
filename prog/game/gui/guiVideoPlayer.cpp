// The video node's Lua class.
#include "guiVideoPlayer.h"
#include <guiLua/mvu_luaGuiClass.h>
#include <guiLua/mvu_luaGuiCore.h>
#include <lua.hpp>

namespace
{
// Binds the video node to Lua: the functions here unpack script arguments for the node's methods,
// and the descriptor at the end ties them to the class name, its parent GuiNode and the shared
// node functions. New nodes are handed over as EventHandlerNode pointers, since a void pointer
// keeps no type.
void *new_video_player(lua_State *) { return static_cast<EventHandlerNode *>(new GuiVideoPlayer); }

int open_video(GuiVideoPlayer &v, lua_State *L)
{
  // Rewinding is the default: a missing or nil second argument counts as true, and only an
  // explicit false turns it off.
  const bool auto_rewind = lua_isnoneornil(L, 2) || lua_toboolean(L, 2);
  v.openVideo(lua_tostring(L, 1), auto_rewind);
  return 0;
}

int close_video(GuiVideoPlayer &v, lua_State *) { return v.closeVideo(), 0; }

// Without an argument the node is started with 100.
int start(GuiVideoPlayer &v, lua_State *L) { return v.start(lua_gui_has_arg(L, 1) ? lua_gui_to_int(L, 1) : 100), 0; }
// A missing argument reads as false.
int stop(GuiVideoPlayer &v, lua_State *L) { return v.stop(lua_toboolean(L, 1)), 0; }

int is_finished(GuiVideoPlayer &v, lua_State *L) { return lua_pushboolean(L, v.isFinished()), 1; }
int get_file_name(GuiVideoPlayer &v, lua_State *L) { return lua_pushstring(L, v.getFileName()), 1; }

const LuaGuiMethod video_player_methods[] = {{"openVideo", lua_gui_method<GuiVideoPlayer, open_video>},
  {"closeVideo", lua_gui_method<GuiVideoPlayer, close_video>}, {"start", lua_gui_method<GuiVideoPlayer, start>},
  {"stop", lua_gui_method<GuiVideoPlayer, stop>}, {"isFinished", lua_gui_method<GuiVideoPlayer, is_finished>},
  {"getFileName", lua_gui_method<GuiVideoPlayer, get_file_name>}, {nullptr, nullptr}};

const LuaGuiClass video_player_class = {"GuiVideoPlayer", "GuiNode", new_video_player, lua_gui_node_destroy, video_player_methods,
  lua_gui_node_index, lua_gui_node_newindex, lua_gui_node_name, nullptr, nullptr};
} // namespace

void lua_register_gui_video_player(lua_State *L) { lua_register_gui_class(L, video_player_class); }
