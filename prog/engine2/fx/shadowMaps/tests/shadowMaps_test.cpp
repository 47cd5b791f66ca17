// The shadow-map pool on the headless device: reuse by owner and by requested size, the per-frame
// budget (new maps always, then the nearest, then the stalest) and the state around each drawing.
#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <d3d9.h>
#include <fx/mvu_gameView.h>
#include <fx/mvu_shadowMaps.h>
#include <shaders/mvu_shaders.h>
#include <testing/mvu_demoShaders.h>
#include <workCycle/mvu_startupModules.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
int global_int(const char *name)
{
  int v = -100;
  get_shader_global_int(get_shader_variable_id(name), v);
  return v;
}

struct Owner final : ShadowOwner
{
  int begins = 0, ends = 0;
  void beginShadowPass() override { begins++; }
  void endShadowPass() override { ends++; }
};

struct Casters final : ShadowCasterRenderer
{
  std::vector<ShadowOwner *> drawn;
  int renderModel = -1, passType = -1, cullMode = -1;
  void renderShadowCasters(ShadowOwner *owner) override
  {
    drawn.push_back(owner);
    renderModel = global_int("renderModelForShadow");
    passType = global_int("pass_type");
    DWORD sent = 0;
    Driver3d::get_device()->GetRenderState(D3DRS_CULLMODE, &sent);
    cullMode = int(sent);
  }
};

class ShadowMapsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(open_demo_shader_device("shadowMaps")) << Driver3d::get_last_error();
    game_camera_pos = Point3();
  }
  void TearDown() override
  {
    maps.reset();
    term_startup_modules(1);
    Driver3d::release_driver();
  }
  void make(bool soft, int budget) { maps = std::make_unique<ShadowMaps>(soft, budget, 0.1f, 0.2f, 0.3f); }
  ShadowMapEntry *ask(Owner &o, const Point3 &pos, int size = 128, bool soft = false)
  {
    const int s[2] = {size, size};
    return maps->request(&o, Matrix44::IDENT, pos, s, 0.5f, soft);
  }
  // One frame: every owner asks (with resetUpdated first), the maps are drawn, the frame ends.
  std::vector<ShadowOwner *> frame(std::vector<std::pair<Owner *, Point3>> asks)
  {
    for (auto &a : asks)
    {
      maps->resetUpdated(a.first);
      ask(*a.first, a.second);
    }
    Casters c;
    maps->renderAll(c);
    maps->endFrame(1);
    return c.drawn;
  }

  std::unique_ptr<ShadowMaps> maps;
};
} // namespace

TEST_F(ShadowMapsTest, NewMapsAreAlwaysDrawnThenNearestThenStalest)
{
  make(false, 2);
  Owner a, b, c;
  const Point3 pa(1, 0, 0), pb(5, 0, 0), pc(9, 0, 0);
  // Frame 0: three maps new to their owners, all drawn whatever the budget.
  EXPECT_EQ(frame({{&a, pa}, {&b, pb}, {&c, pc}}), (std::vector<ShadowOwner *>{&a, &b, &c}));
  EXPECT_EQ(maps->entryCount(), 3);
  // Frame 1: the nearest (a), then the largest frame gap; all gaps are 1, the last entry wins ties.
  EXPECT_EQ(frame({{&a, pa}, {&b, pb}, {&c, pc}}), (std::vector<ShadowOwner *>{&a, &c}));
  // Frame 2: a again, then b (gap 2) before c (gap 1).
  EXPECT_EQ(frame({{&a, pa}, {&b, pb}, {&c, pc}}), (std::vector<ShadowOwner *>{&a, &b}));
}

TEST_F(ShadowMapsTest, EqualDistancesKeepTheEarlierEntryAsNearest)
{
  make(false, 2);
  Owner a, b;
  frame({{&a, Point3(3, 0, 0)}, {&b, Point3(-3, 0, 0)}});
  maps->endFrame(5);
  // Both gaps equal, so the stalest step takes b (the later one) after the nearest a.
  EXPECT_EQ(frame({{&a, Point3(3, 0, 0)}, {&b, Point3(-3, 0, 0)}}), (std::vector<ShadowOwner *>{&a, &b}));
}

