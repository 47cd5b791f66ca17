// The effect loaders without a device: every field of the writer's blobs read back in place, every
// version check with its message, reads bounded by the blob, counts that must fit, texture
// references, the flare's angles, the emitter's shapes and the animated planes' curves.
#include "animPlanesFx.h"
#include "commonFxFactories.h"
#include "stdEmitter.h"

#include <effectWriter.h>
#include <byteWriter.h>
#include <fx/mvu_effectFactory.h>
#include <fx/mvu_flareFx.h>
#include <gameRes/mvu_gameResFactories.h>
#include <testing/mvu_testing.h>

#include <gmock/gmock.h>
#include <math.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using ::testing::HasSubstr;

namespace
{
// References: 0 a texture (id 42), 1 another class, the rest empty.
class TestResolver final : public EffectRefResolver
{
public:
  // Index 1 answers a non-null pointer although its class is not a texture. A loader that skipped
  // the class check would therefore report 5 and not BAD_TEXTUREID. The pointers are bare numbers,
  // so nothing may dereference them.
  GameResource *getReference(int index) override
  {
    return index == 0 ? reinterpret_cast<GameResource *>(42) : index == 1 ? reinterpret_cast<GameResource *>(5) : nullptr;
  }
  uint32_t getReferenceClassId(int index) override
  {
    return index == 0 ? TEXTURE_GAMERES_CLASS : index == 1 ? 0x88B7A117u : 0u;
  }
  const char *resourceName() override { return "fx_res"; }
} resolver;

// Creates the effect through its factory and loads it with the shared resolver. The blob's length
// is what bounds the loader's reads, and the returned pointer owns the effect.
std::unique_ptr<BaseEffectObject> load(const char *cls, const Bytes &blob)
{
  std::unique_ptr<BaseEffectObject> fx(find_common_fx_factory(cls)->create());
  fx->loadParamsData(blob.data(), int(blob.size()), &resolver);
  return fx;
}

// The loaded effect is dropped at once, as only the text of the fatal error matters here.
std::string load_error(const char *cls, const Bytes &blob)
{
  return mvu::fatal_text_of([&] { load(cls, blob); });
}

// A default description has no planes, so its blob would lack the nested plane structures whose
// versions the table below checks.
AnimPlanesFxDesc one_plane()
{
  AnimPlanesFxDesc d;
  d.planes.resize(1);
  return d;
}

struct VersionCase
{
  const char *cls;
  // Counted in bytes from the start of the blob. The test overwrites the four bytes found there.
  int offset; // of the version field
  int expected;
  const char *where; // path:line, loader
};

// Offsets within a plane are added to this one. It lies just behind the plane count, which sits at
// offset 26.
const int PLANE = ANIM_PLANES_FIRST_PLANE;
// The plane offsets follow from the sizes. The colour at 33 takes 12 bytes, so the first curve
// with its time starts at 45; its time comes after a version and four coefficients, at 45 + 4 + 16
// = 65. Two such 40-byte blocks end at 125, where the 72-byte RGB block begins. Nine scalars of 44
// bytes start at 197; the row with 44 * 8 picks the last, at 549, and 549 + 44 = 593 is the next
// block. A new field in the format shifts every later row.
const VersionCase VERSION_CASES[] = {
  {"FlareFx", 0, 1, "prog/commonFx/commonFxGame/FlareFx:37, FlareFxEffect::loadParamsData()"},
  {"FlareFx", 4, 1, "prog/commonFx/commonFxGame/FlareFx_decl:33, FlareFxParams::load()"},
  {"FlareFx", FLARE_FX_SHADER_OFFSET, 1, "prog/commonFx/commonFxGame/StdFxShaderParams_decl:29, StdFxShaderParams::load()"},
  {"AnimPlanesFx", 0, 1, "prog/commonFx/commonFxGame/AnimPlanesFx:169, AnimPlanesFxEffect::loadParamsData()"},
  {"AnimPlanesFx", 4, 1, "prog/commonFx/commonFxGame/AnimPlanesFx_decl:250, AnimPlanesFxParams::load()"},
  {"AnimPlanesFx", 12, 1, "prog/commonFx/commonFxGame/StdFxShaderParams_decl:29, StdFxShaderParams::load()"},
  {"AnimPlanesFx", PLANE + 0, 2, "prog/commonFx/commonFxGame/AnimPlanesFx_decl:211, AnimPlaneParams::load()"},
  {"AnimPlanesFx", PLANE + 4, 1, "prog/commonFx/commonFxGame/AnimPlanesFx_decl:168, AnimPlaneLife::load()"},
  {"AnimPlanesFx", PLANE + 33, 2, "prog/commonFx/commonFxGame/AnimPlanesFx_decl:118, AnimPlaneColor::load()"},
  {"AnimPlanesFx", PLANE + 45, 1, "prog/commonFx/commonFxGame/AnimPlanesFx_decl:73, AnimPlaneNormScalar::load()"},
  {"AnimPlanesFx", PLANE + 65, 1, "prog/commonFx/commonFxGame/AnimPlanesFx_decl:31, AnimPlaneCurveTime::load()"},
  {"AnimPlanesFx", PLANE + 125, 1, "prog/commonFx/commonFxGame/AnimPlanesFx_decl:94, AnimPlaneRgb::load()"},
  {"AnimPlanesFx", PLANE + 197 + 44 * 8, 1, "prog/commonFx/commonFxGame/AnimPlanesFx_decl:53, AnimPlaneScalar::load()"},
  {"AnimPlanesFx", PLANE + 593, 1, "prog/commonFx/commonFxGame/AnimPlanesFx_decl:142, AnimPlaneTc::load()"},
  {"AnimPlanesFx", PLANE + ANIM_PLANE_BYTES, 1, "prog/commonFx/commonFxGame/StdEmitter_decl:31, StdEmitterParams::load()"},
};

// Any name other than FlareFx gets the animated planes' blob, so a third class in the tables needs
// its own branch here.
Bytes blob_of(const char *cls)
{
  return std::string(cls) == "FlareFx" ? flare_fx_blob(FlareFxDesc()) : anim_planes_fx_blob(one_plane());
}
} // namespace

