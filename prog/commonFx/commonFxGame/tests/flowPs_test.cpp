// Flow particles (rates and HUID_LIFE, spawning with its scale, the burst and its re-arming,
// finishing, drag and gravity, the atlas frames, drawing) and compound systems (children from
// effect references, the shared emitter, clones with emitters of their own, spawning only
// particle systems), on a fake clock of fixed steps.
#include "fxDrawFixture.h"

#include "commonFxFactories.h"
#include "compoundPs.h"
#include "flowPs.h"

#include <effectWriter.h>
#include <fx/mvu_effectFactory.h>
#include <fx/mvu_flareFx.h>
#include <gameRes/mvu_animEffectGameRes.h>
#include <gameRes/mvu_gameResFactories.h>

#include <memory>

namespace
{
std::unique_ptr<BaseEffectObject> make(const char *cls, const Bytes &blob, EffectRefResolver *resolver = nullptr)
{
  std::unique_ptr<BaseEffectObject> fx(find_common_fx_factory(cls)->create());
  fx->loadParamsData(blob.data(), int(blob.size()), resolver);
  return fx;
}

std::unique_ptr<FlowPs> make_flow(const FlowPsDesc &d)
{
  return std::unique_ptr<FlowPs>(static_cast<FlowPs *>(make("FlowPs", flow_ps_blob(d)).release()));
}

int alive(const FlowPs &fx)
{
  int n = 0;
  for (const FlowParticle &p : fx.particles)
    n += p.timeLeft > 0;
  return n;
}

BaseParticleEmitter *emitter_of(BaseEffectObject *fx)
{
  return static_cast<BaseParticleEmitter *>(fx->getParam(HUID_EMITTER, nullptr));
}

// References: the given prototypes as effect resources, then one texture.
class ProtoResolver final : public EffectRefResolver
{
public:
  std::vector<BaseEffectObject *> protos;
  GameResource *getReference(int index) override
  {
    return index >= 0 && index < int(protos.size()) ? reinterpret_cast<GameResource *>(protos[size_t(index)]) : nullptr;
  }
  uint32_t getReferenceClassId(int index) override
  {
    return index >= 0 && index < int(protos.size()) ? EFFECT_GAMERES_CLASS : index == int(protos.size()) ? TEXTURE_GAMERES_CLASS : 0;
  }
  const char *resourceName() override { return "compound"; }
};
} // namespace

TEST(FlowPs, RatesFollowThePoolAndTheLife)
{
  FlowPsDesc d;
  d.maxParticles = 200;
  d.particleLife = 4;
  auto fx = make_flow(d);
  EXPECT_FLOAT_EQ(fx->baseRate, 50);
  const struct
  {
    float life, rate;
  } cases[] = {{2, 50}, {8, 25}, {0, 0}};
  for (const auto &c : cases)
  {
    float life = c.life;
    fx->setParam(HUID_LIFE, &life);
    EXPECT_FLOAT_EQ(fx->spawnRate, c.rate) << c.life;
  }
  float life = 4, f = 0.5f;
  fx->setParam(HUID_LIFE, &life);
  fx->setParam(HUID_SPAWN_RATE, &f);
  EXPECT_FLOAT_EQ(fx->spawnRate, 25);
  EXPECT_TRUE(fx->isSubOf(FX_CLASS_PARTICLE_SYSTEM) && fx->isSubOf(FX_CLASS_EFFECT));

  // A reload with the same pool and life keeps the particles; another life resets them.
  fx->update(0.1f);
  const int n = alive(*fx);
  EXPECT_EQ(n, 2);
  const Bytes same = flow_ps_blob(d);
  fx->loadParamsData(same.data(), int(same.size()), nullptr);
  EXPECT_EQ(alive(*fx), n);
  d.particleLife = 3;
  const Bytes other = flow_ps_blob(d);
  fx->loadParamsData(other.data(), int(other.size()), nullptr);
  EXPECT_EQ(alive(*fx), 0);
}

TEST(FlowPs, SpawningScalesTheAmountAndNeedsAnEmitter)
{
  FlowPsDesc d;
  d.spawnScale = 2;
  auto fx = make_flow(d);
  float rate = 0; // no continuous emission
  fx->setParam(HUID_SPAWN_RATE, &rate);
  fx->spawnParticles(emitter_of(fx.get()), 3);
  EXPECT_EQ(alive(*fx), 6);
  fx->spawnParticles(nullptr, 3);
  fx->spawnParticles(emitter_of(fx.get()), 0);
  EXPECT_EQ(alive(*fx), 6);
  fx->spawnParticles(emitter_of(fx.get()), 1e30f); // more than the pool: the rest is dropped at once
  EXPECT_EQ(alive(*fx), d.maxParticles);
  EXPECT_LT(fx->spawnAcc, 1);

  d.particleLife = 0; // particles without life never fill the pool: a huge amount still ends
  auto lifeless = make_flow(d);
  lifeless->spawnParticles(emitter_of(lifeless.get()), 1e30f);
  EXPECT_EQ(alive(*lifeless), 0);
}

