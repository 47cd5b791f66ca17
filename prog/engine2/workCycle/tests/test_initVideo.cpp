/*
 * Feeds settings into a DataBlock, runs the video start-up module against a recording driver, and
 * checks the driver calls and the quality globals that come out. The fixture points the settings
 * getter and the driver seam at its own members, and start() sets the module up and runs a full
 * start-up pass, after which the module stands at index 0. A test that starts twice terminates the
 * modules in between, as a pass initialises a module once. The last test takes the device callback
 * out of the parameters given to the driver and questions it directly.
 */
#include "recordingDriver.h"
#include "recordingScene.h"
#include <workCycle/mvu_initVideo.h>
#include <workCycle/mvu_mainWindow.h>
#include <3d/mvu_settingsTree.h>
#include <3d/mvu_texMgr.h>
#include <workCycle/mvu_startupModules.h>
#include <workCycle/mvu_workCycle.h>
#include <dataBlock/mvu_dataBlock.h>
#include <testing/mvu_testing.h>
#include <gtest/gtest.h>
#include <string.h>

namespace
{
// The getter installed by SetUp is a lambda without captures, so it reaches the fixture's block
// through this pointer.
DataBlock *settings_tree = nullptr;

// The description is taken by value so that a test can pass a temporary and the callback still
// gets an address.
bool accepts(Driver3dInitCallback &cb, DriverDesc d) { return cb.isDeviceAcceptable(&d); }
int compare(Driver3dInitCallback &cb, DriverDesc candidate, DriverDesc best) { return cb.compareDevices(&candidate, &best); }

class VideoModule : public ::testing::Test
{
protected:
  void SetUp() override
  {
    settings_tree = &settings;
    get_settings_tree = [] { return settings_tree; };
    set_driver3d_seam(&driver);
    texture_quality = lightmap_quality = water_quality = 0;
  }
  void TearDown() override
  {
    // Termination calls releaseDriver, so it has to run while the recording driver is still behind
    // the seam.
    term_startup_modules(0x7FFFFFFF);
    // Each round removes the first entry, so the list shrinks until it is empty.
    while (startup_module_count())
      unregister_startup_module(get_startup_module(0));
    get_settings_tree = nullptr;
    set_current_scene(nullptr);
    set_driver3d_seam(nullptr);
    work_cycle_limit_fps = false;
    windowed = false;
  }
  void start(int windowed_override = -1)
  {
    // An override of -1 leaves the choice to the windowed setting; 0 forces full screen whatever
    // the settings say.
    init_video_module("MorvuWClass", 1, nullptr, "Loading...", windowed_override, nullptr);
    init_startup_modules(0x7FFFFFFF);
  }
  void set_graphics(const char *key, const char *value) { settings.addBlock("graphics")->addStr(key, value); }

  DataBlock settings;
  RecordingDriver driver;
};
} // namespace

TEST_F(VideoModule, MakesTheWindowAndShowsADarkGreyFirstFrameWithoutScene)
{
  // A made-up handle that is only compared. The test clears it from the main window again at its
  // end, so no later test meets it.
  driver.madeWindow = reinterpret_cast<HWND>(0x10);
  start();
  EXPECT_EQ(get_main_window(), driver.madeWindow);
  EXPECT_STREQ(driver.params.windowClass, "MorvuWClass");
  EXPECT_STREQ(driver.params.title, "Loading...");
  EXPECT_EQ(driver.params.windowProc, main_window_proc);
  // The first frame is presented with waiting, unlike the ordinary frames of the work cycle.
  EXPECT_EQ(driver.frameCalls(), (std::vector<std::string>{"initDriver", "initVideo", "beginScene",
                                   "clearView 7 00404040 1 0", "endScene", "updateScreen(wait)"}));
  EXPECT_EQ(std::string(get_startup_module(0)->getModuleName()), "video");
  EXPECT_EQ(get_startup_module(0)->flags, 1);
  EXPECT_EQ(get_startup_module(0)->priority, 100);
  term_startup_modules(0x7FFFFFFF);
  EXPECT_EQ(driver.calls.back(), "releaseDriver");
  set_main_window(nullptr);
}

TEST_F(VideoModule, FirstFrameDrawsTheCurrentScene)
{
  RecordingScene scene;
  set_current_scene(&scene);
  start();
  EXPECT_EQ(scene.beforeDraws, 1);
  EXPECT_EQ(scene.draws, 1);
  EXPECT_EQ(driver.count("clearView 7 00404040 1 0"), 0);
  // The scene is a local, gone before TearDown runs. Deselecting calls into the old scene, so it
  // has to happen here.
  set_current_scene(nullptr);
}

TEST_F(VideoModule, WindowedComesFromTheOverrideOrTheSettings)
{
  settings.addBlock("video")->addBool("windowed", true);
  start(0);
  EXPECT_FALSE(driver.windowedIn);
  // Termination puts the module's state back to 0; without it the next start() would skip init and
  // windowedIn would keep its old value.
  term_startup_modules(0x7FFFFFFF);
  start(-1);
  EXPECT_TRUE(driver.windowedIn);
  term_startup_modules(0x7FFFFFFF);
  start(5);
  EXPECT_TRUE(windowed);
}