TEST(FxLoad, EveryVersionCheckStopsWithItsMessage)
{
  for (const VersionCase &c : VERSION_CASES)
  {
    SCOPED_TRACE(c.where);
    Bytes blob = blob_of(c.cls);
    load(c.cls, blob); // the writer's blob loads as it is
    // Only this field differs from the blob that has just loaded, so the failure can come from
    // nothing else.
    set_i32(blob, size_t(c.offset), c.expected + 1);
    const std::string text = load_error(c.cls, blob);
    // Matching the location as well as the numbers shows that the intended loader stopped. With a
    // wrong offset, another loader or another check would answer.
    EXPECT_THAT(text, HasSubstr("unsupported version " + std::to_string(c.expected + 1) + " (expected " +
                                std::to_string(c.expected) + ")\nin " + c.where));
  }
}

TEST(FxLoad, AShortBlobIsFatalNamingTheResourceAtEveryCut)
{
  for (const char *cls : {"FlareFx", "AnimPlanesFx"})
  {
    const Bytes blob = blob_of(cls);
    // The step of 7 lands the cuts in many different fields. The flare's 42 bytes give 6 cuts and
    // the 700 bytes of a single plane (30 + 645 + 25) give 100. The full length is excluded,
    // because that blob loads.
    for (size_t cut = 0; cut < blob.size(); cut += 7)
    {
      const std::string text = load_error(cls, Bytes(blob.begin(), blob.begin() + long(cut)));
      // The name comes from the resolver's resourceName(), so the message can tell which resource
      // is damaged.
      EXPECT_THAT(text, HasSubstr("effect resource 'fx_res'")) << cls << " cut at " << cut;
    }
  }
  Bytes flare = flare_fx_blob(FlareFxDesc());
  // Without its last byte the blob has 41 bytes, and the final one-byte read starts exactly at the
  // end. This is the smallest possible overrun.
  flare.pop_back();
  EXPECT_THAT(load_error("FlareFx", flare), HasSubstr("StdFxShaderParams::load() reads 1 bytes at offset 41 of 41"));
}

