// The video node from Lua: no player before openVideo and after closeVideo, a file that cannot be
// played finishes at once, the stored name (nil as ""), auto-rewind on unless the second argument
// says otherwise, and the node's place among the GUI classes; on the device, the frame fills the
// node's own rectangle.
#include "guiDevice.h"
#include <byteWriter.h>
#include <guiLua/mvu_luaGuiRegistration.h>
#include <guiVideoPlayer.h>
#include <osApiWrappers/mvu_basePath.h>
#include <testing/mvu_headlessDriver.h>
#include <theoraWriter.h>
#include <videoPlayer/mvu_videoPlayer.h>
#include <3d/mvu_drv3d.h>
#include <gtest/gtest.h>
#include <luaRun.h>
#include <lua.hpp>
#include <string>

namespace
{
int64_t fake_now_us = 0;

// The writer's 32 x 16 clip of 0.4 s under that name (a name per fixture: the cases may run at once
// in one folder).
void write_clip(const char *name)
{
  static const bool paths = add_base_path("");
  (void)paths;
  for (const NamedClip &f : video_fixtures())
    if (std::string(f.name) == "clip32x16")
    {
      ASSERT_TRUE(write_bytes_file(name, fixture_bytes(f)));
    }
}

class VideoNode : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(open_headless_driver("video node")) << Driver3d::get_last_error();
    fake_now_us = 1000000;
    set_video_clock([] { return fake_now_us; });
    write_clip("clip32x16.ogg");
    L = luaL_newstate();
    luaL_openlibs(L);
    luaL_dostring(L, "gui = {} scale = {setDest = function() end}");
    lua_pushcfunction(L, __registerGUIFunctions);
    lua_call(L, 0, 0);
    lua_register_gui_video_player(L);
    run("video = GuiVideoPlayer()");
  }
  void TearDown() override
  {
    run("video:delete()");
    lua_close(L);
    set_video_clock(nullptr);
    Driver3d::release_driver();
  }
  // The snippet's results through tostring, joined by " ".
  std::string run(const std::string &code) { return run_lua_code(L, code); }
  // Plays the started video for that long in steps of 10 ms.
  static void play(int64_t us)
  {
    for (int64_t t = 0; t < us; t += 10000)
    {
      fake_now_us += 10000;
      advance_video_players(8000);
    }
  }
  lua_State *L = nullptr;
};
} // namespace

TEST_F(VideoNode, WithoutAPlayableVideoItIsFinished)
{
  const struct
  {
    const char *code, *expected;
  } cases[] = {
    {"return video:isFinished(), '[' .. video:getFileName() .. ']'", "true []"},
    {"video:start() video:stop(true) return video:isFinished()", "true"},
    {"video:openVideo('missing.ogg') return video:isFinished(), video:getFileName()", "true missing.ogg"},
    {"video:start(5) return video:isFinished()", "true"},
    {"video:closeVideo() return video:isFinished(), '[' .. video:getFileName() .. ']'", "true []"},
    {"video:openVideo(nil) return '[' .. video:getFileName() .. ']'", "[]"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(run(c.code), c.expected) << c.code;
}

TEST_F(VideoNode, AutoRewindUnlessTheSecondArgumentTurnsItOff)
{
  const struct
  {
    const char *open;
    bool finished;
  } cases[] = {{"video:openVideo('clip32x16.ogg', false)", true}, {"video:openVideo('clip32x16.ogg')", false},
    {"video:openVideo('clip32x16.ogg', nil)", false}, {"video:openVideo('clip32x16.ogg', true)", false}};
  for (const auto &c : cases)
  {
    run(std::string(c.open) + " video:start(0)");
    EXPECT_EQ(run("return video:isFinished()"), "false") << c.open;
    play(3000000); // the clip is 0.4 s long
    EXPECT_EQ(run("return video:isFinished()"), c.finished ? "true" : "false") << c.open;
    EXPECT_EQ(run("return video:getFileName()"), "clip32x16.ogg");
  }
}

TEST_F(VideoNode, ANodeClassUnderGuiNode)
{
  EXPECT_EQ(run("video.name = 'movie' return string.find(tostring(video), \"^<GuiVideoPlayer %(%x+%) 'movie'>$\") ~= nil"),
    "true");
  EXPECT_EQ(run("local child = GuiNode() video:addChild(child) return tostring(child.parent) == tostring(video)"), "true");
  GuiVideoPlayer native;
  EXPECT_TRUE(native.isSubOf(CLSID_GuiVideoPlayer));
  EXPECT_TRUE(native.isSubOf(CLSID_GuiNode));
  EXPECT_STREQ(native.getClassName(), "GuiVideoPlayer");
}

namespace
{
class VideoNodeFrame : public GuiDevice
{
protected:
  void SetUp() override
  {
    GuiDevice::SetUp();
    fake_now_us = 1000000;
    set_video_clock([] { return fake_now_us; });
    write_clip("frame_clip.ogg");
  }
  void TearDown() override
  {
    set_video_clock(nullptr);
    GuiDevice::TearDown();
  }
};

// Which of red, green and blue stands out of the 0xRRGGBB pixel; 0 for none (black, grey).
char dominant(uint32_t rgb)
{
  const int c[3] = {int(rgb >> 16 & 255), int(rgb >> 8 & 255), int(rgb & 255)};
  for (int i = 0; i < 3; i++)
    if (c[i] > 100 && c[i] > c[(i + 1) % 3] + 60 && c[i] > c[(i + 2) % 3] + 60)
      return "rgb"[i];
  return 0;
}
} // namespace

TEST_F(VideoNodeFrame, TheFrameFillsTheNodesOwnRectangle)
{
  GuiVideoPlayer node;
  node.initControlHandlers();
  node.rect.left = 100, node.rect.top = 50, node.rect.width = 64, node.rect.height = 32;
  node.openVideo("frame_clip.ogg", false);
  node.getPlayer()->start(0);
  fake_now_us += 10000;
  node.getPlayer()->advance(1000000);
  ASSERT_NE(node.getPlayer()->getCurrentFrame(nullptr), nullptr);
  const std::vector<uint32_t> f = draw_frame([&] {
    Event render(RENDER_GUI_NODE_EVENT, &node, false);
    node.handleEvent(render, nullptr);
  });
  // The clip's quadrants stretched twice over: red top left, green top right, blue bottom left.
  EXPECT_EQ(dominant(at(f, 116, 58)), 'r') << std::hex << at(f, 116, 58);
  EXPECT_EQ(dominant(at(f, 148, 58)), 'g') << std::hex << at(f, 148, 58);
  EXPECT_EQ(dominant(at(f, 116, 74)), 'b') << std::hex << at(f, 116, 74);
  for (const auto &p : {std::pair{96, 58}, std::pair{168, 58}, std::pair{116, 46}, std::pair{116, 86}})
    EXPECT_EQ(at(f, p.first, p.second), 0u) << p.first << ", " << p.second << ": nothing outside the node";
}
