// The video node: its player, the frame drawn under the node's own drawing, and its Lua class.
#include "guiVideoPlayer.h"
#include <guiBase/mvu_stdGuiRender.h>
#include <guiLua/mvu_luaGuiClass.h>
#include <guiLua/mvu_luaGuiCore.h>
#include <nameMap/mvu_nameMap.h>
#include <videoPlayer/mvu_videoPlayer.h>
#include <lua.hpp>

int CLSID_GuiVideoPlayer = event_handler_class_name_map().addNameId("CLSID_GuiVideoPlayer");

GuiVideoPlayer::~GuiVideoPlayer() { closeVideo(); }

bool GuiVideoPlayer::isSubOf(int class_id) { return same_class_id(class_id, CLSID_GuiVideoPlayer) || GuiNode::isSubOf(class_id); }

void GuiVideoPlayer::getClassId(int &class_id)
{
  event_handler_class_name_map().addRef(CLSID_GuiVideoPlayer);
  class_id = CLSID_GuiVideoPlayer;
}

void GuiVideoPlayer::pushToLua(lua_State *L) { lua_gui_push(L, this, "GuiVideoPlayer"); }

void GuiVideoPlayer::initControlHandlers()
{
  getEventDelegates(RENDER_GUI_NODE_EVENT)
    .append(this, [](void *o, Event &, EventHandlerHub *) { return static_cast<GuiVideoPlayer *>(o)->renderFrame(); }, 8);
}

void GuiVideoPlayer::openVideo(const char *file, bool auto_rewind)
{
  if (player)
    player->destroy();
  fileName = file ? file : "";
  player = create_ogg_video_player(fileName.c_str());
  player->setAutoRewind(auto_rewind);
}

void GuiVideoPlayer::closeVideo()
{
  fileName.clear();
  if (player)
    player->destroy();
  player = nullptr;
}

bool GuiVideoPlayer::isFinished() { return !player || player->isFinished(); }

int GuiVideoPlayer::renderFrame()
{
  TextureId frame = BAD_TEXTUREID;
  if (!player || !player->getCurrentFrame(&frame) || frame == BAD_TEXTUREID)
    return CONT_HANDLING;
  const bool own_frame = !StdGuiRender::is_render_started();
  if (own_frame)
    StdGuiRender::start_render(0, 0);
  StdGuiRender::set_color(0xFFFFFFFFu);
  StdGuiRender::set_texture(frame);
  StdGuiRender::set_alpha_blend(false); // after the colour and texture, which choose blending themselves
  StdGuiRender::render_rect_tc(rect.left, rect.top, rect.left + rect.width, rect.top + rect.height, Point2(0, 0), Point2(1, 1));
  StdGuiRender::set_texture(BAD_TEXTUREID);
  if (own_frame)
    StdGuiRender::end_render();
  return CONT_HANDLING;
}

namespace
{
void *new_video_player(lua_State *) { return static_cast<EventHandlerNode *>(new GuiVideoPlayer); }

int open_video(GuiVideoPlayer &v, lua_State *L)
{
  const bool auto_rewind = lua_isnoneornil(L, 2) || lua_toboolean(L, 2);
  v.openVideo(lua_tostring(L, 1), auto_rewind);
  return 0;
}

int close_video(GuiVideoPlayer &v, lua_State *) { return v.closeVideo(), 0; }

int start(GuiVideoPlayer &v, lua_State *L)
{
  if (VideoPlayer *p = v.getPlayer())
    p->start(lua_gui_has_arg(L, 1) ? lua_gui_to_int(L, 1) : 100);
  return 0;
}

int stop(GuiVideoPlayer &v, lua_State *L)
{
  if (VideoPlayer *p = v.getPlayer())
    p->stop(lua_toboolean(L, 1));
  return 0;
}

int is_finished(GuiVideoPlayer &v, lua_State *L) { return lua_pushboolean(L, v.isFinished()), 1; }
int get_file_name(GuiVideoPlayer &v, lua_State *L) { return lua_pushstring(L, v.getFileName().c_str()), 1; }

const LuaGuiMethod video_player_methods[] = {{"openVideo", lua_gui_method<GuiVideoPlayer, open_video>},
  {"closeVideo", lua_gui_method<GuiVideoPlayer, close_video>}, {"start", lua_gui_method<GuiVideoPlayer, start>},
  {"stop", lua_gui_method<GuiVideoPlayer, stop>}, {"isFinished", lua_gui_method<GuiVideoPlayer, is_finished>},
  {"getFileName", lua_gui_method<GuiVideoPlayer, get_file_name>}, {nullptr, nullptr}};

const LuaGuiClass video_player_class = {"GuiVideoPlayer", "GuiNode", new_video_player, lua_gui_node_destroy, video_player_methods,
  lua_gui_node_index, lua_gui_node_newindex, lua_gui_node_name, nullptr, nullptr};
} // namespace

void lua_register_gui_video_player(lua_State *L) { lua_register_gui_class(L, video_player_class); }
