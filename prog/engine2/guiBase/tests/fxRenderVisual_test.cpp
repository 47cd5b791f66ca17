// The effect-render visual: its matrix methods, the list that actAll updates, and a draw that
// places the effect at the rectangle's centre under its own projection and puts every transform
// back, the GUI frame going on at its logical size.
#include "visualsDevice.h"

#include <guiBase/mvu_guiFxRenderVisual.h>
#include <3d/mvu_drv3d.h>
#include <fx/mvu_baseEffectObject.h>
#include <fx/mvu_commonFx.h>
#include <fx/mvu_fxInterface.h>
#include <gameRes/mvu_animEffectGameRes.h>
#include <gameRes/mvu_gameResSystem.h>
#include <grpWriter.h>
#include <cmath>

namespace
{
// Records what the visual gives it.
class RecordingEffect : public BaseEffectObject
{
public:
  void loadParamsData(const void *, int, EffectRefResolver *) override {}
  void setParam(unsigned id, void *value) override
  {
    if (id == HUID_TM)
      tm = *static_cast<TMatrix *>(value);
    if (id == HUID_LIFE)
      life = *static_cast<float *>(value);
  }
  void update(float dt) override { updated += dt; }
  void render(int stage) override
  {
    stages.push_back(stage);
    Driver3d::gettm(Driver3d::TM_PROJ, &proj);
    camera = frame_camera_itm;
  }
  TMatrix tm = TMatrix::ZERO, camera = TMatrix::ZERO;
  Matrix44 proj{};
  float life = 0, updated = 0;
  std::vector<int> stages;
};

class FxRenderVisual : public VisualsDevice
{
};

bool near(const Point3 &a, const Point3 &b) { return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f; }
} // namespace

TEST_F(FxRenderVisual, MatrixMethodsApplyOnTheLeft)
{
  GuiFXRenderVisual v;
  v.setFxOffset(10, 0, 0);
  v.setFxOffset(10, 0, 0);
  EXPECT_TRUE(near(v.tm.col[3], Point3(20, 0, 0)));
  v.setFxRotateAngles("w", 90);
  EXPECT_TRUE(near(v.tm.col[3], Point3(20, 0, 0)));
  EXPECT_TRUE(near(v.tm.col[0], Point3(1, 0, 0)));
  // About Z by 90: (x, y, z) -> (c x + s y, -s x + c y, z), the translation too.
  v.setFxRotateAngles("Z", 90);
  EXPECT_TRUE(near(v.tm.col[3], Point3(0, -20, 0)));
  EXPECT_TRUE(near(v.tm.col[0], Point3(0, -1, 0)));
  v.setFxRotateAngles("x", 0);
  EXPECT_TRUE(near(v.tm.col[1], Point3(1, 0, 0)));
  v.resetFxMatrix();
  EXPECT_TRUE(v.tm == TMatrix::IDENT);
  // Scales are for 800 x 600: on a 1600 x 1200 frame 1 doubles x and y.
  draw_frame([] {});
  StdGuiRender::set_device_size(1600, 1200);
  StdGuiRender::start_render(0, 0);
  v.setFxScale(1, 1, 1);
  StdGuiRender::end_render();
  EXPECT_TRUE(near(v.tm.col[0], Point3(2, 0, 0)));
  EXPECT_TRUE(near(v.tm.col[1], Point3(0, 2, 0)));
  EXPECT_TRUE(near(v.tm.col[2], Point3(0, 0, 1)));
}

