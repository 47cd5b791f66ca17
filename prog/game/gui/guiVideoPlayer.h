// GuiVideoPlayer: the GUI node that shows a video over its rectangle. It owns one Ogg/Theora player
// opened from a file name and paints the player's current frame before its own visuals and children;
// the decoding is the game scene's per-step video work. Scripts make and drive it from Lua.
#pragma once
#include <guiLua/mvu_guiNode.h>
#include <string>

class VideoPlayer;

extern int CLSID_GuiVideoPlayer;

class GuiVideoPlayer final : public GuiNode
{
public:
  GuiVideoPlayer() : GuiNode(0, 0, 5) {}
  ~GuiVideoPlayer() override;

  bool isSubOf(int class_id) override;
  void getClassId(int &class_id) override;
  const char *getClassName() override { return "GuiVideoPlayer"; }
  void pushToLua(lua_State *L) override;
  void initControlHandlers() override;

  // Replaces the open video; a file that cannot be played gives a player that is finished at once.
  void openVideo(const char *file, bool auto_rewind);
  void closeVideo();
  // True without a player.
  bool isFinished();
  VideoPlayer *getPlayer() const { return player; }
  const std::string &getFileName() const { return fileName; }

private:
  int renderFrame();

  VideoPlayer *player = nullptr;
  std::string fileName;
};

// The Lua class GuiVideoPlayer (parent GuiNode).
void lua_register_gui_video_player(lua_State *L);
