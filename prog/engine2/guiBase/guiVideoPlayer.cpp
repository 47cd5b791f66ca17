// The video node: the player's lifetime and the frame painted under the node's own drawing.
#include "../guiLua/guiNames_local.h"
#include <guiBase/mvu_guiVideoPlayer.h>
#include <guiBase/mvu_stdGuiRender.h>
#include <guiLua/mvu_luaGuiClass.h>
#include <videoPlayer/mvu_videoPlayer.h>

static StaticNameIds video_class_ids(event_handler_class_name_map());
int CLSID_GuiVideoPlayer = video_class_ids.add("CLSID_GuiVideoPlayer");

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
    .append(this, [](void *o, Event &, EventHandlerHub *) { return static_cast<GuiVideoPlayer *>(o)->drawFrame(); }, 8);
}

void GuiVideoPlayer::openVideo(const char *file_name, bool auto_rewind)
{
  if (player)
    player->destroy();
  player = nullptr;
  fileName = file_name ? file_name : "";
  if (!fileName.empty())
    player = create_ogg_video_player(fileName.c_str());
  if (player)
    player->setAutoRewind(auto_rewind);
}

void GuiVideoPlayer::closeVideo()
{
  fileName.clear();
  if (player)
    player->destroy();
  player = nullptr;
}

void GuiVideoPlayer::start(int delay_ms)
{
  if (player)
    player->start(delay_ms);
}

void GuiVideoPlayer::stop(bool reset_frames)
{
  if (player)
    player->stop(reset_frames);
}

bool GuiVideoPlayer::isFinished() { return !player || player->isFinished(); }

int GuiVideoPlayer::drawFrame()
{
  TextureId frame = BAD_TEXTUREID;
  if (!player || !player->getCurrentFrame(&frame) || frame == BAD_TEXTUREID)
    return CONT_HANDLING;
  const bool own_frame = !StdGuiRender::is_render_started();
  if (own_frame)
    StdGuiRender::start_render(0, 0); // the device's size
  StdGuiRender::set_alpha_blend(false);
  StdGuiRender::set_color(E3DCOLOR(255, 255, 255, 255));
  StdGuiRender::set_texture(frame);
  StdGuiRender::render_rect_tc(rect.left, rect.top, rect.left + rect.width, rect.top + rect.height, Point2(0, 0), Point2(1, 1));
  if (own_frame)
    StdGuiRender::end_render();
  return CONT_HANDLING;
}
