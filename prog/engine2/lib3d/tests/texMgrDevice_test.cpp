// The loading-stall callback reaches both the load streams and the driver, which marks points while it
// makes a texture from DDS data; null puts the default object back and silences the driver.
#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <3d/mvu_texMgr.h>
#include <ioSys/mvu_loadStall.h>

#include <ddsFixture.h>
#include <gtest/gtest.h>
#include <testing/mvu_headlessDriver.h>

namespace
{
struct CountingStall final : LoadStallCallback
{
  int points = 0;
  bool markPoint(const char *, int) override { return ++points, true; }
  void idle(int) override {}
};

class TexMgrDevice : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(open_headless_driver("texmgr"))
      << Driver3d::get_last_error();
  }
  void TearDown() override
  {
    set_load_stall_cb(nullptr);
    Driver3d::release_driver();
  }
};
} // namespace

TEST_F(TexMgrDevice, StallCallbackIsMarkedWhileADdsTextureIsMadeAndNullRestoresTheDefault)
{
  LoadStallCallback *def = get_load_stall_cb();
  DdsFields f;
  f.width = f.height = 4;
  f.fourCC = dds_fourcc('D', 'X', 'T', '1');
  const std::vector<uint8_t> file = dds_file(f, std::vector<uint8_t>(8, 0));

  CountingStall stall;
  set_load_stall_cb(&stall);
  EXPECT_EQ(get_load_stall_cb(), &stall);
  BaseTexture *t = Driver3d::create_dds_tex(file.data(), int(file.size()), 0, 0, 0, "stall");
  ASSERT_TRUE(t) << Driver3d::get_last_error();
  t->destroy();
  const int marked = stall.points;
  EXPECT_GT(marked, 3);

  set_load_stall_cb(nullptr);
  EXPECT_EQ(get_load_stall_cb(), def);
  t = Driver3d::create_dds_tex(file.data(), int(file.size()), 0, 0, 0, "quiet");
  ASSERT_TRUE(t);
  t->destroy();
  EXPECT_EQ(stall.points, marked);
  set_gamma(2.2f); // reaches the device without complaint
}
