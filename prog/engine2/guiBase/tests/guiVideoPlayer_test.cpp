// The video node on the headless device with a two-frame clip from the writer: both frames shown
// inside the node's own rectangle, the end reached or looped by the auto-rewind, and a node
// without a player that draws nothing.
#include "guiDevice.h"
#include <guiBase/mvu_guiVideoPlayer.h>
#include <osApiWrappers/mvu_basePath.h>
#include <theoraWriter.h>
#include <videoPlayer/mvu_videoPlayer.h>

namespace
{
// The clock the players read, in microseconds. It is at namespace scope so that the captureless
// lambda given to set_video_clock can reach it, and it moves only when a test moves it.
int64_t now_us = 0;
constexpr uint32_t CLEAR = 0x203040u;

// The quadrants' colours as the player converts them.
uint32_t rgb_of(const YuvColor &c)
{
  // Strong colours can leave the range 0 to 255 in this arithmetic, so each channel is clamped
  // before it is packed.
  auto clamp = [](int v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
  // Fixed point with 6 fractional bits, removed by the shifts below. A grey has u = v = 0, so its
  // three channels are equal: luma 235 gives 74 * 219 = 16206, and 16206 >> 6 = 253.
  const int l = 74 * (c.y - 16), u = c.cb - 128, v = c.cr - 128;
  return clamp((l + 102 * v) >> 6) << 16 | clamp((l - 25 * u - 52 * v) >> 6) << 8 | clamp((l + 129 * u) >> 6);
}

uint32_t grey_of(int frame) { return rgb_of({frame_luma(frame), 128, 128}); }

struct VideoNode : GuiDevice
{
  void SetUp() override
  {
    GuiDevice::SetUp();
    // The static makes the call run once for the whole process, although SetUp runs for each test.
    static const bool based = add_base_path("");
    (void)based;
    TheoraClip clip;
    clip.width = 64, clip.height = 32, clip.frames = 2;
    ASSERT_TRUE(write_theora_clip("two_frames.ogg", clip));
    now_us = 1000000;
    set_video_clock([] { return now_us; });
    // 128 x 64 at (40, 20).
    node.rect.init(0, 0, GUI_ALIGN_LEFT | GUI_ALIGN_TOP);
    node.rect.xOffset.pixels = 40, node.rect.yOffset.pixels = 20;
    node.rect.xSize.pixels = 128, node.rect.ySize.pixels = 64;
    node.setScreen(&screen);
    node.recalcLayout();
    node.initControlHandlers();
  }
  void TearDown() override
  {
    // The node lives until the fixture is destroyed, which is after the base TearDown, so its
    // video is closed here while the test clock and the device are still in place.
    node.closeVideo();
    set_video_clock(nullptr);
    GuiDevice::TearDown();
  }
  std::vector<uint32_t> draw()
  {
    return draw_frame(
      [&] {
        // The render event goes straight to the node, without a window around it.
        Event render(RENDER_GUI_NODE_EVENT, nullptr, false);
        node.handleEvent(render, nullptr);
      },
      CLEAR);
  }
  // Moves the clock and lets the players decode.
  void play(int64_t us)
  {
    // The clock has to move first, as the players decide by it which frame is due.
    now_us += us;
    advance_video_players(20000);
  }
  // The frame whose grey the bottom-right quadrant shows (neighbours are 7 apart), -1 for none.
  int shownFrame()
  {
    // The centre of the bottom-right quadrant of the 128 x 64 node. One channel is enough because
    // the quadrant is grey, and a tolerance of 3 cannot match two frames that are 7 apart.
    const uint32_t c = at(draw(), 40 + 96, 20 + 48) & 0xFFFFFF;
    for (int k = 0; k < 2; k++)
      if (std::abs(int(c & 0xFF) - int(grey_of(k) & 0xFF)) <= 3)
        return k;
    return -1;
  }
  GuiScreenInfo screen{0, 0, 8, 16};
  GuiVideoPlayer node;
};
} // namespace

TEST_F(VideoNode, WithoutAPlayerItIsFinishedAndDrawsNothing)
{
  EXPECT_TRUE(node.isFinished());
  node.openVideo("missing.ogg");
  node.start();
  EXPECT_TRUE(node.isFinished()) << "a file that does not open";
  // (100, 50) lies inside the node's rectangle, so the background colour there shows that nothing
  // was drawn.
  EXPECT_PRED2(near_rgb, at(draw(), 100, 50), CLEAR);
  node.openVideo("two_frames.ogg");
  EXPECT_STREQ(node.getFileName(), "two_frames.ogg");
  node.closeVideo();
  EXPECT_TRUE(node.isFinished());
  // After closing, the name is an empty string and not a null pointer.
  EXPECT_STREQ(node.getFileName(), "");
}

TEST_F(VideoNode, BothFramesOfATwoFrameClipAreShownInsideTheNodeThenItIsFinished)
{
  // The false turns the auto-rewind off; the looping test leaves the argument at its default.
  node.openVideo("two_frames.ogg", false);
  node.start(0);
  EXPECT_FALSE(node.isFinished()) << "the decoded frames still wait";
  const auto f = draw();
  // The 64 x 32 clip fills the 128 x 64 node, so a quadrant is 64 x 32 on screen and is sampled at
  // its centre.
  EXPECT_PRED2(near_rgb, at(f, 40 + 32, 20 + 16), rgb_of(test_pattern_colors[0])) << "red at the top left";
  EXPECT_PRED2(near_rgb, at(f, 40 + 96, 20 + 16), rgb_of(test_pattern_colors[1])) << "green at the top right";
  EXPECT_PRED2(near_rgb, at(f, 40 + 32, 20 + 48), rgb_of(test_pattern_colors[2])) << "blue at the bottom left";
  EXPECT_PRED2(near_rgb, at(f, 30, 50), CLEAR) << "left of the node";
  EXPECT_PRED2(near_rgb, at(f, 180, 50), CLEAR) << "right of the node";
  EXPECT_EQ(shownFrame(), 0);
  play(40000); // 25 frames a second
  EXPECT_EQ(shownFrame(), 1);
  EXPECT_FALSE(node.isFinished()) << "the last frame is on screen for its time";
  // Each frame lasts 40000 us: the second came up at 40000 and its time is over at 80000.
  play(40000);
  EXPECT_TRUE(node.isFinished());
}

TEST_F(VideoNode, AutoRewindLoopsTheClip)
{
  node.openVideo("two_frames.ogg");
  node.start(0);
  std::vector<int> seen;
  // Looks twice per frame time, first at time 0 because play runs after the body. The last look is
  // at 220000 us, well into the third pass of the 80000 us clip.
  for (int step = 0; step < 12; step++, play(20000))
  {
    EXPECT_FALSE(node.isFinished()) << step;
    const int f = shownFrame();
    // Keeps changes only, so repeated looks at one frame count once, while a look that finds
    // neither frame would be recorded as -1 and break the sequence.
    if (seen.empty() || seen.back() != f)
      seen.push_back(f);
  }
  // An assertion and not an expectation, as the next line reads four elements.
  ASSERT_GE(seen.size(), 4u) << ::testing::PrintToString(seen);
  EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + 4), (std::vector<int>{0, 1, 0, 1}));
}