TEST(FxLoad, APlaneCountMustFitInTheBlobAndANegativeOneMeansNoPlanes)
{
  Bytes blob = anim_planes_fx_blob(one_plane());
  // Multiplied by 645 bytes this count overflows 32 bits. It has to be refused by a test that does
  // not wrap, before any plane is allocated or read.
  set_i32(blob, 26, 0x7FFFFFFF);
  EXPECT_THAT(load_error("AnimPlanesFx", blob), HasSubstr("effect resource 'fx_res': AnimPlanesFxParams::load() count 2147483647"));
  set_i32(blob, 26, 2); // one more than there is
  // Two planes need 1290 bytes, while only 645 + 25 = 670 follow the count. The emitter's bytes
  // are not enough to make up for the missing plane.
  EXPECT_THAT(load_error("AnimPlanesFx", blob), HasSubstr("count 2 of 645 bytes each"));

  AnimPlanesFxDesc none;
  Bytes empty = anim_planes_fx_blob(none);
  // The blob must really contain no plane: with a negative count the loader goes on to read the
  // emitter directly behind the count.
  set_i32(empty, 26, -5);
  auto fx = load("AnimPlanesFx", empty);
  auto *planes = static_cast<AnimPlanesFx *>(fx.get());
  EXPECT_TRUE(planes->planes.empty());
  ASSERT_NE(planes->emitter, nullptr); // the emitter follows at once
  // The effect itself holds this single reference, and the emitter lives as long as it does.
  EXPECT_EQ(planes->emitter->getRefCount(), 1);
}

TEST(FxLoad, TextureReferencesResolveOnlyToTextures)
{
  // In order: a texture, a reference of another class, an empty slot, and two indices outside the
  // resolver's references. All but the first must end as BAD_TEXTUREID.
  const struct
  {
    int ref;
    TextureId expected;
  } cases[] = {{0, 42}, {1, BAD_TEXTUREID}, {2, BAD_TEXTUREID}, {-1, BAD_TEXTUREID}, {99, BAD_TEXTUREID}};
  for (const auto &c : cases)
  {
    FlareFxDesc d;
    d.shader.texture = c.ref;
    auto fx = load("FlareFx", flare_fx_blob(d));
    TextureId tex = -7;
    // The batch key is answered twice, as the returned pointer's value and through the output.
    // Starting tex at -7 reveals an output that was never written.
    EXPECT_EQ(fx->getParam(HUID_BATCH_KEY, &tex), reinterpret_cast<void *>(intptr_t(c.expected))) << c.ref;
    EXPECT_EQ(tex, c.expected) << c.ref;
  }
}

TEST(FxLoad, FlareAnglesAreClampedAndHalvedIntoRadians)
{
  FlareFxDesc d;
  // The full angles are limited to 0..360 degrees and then halved: -10 becomes 0, and 400 becomes
  // 360, whose half is pi. The 90 further down gives 45 degrees, or pi / 4.
  d.innerAngle = -10;
  d.outerAngle = 400;
  d.shader = {0, 1, true, true};
  auto fx = load("FlareFx", flare_fx_blob(d));
  const auto *flare = static_cast<FlareFx *>(fx.get());
  EXPECT_EQ(flare->innerAngle, 0.f);
  EXPECT_FLOAT_EQ(flare->outerAngle, 3.14159265f);
  EXPECT_EQ(flare->shader, 1);
  EXPECT_TRUE(flare->sorted && flare->useColorMult);
  d.outerAngle = 90;
  // The temporary effect lives until the end of this statement, so the pointer taken from it must
  // not be kept.
  EXPECT_FLOAT_EQ(static_cast<FlareFx *>(load("FlareFx", flare_fx_blob(d)).get())->outerAngle, 3.14159265f / 4);
}

TEST(FxLoad, UnknownIdsAreIgnoredAndLeaveTheOutputAlone)
{
  for (const char *cls : {"FlareFx", "AnimPlanesFx"})
  {
    auto fx = load(cls, blob_of(cls));
    // A recognisable value, so that any write by setParam or getParam for the unknown id shows.
    int out = 1234;
    fx->setParam(0x12345678, &out);
    EXPECT_EQ(fx->getParam(0x12345678, &out), nullptr);
    EXPECT_EQ(out, 1234);
    EXPECT_TRUE(fx->isSubOf(FX_CLASS_EFFECT));
    EXPECT_FALSE(fx->isSubOf(FX_CLASS_PARTICLE_SYSTEM));
  }
}

