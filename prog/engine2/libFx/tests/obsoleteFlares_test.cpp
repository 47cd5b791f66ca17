// The legacy flare list drawn with the fixed-function pipeline on the headless device: sprites in
// their colour, none at or beyond their maximum distance, the direction fade, runs of one texture.
#include "fxDrawFixture.h"

#include <3d/mvu_drv3dBuffers.h>

#include <cmath>

namespace
{
class LegacyFlares : public FxDevice
{
protected:
  void SetUp() override
  {
    FxDevice::SetUp();
    list.vb = Driver3d::create_vb(0x142, MAX * 4 * 24, 0);
    list.ib = Driver3d::create_ib(MAX * 6 * 2, 0);
    ASSERT_TRUE(list.vb && list.ib);
    uint16_t *idx = nullptr;
    ASSERT_TRUE(list.ib->lock(0, 0, &idx, 0));
    for (int i = 0; i < MAX; i++)
    {
      const uint16_t v = uint16_t(i * 4), tri[6] = {v, uint16_t(v + 1), uint16_t(v + 2), uint16_t(v + 2), uint16_t(v + 1),
                                                    uint16_t(v + 3)};
      memcpy(idx + i * 6, tri, sizeof(tri));
    }
    list.ib->unlock();
    legacy_flare_list = &list;
  }
  void TearDown() override
  {
    legacy_flare_list = nullptr;
    list.vb->destroy();
    list.ib->destroy();
    FxDevice::TearDown();
  }
  LegacyFlare flare(const Point3 &pos, uint32_t argb, float maxDist = 10) const
  {
    LegacyFlare f = {};
    f.pos = pos;
    f.nearSize = f.farSize = 0.15f;
    f.maxDist = maxDist;
    f.fadeDist = 5;
    f.cosFadeStart = f.cosFadeEnd = -1;
    f.flickerBase = 1;
    f.color = E3DCOLOR(argb);
    f.texture = tex;
    return f;
  }
  FxFrame drawList(std::vector<LegacyFlare> &flares)
  {
    list.flares = flares.data();
    list.count = int(flares.size());
    return draw([] { render_flares(); });
  }

  static constexpr int MAX = 4;
  LegacyFlareList list;
};
} // namespace

TEST_F(LegacyFlares, SpritesInTheirColourOnlyCloserThanTheirMaximumDistance)
{
  std::vector<LegacyFlare> flares = {flare({-0.5f, 0, 0.5f}, RED), flare({0.5f, 0, 0.5f}, GREEN),
    flare({0, 0, 1}, BLUE, 1)}; // exactly at its maximum distance
  flares[2].pullToCamera = 0.5f;
  FxFrame f = drawList(flares);
  EXPECT_PRED2(near_rgb, f.clip(-0.5f, 0), 0xFF0000u);
  EXPECT_PRED2(near_rgb, f.clip(-0.5f, 0.1f), 0xFF0000u);
  EXPECT_PRED2(near_rgb, f.clip(0.5f, 0), 0x00FF00u);
  EXPECT_PRED2(near_rgb, f.clip(0, 0), 0u);
  EXPECT_PRED2(near_rgb, f.clip(0, 0.6f), 0u);
  EXPECT_GT(list.curTime, -1.f);

  flares[2].maxDist = 1.01f; // now within reach
  f = drawList(flares);
  EXPECT_PRED2(near_rgb, f.clip(0, 0), 0x0000FFu);
}

TEST_F(LegacyFlares, TheDirectionFadesTheSpriteAndBehindItNothingIsDrawn)
{
  // Seen at a cosine of 0.5 between a fade start of 0 and end of 1: half opacity, added to black.
  const Point3 pos(0, 0, 0.5f), n(0, 0, 1), side(1, 0, 0);
  std::vector<LegacyFlare> flares = {flare(pos, 0xFFFFFFFF)};
  flares[0].cosFadeStart = 0;
  flares[0].cosFadeEnd = 1;
  flares[0].dir = n * -0.5f + side * sqrtf(0.75f);
  FxFrame f = drawList(flares);
  EXPECT_PRED2(near_rgb, f.clip(0, 0), 0x808080u);
  flares[0].dir = n; // facing away
  f = drawList(flares);
  EXPECT_PRED2(near_rgb, f.clip(0, 0), 0u);
}
