// The loading screen: the timings file's checks, its name, the progress of a first and of a second
// load with a fake clock, redraws only on progress and not faster than the redraw time, the file
// written at the end, and the bar's pixels.
#include "sceneTestConsole.h"
#include <loadingScreen.h>

#include <3d/mvu_drv3d.h>
#include <3d/mvu_texMgr.h>
#include <guiBase/mvu_stdGuiRender.h>
#include <testing/mvu_demoShaders.h>
#include <texPack/mvu_texPack.h>
#include <texWriters.h>
#include <theoraWriter.h>
#include <testing/mvu_frameReadBack.h>
#include <workCycle/mvu_startupModules.h>
#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>

namespace
{
int64_t fake_ms = 0;
// Steps this long never wait for the redraw time.
constexpr int SLOW_STEP_MS = LOADING_SCREEN_REDRAW_MS + 7;
int64_t fake_clock() { return fake_ms; }

std::vector<uint8_t> timings_bytes(int32_t count, std::vector<int32_t> values)
{
  std::vector<uint8_t> b(4 + 4 * values.size());
  memcpy(b.data(), &count, 4);
  if (!values.empty())
    memcpy(b.data() + 4, values.data(), 4 * values.size());
  return b;
}

std::vector<int32_t> read_timings(const char *name)
{
  const std::string bytes = read_test_file(name);
  std::vector<int32_t> out;
  EXPECT_TRUE(parse_load_timings(reinterpret_cast<const uint8_t *>(bytes.data()), int(bytes.size()), out)) << name;
  return out;
}

struct ParseCase
{
  int32_t count;
  std::vector<int32_t> values;
  bool ok;
};

class LoadingScreen : public testing::Test, public SceneFileTest
{
protected:
  static void SetUpTestSuite()
  {
    ASSERT_TRUE(open_demo_shader_device("loading screen")) << Driver3d::get_last_error();
    texmgr_set_default_factory(get_stub_texture_factory()); // no splash picture: it draws nothing visible
  }
  static void TearDownTestSuite()
  {
    term_startup_modules(1);
    Driver3d::release_driver();
  }
  void SetUp() override
  {
    StdGuiRender::init();
    set_loading_screen_clock(fake_clock);
    fake_ms = 1000;
    std::remove("levels/test.stat.bin");
  }
  void TearDown() override
  {
    set_loading_screen_clock(nullptr);
    StdGuiRender::close_renderer();
  }
  // A load of n steps of ms milliseconds each; the draws it made.
  int load(int n, int ms)
  {
    const int before = loading_screen_draw_count();
    begin_loading_screen("levels/test", 200);
    for (int i = 0; i < n; i++)
    {
      fake_ms += ms;
      loading_progress();
    }
    end_loading_screen();
    return loading_screen_draw_count() - before;
  }
};
} // namespace

TEST(LoadTimings, TheCountMustFitTheFile)
{
  const ParseCase cases[] = {
    {0, {}, true},
    {3, {5, 6, 7}, true},
    {2, {5, 6, 7}, true},           // values after the count are not read
    {4, {5, 6, 7}, false},          // promises more than the file holds
    {-1, {5}, false},               // negative
    {0x40000001, {5, 6}, false},    // 4 x count overflows 32 bits
    {0x7fffffff, {}, false},
  };
  for (const ParseCase &c : cases)
  {
    const std::vector<uint8_t> b = timings_bytes(c.count, c.values);
    std::vector<int32_t> out{99};
    EXPECT_EQ(parse_load_timings(b.data(), int(b.size()), out), c.ok) << c.count;
    if (c.ok)
      EXPECT_EQ(out, std::vector<int32_t>(c.values.begin(), c.values.begin() + c.count));
    else
      EXPECT_TRUE(out.empty());
  }
  std::vector<int32_t> out;
  const uint8_t short_header[3] = {1, 0, 0};
  EXPECT_FALSE(parse_load_timings(short_header, 3, out));
}

TEST(LoadTimings, FileNameOfTheLevelPath)
{
  const std::pair<const char *, const char *> cases[] = {{"levels/city", "levels/city.stat.bin"},
    {"levels/city.bin", "levels/city.stat.bin"}, {"lev.els/city", "lev.els/city.stat.bin"}, {"city", "city.stat.bin"},
    {"levels\\a.b\\city", "levels\\a.b\\city.stat.bin"}};
  for (const auto &[path, name] : cases)
  {
    char out[64];
    load_timings_file_name(path, out, sizeof(out));
    EXPECT_STREQ(out, name);
  }
}

