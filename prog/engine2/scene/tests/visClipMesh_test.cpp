// The vis-clip-mesh display's settings and buffer: defaults without a file, the mode texts compared
// exactly, and no buffer when the display is not in use.
#include <3d/mvu_drv3dBuffers.h>
#include <cfgReader/mvu_cfgReader.h>
#include <scene/mvu_visClipMesh.h>
#include <testing/mvu_headlessDriver.h>

#include <gtest/gtest.h>

namespace
{
// The display's settings and buffer are static state shared by the tests in this suite. The
// headless device is opened once for the suite, while the buffer is released after each test, so a
// test that stops at a failed assertion leaves none behind.
class VisClipMeshTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(open_headless_driver("visclipmesh")); }
  void TearDown() override { VisClipMesh::release(); }

  // Passes on the result of init, which tells whether the display is enabled, not whether a buffer
  // was made.
  static bool initWith(const char *text)
  {
    CfgReader cfg;
    EXPECT_TRUE(cfg.parse(text, true));
    return VisClipMesh::init(cfg);
  }
};
} // namespace

// The two answers differ here: init returns false because the display is off, yet the buffer
// exists because use defaults to true.
TEST_F(VisClipMeshTest, WithoutTheFileTheBufferIsMadeAndTheDisplayIsOff)
{
  CfgReader cfg("config/visclipmesh.cfg", nullptr);
  EXPECT_FALSE(VisClipMesh::init(cfg));
  const VisClipMesh::State &s = VisClipMesh::state();
  EXPECT_TRUE(s.use);
  EXPECT_FALSE(s.enable);
  EXPECT_TRUE(s.zTest);
  EXPECT_FLOAT_EQ(s.groundOffset, 0.01f);
  EXPECT_FLOAT_EQ(s.radius, 50.0f);
  EXPECT_EQ(s.mode, VisClipMesh::MODE_TRANS);
  ASSERT_NE(s.buffer, nullptr);
  EXPECT_EQ(s.buffer->ressize(), 786432);
  VisClipMesh::release();
  // The reference s still views the shared state, so it sees the pointer that release cleared.
  EXPECT_EQ(s.buffer, nullptr);
}

// An unknown mode text turns the display off even with enable=yes and leaves the mode alone:
// "Wire" gives false and MODE_TRANS. The other settings of the same text still apply.
TEST_F(VisClipMeshTest, ModeTextsAreComparedExactly)
{
  const struct
  {
    const char *mode;
    bool enabled;
    int modeAfter; // the mode before is "trans"
  } cases[] = {
    {"wire", true, VisClipMesh::MODE_WIRE},
    {"trans", true, VisClipMesh::MODE_TRANS},
    {"Wire", false, VisClipMesh::MODE_TRANS},
    {"TRANS", false, VisClipMesh::MODE_TRANS},
  };
  for (const auto &c : cases)
  {
    // Puts the mode back to trans first, since the shared state may still hold wire from the case
    // before.
    initWith("[visclipmesh]\nvisclipmesh_mode=trans\n");
    VisClipMesh::release();
    const std::string text = std::string("[visclipmesh]\nvisclipmesh_enable=yes\nvisclipmesh_ztest=no\nvisclipmesh_ground=0.5\n"
                                         "visclipmesh_radius=20\nvisclipmesh_mode=") +
                             c.mode + "\n";
    EXPECT_EQ(initWith(text.c_str()), c.enabled) << c.mode;
    const VisClipMesh::State &s = VisClipMesh::state();
    EXPECT_EQ(s.mode, c.modeAfter) << c.mode;
    EXPECT_FALSE(s.zTest);
    EXPECT_FLOAT_EQ(s.groundOffset, 0.5f);
    EXPECT_FLOAT_EQ(s.radius, 20.0f);
    EXPECT_NE(s.buffer, nullptr);
    VisClipMesh::release();
  }
}

TEST_F(VisClipMeshTest, ADisplayNotInUseHasNoBuffer)
{
  EXPECT_FALSE(initWith("[visclipmesh]\nvisclipmesh_use=no\nvisclipmesh_enable=yes\n"));
  EXPECT_FALSE(VisClipMesh::state().use);
  EXPECT_EQ(VisClipMesh::state().buffer, nullptr);
  // Releasing with no buffer must be harmless; TearDown then does it once more.
  VisClipMesh::release();
  EXPECT_EQ(VisClipMesh::state().buffer, nullptr);
}
