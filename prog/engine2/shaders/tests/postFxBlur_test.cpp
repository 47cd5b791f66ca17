// The separable blur: its tap weights and a blurred line on the headless device.
#include "postFxDevice.h"

#include <shaders/mvu_postFxRenderer.h>

TEST(PostFxBlurWeights, SigmaFourWindowedToEightTexels)
{
  const float expected[8] = {0.114696f, 0.111140f, 0.100823f, 0.084865f, 0.065219f, 0.044499f, 0.025455f, 0.010265f};
  float sum = PostFxBlur::tapWeight(0);
  for (int x = 0; x < 8; x++)
  {
    EXPECT_NEAR(PostFxBlur::tapWeight(x), expected[x], 2e-6f) << x;
    // The table holds one side of a symmetric kernel, so each weight off the centre counts twice:
    // 0.114696 + 2 x 0.442266 = 0.99923.
    if (x)
      sum += 2 * PostFxBlur::tapWeight(x);
  }
  EXPECT_NEAR(sum, 0.9992f, 1e-4f);
  EXPECT_EQ(PostFxBlur::tapWeight(8), 0);
}

TEST_F(PostFxDeviceTest, TheBlurSpreadsALineAndRestoresTheTarget)
{
  TexImage32 *image = alloc_image32(64, 1, main_allocator);
  memset(image->pixels(), 0, 64 * 4);
  const uint32_t red = 0xFFFF0000;
  memcpy(image->pixels() + 32 * 4, &red, 4); // one red column
  BaseTexture *line = Driver3d::create_tex(image, 0, 0, 0, 1, "line");
  main_allocator->free(image);
  ASSERT_TRUE(line);
  const TextureId lineId = texmgr_add_texture("line", line);
  textures.push_back({line, lineId});
  line->setFilter(1);
  // Filled with blue, so the zero green and blue expected below show that the blur really wrote
  // those pixels.
  const Target dst = target(64, 32, 0xFF0000FF);

  PostFxBlur blur;
  blur.init(64, 32, 0);
  ASSERT_NE(texmgr_find(texmgr_get_name(blur.tempId)), BAD_TEXTUREID);
  ASSERT_TRUE(blur.mesh.isReady());
  RenderTarget before, after;
  Driver3d::get_render_target(before);
  blur.render(dst.tex, lineId, 1);
  Driver3d::get_render_target(after);
  EXPECT_EQ(after.tex, before.tex);
  const struct
  {
    // The weight follows the distance from column 32: 35 and 29 are both 3 texels away and share
    // tapWeight(3), 38 takes tapWeight(6), and 44 lies outside the window.
    int x;
    float weight;
  } cases[] = {{32, 0.114696f}, {35, 0.084865f}, {29, 0.084865f}, {38, 0.025455f}, {44, 0}};
  for (const auto &c : cases)
  {
    const uint32_t px = pixel(dst.tex, (float(c.x) + 0.5f) / 64, 0.5f);
    // The source is one texel high, so blurring along y only multiplies by the weight sum:
    // 0.114696 x 0.9992 x 255 is about 29.
    EXPECT_NEAR(int(px >> 16), c.weight * 0.9992f * 255, 2.5f) << c.x;
    EXPECT_EQ(px & 0xFFFF, 0u) << c.x;
  }
  // Scale 0: every tap reads the texel itself, so the line keeps its width.
  blur.render(dst.tex, lineId, 0);
  EXPECT_NEAR(int(pixel(dst.tex, 32.5f / 64, 0.5f) >> 16), 0.9992f * 0.9992f * 255, 2.5f);
  EXPECT_EQ(pixel(dst.tex, 34.5f / 64, 0.5f), 0u);
  // Copied before close() so that the lookup afterwards asks for the id the blur had in use.
  const TextureId temp = blur.tempId;
  blur.close();
  EXPECT_EQ(texmgr_get_name(temp), nullptr);
}