TEST(FlowPs, TheBurstFillsThePoolOnceUntilReArmed)
{
  FlowPsDesc d;
  d.burst = true;
  d.maxParticles = 7;
  auto fx = make_flow(d);
  uint8_t finished = 0;
  fx->getParam(HUID_FINISHED, &finished);
  EXPECT_TRUE(finished);
  fx->update(0.1f);
  EXPECT_EQ(alive(*fx), 7);
  fx->particles[0].timeLeft = 0;
  fx->update(0.1f);
  EXPECT_EQ(alive(*fx), 6);
  uint8_t on = 1, off = 0;
  fx->setParam(HUID_BURST, &on);
  EXPECT_EQ(alive(*fx), 0);
  fx->update(0.1f);
  EXPECT_EQ(alive(*fx), 7);
  fx->setParam(HUID_BURST, &off);
  for (int i = 0; i < 20; i++)
    fx->update(0.1f);
  fx->getParam(HUID_FINISHED, &finished);
  EXPECT_TRUE(finished);
  EXPECT_EQ(*static_cast<uint8_t *>(fx->getParam(HUID_BURST, nullptr)), 1);
}

TEST(FlowPs, DragStopsHorizontalMotionWhileGravityActs)
{
  FlowPsDesc d;
  d.burst = true;
  d.maxParticles = 1;
  d.velocity[0] = 4;
  d.velocity[1] = 1;
  d.drag = 20;
  d.gravity = 10;
  d.particleLife = 10;
  auto fx = make_flow(d);
  fx->update(0.1f);
  const FlowParticle &p = fx->particles[0];
  EXPECT_FLOAT_EQ(p.pos.x, 0.4f);
  EXPECT_EQ(p.vel.x, 0);
  EXPECT_FLOAT_EQ(p.vel.y, -1);
  fx->update(0.1f);
  EXPECT_FLOAT_EQ(p.pos.x, 0.4f);
  EXPECT_FLOAT_EQ(p.pos.y, 0.0f);
}

class FlowDraw : public FxDevice
{};

TEST_F(FlowDraw, TheAtlasRunsThroughItsFramesOverTheLife)
{
  FlowPsDesc d;
  d.burst = true;
  d.maxParticles = 1;
  d.framesX = d.framesY = 4;
  d.particleLife = 1.6f;
  auto fx = make_flow(d);
  fx->update(0); // born, age 0
  const struct
  {
    float dt;
    float u, v;
  } steps[] = {{0, 0, 0}, {0.15f, 0.25f, 0}, {0.4f, 0.25f, 0.25f}, {0.9f, 0.5f, 0.75f}}; // frames 0, 1, 5, 14
  for (const auto &s : steps)
  {
    fx->update(s.dt);
    fx->buildQuads();
    EXPECT_FLOAT_EQ(fx->quads[0].tcOrigin.x, s.u) << s.dt;
    EXPECT_FLOAT_EQ(fx->quads[0].tcOrigin.y, s.v) << s.dt;
    EXPECT_FLOAT_EQ(fx->quads[0].tcStepA.x, 0.25f);
  }
}

TEST_F(FlowDraw, ParticlesAreDrawnWithTheirColourAndTheMultiplier)
{
  FlowPsDesc d;
  d.burst = true;
  d.maxParticles = 1;
  d.scale = 0.3f;
  d.color.color = 0xFFFF8000;
  d.useColorMult = true;
  d.particleLife = 5;
  auto fx = make_flow(d);
  fx->texture = white;
  TMatrix at = TMatrix::IDENT;
  at.col[3] = Point3(0.3f, 0, 0.5f);
  fx->setParam(HUID_TM, &at);
  float mult[3] = {1, 0, 1};
  fx->setParam(HUID_COLOR_MULT, mult);
  fx->update(0.01f);
  FxFrame f = draw([&] { fx->render(FX_STAGE_TRANSPARENT); });
  EXPECT_PRED2(near_rgb, f.clip(0.3f, 0), 0xFF0000u);
  EXPECT_PRED2(near_rgb, f.clip(0.3f, 0.2f), 0xFF0000u);
  EXPECT_PRED2(near_rgb, f.clip(-0.3f, 0), 0u);
  EXPECT_PRED2(near_rgb, f.clip(0.3f, 0.5f), 0u);
}

