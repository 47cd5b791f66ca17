// "Effect" game resources of this library's classes, from a pack written with the project's
// writers: the 14 classes registered (a name differing in case does not replace one), prototypes
// made with their textures, clones drawn, classes not made yet giving no prototype, a bad blob
// stopping the program with the resource's name, and the demo's effects.
#include "fxDrawFixture.h"

#include <effectSource.h>
#include <effectWriter.h>
#include <fx/mvu_commonFx.h>
#include <fx/mvu_effectFactory.h>
#include <fx/mvu_flareFx.h>
#include <fx/mvu_particleFx.h>
#include <gameRes/mvu_animEffectGameRes.h>
#include <gameRes/mvu_gameResFactories.h>
#include <gameRes/mvu_gameResSystem.h>
#include <grpWriter.h>
#include <testing/mvu_testing.h>
#include <texWriters.h>

#include <gmock/gmock.h>

#include <memory>
#include <sys/stat.h>

using ::testing::HasSubstr;

namespace
{
class Impostor final : public EffectFactory
{
public:
  BaseEffectObject *create() override { return nullptr; }
  const char *getClassName() override { return "FLAREFX"; }
  bool isSubOf(unsigned id) override { return id == FX_CLASS_EFFECT; }
} impostor;

Bytes blue_texture_data()
{
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 16; i++)
    pixels.insert(pixels.end(), {0xFF, 0x00, 0x00, 0xFF}); // B, G, R, A
  return size_prefixed(dds_argb_bytes(pixels.data(), 4, 4, 1));
}

class EffectResources : public FxDevice
{
protected:
  void SetUp() override
  {
    FxDevice::SetUp();
    mkdir("res", 0777);
    register_texture_gameres_factory();
    register_effect_gameres_factory();
    register_common_fx_factories();
    register_effect_factory(&impostor);

    FlareFxDesc flare;
    flare.size = 0.3f;
    flare.shader.texture = 0;
    AnimPlanesFxDesc planes;
    planes.shader.texture = 0;
    planes.planes.resize(1);
    planes.planes[0].lifeTime = 5;
    planes.planes[0].size.scale = 0.6f;
    planes.planes[0].offsetBase[2] = 0.5f;
    planes.planes[0].offsetBase[1] = 0.5f;
    GrpWriter w;
    w.addData(TEXTURE_GAMERES_CLASS, "blue", blue_texture_data());
    w.addData(EFFECT_GAMERES_CLASS, "flare", effect_resource_data("FlareFx", flare_fx_blob(flare)));
    w.addData(EFFECT_GAMERES_CLASS, "planes", effect_resource_data("animplanesfx", anim_planes_fx_blob(planes)));
    w.addData(EFFECT_GAMERES_CLASS, "shells", effect_resource_data("NoSuchFx", {1, 0, 0, 0}));
    w.addResource("fx_tex", TEXTURE_GAMERES_CLASS, "blue");
    w.addResource("fx_flare", EFFECT_GAMERES_CLASS, "flare", {"fx_tex"});
    w.addResource("fx_planes", EFFECT_GAMERES_CLASS, "planes", {"fx_tex"});
    w.addResource("fx_shells", EFFECT_GAMERES_CLASS, "shells");
    ASSERT_TRUE(w.save("res/fx.grp"));
    read_game_resource_pack_index("res/fx.grp");
  }
  static BaseEffectObject *prototype(const char *name) { return reinterpret_cast<BaseEffectObject *>(get_game_resource(name)); }
};
} // namespace

TEST_F(EffectResources, PrototypesLoadWithTheirTexturesAndTheirClonesDraw)
{
  BaseEffectObject *flare = prototype("fx_flare");
  ASSERT_NE(flare, nullptr);
  TextureId tex = BAD_TEXTUREID;
  flare->getParam(HUID_BATCH_KEY, &tex);
  EXPECT_EQ(tex, TextureId(intptr_t(get_game_resource("fx_tex"))));
  EXPECT_NE(tex, BAD_TEXTUREID);
  EXPECT_EQ(prototype("fx_shells"), nullptr); // a class name no factory knows

  std::unique_ptr<BaseEffectObject> f(flare->clone()), p(prototype("fx_planes")->clone());
  TMatrix tm = TMatrix::IDENT;
  tm.col[2] = Point3(0, 0, -1);
  tm.col[3] = Point3(-0.5f, -0.3f, 0.5f);
  f->setParam(HUID_TM, &tm);
  p->update(0);
  FxFrame frame = draw([&] {
    f->render(FX_STAGE_TRANSPARENT);
    p->render(FX_STAGE_TRANSPARENT);
  });
  EXPECT_PRED2(near_rgb, frame.clip(-0.5f, -0.3f), 0x0000FFu);
  EXPECT_PRED2(near_rgb, frame.clip(0, 0.5f), 0x0000FFu);
  EXPECT_PRED2(near_rgb, frame.clip(0.6f, -0.5f), 0u);
}

