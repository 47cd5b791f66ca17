// The effect loaders without a device: every version check with its message, reads bounded by the
// blob, counts that must fit, texture references, the flare's angles, the emitter's shapes and the
// animated planes' curves.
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
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using ::testing::HasSubstr;

namespace
{
// References: 0 a texture (id 42), 1 another class, the rest empty.
class TestResolver final : public EffectRefResolver
{
public:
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

std::unique_ptr<BaseEffectObject> load(const char *cls, const Bytes &blob)
{
  std::unique_ptr<BaseEffectObject> fx(find_common_fx_factory(cls)->create());
  fx->loadParamsData(blob.data(), int(blob.size()), &resolver);
  return fx;
}

std::string load_error(const char *cls, const Bytes &blob)
{
  return mvu::fatal_text_of([&] { load(cls, blob); });
}

AnimPlanesFxDesc one_plane()
{
  AnimPlanesFxDesc d;
  d.planes.resize(1);
  return d;
}

struct VersionCase
{
  const char *cls;
  int offset; // of the version field
  int expected;
  const char *where; // path:line, loader
};

const int PLANE = ANIM_PLANES_FIRST_PLANE;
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
    set_i32(blob, size_t(c.offset), c.expected + 1);
    const std::string text = load_error(c.cls, blob);
    EXPECT_THAT(text, HasSubstr("unsupported version " + std::to_string(c.expected + 1) + " (expected " +
                                std::to_string(c.expected) + ")\nin " + c.where));
  }
}

TEST(FxLoad, AShortBlobIsFatalNamingTheResourceAtEveryCut)
{
  for (const char *cls : {"FlareFx", "AnimPlanesFx"})
  {
    const Bytes blob = blob_of(cls);
    for (size_t cut = 0; cut < blob.size(); cut += 7)
    {
      const std::string text = load_error(cls, Bytes(blob.begin(), blob.begin() + long(cut)));
      EXPECT_THAT(text, HasSubstr("effect resource 'fx_res'")) << cls << " cut at " << cut;
    }
  }
  Bytes flare = flare_fx_blob(FlareFxDesc());
  flare.pop_back();
  EXPECT_THAT(load_error("FlareFx", flare), HasSubstr("StdFxShaderParams::load() reads 1 bytes at offset 41 of 41"));
}

TEST(FxLoad, APlaneCountMustFitInTheBlobAndANegativeOneMeansNoPlanes)
{
  Bytes blob = anim_planes_fx_blob(one_plane());
  set_i32(blob, 26, 0x7FFFFFFF);
  EXPECT_THAT(load_error("AnimPlanesFx", blob), HasSubstr("effect resource 'fx_res': AnimPlanesFxParams::load() count 2147483647"));
  set_i32(blob, 26, 2); // one more than there is
  EXPECT_THAT(load_error("AnimPlanesFx", blob), HasSubstr("count 2 of 645 bytes each"));

  AnimPlanesFxDesc none;
  Bytes empty = anim_planes_fx_blob(none);
  set_i32(empty, 26, -5);
  auto fx = load("AnimPlanesFx", empty);
  auto *planes = static_cast<AnimPlanesFx *>(fx.get());
  EXPECT_TRUE(planes->planes.empty());
  ASSERT_NE(planes->emitter, nullptr); // the emitter follows at once
  EXPECT_EQ(planes->emitter->getRefCount(), 1);
}

TEST(FxLoad, TextureReferencesResolveOnlyToTextures)
{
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
    EXPECT_EQ(fx->getParam(HUID_TEXTURE, &tex), reinterpret_cast<void *>(intptr_t(c.expected))) << c.ref;
    EXPECT_EQ(tex, c.expected) << c.ref;
  }
}

TEST(FxLoad, FlareAnglesAreClampedAndHalvedIntoRadians)
{
  FlareFxDesc d;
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
  EXPECT_FLOAT_EQ(static_cast<FlareFx *>(load("FlareFx", flare_fx_blob(d)).get())->outerAngle, 3.14159265f / 4);
}

TEST(FxLoad, UnknownIdsAreIgnoredAndLeaveTheOutputAlone)
{
  for (const char *cls : {"FlareFx", "AnimPlanesFx"})
  {
    auto fx = load(cls, blob_of(cls));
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
    EXPECT_STREQ(f->getClassName(), name);
    EXPECT_TRUE(f->isSubOf(FX_CLASS_EFFECT));
    EXPECT_FALSE(f->isSubOf(FX_CLASS_PARTICLE_SYSTEM));
  }
}

TEST(StdEmitterShapes, PointsAndNormalsOfEachShape)
{
  StdEmitter e;
  TMatrix tm = TMatrix::IDENT;
  tm.col[3] = Point3(10, 20, 30);
  tm.col[1] = Point3(0, 2, 0); // normals use the normalised axis
  e.setParam(HUID_TM, &tm);
  const Point3 vel(1, 2, 3);
  e.setParam(HUID_VELOCITY, const_cast<Point3 *>(&vel));
  e.radius = 2;
  e.height = 4;
  e.width = 6;
  e.depth = 8;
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
    const Point3 expected = tm * c.localPos;
    for (int k = 0; k < 3; k++)
    {
      EXPECT_NEAR(pos[k], expected[k], 1e-2f) << k; // square roots by the estimate
      EXPECT_NEAR(normal[k], c.normal[k], 1e-2f) << k;
    }
    EXPECT_EQ(v, vel);
  }
  Point3 centre;
  float r = 0;
  e.getEmitterSphere(centre, r);
  EXPECT_EQ(centre, tm.col[3]);
  EXPECT_EQ(r, 2.f);

  tm.col[0] = Point3(); // a zero axis gives zero in that component of every normal
  e.setParam(HUID_TM, &tm);
  e.geometry = StdEmitter::SPHERE;
  Point3 pos, normal, v;
  e.getEmitData(pos, normal, v, 0, 0.5f, 0);
  EXPECT_EQ(normal.x, 0.f);
}

TEST(StdEmitterShapes, AClonedEmitterStartsWithoutReferencesAndAReleaseTooManyIsFatal)
{
  StdEmitter *e = new StdEmitter;
  e->addRef();
  e->addRef();
  e->radius = 3;
  BaseParticleEmitter *copy = e->clone();
  EXPECT_EQ(copy->getRefCount(), 0);
  EXPECT_EQ(static_cast<StdEmitter *>(copy)->radius, 3.f);
  copy->addRef();
  copy->delRef(); // deleted
  e->delRef();
  EXPECT_EQ(e->getRefCount(), 1);
  e->delRef();
  StdEmitter unowned;
  EXPECT_THAT(mvu::fatal_text_of([&] { unowned.delRef(); }), HasSubstr("BUG: ref_count already 0 BaseParticleEmitter"));
}

TEST(AnimPlaneCurves, ModesMapTheAgeOntoTheCurve)
{
  CubicCurve f;
  f.c[0] = 1;
  f.c[1] = 2;
  f.c[2] = 0;
  f.c[3] = 1; // f(x) = 1 + 2x + x^3
  auto at = [&](int mode, float x) {
    AnimPlaneCurveTime t;
    t.mode = mode;
    return t.eval(f, x, 0);
  };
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
  EXPECT_FLOAT_EQ(t.eval(f, 0.5f, 0.25f), f.value(0.25f));
}