TEST(FxLoad, AllFourteenClassesAreEffectClasses)
{
  const char *names[] = {"AnimPlanesFx", "BakedScriptedFx", "BloodPs", "Blood2Ps", "CompoundPs", "FlowPs", "InsectsPs",
    "LeavesPs", "LensFlareFx", "RainPs", "TrailFlowFx", "TrailFx", "ShellsPs", "FlareFx"};
  for (const char *name : names)
  {
    EffectFactory *f = find_common_fx_factory(name);
    ASSERT_NE(f, nullptr) << name;
    // Comparing the name catches a lookup that returns some other class's factory. The class
    // checks below ask the factory itself, without creating an effect.
    EXPECT_STREQ(f->getClassName(), name);
    EXPECT_TRUE(f->isSubOf(FX_CLASS_EFFECT));
    EXPECT_FALSE(f->isSubOf(FX_CLASS_PARTICLE_SYSTEM));
  }
}

// The processor's reciprocal-square-root estimate refined by one Newton step: within 1e-6 relative.
TEST(StdEmitterShapes, FastSquareRootsAreTheRefinedEstimate)
{
  // Dividing by sqrtf makes the error relative, so one tolerance serves arguments from 1e-6 to
  // 1e6.
  for (float a : {1.f, 2.f, 0.25f, 3.7f, 1e-6f, 1e6f, 0.999f})
    EXPECT_NEAR(fx_fast_sqrt(a) / sqrtf(a), 1, 1e-6f) << a;
  // The reciprocal root of zero is infinite, and zero times infinity is NaN. Zero and negative
  // arguments therefore need an exact 0, and the zero vector below must likewise stay zero.
  EXPECT_EQ(fx_fast_sqrt(0), 0.f);
  EXPECT_EQ(fx_fast_sqrt(-1), 0.f);
  for (const Point3 v : {Point3(3, 4, 12), Point3(1e-3f, 0, 0), Point3(-5, 7, 0.5f)})
    EXPECT_NEAR(fx_fast_normalize(v).length(), 1, 1e-6f);
  EXPECT_EQ(fx_fast_normalize(Point3()), Point3());
}

TEST(StdEmitterShapes, PointsAndNormalsOfEachShape)
{
  StdEmitter e;
  TMatrix tm = TMatrix::IDENT;
  tm.col[3] = Point3(10, 20, 30);
  // The y axis of length 2 doubles local heights in the world position, but must not lengthen the
  // normals.
  tm.col[1] = Point3(0, 2, 0); // normals use the normalised axis
  e.setParam(HUID_TM, &tm);
  const Point3 vel(1, 2, 3);
  e.setParam(HUID_VELOCITY, const_cast<Point3 *>(&vel));
  e.radius = 2;
  e.height = 4;
  e.width = 6;
  e.depth = 8;
  // A sphere takes its turn from r1 and its polar direction from r2; r3 counts only in a volume,
  // where 0.25 gives the distance 2 * sqrt(0.25) = 1. On a cylinder's surface r2 is the height, (1
  // - 0.5) * 4 = 2; in its volume r2 gives the radius and r3 the height, (0 - 0.5) * 4 = -2. A box
  // spreads each number about its centre: 1, 0 and 0.75 give 3, -2 and 2. Geometry 3 is no known
  // shape and yields the centre with a zero normal.
  const struct
  {
    int geometry;
    bool volume;
    float r1, r2, r3;
    Point3 localPos, normal;
  } cases[] = {
    {StdEmitter::SPHERE, false, 0.3f, 0, 0.9f, {0, 0, 2}, {0, 0, 1}},
    {StdEmitter::SPHERE, true, 0.7f, 0, 0.25f, {0, 0, 1}, {0, 0, 1}},
    {StdEmitter::SPHERE, false, 0, 0.5f, 0, {2, 0, 0}, {1, 0, 0}},
    {StdEmitter::CYLINDER, false, 0.25f, 1, 0, {0, 2, 2}, {0, 0, 1}},
    {StdEmitter::CYLINDER, true, 0, 0.25f, 0, {1, -2, 0}, {1, 0, 0}},
    {StdEmitter::BOX, false, 0.5f, 0.5f, 0.5f, {0, 0, 0}, {0, 1, 0}},
    {StdEmitter::BOX, false, 1, 0, 0.75f, {3, -2, 2}, {0, 1, 0}},
    {3, false, 0.1f, 0.2f, 0.3f, {0, 0, 0}, {0, 0, 0}},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(testing::Message() << "geometry " << c.geometry << " r " << c.r1 << " " << c.r2 << " " << c.r3);
    e.geometry = c.geometry;
    e.volume = c.volume;
    Point3 pos, normal, v;
    e.getEmitData(pos, normal, v, c.r1, c.r2, c.r3);
    // The first cylinder row, for example, has the local point (0, 2, 2) and lands at (10, 20 + 2
    // * 2, 30 + 2) = (10, 24, 32).
    const Point3 expected = tm * c.localPos;
    for (int k = 0; k < 3; k++)
    {
      EXPECT_NEAR(pos[k], expected[k], 1e-4f) << k; // square roots by the refined estimate
      EXPECT_NEAR(normal[k], c.normal[k], 1e-5f) << k;
    }
    EXPECT_EQ(v, vel);
  }
  Point3 centre;
  float r = 0;
  // The geometry is still 3 from the last row. The sphere is the matrix's origin with the plain
  // radius, not enlarged by the doubled y axis.
  e.getEmitterSphere(centre, r);
  EXPECT_EQ(centre, tm.col[3]);
  EXPECT_EQ(r, 2.f);

  tm.col[0] = Point3(); // a zero axis gives zero in that component of every normal
  e.setParam(HUID_TM, &tm);
  e.geometry = StdEmitter::SPHERE;
  Point3 pos, normal, v;
  // These numbers choose the +x direction, whose normal was (1, 0, 0) in the table. With the axis
  // gone its x must be 0, not the NaN of a division by zero length.
  e.getEmitData(pos, normal, v, 0, 0.5f, 0);
  EXPECT_EQ(normal.x, 0.f);
}