TEST_F(FxRenderVisual, ListedVisualsAreUpdatedOnceEachAndHiddenOnesToo)
{
  auto *v = new GuiFXRenderVisual;
  auto *effect = new RecordingEffect;
  v->effect = effect;
  GuiFXRenderVisual::actAll(0.5f);
  EXPECT_EQ(effect->updated, 0.f); // not listed before init
  v->init(nullptr);
  v->init(nullptr);
  v->setVisible(false);
  GuiFXRenderVisual::actAll(0.5f);
  EXPECT_EQ(effect->updated, 0.5f);
  v->setFxLife(3);
  EXPECT_EQ(effect->life, 3.f);
  // Hidden: nothing drawn.
  Event render(RENDER_GUI_NODE_EVENT, nullptr, false);
  draw_frame([&] { v->render(render); });
  EXPECT_TRUE(effect->stages.empty());
  v->effect = nullptr;
  delete effect;
  delete v;
  GuiFXRenderVisual::actAll(1); // the destroyed visual left the list
}

TEST_F(FxRenderVisual, DrawsAtTheRectanglesCentreAndRestoresTheTransforms)
{
  GuiFXRenderVisual v;
  auto *effect = new RecordingEffect;
  v.effect = effect;
  v.setFxOffset(5, 0, 0);
  place(v, 100, 50, 40, 20);
  auto *child = new StdGuiBoxVisual(E3DCOLOR(0xFF0000FFu), E3DCOLOR(0xFF0000FFu), 1);
  v.addChild(child);
  child->rect.init(0, 0, GUI_ALIGN_LEFT | GUI_ALIGN_TOP);
  child->rect.xSize.pixels = child->rect.ySize.pixels = 10;
  v.recalcRect(&screen, nullptr);
  Matrix44 proj = Matrix44::IDENT;
  proj.m[0][0] = 0.5f;
  frame_camera_itm.col[3] = Point3(1, 2, 3);
  Event render(RENDER_GUI_NODE_EVENT, nullptr, false);
  const std::vector<uint32_t> f = draw_frame([&] {
    Driver3d::settm(Driver3d::TM_PROJ, &proj);
    v.render(render);
  });
  ASSERT_EQ(effect->stages, (std::vector<int>{0, 1, 2}));
  // The centre (120, 60) from the target's centre, y upwards.
  const float cx = 100 - std::floor(width / 2.f) + 20, cy = std::floor(height / 2.f) - 60;
  EXPECT_TRUE(near(effect->tm.col[3], Point3(cx + 5, cy, 1)));
  EXPECT_FLOAT_EQ(effect->proj.m[0][0], 2.f / float(width));
  EXPECT_FLOAT_EQ(effect->proj.m[1][1], 2.f / float(height));
  EXPECT_FLOAT_EQ(effect->proj.m[2][2], 0.0001f);
  EXPECT_FLOAT_EQ(effect->proj.m[3][2], -0.000001f);
  EXPECT_TRUE(effect->camera == TMatrix::IDENT);
  Matrix44 after;
  Driver3d::gettm(Driver3d::TM_PROJ, &after);
  EXPECT_EQ(after.m[0][0], 0.5f);
  EXPECT_TRUE(near(frame_camera_itm.col[3], Point3(1, 2, 3)));
  EXPECT_PRED2(near_rgb, at(f, 105, 55), BLUE); // the children in the GUI frame that went on
  frame_camera_itm = TMatrix::IDENT;
}

// The effect interrupts the GUI frame; the frame goes on at its own logical size (here half the
// device's: every logical pixel two device pixels wide), not at the device's.
TEST_F(FxRenderVisual, TheGuiFrameGoesOnAtItsLogicalSize)
{
  GuiFXRenderVisual v;
  v.effect = new RecordingEffect;
  place(v, 10, 10, 40, 20);
  auto *child = new StdGuiBoxVisual(E3DCOLOR(0xFF0000FFu), E3DCOLOR(0xFF0000FFu), 1);
  v.addChild(child);
  child->rect.init(0, 0, GUI_ALIGN_LEFT | GUI_ALIGN_TOP);
  child->rect.xSize.pixels = child->rect.ySize.pixels = 10;
  v.recalcRect(&screen, nullptr);
  Event render(RENDER_GUI_NODE_EVENT, nullptr, false);
  Driver3d::beginscene();
  Driver3d::setview(0, 0, width, height, 0, 1);
  Driver3d::clearview(Driver3d::CLEAR_TARGET, E3DCOLOR(0), 1, 0);
  StdGuiRender::start_render(width / 2, height / 2);
  v.render(render);
  StdGuiRender::end_render();
  Driver3d::endscene();
  int w = 0, h = 0;
  const std::vector<uint32_t> f = read_back_frame(w, h);
  // The child's logical 10..20 square covers device pixels 20..40.
  EXPECT_PRED2(near_rgb, at(f, 35, 35), BLUE);
  EXPECT_PRED2(near_rgb, at(f, 15, 15), 0u);
}

