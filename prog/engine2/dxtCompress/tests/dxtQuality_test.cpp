// The colour error of whole images stays at what the encoder reached when it was tuned (each bound a little
// above the measured RMSE), for every end-point selection.
#include "dxtQuality.h"

#include <dxtCompress/mvu_dxtCompress.h>
#include <gtest/gtest.h>

TEST(DxtQuality, ImageErrorStaysWithinItsBound)
{
  struct Case
  {
    dxtq::Image image;
    double bound[3]; // per selection
  } cases[] = {
    {dxtq::GRADIENT, {1.17, 1.17, 1.17}},
    {dxtq::PHOTO, {1.97, 1.97, 2.02}},
    {dxtq::NOISE, {53.4, 53.6, 53.9}},
  };
  for (const Case &c : cases)
  {
    const std::vector<uint32_t> px = dxtq::make_image(c.image);
    for (int selection = 0; selection < 3; selection++)
    {
      double sum = 0;
      for (int by = 0; by < dxtq::SIDE / 4; by++)
        for (int bx = 0; bx < dxtq::SIDE / 4; bx++)
        {
          uint32_t block[16];
          uint8_t out[8];
          dxtq::block_of(px, bx, by, block);
          dxt_encode_block(DXT_MODE_DXT1, block, out, selection);
          sum += dxtq::block_squared_error(out, block);
        }
      const double rmse = dxtq::rmse(sum, dxtq::SIDE * dxtq::SIDE);
      EXPECT_LT(rmse, c.bound[selection]) << c.image << " " << selection;
    }
  }
}