TEST(StdEmitterShapes, AClonedEmitterStartsWithoutReferencesAndAReleaseTooManyIsFatal)
{
  // Allocated on the heap because the delRef that drops the last reference deletes the object.
  StdEmitter *e = new StdEmitter;
  e->addRef();
  e->addRef();
  e->radius = 3;
  BaseParticleEmitter *copy = e->clone();
  // The clone copies the parameters but not the count of 2. Had it taken the count over, the
  // single delRef below would not free it.
  EXPECT_EQ(copy->getRefCount(), 0);
  EXPECT_EQ(static_cast<StdEmitter *>(copy)->radius, 3.f);
  copy->addRef();
  copy->delRef(); // deleted
  e->delRef();
  EXPECT_EQ(e->getRefCount(), 1);
  e->delRef();
  StdEmitter unowned;
  // An emitter on the stack has no references, so delRef must stop before it counts below zero or
  // deletes.
  EXPECT_THAT(mvu::fatal_text_of([&] { unowned.delRef(); }), HasSubstr("BUG: ref_count already 0 BaseParticleEmitter"));
}

TEST(AnimPlaneCurves, ModesMapTheAgeOntoTheCurve)
{
  CubicCurve f;
  f.c[0] = 1;
  f.c[1] = 2;
  f.c[2] = 0;
  // The values to expect are f(0) = 1, f(1) = 4, f(0.25) = 1.515625 and f(2) = 13.
  f.c[3] = 1; // f(x) = 1 + 2x + x^3
  auto at = [&](int mode, float x) {
    AnimPlaneCurveTime t;
    t.mode = mode;
    return t.eval(f, x, 0);
  };
  // Wrapping subtracts rint(x - 0.5): 1.25 - rint(0.75) = 0.25 and -0.25 - rint(-0.75) = 0.75.
  // Whole ages therefore land on either end of the curve, depending on the tie. Accumulating adds
  // the curve's rise for each whole turn, so 2.25 gives 1.515625 + 2 * 3 = 7.515625. An unknown
  // mode such as 7 uses the age unmapped, even beyond 1.
  const struct
  {
    int mode;
    float x, expected;
  } cases[] = {
    {AnimPlaneCurveTime::CLAMP, 1.5f, f.value(1)},
    {AnimPlaneCurveTime::CLAMP, -0.5f, f.value(0)},
    {AnimPlaneCurveTime::CLAMP, 0.5f, f.value(0.5f)},
    {AnimPlaneCurveTime::WRAP, 1.25f, f.value(0.25f)},
    {AnimPlaneCurveTime::WRAP, 3.f, f.value(1)}, // rint(2.5) is 2: ties go to even
    {AnimPlaneCurveTime::WRAP, 2.f, f.value(0)}, // rint(1.5) is 2
    {AnimPlaneCurveTime::WRAP, -0.25f, f.value(0.75f)},
    {AnimPlaneCurveTime::WRAP_ACCUMULATE, 2.25f, f.value(0.25f) + 2 * (f.value(1) - f.value(0))},
    {7, 2.f, f.value(2)},
  };
  for (const auto &c : cases)
    EXPECT_FLOAT_EQ(at(c.mode, c.x), c.expected) << "mode " << c.mode << " x " << c.x;

  // The random offset and the time scale: x = 2 t - (0.5 + (1.5 - 0.5) r).
  AnimPlaneCurveTime t{2, 0.5f, 1.5f, 99};
  // With t = 0.5 and r = 0.25 this is 2 * 0.5 - (0.5 + 0.25) = 0.25. Mode 99 leaves it unmapped.
  EXPECT_FLOAT_EQ(t.eval(f, 0.5f, 0.25f), f.value(0.25f));
}

