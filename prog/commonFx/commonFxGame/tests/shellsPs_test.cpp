// Shells: the Gaussian table of the throw cone, throws along the eject direction, bounces on the
// ground found once through a test tracer, the plane cache, the rest callback and the tip onto
// the side, on a fake clock; a shell mesh drawn headless with its ambient light.
#include "fxDrawFixture.h"
#include "fxTracer.h"

#include "commonFxFactories.h"
#include "shellsPs.h"

#include <effectWriter.h>
#include <fx/mvu_effectFactory.h>
#include <gameRes/mvu_gameResFactories.h>

#include <cmath>
#include <memory>

namespace
{
struct Rests final : public ShellRestCallback
{
  int calls = 0;
  Point3 contact;
  int hitId = 0;
  void onShellRest(const Point3 &c, int id) override
  {
    calls++;
    contact = c;
    hitId = id;
  }
};

ShellsPsDesc square(float h)
{
  ShellsPsDesc d;
  d.verts = {{-h, -h, 0, 0, 0}, {h, -h, 0, 1, 0}, {-h, h, 0, 0, 1}, {h, h, 0, 1, 1}};
  d.indices = {0, 1, 2, 1, 3, 2};
  d.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
  return d;
}

// Reference 0 is the given texture.
class TextureRef final : public EffectRefResolver
{
public:
  TextureId tex = BAD_TEXTUREID;
  GameResource *getReference(int index) override { return index == 0 ? reinterpret_cast<GameResource *>(intptr_t(tex)) : nullptr; }
  uint32_t getReferenceClassId(int index) override { return index == 0 ? TEXTURE_GAMERES_CLASS : 0; }
  const char *resourceName() override { return "shells"; }
};

class ShellsTest : public FxDevice
{
protected:
  // The shells' buffer is made on this test's shaders; the next test loads its own.
  void TearDown() override
  {
    ShellsPs::freeClassResources();
    FxDevice::TearDown();
  }
  std::unique_ptr<ShellsPs> make(ShellsPsDesc d)
  {
    d.texture = 0;
    const Bytes blob = shells_ps_blob(d);
    TextureRef refs;
    refs.tex = white;
    std::unique_ptr<ShellsPs> fx(static_cast<ShellsPs *>(find_common_fx_factory("ShellsPs")->create()));
    fx->loadParamsData(blob.data(), int(blob.size()), &refs);
    return fx;
  }
  static void throw_from(ShellsPs &fx, const Point3 &at, const Point3 &dir)
  {
    TMatrix tm = TMatrix::IDENT;
    tm.col[3] = at;
    Point3 v = dir;
    fx.setParam(HUID_EMITTER_TM, &tm);
    fx.setParam(HUID_VELOCITY, &v);
    fx.setParam(HUID_SPAWN, nullptr);
  }
};

// The standard normal quantile, found independently of the table's own.
double quantile_by_bisection(double p)
{
  double lo = -10, hi = 10;
  for (int k = 0; k < 200; k++)
  {
    const double mid = (lo + hi) / 2;
    (0.5 * erfc(-mid / sqrt(2.0)) < p ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}
} // namespace

TEST(ShellGauss, TheTableIsAClosedPiecewiseLinearNormalQuantile)
{
  const ShellGaussTable &t = shell_gauss_table();
  EXPECT_EQ(t.base[0], -1);
  for (int i = 0; i < 256; i++)
  {
    const float next = i < 255 ? t.base[i + 1] : 1.f;
    EXPECT_NEAR(t.base[i] + 128 * t.slope[i], next, 1e-6f) << i; // the segments join
    EXPECT_GT(next, t.base[i]) << i;
  }
  const struct
  {
    int i;
    float base;
  } rows[] = {{1, -0.79873657f}, {2, -0.72567749f}, {128, -0.000122f}, {129, 0.0028076f}, {254, 0.72143549f},
    {255, 0.79101563f}};
  for (const auto &r : rows)
    EXPECT_NEAR(t.base[r.i], r.base, 2e-7f) << r.i;
  EXPECT_NEAR(t.slope[0], 0.0015723703f, 1e-9f);
  EXPECT_NEAR(t.slope[255], 0.0016326907f, 1e-9f);
  // Every base on the 1/32768 grid, below its quantile by 0.00007 to 0.007 (the most at the top).
  for (int i = 1; i < 256; i++)
  {
    EXPECT_EQ(t.base[i] * 32768, std::round(t.base[i] * 32768)) << i;
    const float below = float(0.3 * quantile_by_bisection(i / 256.0)) - t.base[i];
    EXPECT_GE(below, 0.00007f) << i;
    EXPECT_LE(below, 0.0071f) << i;
  }
  EXPECT_EQ(shell_gauss(0), -1);
  EXPECT_NEAR(shell_gauss(32767), 1, 0.002f);
  EXPECT_NEAR(shell_gauss(16384), 0, 0.001f);
}

TEST_F(ShellsTest, AThrowWithoutSpreadKeepsTheEjectDirectionUnnormalised)
{
  ShellsPsDesc d = square(0.1f);
  d.speed = 3;
  auto fx = make(d);
  throw_from(*fx, Point3(1, 2, 3), Point3(0, 2, 0));
  ASSERT_EQ(fx->shells.size(), 1u);
  EXPECT_EQ(fx->shells[0].vel, Point3(0, 6, 0));
  EXPECT_EQ(fx->shells[0].pos, Point3(1, 2, 3));
  EXPECT_EQ(fx->shells[0].hitId, -1);
  d.spread = 10; // cut to 0.9 at most above, not below
  auto wide = make(d);
  for (int i = 0; i < 20; i++)
    throw_from(*wide, Point3(), Point3(0, 1, 0));
  for (const ShellParticle &s : wide->shells)
    EXPECT_NEAR(s.vel.length(), 3, 1e-2f);
}

TEST_F(ShellsTest, ShellsBounceOnTheTracedGroundComeToRestOnceAndTipOver)
{
  ShellsPsDesc d = square(0.05f);
  d.speed = 2;
  d.lifeTime = 20;
  auto fx = make(d);
  PlaneTracer floor;
  Rests rests;
  fx->setParam(HUID_RAYTRACER, &floor);
  fx->setParam(HUID_SHELL_REST_CALLBACK, &rests);
  TMatrix upright = TMatrix::IDENT; // the shell's z axis points up: it tips onto its side
  upright.col[1] = Point3(0, 0, -1);
  upright.col[2] = Point3(0, 1, 0);
  upright.col[3] = Point3(0, 1, 0);
  Point3 dir(0.3f, 1, 0);
  fx->setParam(HUID_EMITTER_TM, &upright);
  fx->setParam(HUID_VELOCITY, &dir);
  fx->setParam(HUID_SPAWN, nullptr);
  float minY = 10;
  for (int i = 0; i < 600 && !rests.calls; i++)
  {
    fx->update(0.01f);
    minY = std::fmin(minY, fx->shells[0].pos.y);
  }
  ASSERT_EQ(rests.calls, 1);
  EXPECT_GT(minY, -0.02f); // never through the floor
  EXPECT_NEAR(rests.contact.y, d.radius, 0.02f);
  EXPECT_EQ(rests.hitId, -1);
  const int traced = floor.calls;
  EXPECT_GE(traced, 1);
  for (int i = 0; i < 200; i++)
    fx->update(0.01f);
  EXPECT_EQ(rests.calls, 1);
  Point3 r[3];
  const ShellParticle &s = fx->shells[0];
  const float len = std::sqrt(s.orient[0] * s.orient[0] + s.orient[1] * s.orient[1] + s.orient[2] * s.orient[2] + s.orient[3] * s.orient[3]);
  EXPECT_NEAR(len, 1, 1e-3f);
  const float x = s.orient[0], y = s.orient[1], z = s.orient[2], w = s.orient[3];
  r[2] = Point3(2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y));
  EXPECT_LT(std::fabs(r[2].y), 0.03f); // lying on its side

  // A second shell thrown near the first hit takes the cached plane without tracing.
  fx->setParam(HUID_SPAWN, nullptr);
  for (int i = 0; i < 300; i++)
    fx->update(0.01f);
  EXPECT_EQ(floor.calls, traced);
  EXPECT_EQ(rests.calls, 2);
  for (int i = 0; i < 30; i++)
    fx->update(1);
  EXPECT_TRUE(fx->shells.empty());
}

TEST_F(ShellsTest, AShellIsDrawnAsItsMeshWithItsAmbientLight)
{
  ShellsPsDesc d = square(0.2f);
  d.speed = 0;
  d.gravity = 0;
  auto fx = make(d);
  EXPECT_EQ(fx->texture, white);
  SH3Lighting sh = {};
  sh.sh[0] = Color3{0, 10, 0};
  fx->setParam(HUID_SH_LIGHTING, &sh);
  throw_from(*fx, Point3(0.3f, 0, 0.5f), Point3(0, 0, 0));
  fx->update(0.01f);
  FxFrame f = draw([&] { fx->render(FX_STAGE_TRANSPARENT); });
  EXPECT_PRED2(near_rgb, f.clip(0.3f, 0), 0x00FF00u);
  EXPECT_PRED2(near_rgb, f.clip(0.45f, 0.15f), 0x00FF00u);
  EXPECT_PRED2(near_rgb, f.clip(-0.3f, 0), 0u);

  ShellsPsDesc bare;
  auto none = make(bare);
  throw_from(*none, Point3(), Point3(0, 1, 0)); // no mesh: a shell that draws nothing
  EXPECT_EQ(none->shells.size(), 1u);
  f = draw([&] { none->render(FX_STAGE_TRANSPARENT); });
  EXPECT_PRED2(near_rgb, f.clip(0, 0), 0u);
}