TEST_F(LoadingScreen, FirstLoadGrowsByTheStepEstimateAndWritesTheTimings)
{
  std::filesystem::create_directories("levels");
  begin_loading_screen("levels/test", 200);
  EXPECT_TRUE(is_loading_screen_active());
  EXPECT_FLOAT_EQ(loading_screen_drawn_progress(), -1.f);
  for (int i = 0; i < 50; i++)
  {
    fake_ms += SLOW_STEP_MS;
    loading_progress();
  }
  EXPECT_FLOAT_EQ(loading_screen_drawn_progress(), 0.25f); // 50 / 200
  for (int i = 0; i < 200; i++)
  {
    fake_ms += SLOW_STEP_MS;
    loading_progress();
  }
  EXPECT_FLOAT_EQ(loading_screen_drawn_progress(), 1.f); // full, and it stays there
  end_loading_screen();
  EXPECT_FALSE(is_loading_screen_active());
  const std::vector<int32_t> t = read_timings("levels/test.stat.bin");
  ASSERT_EQ(t.size(), 250u);
  EXPECT_EQ(t[0], SLOW_STEP_MS);
  loading_progress(); // inactive: nothing
}

TEST_F(LoadingScreen, SecondLoadFollowsThePreviousDurations)
{
  std::filesystem::create_directories("levels");
  write_test_file("levels/test.stat.bin", std::string(reinterpret_cast<const char *>(timings_bytes(4, {10, 30, 40, 20}).data()), 20));
  begin_loading_screen("levels/test", 200);
  const float expected[] = {0.1f, 0.4f, 0.8f, 1.f, 1.f, 1.f};
  for (float e : expected)
  {
    fake_ms += SLOW_STEP_MS;
    loading_progress();
    EXPECT_FLOAT_EQ(loading_screen_drawn_progress(), e);
  }
  end_loading_screen();
  EXPECT_EQ(read_timings("levels/test.stat.bin"), std::vector<int32_t>(6, SLOW_STEP_MS)); // this load's steps
  // A shorter load keeps only its own steps.
  EXPECT_GT(load(2, 5), 0);
  EXPECT_EQ(read_timings("levels/test.stat.bin"), (std::vector<int32_t>{5, 5}));
}

TEST_F(LoadingScreen, ADamagedFileIsIgnored)
{
  std::filesystem::create_directories("levels");
  write_test_file("levels/test.stat.bin", std::string(reinterpret_cast<const char *>(timings_bytes(1000, {1, 2}).data()), 12));
  begin_loading_screen("levels/test", 200);
  fake_ms += 1;
  loading_progress();
  EXPECT_FLOAT_EQ(loading_screen_drawn_progress(), 1.f / 200); // by step count, as without a file
  end_loading_screen();
  EXPECT_EQ(read_timings("levels/test.stat.bin").size(), 1u);
}

TEST_F(LoadingScreen, RedrawnOnlyWhenProgressMovesMoreThanAThousandth)
{
  std::filesystem::create_directories("levels");
  write_test_file("levels/test.stat.bin",
    std::string(reinterpret_cast<const char *>(timings_bytes(2500, std::vector<int32_t>(2500, 1)).data()), 10004));
  EXPECT_EQ(load(2500, SLOW_STEP_MS), 834); // each step adds 0.0004: the first and then every third one draws
}

TEST_F(LoadingScreen, RedrawnNoFasterThanTheRedrawTime)
{
  std::filesystem::create_directories("levels");
  write_test_file("levels/test.stat.bin",
    std::string(reinterpret_cast<const char *>(timings_bytes(100, std::vector<int32_t>(100, 1)).data()), 404));
  // Steps of 10 ms, each adding 0.01: the first draws, then one in every redraw time's worth of steps.
  const int steps_per_redraw = LOADING_SCREEN_REDRAW_MS / 10;
  EXPECT_EQ(load(100, 10), 1 + (100 - 1) / steps_per_redraw);
  begin_loading_screen("levels/test", 200);
  fake_ms += LOADING_SCREEN_REDRAW_MS - 1; // the first step draws however soon it comes
  loading_progress();
  EXPECT_FLOAT_EQ(loading_screen_drawn_progress(), 0.01f);
  fake_ms += LOADING_SCREEN_REDRAW_MS - 1;
  loading_progress();
  EXPECT_FLOAT_EQ(loading_screen_drawn_progress(), 0.01f); // too soon
  fake_ms += 1;
  loading_progress();
  EXPECT_FLOAT_EQ(loading_screen_drawn_progress(), 0.03f); // the redraw time is up: the progress of now
  end_loading_screen();
}