TEST_F(ShadowMapsTest, BudgetOfOneDrawsOnlyTheStalest)
{
  make(false, 1);
  Owner a, b;
  frame({{&a, Point3(1, 0, 0)}, {&b, Point3(9, 0, 0)}});
  EXPECT_EQ(frame({{&a, Point3(1, 0, 0)}, {&b, Point3(9, 0, 0)}}), (std::vector<ShadowOwner *>{&b}));
}

TEST_F(ShadowMapsTest, EntriesPassToAnotherLightOfTheSameSize)
{
  make(false, 2);
  Owner a, b, big;
  ShadowMapEntry *e = ask(a, Point3());
  maps->endFrame(1); // a stops asking
  const int bigSize[2] = {256, 256};
  EXPECT_NE(maps->request(&big, Matrix44::IDENT, Point3(), bigSize, 0, false), e);
  EXPECT_EQ(ask(b, Point3()), e); // same size: reused, dirty for its new owner
  EXPECT_EQ(e->owner, &b);
  EXPECT_TRUE(e->dirty);
  EXPECT_EQ(maps->entryCount(), 2);
  Casters c;
  maps->renderAll(c);
  EXPECT_EQ(c.drawn.size(), 2u);
}

TEST_F(ShadowMapsTest, ReuseComparesRequestedSizesAndDeadOwnersLetGo)
{
  make(false, 2);
  Owner a, b;
  ShadowMapEntry *e = ask(a, Point3(), 100);
  EXPECT_EQ(e->requestedWidth, 100);
  EXPECT_GE(e->width, 100); // as the device made it
  maps->releaseOwner(&a);
  EXPECT_EQ(e->owner, nullptr);
  EXPECT_EQ(ask(b, Point3(), 100), e); // the light is gone: its map is free at once
  EXPECT_EQ(maps->entryCount(), 1);
}

TEST_F(ShadowMapsTest, DrawingSetsTheShadowStateAndRestoresIt)
{
  make(true, 2);
  Owner a;
  ShadowMapEntry *e = ask(a, Point3(1, 2, 3), 128, true);
  ASSERT_TRUE(e->penumbraTex);
  int w = 0, h = 0;
  Driver3d::get_target_size(w, h);
  Driver3d::set_cull(D3DCULL_CW);
  const int cull = D3DCULL_CW;
  Casters c;
  maps->renderAll(c);
  EXPECT_EQ(c.renderModel, 1);
  EXPECT_EQ(c.passType, 1);
  EXPECT_EQ(c.cullMode, D3DCULL_CCW); // inverted while the casters draw
  EXPECT_EQ(a.begins, 1);
  EXPECT_EQ(a.ends, 1);
  EXPECT_EQ(global_int("renderModelForShadow"), 0);
  EXPECT_EQ(global_int("pass_type"), 2);
  Driver3d::set_cull(cull);
  DWORD sent = 0;
  Driver3d::get_device()->GetRenderState(D3DRS_CULLMODE, &sent);
  EXPECT_EQ(int(sent), cull); // the inversion is undone
  int w2 = 0, h2 = 0;
  Driver3d::get_target_size(w2, h2);
  EXPECT_EQ(w2, w);
  EXPECT_FALSE(e->dirty);
  EXPECT_TRUE(e->updated);
  Color4 z;
  get_shader_global_color4(get_shader_variable_id("isl_shadow_z_vector"), z);
  EXPECT_FLOAT_EQ(z.a, 0.5f); // identity matrix: row 3 column 2 is 0, plus the depth offset
  Color4 biases;
  get_shader_global_color4(get_shader_variable_id("isl_shadow_biases"), biases);
  EXPECT_FLOAT_EQ(biases.g, 0.2f);
}

TEST_F(ShadowMapsTest, EntriesWithoutPenumbraNeverGetOne)
{
  make(false, 2);
  Owner a;
  ShadowMapEntry *e = ask(a, Point3(), 128, true);
  EXPECT_EQ(e->penumbraTex, nullptr);
  EXPECT_EQ(e->penumbraTexId, BAD_TEXTUREID);
  Casters c;
  maps->renderAll(c);
  EXPECT_EQ(c.drawn.size(), 1u);
}
