// Animated planes: the life cycle (start delay, lifetime, repetition that keeps the overrun),
// planes that need an emitter, seeded clones that play alike with emitters of their own, the plane
// colour, and planes drawn on the headless device camera-facing, free and sorted by depth.
#include "fxDrawFixture.h"

#include "animPlanesFx.h"
#include "commonFxFactories.h"

#include <effectWriter.h>
#include <fx/mvu_effectFactory.h>

#include <cfloat>
#include <cstring>
#include <memory>

namespace
{
// Runs on the headless device of FxDevice, so a test can both step an effect and draw it.
class AnimPlanesTest : public FxDevice
{
protected:
  // Writes the description as a blob and loads it into an object from the factory, so the tests
  // pass through the real loader. White replaces the texture after the load, which sets that field
  // itself; drawn pixels then show the plane colour alone.
  std::unique_ptr<AnimPlanesFx> make(const AnimPlanesFxDesc &d)
  {
    const Bytes blob = anim_planes_fx_blob(d);
    std::unique_ptr<AnimPlanesFx> fx(static_cast<AnimPlanesFx *>(find_common_fx_factory("AnimPlanesFx")->create()));
    fx->loadParamsData(blob.data(), int(blob.size()), nullptr);
    fx->shader.texture = white;
    return fx;
  }
  // A plane of half size h in front of the camera at depth z.
  static AnimPlaneDesc plane(float h, uint32_t argb, float z)
  {
    // The scale is the full size of the plane, so a half size of 0.3 is written as 0.6.
    AnimPlaneDesc p;
    p.lifeTime = 10;
    p.size.scale = 2 * h;
    p.color = argb;
    p.offsetBase[2] = z;
    return p;
  }
  // A hidden plane gets the key -FLT_MAX, a drawn one 1 or, when sorted, its depth. The test for a
  // positive key therefore holds for planes in front of the camera.
  static bool visible(const AnimPlanesFx &fx, int i) { return fx.quads[size_t(i)].sortKey > 0; }
};
} // namespace

TEST_F(AnimPlanesTest, APlaneWaitsForItsDelayLivesItsLifeAndFinishes)
{
  AnimPlanesFxDesc d;
  AnimPlaneDesc p = plane(0.2f, GREEN, 0.5f);
  p.startDelay = 1;
  p.lifeTime = 2;
  d.planes = {p};
  auto fx = make(d);
  EXPECT_EQ(fx->states[0].lifeTime, AnimPlaneState::NOT_STARTED);
  // The first update, though 0 long, starts the plane at age -1, its delay negated. It shows from
  // age 0 on, and at age 2, its whole lifetime, it is over; the last step of 5 leaves the age at
  // 2.
  const struct
  {
    float dt;
    bool visible;
    float age;
  } steps[] = {{0, false, -1}, {0.5f, false, -0.5f}, {0.5f, true, 0}, {1.5f, true, 1.5f}, {0.5f, false, 2}, {5, false, 2}};
  for (const auto &s : steps)
  {
    fx->update(s.dt);
    fx->buildQuads();
    EXPECT_EQ(visible(*fx, 0), s.visible) << "age " << s.age;
    EXPECT_FLOAT_EQ(fx->states[0].age, s.age);
  }
  EXPECT_EQ(fx->states[0].lifeTime, AnimPlaneState::FINISHED);
  EXPECT_EQ(fx->quads[0].sortKey, -FLT_MAX);
}

TEST_F(AnimPlanesTest, ARepetitionStartsItsDelayShortByTheOverrun)
{
  AnimPlanesFxDesc d;
  AnimPlaneDesc p = plane(0.2f, GREEN, 0.5f);
  p.lifeTime = 1;
  p.repeat = true;
  p.repeatDelay = 0.5f;
  d.planes = {p};
  auto fx = make(d);
  fx->update(0);
  // Passes the life of 1 by 0.1, so the next round begins at -0.5 + 0.1 = -0.4. The start of a
  // round thus doesn't drift with the frame length.
  fx->update(1.1f);
  EXPECT_NEAR(fx->states[0].age, -0.4f, 1e-6f);
  EXPECT_EQ(fx->states[0].lifeTime, 1.f);
}

