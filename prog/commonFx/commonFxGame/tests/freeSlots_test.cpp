// The pools of blood, rain, leaves, flow particles and flow trails: a spawn takes the lowest free
// slot, and a full pool takes exactly the random draws the classes define (none for blood, three
// emitter draws per pass for the emitting classes, one set for a trail flow, which then stops).
#include "bloodPs.h"
#include "commonFxFactories.h"
#include "flowPs.h"
#include "fxFreeSlots.h"
#include "leavesPs.h"
#include "rainPs.h"
#include "trailFlowFx.h"

#include <effectWriter.h>
#include <fx/mvu_effectFactory.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
template <class Fx>
std::unique_ptr<Fx> make(const char *cls, const Bytes &blob)
{
  std::unique_ptr<Fx> fx(static_cast<Fx *>(find_common_fx_factory(cls)->create()));
  fx->loadParamsData(blob.data(), int(blob.size()), nullptr);
  return fx;
}

// The seed after n draws taken one by one.
int32_t after_draws(FxRandom r, int n)
{
  for (int i = 0; i < n; i++)
    r.next();
  return r.seed;
}

template <class Pool, class Alive>
std::vector<int> alive_slots(const Pool &pool, Alive alive)
{
  std::vector<int> out;
  for (size_t i = 0; i < pool.size(); i++)
    if (alive(pool[i]))
      out.push_back(int(i));
  return out;
}

BaseParticleEmitter *emitter_of(BaseEffectObject &fx) { return static_cast<BaseParticleEmitter *>(fx.getParam(HUID_EMITTER, nullptr)); }

const auto LIVES = [](const auto &p) { return p.life > 0; };
const std::vector<int> ALL4 = {0, 1, 2, 3};
} // namespace

TEST(FxFreeSlots, TheLowestFreeSlotComesFirstAcrossWords)
{
  std::vector<int> pool(200, 0); // 1 = alive
  for (int i : {0, 1, 2, 64, 65, 130})
    pool[size_t(i)] = 1;
  FxFreeSlots slots;
  slots.mark(pool, [](int v) { return v == 0; });
  EXPECT_EQ(slots.take(), 3);
  EXPECT_EQ(slots.take(), 4);
  slots.giveBack(3);
  EXPECT_EQ(slots.take(), 3);
  std::vector<int> full(70, 1);
  slots.mark(full, [](int v) { return v == 0; });
  EXPECT_TRUE(slots.full());
  EXPECT_EQ(slots.take(), -1);
}

TEST(FxRandomSkip, SkippingEqualsDrawingOneByOne)
{
  for (int n : {0, 1, 2, 3, 9, 1000, 65537})
  {
    FxRandom r;
    r.seed = 12345;
    FxRandom s = r;
    s.skip(uint64_t(n));
    EXPECT_EQ(s.seed, after_draws(r, n)) << n;
  }
  FxRandom whole;
  whole.seed = 77;
  whole.skip(uint64_t(1) << 32); // the step's period
  EXPECT_EQ(whole.seed, 77);
}

// Pass counts come from a file's rates: one without a value (infinite, NaN, negative) skips nothing.
TEST(FxRandomSkip, PassesWithoutAValueSkipNothing)
{
  for (float passes : {INFINITY, -INFINITY, NAN, -2.f, 0.f})
  {
    FxRandom r;
    r.seed = 99;
    r.skipPasses(passes, 3);
    EXPECT_EQ(r.seed, 99) << passes;
  }
  FxRandom r;
  r.seed = 99;
  r.skipPasses(2.f, 3);
  EXPECT_EQ(r.seed, after_draws(FxRandom{99}, 6));
}

TEST(EffectPools, BloodTakesTheLowestFreeDropAndAFullPoolDrawsNothing)
{
  BloodPsDesc d;
  d.maxDrops = 4;
  auto fx = make<BloodFx>("BloodPs", blood_ps_blob(d));
  float amount = 4;
  fx->setParam(HUID_SPAWN, &amount);
  ASSERT_EQ(alive_slots(fx->drops, LIVES), ALL4);
  fx->drops[2].life = fx->drops[0].life = -1;
  amount = 1;
  fx->setParam(HUID_SPAWN, &amount);
  EXPECT_EQ(alive_slots(fx->drops, LIVES), (std::vector<int>{0, 1, 3}));
  fx->setParam(HUID_SPAWN, &amount);
  const int32_t seed = fx->rnd.seed;
  amount = 5;
  fx->setParam(HUID_SPAWN, &amount);
  EXPECT_EQ(fx->rnd.seed, seed);
}