TEST_F(LoadingScreen, TheBarIsDrawnAtItsRow)
{
  std::filesystem::create_directories("levels");
  int w = 0, h = 0;
  Driver3d::get_target_size(w, h);
  begin_loading_screen("levels/test", 2);
  fake_ms += 1;
  loading_progress(); // half way: the bar ends at the middle
  std::vector<uint32_t> px = read_back_frame(w, h);
  end_loading_screen();
  ASSERT_FALSE(px.empty());
  const int row = int(h - 0.07f * h + 0.5f) + 2;
  EXPECT_EQ(px[size_t(row) * w + w / 4] & 0xFFFFFF, 0xA00000u) << std::hex << px[size_t(row) * w + w / 4];
  EXPECT_EQ(px[size_t(row - 2) * w + w / 4] & 0xFFFFFF, 0u); // the black edge
  EXPECT_EQ(px[size_t(h / 2) * w + w / 2] & 0xFFFFFF, 0u); // no splash picture: nothing drawn over the black
  EXPECT_NE(px[size_t(row) * w + 3 * w / 4] & 0xFFFFFF, 0xA00000u); // beyond the progress
}

TEST_F(LoadingScreen, TheSplashPictureCoversTheScreen)
{
  std::filesystem::create_directories("tex/splash");
  std::vector<uint8_t> green(4 * 4 * 4);
  for (size_t i = 0; i < green.size(); i += 4)
    green[i] = 0x40, green[i + 1] = 0xC0, green[i + 2] = 0x20, green[i + 3] = 0xFF; // B, G, R, A
  const std::vector<uint8_t> dds = dds_argb_bytes(green.data(), 4, 4, 1);
  write_test_file("tex/splash/main.dds", std::string(dds.begin(), dds.end()));
  init_texture_factories();
  install_dds_texture_creator();
  int w = 0, h = 0;
  Driver3d::get_target_size(w, h);
  begin_loading_screen("levels/test", 200);
  fake_ms += 1;
  loading_progress();
  std::vector<uint32_t> px = read_back_frame(w, h);
  end_loading_screen();
  texmgr_set_default_factory(get_stub_texture_factory());
  ASSERT_FALSE(px.empty());
  EXPECT_EQ(px[size_t(h / 2) * w + w / 2] & 0xFFFFFF, 0x20C040u) << std::hex << px[size_t(h / 2) * w + w / 2];
  EXPECT_EQ(px[size_t(10) * w + w - 10] & 0xFFFFFF, 0x20C040u);
}

TEST_F(LoadingScreen, AMoviePlaysOverTheWholeScreenToItsEnd)
{
  TheoraClip clip; // four coloured quadrants, 4:3: the picture spans the whole screen
  clip.width = 64, clip.height = 48, clip.frames = 12; // more than the player decodes ahead
  ASSERT_TRUE(write_theora_clip("clip.ogg", clip));
  play_movie("clip.ogg"); // no sound track beside it: the picture alone
  int w = 0, h = 0;
  std::vector<uint32_t> px = read_back_frame(w, h);
  ASSERT_FALSE(px.empty());
  auto dominant = [&](int x, int y, int shift) {
    const uint32_t c = px[size_t(y) * w + x];
    const int main = (c >> shift) & 255;
    for (int s : {16, 8, 0})
      if (s != shift && int((c >> s) & 255) > main - 60)
        return false;
    return true;
  };
  EXPECT_TRUE(dominant(w / 4, h / 4, 16)) << std::hex << px[size_t(h / 4) * w + w / 4];         // red, top left
  EXPECT_TRUE(dominant(3 * w / 4, h / 4, 8)) << std::hex << px[size_t(h / 4) * w + 3 * w / 4];  // green, top right
  EXPECT_TRUE(dominant(w / 4, 3 * h / 4, 0)) << std::hex << px[size_t(3 * h / 4) * w + w / 4]; // blue, bottom left
}