TEST_F(AnimPlanesTest, PlanesNeedAnEmitterToStartAndToMoveWithIt)
{
  AnimPlanesFxDesc d;
  AnimPlaneDesc still = plane(0.2f, GREEN, 0.5f), moving = still;
  moving.moveWithEmitter = true;
  d.planes = {still, moving};
  auto fx = make(d);
  auto withoutEmitter = make(d);
  // Taken away before the first update, when the planes would start.
  withoutEmitter->setParam(HUID_EMITTER, nullptr);
  withoutEmitter->update(0);
  EXPECT_EQ(withoutEmitter->states[0].lifeTime, AnimPlaneState::NOT_STARTED);

  fx->update(0);
  fx->buildQuads();
  EXPECT_TRUE(visible(*fx, 0));
  EXPECT_TRUE(visible(*fx, 1));
  BaseParticleEmitter *e = static_cast<BaseParticleEmitter *>(fx->getParam(HUID_EMITTER, nullptr));
  e->addRef(); // kept while the effect lets go of it
  fx->setParam(HUID_EMITTER, nullptr);
  // Only the reference taken above is left, so the effect has released its own.
  EXPECT_EQ(e->getRefCount(), 1);
  fx->buildQuads();
  EXPECT_TRUE(visible(*fx, 0));
  // A running plane that moves with the emitter is hidden while there is none; the other one keeps
  // the place it started at.
  EXPECT_FALSE(visible(*fx, 1));
  fx->setParam(HUID_EMITTER, e);
  EXPECT_EQ(e->getRefCount(), 2);
  // Gives back the test's reference; the effect still holds its own.
  e->delRef();
}

TEST_F(AnimPlanesTest, ClonesWithOneSeedPlayAlikeAndOwnTheirEmitters)
{
  AnimPlanesFxDesc d;
  // Three planes that differ in orientation only, with variation in nearly every timing so that
  // the seed has much to act on.
  for (int i = 0; i < 3; i++)
  {
    AnimPlaneDesc p = plane(0.1f, GREEN, 0.5f);
    p.lifeTime = 0.5f;
    p.lifeTimeVar = 0.3f;
    p.startDelayVar = 0.2f;
    p.repeat = true;
    p.repeatDelayVar = 0.1f;
    p.posFromEmitter = p.orientByNormal = true;
    p.randomSpinDir = true;
    p.spin = {1, fx_line(0, 1), {}};
    p.size.time.offsetMax = 0.5f;
    p.orientation = i;
    d.planes.push_back(p);
  }
  d.emitter.radius = 0.3f;
  d.emitter.volume = true;
  auto proto = make(d);
  std::unique_ptr<BaseEffectObject> a(proto->clone()), b(proto->clone()), other(proto->clone());
  int seed = 77, otherSeed = 78;
  TMatrix tm = TMatrix::IDENT;
  tm.col[3] = Point3(0.1f, 0, 0.2f);
  for (BaseEffectObject *fx : {a.get(), b.get(), other.get()})
  {
    // The seed has to be in place before the first update, where the planes start.
    fx->setParam(HUID_SEED, fx == other.get() ? &otherSeed : &seed);
    fx->setParam(HUID_TM, &tm);
  }
  // Builds the quads and copies them as raw bytes, so that clones compare equal only if the quads
  // match bit for bit.
  auto quads_of = [](BaseEffectObject *fx) {
    auto *planes = static_cast<AnimPlanesFx *>(fx);
    planes->buildQuads();
    return std::vector<uint8_t>(reinterpret_cast<const uint8_t *>(planes->quads.data()),
      reinterpret_cast<const uint8_t *>(planes->quads.data() + planes->quads.size()));
  };
  bool otherDiffers = false;
  // 30 steps of 0.07 s make 2.1 s, several times the base life of 0.5 s, so repetitions are
  // compared as well.
  for (int frame = 0; frame < 30; frame++)
  {
    for (BaseEffectObject *fx : {a.get(), b.get(), other.get()})
      fx->update(0.07f);
    EXPECT_EQ(quads_of(a.get()), quads_of(b.get())) << "frame " << frame;
    // A single differing frame is enough: two seeds may well agree while the planes are hidden.
    otherDiffers = otherDiffers || quads_of(a.get()) != quads_of(other.get());
  }
  EXPECT_TRUE(otherDiffers);

  BaseParticleEmitter *ea = static_cast<BaseParticleEmitter *>(a->getParam(HUID_EMITTER, nullptr));
  BaseParticleEmitter *eb = static_cast<BaseParticleEmitter *>(b->getParam(HUID_EMITTER, nullptr));
  EXPECT_NE(ea, eb);
  EXPECT_EQ(ea->getRefCount(), 1);
  TMatrix moved = TMatrix::IDENT, seen;
  moved.col[3] = Point3(5, 0, 0);
  a->setParam(HUID_EMITTER_TM, &moved);
  a->getParam(HUID_EMITTER_TM, &seen);
  EXPECT_EQ(seen, moved);
  b->getParam(HUID_EMITTER_TM, &seen);
  // Still the identity although HUID_TM was set on this clone too: the matrix of the effect and
  // that of its emitter are kept apart.
  EXPECT_EQ(seen, TMatrix::IDENT);
}