TEST_F(FxRenderVisual, LuaMethods)
{
  lua_register_gui_fx_visual(L);
  ASSERT_EQ(run("f = GuiFXRenderVisual() f:setFxOffset(1, 2, 3) f:setFxRotateAngles('y', 0) f:setFxLife(2)"), "");
  lua_getglobal(L, "f");
  auto *v = static_cast<GuiFXRenderVisual *>(lua_gui_check<GuiVisual>(L, -1, "GuiFXRenderVisual"));
  lua_pop(L, 1);
  EXPECT_TRUE(near(v->tm.col[3], Point3(1, 2, 3)));
  EXPECT_EQ(run("f:resetFxMatrix() return getmetatable(f) ~= nil"), "true");
  EXPECT_TRUE(v->tm == TMatrix::IDENT);
  run("f:delete()");
}

namespace
{
// Effects and a class that is none, served from a pack written here; references counted.
struct CountingFactory final : GameResourceFactory
{
  explicit CountingFactory(uint32_t id) : id(id) {}
  uint32_t classId() override { return id; }
  const char *className() override { return "counted"; }
  GameResource *getResource(int) override { return taken++, reinterpret_cast<GameResource *>(&prototype); }
  void addRef(GameResource *) override { taken++; }
  void release(GameResource *) override { released++; }
  void releaseById(int) override { released++; }
  bool freeUnused() override { return false; }
  void loadData(int, IGenLoad &) override {}
  void createResource(int, int, const int *, int) override {}
  void reset() override {}

  // Clones record what they are given.
  struct Prototype final : RecordingEffect
  {
    BaseEffectObject *clone() override { return new RecordingEffect; }
  } prototype;
  uint32_t id;
  int taken = 0, released = 0;
};

CountingFactory &effects()
{
  static CountingFactory f(EFFECT_GAMERES_CLASS);
  return f;
}
CountingFactory &others()
{
  static CountingFactory f(0x5EC0DE01u);
  return f;
}

class FxResources : public FxRenderVisual
{
protected:
  static void SetUpTestSuite()
  {
    FxRenderVisual::SetUpTestSuite();
    register_game_resource_factory(&effects());
    register_game_resource_factory(&others());
    GrpWriter w;
    w.addData(EFFECT_GAMERES_CLASS, "spark", {0, 0, 0, 0});
    w.addData(0x5EC0DE01u, "plain", {0, 0, 0, 0});
    w.addResource("fx_spark", EFFECT_GAMERES_CLASS, "spark");
    w.addResource("fx_glow", EFFECT_GAMERES_CLASS, "spark");
    w.addResource("not_an_effect", 0x5EC0DE01u, "plain");
    ASSERT_TRUE(w.save("guifx.grp"));
    read_game_resource_pack_index("guifx.grp");
  }
  void SetUp() override
  {
    FxRenderVisual::SetUp();
    lua_register_gui_fx_visual(L);
    for (CountingFactory *f : {&effects(), &others()})
      f->taken = f->released = 0;
  }
  GuiFXRenderVisual *visual(const char *name)
  {
    lua_getglobal(L, name);
    auto *v = static_cast<GuiFXRenderVisual *>(lua_gui_check<GuiVisual>(L, -1, "GuiFXRenderVisual"));
    lua_pop(L, 1);
    return v;
  }
};
} // namespace