// One row: the word in the settings, the texture count the driver reports, and the texture_quality
// expected from the two.
struct QualityCase
{
  const char *word;
  int maxSimulTextures;
  int level;
};
class TexQuality : public VideoModule, public ::testing::WithParamInterface<QualityCase>
{
};

TEST_P(TexQuality, WordsGiveLevelsAndHighNeedsThreeTextures)
{
  // Starts at 2, the level the bogus row expects, so an unknown word may leave the value alone,
  // while both HIGH rows must change it.
  texture_quality = 2;
  driver.desc.maxSimulTextures = GetParam().maxSimulTextures;
  set_graphics("texquality", GetParam().word);
  start();
  EXPECT_EQ(texture_quality, GetParam().level);
}

// HIGH gives 0 with 4 textures but falls to 1 with 2. The mixed case of the words shows that case
// does not matter.
INSTANTIATE_TEST_SUITE_P(Cases, TexQuality,
  ::testing::Values(QualityCase{"HIGH", 2, 1}, QualityCase{"HIGH", 4, 0}, QualityCase{"Low", 2, 2},
    QualityCase{"ultralow", 8, 3}, QualityCase{"bogus", 8, 2}));

TEST_F(VideoModule, OtherGraphicsSettingsAndTheirDefaults)
{
  set_graphics("waterQuality", "medium");
  set_graphics("lightmap_quality", "ULTRALOW");
  settings.addBlock("graphics")->addBool("limitfps", true);
  settings.addBlock("graphics")->addReal("anisotropy", 4.f);
  settings.addBlock("video")->addReal("gamma", 1.5f);
  // Range fog follows the driver's capability, not a setting; the test without a settings tree
  // lacks this bit and expects false.
  driver.desc.caps |= DDCAPS_RANGE_FOG;
  start();
  EXPECT_EQ(water_quality, 0);
  EXPECT_EQ(lightmap_quality, 3);
  EXPECT_TRUE(work_cycle_limit_fps);
  EXPECT_FLOAT_EQ(texture_anisotropy, 4.f);
  // No setting is given for this one or for use_static_bump, so their defaults of 1 and true are
  // what is checked.
  EXPECT_FLOAT_EQ(vis_range_mul, 1.f);
  EXPECT_FLOAT_EQ(driver.gamma, 1.5f);
  EXPECT_TRUE(use_static_bump);
  EXPECT_TRUE(range_fog);
}

TEST_F(VideoModule, WithoutSettingsTreeEverythingTakesItsDefault)
{
  get_settings_tree = nullptr;
  start();
  EXPECT_FALSE(work_cycle_limit_fps);
  EXPECT_FLOAT_EQ(driver.gamma, 1.f);
  EXPECT_FALSE(range_fog);
}

TEST_F(VideoModule, DriverFailuresAreFatalWithTheDriversText)
{
  driver.initDriverOk = false;
  EXPECT_EQ(mvu::fatal_text_of([&] { start(); }), "workCycle/initVideo,79:\n    Error initializing 3D driver:\nthe last error");
  // The fatal error cut init short, so the state is put back by hand to 0, not initialised, and
  // the next start() runs init again.
  get_startup_module(0)->state = 0;
  driver.initDriverOk = true;
  driver.initVideoOk = false;
  EXPECT_EQ(mvu::fatal_text_of([&] { start(); }),
    "workCycle/initVideo,86:\n    Error initializing video (recording):\nthe last error");
  // With state 0 the termination in TearDown passes over the module, whose video never came up.
  get_startup_module(0)->state = 0;
}

TEST_F(VideoModule, DeviceSelectionRules)
{
  start();
  Driver3dInitCallback &cb = *driver.params.callback;
  EXPECT_FALSE(accepts(cb, make_desc(0x8, 4)));
  // One of these bits is enough by itself, while 0x8 alone is refused.
  for (uint32_t caps : {0x10u, 0x100u, 0x20000000u})
    EXPECT_TRUE(accepts(cb, make_desc(caps, 4)));
  EXPECT_EQ(compare(cb, make_desc(DDCAPS_HW_TNL, 4), make_desc(0, 4)), -1);
  EXPECT_EQ(compare(cb, make_desc(0, 4), make_desc(DDCAPS_HW_TNL, 4)), 1);
  // Equal capabilities tie at 0 although one device has 4 textures and the other 2: the texture
  // count does not enter the order.
  EXPECT_EQ(compare(cb, make_desc(DDCAPS_HW_TNL, 4), make_desc(DDCAPS_HW_TNL, 2)), 0);

  // Offers are judged against the best one so far, so the choice is cleared first. Stencil goes
  // before depth: after 24/8 is taken, 32/0 is refused despite its greater depth, and 32/8 wins
  // with equal stencil and more depth.
  cb.resetZFormatChoice();
  EXPECT_TRUE(cb.offerZFormat(16, 0));
  EXPECT_TRUE(cb.offerZFormat(24, 8));
  EXPECT_FALSE(cb.offerZFormat(32, 0));
  EXPECT_FALSE(cb.offerZFormat(24, 4));
  EXPECT_FALSE(cb.offerZFormat(24, 8)); // equal stencil needs more depth
  EXPECT_TRUE(cb.offerZFormat(32, 8));
}