TEST_F(AnimPlanesTest, ThePlaneColourFollowsItsCurvesTheMultiplierAndTheBlendMode)
{
  AnimPlanesFxDesc d;
  AnimPlaneDesc p = plane(0.2f, 0xFFC86432, 0.5f); // red 200, green 100, blue 50
  p.brightness = fx_const(0.5f);
  p.additiveAlphaMult = 2;
  d.planes = {p};
  auto fx = make(d);
  fx->update(0);
  fx->buildQuads();
  // Half brightness: 200, 100 and 50 become 100, 50 and 25, or 0x64, 0x32 and 0x19. Alpha is left
  // alone.
  EXPECT_EQ(fx->quads[0].color.u, 0xFF643219u);
  EXPECT_EQ(fx->quads[0].sortKey, 1.f); // not sorted

  float mult[3] = {1, 0.5f, 0};
  fx->setParam(HUID_COLOR_MULT, mult);
  fx->buildQuads();
  EXPECT_EQ(fx->quads[0].color.u, 0xFF643219u); // the multiplier is not used
  fx->shader.useColorMult = true;
  fx->shader.shader = 1; // additive: alpha times 2 / 4
  fx->buildQuads();
  // Red keeps 0x64, green is halved once more from 50 to 25 (0x19) and blue is multiplied by 0.
  // Alpha is 255 * 2 / 4 = 127.5, rounded to 0x80.
  EXPECT_EQ(fx->quads[0].color.u, 0x80641900u);
  float out[3] = {};
  fx->getParam(HUID_COLOR_MULT, out);
  EXPECT_EQ(out[1], 0.5f);
}

TEST_F(AnimPlanesTest, CameraFacingAndFreePlanesAreDrawn)
{
  AnimPlanesFxDesc d;
  AnimPlaneDesc facing = plane(0.3f, GREEN, 0.5f), flat = plane(0.3f, RED, 0.5f), turned = flat;
  facing.offsetBase[0] = -0.5f;
  flat.orientation = 2; // in the X-Z plane: edge-on to the camera
  turned.orientation = 2;
  turned.rotX = {0.25f, fx_const(1), {}}; // a quarter turn about X faces the camera
  turned.offsetBase[0] = 0.5f;
  d.planes = {facing, flat, turned};
  auto fx = make(d);
  fx->update(0);
  FxFrame f = draw([&] { fx->render(FX_STAGE_TRANSPARENT); });
  // The facing plane covers x from -0.8 to -0.2 and y from -0.3 to 0.3.
  EXPECT_PRED2(near_rgb, f.clip(-0.5f, 0), 0x00FF00u);
  EXPECT_PRED2(near_rgb, f.clip(-0.5f, 0.2f), 0x00FF00u);
  // The flat plane is centred here but seen edge-on, so a point just above its line stays black.
  EXPECT_PRED2(near_rgb, f.clip(0, 0.1f), 0u);
  EXPECT_PRED2(near_rgb, f.clip(0.5f, 0.2f), 0xFF0000u);
  EXPECT_PRED2(near_rgb, f.clip(0.5f, -0.2f), 0xFF0000u);
  EXPECT_PRED2(near_rgb, f.clip(0, -0.8f), 0u);
  // The planes belong to the transparent stage; the opaque one must draw nothing.
  f = draw([&] { fx->render(FX_STAGE_OPAQUE); });
  EXPECT_PRED2(near_rgb, f.clip(-0.5f, 0), 0u);
}

TEST_F(AnimPlanesTest, SortedPlanesAreDrawnFarthestFirst)
{
  AnimPlanesFxDesc d;
  d.shader.sorted = true;
  d.planes = {plane(0.3f, GREEN, 0.3f), plane(0.3f, RED, 0.7f)};
  d.planes[1].offsetBase[0] = 0.2f;
  auto fx = make(d);
  fx->update(0);
  FxFrame f = draw([&] { fx->render(FX_STAGE_TRANSPARENT); });
  // Sorting fills order with plane indices and leaves quads in array order, so quads[0] is still
  // the green plane, with its depth 0.3 as key.
  EXPECT_EQ(fx->order, (std::vector<int>{1, 0}));
  EXPECT_FLOAT_EQ(fx->quads[0].sortKey, 0.3f);
  // Green spans x from -0.3 to 0.3 and red from -0.1 to 0.5: they overlap at 0.1, while 0.4 is red
  // alone.
  EXPECT_PRED2(near_rgb, f.clip(0.1f, 0), 0x00FF00u); // the nearer green on top
  EXPECT_PRED2(near_rgb, f.clip(0.4f, 0), 0xFF0000u);
  // Unsorted, array order: red is drawn last.
  fx->shader.sorted = false;
  f = draw([&] { fx->render(FX_STAGE_TRANSPARENT); });
  // Red wins though it is farther away: the order of drawing alone decides, not a depth test.
  EXPECT_PRED2(near_rgb, f.clip(0.1f, 0), 0xFF0000u);
}