TEST(CompoundPs, ChildrenShareTheCompoundsEmitterAndClonesGetTheirOwn)
{
  FlowPsDesc flow;
  flow.particleLife = 100; // a rate too low to emit in the test
  flow.maxParticles = 8;
  auto a = make("FlowPs", flow_ps_blob(flow));
  auto b = make("FlowPs", flow_ps_blob(flow));
  auto flare = make("FlareFx", flare_fx_blob(FlareFxDesc()));
  ProtoResolver resolver;
  resolver.protos = {a.get(), b.get(), flare.get()};
  CompoundPsDesc d;
  d.fx[0] = 0;
  d.fx[1] = 3; // a texture: no child
  d.fx[2] = 1;
  d.fx[3] = 2;
  auto proto = make("CompoundPs", compound_ps_blob(d), &resolver);
  auto *c = static_cast<CompoundPs *>(proto.get());
  EXPECT_TRUE(c->isSubOf(FX_CLASS_PARTICLE_SYSTEM));
  ASSERT_TRUE(c->children[0] && c->children[2] && c->children[3]);
  EXPECT_EQ(c->children[1], nullptr);
  EXPECT_NE(c->children[0], a.get()); // a clone
  EXPECT_EQ(emitter_of(c->children[0]), c->emitter);
  EXPECT_EQ(emitter_of(c->children[2]), c->emitter);
  EXPECT_EQ(c->emitter->getRefCount(), 3);

  std::unique_ptr<BaseEffectObject> copy(proto->clone());
  auto *k = static_cast<CompoundPs *>(copy.get());
  EXPECT_NE(k->emitter, c->emitter);
  EXPECT_EQ(emitter_of(k->children[0]), k->emitter);
  EXPECT_EQ(emitter_of(k->children[2]), k->emitter);

  TMatrix moved = TMatrix::IDENT, seen;
  moved.col[3] = Point3(3, 0, 0);
  k->setParam(HUID_EMITTER_TM, &moved);
  k->getParam(HUID_EMITTER_TM, &seen);
  EXPECT_EQ(seen, moved);
  c->getParam(HUID_EMITTER_TM, &seen);
  EXPECT_EQ(seen, TMatrix::IDENT);

  // Spawning reaches the flows only; a zero amount or no emitter reaches nothing.
  k->spawnParticles(k->emitter, 0);
  k->spawnParticles(nullptr, 4);
  EXPECT_EQ(alive(*static_cast<FlowPs *>(k->children[0])), 0);
  k->spawnParticles(k->emitter, 4);
  EXPECT_EQ(alive(*static_cast<FlowPs *>(k->children[0])), 4);
  EXPECT_EQ(alive(*static_cast<FlowPs *>(k->children[2])), 4);
  EXPECT_EQ(static_cast<FlowPs *>(k->children[0])->particles[0].pos.x, 3);
  k->update(0.1f); // goes to every child, the flare too
  k->render(FX_STAGE_OPAQUE);
}

TEST(CompoundPs, WithoutSharingEachChildsEmitterTakesTheMatrix)
{
  FlowPsDesc flow;
  auto a = make("FlowPs", flow_ps_blob(flow));
  ProtoResolver resolver;
  resolver.protos = {a.get()};
  CompoundPsDesc d;
  d.fx[0] = 0;
  d.shareEmitter = false;
  auto fx = make("CompoundPs", compound_ps_blob(d), &resolver);
  auto *c = static_cast<CompoundPs *>(fx.get());
  EXPECT_NE(emitter_of(c->children[0]), c->emitter);
  TMatrix moved = TMatrix::IDENT, seen;
  moved.col[3] = Point3(0, 2, 0);
  c->setParam(HUID_EMITTER_TM, &moved);
  c->children[0]->getParam(HUID_EMITTER_TM, &seen);
  EXPECT_EQ(seen, moved);
  float mult[3] = {0.5f, 0.5f, 0.5f}, out[3] = {};
  c->setParam(HUID_COLOR_MULT, mult); // other ids go to the children, answers come from the first
  EXPECT_EQ(c->getParam(HUID_COLOR_MULT, out), out);
  EXPECT_EQ(out[0], 0.5f);
}

TEST(CompoundPs, WithoutChildrenOnlyTheEmitterAnswers)
{
  auto fx = make("CompoundPs", compound_ps_blob(CompoundPsDesc()));
  float out[3] = {7, 7, 7};
  EXPECT_EQ(fx->getParam(HUID_COLOR_MULT, out), nullptr);
  EXPECT_EQ(out[0], 7);
  EXPECT_NE(fx->getParam(HUID_EMITTER, nullptr), nullptr);
  fx->update(1);
  fx->render(FX_STAGE_TRANSPARENT);
}