TEST_F(FxResources, InitTwiceKeepsOneEntryAndBalancedReferences)
{
  ASSERT_EQ(run("f = GuiFXRenderVisual() f:setFxLife(1) f:setFxOffset(5, 0, 0) f:init('fx_spark') f:init('fx_glow')"), "");
  GuiFXRenderVisual *v = visual("f");
  ASSERT_NE(v->effect, nullptr);
  EXPECT_TRUE(v->tm == TMatrix::IDENT); // the matrix starts again
  EXPECT_EQ(effects().taken, 2);
  EXPECT_EQ(effects().released, 1); // the first effect's
  auto *clone = static_cast<RecordingEffect *>(v->effect);
  GuiFXRenderVisual::actAll(0.25f);
  EXPECT_EQ(clone->updated, 0.25f); // once: the visual is listed once
  EXPECT_TRUE(clone->tm == TMatrix::IDENT);
  run("f:setFxLife(4)");
  EXPECT_EQ(clone->life, 4.f);
  run("f:delete()");
  EXPECT_EQ(effects().released, 2);
  GuiFXRenderVisual::actAll(1); // gone from the list
}

TEST_F(FxResources, InitTestsTheResourceClass)
{
  ASSERT_EQ(run("f = GuiFXRenderVisual() f:init('not_an_effect') f:init('no_such_resource') f:setFxLife(2)"), "");
  EXPECT_EQ(visual("f")->effect, nullptr);
  EXPECT_EQ(others().taken, 0); // nothing taken, so nothing to release
  EXPECT_EQ(effects().taken, 0);
  ASSERT_EQ(run("f:init('fx_spark') f:init('not_an_effect') f:delete()"), "");
  EXPECT_EQ(effects().taken, 1);
  EXPECT_EQ(effects().released, 1);
  EXPECT_EQ(others().taken + others().released, 0);
}

TEST_F(FxResources, MatrixMethodsFromLua)
{
  const struct
  {
    const char *code;
    Point3 x, translation;
  } cases[] = {
    // On an 800 x 600 frame the scale is as given; each step multiplies from the left.
    {"f:setFxScale(2, 2, 2) f:setFxOffset(1, 0, 0)", Point3(2, 0, 0), Point3(1, 0, 0)},
    {"f:setFxOffset(1, 0, 0) f:setFxScale(2, 2, 2)", Point3(2, 0, 0), Point3(2, 0, 0)},
    {"f:setFxOffset(1, 0, 0) f:setFxRotateAngles('w', 45) f:setFxRotateAngles('x', 0) f:setFxRotateAngles('xy', 90)",
      Point3(1, 0, 0), Point3(1, 0, 0)},
    {"f:setFxOffset(1, 0, 0) f:setFxRotateAngles('Z', 90)", Point3(0, -1, 0), Point3(0, -1, 0)},
    {"f:setFxOffset(0, 1, 0) f:setFxRotateAngles('X', 90)", Point3(1, 0, 0), Point3(0, 0, -1)},
    {"f:setFxOffset(1, 0, 0) f:setFxRotateAngles('y', 90)", Point3(0, 0, 1), Point3(0, 0, 1)},
  };
  ASSERT_EQ(run("f = GuiFXRenderVisual()"), "");
  GuiFXRenderVisual *v = visual("f");
  for (const auto &c : cases)
  {
    StdGuiRender::set_device_size(800, 600);
    StdGuiRender::start_render(0, 0);
    EXPECT_EQ(run(std::string("f:resetFxMatrix() ") + c.code), "") << c.code;
    StdGuiRender::end_render();
    EXPECT_TRUE(near(v->tm.col[0], c.x)) << c.code;
    EXPECT_TRUE(near(v->tm.col[3], c.translation)) << c.code;
  }
  run("f:delete()");
}