TEST(FxLoad, EveryAnimPlanesFieldRoundTripsThroughTheWriter)
{
  // Distinct values everywhere, so a field read out of place shows.
  float next = 1;
  // Steps of 0.5 are exact in a float at this size, so the loaded values can be compared without a
  // tolerance.
  auto v = [&] { return next += 0.5f; };
  auto cubic = [&] { return FxCubic{{v(), v(), v(), v()}}; };
  // The braces fix the evaluation order from left to right. The modes come out as arbitrary
  // integers, which the loader must store as they are.
  auto time = [&] { return FxCurveTime{v(), v(), v(), int32_t(v())}; };
  AnimPlaneDesc p;
  p.lifeTime = v(), p.lifeTimeVar = v(), p.startDelay = v(), p.startDelayVar = v();
  p.repeat = true;
  p.repeatDelay = v(), p.repeatDelayVar = v();
  p.color = 0x11223344;
  p.additiveAlphaMult = v();
  p.alpha = cubic(), p.alphaTime = time(), p.brightness = cubic(), p.brightnessTime = time();
  p.red = cubic(), p.green = cubic(), p.blue = cubic(), p.rgbTime = time();
  // The array of loaded scalars further down must keep this same order, since both are compared by
  // index.
  FxScalar *scalars[9] = {&p.size, &p.width, &p.height, &p.rotX, &p.rotZ, &p.spin, &p.offsetX, &p.offsetY, &p.offsetZ};
  for (FxScalar *s : scalars)
    *s = {v(), cubic(), time()};
  p.u = v(), p.v = v(), p.du = v(), p.dv = v();
  // orientByNormal stays false between true neighbours, so a flag read one byte off is noticed.
  p.posFromEmitter = p.moveWithEmitter = p.randomSpinDir = true;
  p.startAngle = v(), p.startAngleVar = v();
  p.offsetBase[0] = v(), p.offsetBase[1] = v(), p.offsetBase[2] = v();
  p.orientation = 5;
  p.cameraOffset = v();
  AnimPlanesFxDesc d;
  d.seed = 1234;
  d.shader = {0, 2, true, false};
  // Placing the filled plane second also checks the stride: it starts at 30 + 645 = 675, and the
  // emitter at 1320.
  d.planes = {AnimPlaneDesc(), p};
  d.emitter = {v(), v(), v(), v(), true, 2};
  const Bytes blob = anim_planes_fx_blob(d);
  ASSERT_EQ(blob.size(), size_t(30 + 2 * 645 + 25));

  auto fx = load("AnimPlanesFx", blob);
  const auto &got = *static_cast<AnimPlanesFx *>(fx.get());
  EXPECT_EQ(got.rnd.seed, 1234);
  EXPECT_EQ(got.shader.texture, 42);
  EXPECT_EQ(got.shader.shader, 2);
  EXPECT_TRUE(got.shader.sorted);
  EXPECT_FALSE(got.shader.useColorMult);
  ASSERT_EQ(got.planes.size(), 2u);
  const AnimPlaneParams &q = got.planes[1];
  auto same_cubic = [](const CubicCurve &a, const FxCubic &b) { return std::equal(a.c, a.c + 4, b.c); };
  auto same_time = [](const AnimPlaneCurveTime &a, const FxCurveTime &b) {
    return a.timeScale == b.timeScale && a.offsetMin == b.offsetMin && a.offsetMax == b.offsetMax && a.mode == b.mode;
  };
  EXPECT_EQ(std::vector<float>({q.lifeTime, q.lifeTimeVar, q.startDelay, q.startDelayVar, q.repeatDelay, q.repeatDelayVar}),
    std::vector<float>({p.lifeTime, p.lifeTimeVar, p.startDelay, p.startDelayVar, p.repeatDelay, p.repeatDelayVar}));
  EXPECT_TRUE(q.repeat);
  EXPECT_EQ(q.color.u, 0x11223344u);
  EXPECT_EQ(q.additiveAlphaMult, p.additiveAlphaMult);
  EXPECT_TRUE(same_cubic(q.alpha.curve, p.alpha) && same_time(q.alphaTime, p.alphaTime));
  EXPECT_TRUE(same_cubic(q.brightness.curve, p.brightness) && same_time(q.brightnessTime, p.brightnessTime));
  EXPECT_TRUE(same_cubic(q.rgb.r, p.red) && same_cubic(q.rgb.g, p.green) && same_cubic(q.rgb.b, p.blue));
  EXPECT_TRUE(same_time(q.rgbTime, p.rgbTime));
  const AnimPlaneScalar *loaded[9] = {&q.size, &q.width, &q.height, &q.rotX, &q.rotZ, &q.spin, &q.offsetX, &q.offsetY,
    &q.offsetZ};
  for (int k = 0; k < 9; k++)
  {
    EXPECT_EQ(loaded[k]->scale, scalars[k]->scale) << k;
    EXPECT_TRUE(same_cubic(loaded[k]->curve, scalars[k]->curve) && same_time(loaded[k]->time, scalars[k]->time)) << k;
  }
  EXPECT_EQ(std::vector<float>({q.u, q.v, q.du, q.dv}), std::vector<float>({p.u, p.v, p.du, p.dv}));
  EXPECT_TRUE(q.posFromEmitter && !q.orientByNormal && q.moveWithEmitter && q.randomSpinDir);
  EXPECT_EQ(q.startAngle, p.startAngle);
  EXPECT_EQ(q.startAngleVar, p.startAngleVar);
  EXPECT_EQ(q.offsetBase, Point3(p.offsetBase[0], p.offsetBase[1], p.offsetBase[2]));
  EXPECT_EQ(q.orientation, 5);
  EXPECT_EQ(q.cameraOffset, p.cameraOffset);
  const auto *e = static_cast<const StdEmitter *>(got.emitter);
  EXPECT_EQ(std::vector<float>({e->radius, e->height, e->width, e->depth}),
    std::vector<float>({d.emitter.radius, d.emitter.height, d.emitter.width, d.emitter.depth}));
  EXPECT_TRUE(e->volume);
  EXPECT_EQ(e->geometry, 2);
  EXPECT_EQ(got.states.size(), 2u);
  // Loading makes one state for each plane but starts none of them.
  EXPECT_EQ(got.states[1].lifeTime, AnimPlaneState::NOT_STARTED);
}

