// The motion blur: its pre-blur kernels, the camera velocity and its limits, and the mix it draws.
#include "postFxDevice.h"

#include <fx/mvu_motionBlurFx.h>

TEST(MotionBlurKernel, FourTapsOfRangeTwo)
{
  std::vector<Point2> offsets;
  std::vector<Color4> weights;
  MotionBlurFx::make_kernel(4, 2, 0.02f, Point2(1, 0), offsets, weights);
  ASSERT_EQ(offsets.size(), 4u);
  const float e[4] = {-0.6f, -0.2f, 0.2f, 0.6f}, w[4] = {0.078f, 0.422f, 0.422f, 0.078f};
  for (int i = 0; i < 4; i++)
  {
    EXPECT_NEAR(offsets[i].x, 0.02f * 2 * e[i], 1e-6f) << i;
    EXPECT_EQ(offsets[i].y, 0) << i;
    EXPECT_NEAR(weights[i].r, w[i], 0.0005f) << i;
    EXPECT_EQ(weights[i].a, weights[i].r) << i;
  }
  MotionBlurFx::make_kernel(1, 2, 0.02f, Point2(0, 1), offsets, weights); // one tap in the middle
  EXPECT_EQ(offsets[0].y, 0);
  EXPECT_EQ(weights[0].g, 1);
}

class MotionBlurTest : public PostFxDeviceTest
{
protected:
  DataBlock enabled()
  {
    DataBlock blk;
    blk.setBool("enabled", true);
    return blk;
  }
};

TEST_F(MotionBlurTest, CameraVelocityInViewSpaceWithoutJumps)
{
  frame_camera_pos = Point3(0, 0, 0);
  frame_view_tm = TMatrix{{Point3(0, 0, 1), Point3(0, 1, 0), Point3(-1, 0, 0), Point3(5, 5, 5)}};
  MotionBlurFx fx(enabled());
  fx.update(0.1f);
  EXPECT_EQ(fx.velocity, Point3(0, 0, 0)); // the first frame has no previous position
  const struct
  {
    Point3 move;
    float dt;
    Point3 velocity;
  } cases[] = {
    {{1, 0, 0}, 0.1f, {0, 0, -10}},      // the scene moves against the camera, rotated into view space
    {{10, 0, 0}, 0.01f, {0, 0, 0}},      // 1000 units/s: above 500 km/h, a jump
    {{0, 1.38f, 0}, 0.01f, {0, -138, 0}}, // 497 km/h still counts
    {{0, 0, 0}, 0.000001f, {0, -138, 0}}, // no time: nothing changes
  };
  for (const auto &c : cases)
  {
    frame_camera_pos = frame_camera_pos + c.move;
    fx.update(c.dt);
    EXPECT_NEAR(fx.velocity.x, c.velocity.x, 1e-3f);
    EXPECT_NEAR(fx.velocity.y, c.velocity.y, 1e-2f);
    EXPECT_NEAR(fx.velocity.z, c.velocity.z, 1e-3f);
  }
  frame_view_tm = TMatrix::IDENT;
  frame_camera_pos = Point3();
}

TEST_F(MotionBlurTest, DisabledDrawsNothing)
{
  DataBlock blk;
  MotionBlurFx fx(blk);
  const Target src = target(16, 16, 0xFFFF0000), dst = target(16, 16, 0xFF00FF00);
  fx.render(src.tex, src.id, dst.tex, dst.id);
  EXPECT_RGB(pixel(dst.tex, 0.5f, 0.5f), 0x00FF00u);
  EXPECT_EQ(texmgr_find("postfx2@targ"), BAD_TEXTUREID);
}

TEST_F(MotionBlurTest, TheSideMixBlendsInTheBlurredPicture)
{
  // A white mask, so the mix is the side factor alone.
  TexImage32 *image = alloc_image32(1, 1, main_allocator);
  memset(image->pixels(), 0xFF, 4);
  BaseTexture *mask = Driver3d::create_tex(image, 0, 0, 0, 1, "mask");
  main_allocator->free(image);

  const Target src = halves(0xFFFF0000, 0xFF0000FF, "src"); // red left, blue right
  const Target dst = target(64, 32, 0xFF000000);
  for (float side : {0.f, 100.f})
  {
    DataBlock blk = enabled();
    blk.addPoint2("blur_side", Point2(side, side));
    blk.setReal("blur_rad", 25);
    texmgr_add_texture("tex/blurmask.dds", mask); // each effect evicts its mask record when it goes
    MotionBlurFx fx(blk);
    ASSERT_TRUE(texmgr_find("postfx2@lowresA") != BAD_TEXTUREID);
    fx.update(0.01f);
    fx.render(src.tex, src.id, dst.tex, dst.id);
    const uint32_t px = pixel(dst.tex, 0.7f, 0.5f);
    if (side == 0)
    {
      EXPECT_RGB(px, 0x0000FFu); // the sharp picture
      EXPECT_RGB(pixel(dst.tex, 0.1f, 0.5f), 0xFF0000u);
    }
    else
    {
      EXPECT_RGB(px, pixel(fx.lowresA, 0.7f, 0.5f)); // the blurred picture, with some red in
      EXPECT_GT(px >> 16, 8u);
    }
  }
  Driver3d::settex(2, nullptr);
  mask->destroy();
}