TEST(EffectPools, RainTakesTheLowestFreeDropAndFullPassesTakeTheirEmitterDraws)
{
  RainPsDesc d;
  d.maxDrops = 4;
  auto fx = make<RainPs>("RainPs", rain_ps_blob(d));
  fx->spawnAcc = 4.5f;
  fx->update(0);
  ASSERT_EQ(alive_slots(fx->drops, LIVES), ALL4);
  fx->drops[3].life = fx->drops[1].life = -1;
  fx->spawnAcc = 1;
  fx->update(0);
  EXPECT_EQ(alive_slots(fx->drops, LIVES), (std::vector<int>{0, 1, 2}));
  fx->spawnAcc = 1;
  fx->update(0);
  const int32_t seed = fx->rnd.seed;
  fx->spawnAcc = 3.5f;
  fx->update(0);
  EXPECT_EQ(fx->rnd.seed, after_draws(FxRandom{seed}, 9));
  EXPECT_FLOAT_EQ(fx->spawnAcc, 0.5f);
  fx->spawnAcc = 3e9f; // a backlog of passes is drained at once
  fx->update(0);
  EXPECT_LT(fx->spawnAcc, 1);
}

TEST(EffectPools, LeavesTakeTheLowestFreeSlotAndFullPassesTakeTheirEmitterDraws)
{
  LeavesPsDesc d;
  d.count = 4;
  auto fx = make<LeavesPs>("LeavesPs", leaves_ps_blob(d));
  fx->spawnAccum = 4;
  fx->update(0);
  ASSERT_EQ(alive_slots(fx->leaves, LIVES), ALL4);
  fx->leaves[2].life = fx->leaves[1].life = -1;
  fx->spawnAccum = 1;
  fx->update(0);
  EXPECT_EQ(alive_slots(fx->leaves, LIVES), (std::vector<int>{0, 1, 3}));
  fx->spawnAccum = 1;
  fx->update(0);
  const int32_t seed = fx->rnd.seed;
  fx->spawnAccum = 2.25f;
  fx->update(0);
  EXPECT_EQ(fx->rnd.seed, after_draws(FxRandom{seed}, 6));
  EXPECT_FLOAT_EQ(fx->spawnAccum, 0.25f);
}

TEST(EffectPools, FlowParticlesTakeTheLowestFreeSlotAndFullPassesTakeTheirEmitterDraws)
{
  FlowPsDesc d;
  d.maxParticles = 4;
  auto fx = make<FlowPs>("FlowPs", flow_ps_blob(d));
  const auto lives = [](const FlowParticle &p) { return p.timeLeft > 0; };
  BaseParticleEmitter *e = emitter_of(*fx);
  ASSERT_TRUE(e);
  fx->emitParticles(e, 4);
  ASSERT_EQ(alive_slots(fx->particles, lives), ALL4);
  fx->particles[0].timeLeft = fx->particles[2].timeLeft = -1;
  fx->emitParticles(e, 1);
  EXPECT_EQ(alive_slots(fx->particles, lives), (std::vector<int>{0, 1, 3}));
  fx->emitParticles(e, 1);
  const int32_t seed = fx->rnd.seed;
  fx->emitParticles(e, 3);
  EXPECT_EQ(fx->rnd.seed, after_draws(FxRandom{seed}, 9));
  EXPECT_LT(fx->spawnAcc, 1);
}

TEST(EffectPools, FlowTrailsTakeTheLowestFreeTrailAndAFullPoolStopsAfterOneSetOfDraws)
{
  TrailFlowFxDesc d;
  d.maxTrails = 3;
  auto fx = make<TrailFlowFx>("TrailFlowFx", trail_flow_fx_blob(d));
  const auto lives = [](const FlowTrail &t) { return t.ring.count > 0; };
  BaseParticleEmitter *e = emitter_of(*fx);
  ASSERT_TRUE(e);
  fx->emitParticles(e, 3);
  ASSERT_EQ(alive_slots(fx->trails, lives), (std::vector<int>{0, 1, 2}));
  fx->trails[1].ring.count = fx->trails[2].ring.count = 0;
  fx->emitParticles(e, 1);
  EXPECT_EQ(alive_slots(fx->trails, lives), (std::vector<int>{0, 1}));
  fx->emitParticles(e, 1);
  const int32_t seed = fx->rnd.seed;
  fx->emitParticles(e, 2);
  EXPECT_EQ(fx->rnd.seed, after_draws(FxRandom{seed}, 3));
  EXPECT_FLOAT_EQ(fx->spawnAcc, 1);
}