TEST(FxLoad, FlareFieldsRoundTripThroughTheWriter)
{
  FlareFxDesc d;
  d.size = 0.75f;
  d.color = 0x80402010;
  d.innerAngle = 36;
  d.outerAngle = 72;
  d.cameraOffset = 0.125f;
  d.shader = {0, 1, false, true};
  const Bytes blob = flare_fx_blob(d);
  // Two versions (8 bytes), five four-byte fields (20) and the shader block (14).
  ASSERT_EQ(blob.size(), 42u);
  auto fx = load("FlareFx", blob);
  const auto &f = *static_cast<FlareFx *>(fx.get());
  EXPECT_EQ(f.size, 0.75f);
  EXPECT_EQ(f.color.u, 0x80402010u);
  // Half of 36 degrees is 18, or pi / 10; half of 72 is 36, or pi / 5.
  EXPECT_FLOAT_EQ(f.innerAngle, 3.14159265f / 10);
  EXPECT_FLOAT_EQ(f.outerAngle, 3.14159265f / 5);
  EXPECT_EQ(f.cameraOffset, 0.125f);
  EXPECT_EQ(f.texture, 42);
  EXPECT_EQ(f.shader, 1);
  EXPECT_TRUE(!f.sorted && f.useColorMult);
  EXPECT_EQ(f.tm, TMatrix::IDENT);
}