TEST_F(EffectResources, ABadBlobStopsTheProgramNamingTheResource)
{
  GrpWriter w;
  Bytes shortBlob = flare_fx_blob(FlareFxDesc());
  shortBlob.resize(20);
  w.addData(EFFECT_GAMERES_CLASS, "short", effect_resource_data("FlareFx", shortBlob));
  w.addResource("fx_short", EFFECT_GAMERES_CLASS, "short");
  ASSERT_TRUE(w.save("res/bad.grp"));
  read_game_resource_pack_index("res/bad.grp");
  EXPECT_THAT(mvu::fatal_text_of([] { get_game_resource("fx_short"); }),
    HasSubstr("effect resource 'fx_short': FlareFxParams::load() reads 4 bytes at offset 20 of 20"));
}

// Grey puffs of at least a tenth of the view across (some 50 pixels), their colour 200 at close to full
// alpha while young: smoke that shows at every moment of its cycle, not faint dots.
TEST_F(EffectResources, TheDemoSmokeShowsAsPuffsAtEveryMoment)
{
  std::string error;
  ASSERT_TRUE(write_effect_pack(MVU_DEMO_EFFECTS_SOURCE, "res/demo_fx.grp", error)) << error;
  read_game_resource_pack_index("res/demo_fx.grp");
  BaseEffectObject *proto = prototype("exhaust_smoke");
  ASSERT_NE(proto, nullptr);
  std::unique_ptr<BaseEffectObject> fx(proto->clone());
  TMatrix tm = TMatrix::IDENT;
  tm.col[3] = Point3(0, -0.2f, 0.5f);
  fx->setParam(HUID_TM, &tm);
  for (int step = 1; step <= 40; step++)
  {
    fx->update(0.05f);
    if (step % 8)
      continue;
    FxFrame frame = draw([&] { fx->render(FX_STAGE_TRANSPARENT); });
    int dense = 0, brightest = 0;
    for (uint32_t px : frame.px)
    {
      const int grey = int(px & 0xFF);
      brightest = std::max(brightest, grey);
      dense += grey >= 0x30;
    }
    EXPECT_GE(brightest, 0x40) << "after " << step * 50 << " ms";
    EXPECT_GE(dense, 1000) << "after " << step * 50 << " ms";
  }
}

TEST_F(EffectResources, TheDemoEffectsLoadPlayAndDraw)
{
  std::string error;
  ASSERT_TRUE(write_effect_pack(MVU_DEMO_EFFECTS_SOURCE, "res/demo_fx.grp", error)) << error;
  read_game_resource_pack_index("res/demo_fx.grp");
  // Smoke keeps puffing; sparks flash once, shortly after they start.
  const struct
  {
    const char *name;
    int frames;
  } effects[] = {{"exhaust_smoke", 12}, {"sparks", 2}};
  for (const auto &e : effects)
  {
    SCOPED_TRACE(e.name);
    BaseEffectObject *proto = prototype(e.name);
    ASSERT_NE(proto, nullptr);
    std::unique_ptr<BaseEffectObject> fx(proto->clone());
    TMatrix tm = TMatrix::IDENT;
    tm.col[3] = Point3(0, -0.2f, 0.5f);
    fx->setParam(HUID_TM, &tm);
    for (int i = 0; i < e.frames; i++)
      fx->update(0.05f);
    FxFrame frame = draw([&] { fx->render(FX_STAGE_TRANSPARENT); });
    int lit = 0;
    for (uint32_t px : frame.px)
      lit += px != 0;
    EXPECT_GT(lit, 0);
    EXPECT_LT(lit, int(frame.px.size()) / 4); // small effects, not the whole view

  }
}

// The crate's dust is a particle system that shows only what a contact spawns: without its emitter
// (the car's collision effects take it away) it stays finished and draws nothing until asked.
TEST_F(EffectResources, TheDemoCrateDustShowsOnlyWhatIsSpawned)
{
  std::string error;
  ASSERT_TRUE(write_effect_pack(MVU_DEMO_EFFECTS_SOURCE, "res/demo_fx.grp", error)) << error;
  read_game_resource_pack_index("res/demo_fx.grp");
  BaseEffectObject *proto = prototype("crate_dust");
  ASSERT_NE(proto, nullptr);
  std::unique_ptr<BaseEffectObject> fx(proto->clone());
  ASSERT_TRUE(fx->isSubOf(FX_CLASS_PARTICLE_SYSTEM));
  auto *emitter = static_cast<BaseParticleEmitter *>(fx->getParam(HUID_EMITTER, nullptr));
  ASSERT_NE(emitter, nullptr);
  emitter->addRef();
  fx->setParam(HUID_EMITTER, nullptr);
  auto lit = [&] {
    int n = 0;
    for (uint32_t px : draw([&] { fx->render(FX_STAGE_TRANSPARENT); }).px)
      n += px != 0;
    return n;
  };
  for (int i = 0; i < 10; i++)
    fx->update(0.05f);
  uint8_t finished = 0;
  fx->getParam(HUID_FINISHED, &finished);
  EXPECT_TRUE(finished);
  EXPECT_EQ(lit(), 0);

  TMatrix at = TMatrix::IDENT;
  at.col[3] = Point3(0, -0.2f, 0.5f);
  emitter->setParam(HUID_TM, &at);
  static_cast<BaseParticleEffect *>(fx.get())->spawnParticles(emitter, 4);
  fx->update(0.05f);
  fx->getParam(HUID_FINISHED, &finished);
  EXPECT_FALSE(finished);
  EXPECT_GT(lit(), 0);
  emitter->delRef();
}
