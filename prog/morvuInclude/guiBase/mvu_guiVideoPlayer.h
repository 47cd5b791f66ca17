// GuiVideoPlayer: a GUI node that owns one Ogg/Theora video player and paints its current frame
// over the node's rectangle before the node's own drawing. Decoding is not done here: the player
// advances with the per-step video work. Main thread only.
#pragma once
#include <guiLua/mvu_guiNode.h>
#include <string>

class VideoPlayer;

extern int CLSID_GuiVideoPlayer;

class GuiVideoPlayer : public GuiNode
{
public:
  GuiVideoPlayer() : GuiNode(0, 0, 5) {}
  ~GuiVideoPlayer() override;
  bool isSubOf(int class_id) override;
  void getClassId(int &class_id) override;
  const char *getClassName() override { return "GuiVideoPlayer"; }
  void pushToLua(lua_State *L) override;
  void initControlHandlers() override;

  // Replaces the player; null or empty name: none. A player that opened gets the auto-rewind.
  void openVideo(const char *file_name, bool auto_rewind = true);
  void closeVideo();
  // Nothing without a player.
  void start(int delay_ms = 100);
  void stop(bool reset_frames = false);
  // True without a player.
  bool isFinished();
  const char *getFileName() const { return fileName.c_str(); }
  VideoPlayer *getPlayer() const { return player; }

private:
  int drawFrame();

  VideoPlayer *player = nullptr;
  std::string fileName;
};
