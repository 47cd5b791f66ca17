// The Lua class GuiVideoPlayer (parent GuiNode) over the GUI's video node: scripts make a node that
// shows an Ogg/Theora video over its rectangle and drive it.
#pragma once
#include <guiBase/mvu_guiVideoPlayer.h>

struct lua_State;

void lua_register_gui_video_player(lua_State *L);
