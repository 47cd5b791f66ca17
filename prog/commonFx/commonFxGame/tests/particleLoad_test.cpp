// The loaders of the particle and trail classes without a device: every version check with its
// message, reads bounded by the blob at every cut, pool sizes the blob may not exceed, and the
// writer's fields read back in place.
#include "commonFxFactories.h"
#include "compoundPs.h"
#include "flowPs.h"
#include "lensFlareFx.h"
#include "trailFlowFx.h"
#include "trailFx.h"

#include <byteWriter.h>
#include <effectWriter.h>
#include <fx/mvu_effectFactory.h>
#include <testing/mvu_testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using ::testing::HasSubstr;

namespace
{
// Answers null and class 0 for every reference index, so the loaders run with no game resources
// around them. One stateless instance serves every load here.
class NoRefs final : public EffectRefResolver
{
public:
  GameResource *getReference(int) override { return nullptr; }
  uint32_t getReferenceClassId(int) override { return 0; }
  // The short-blob test looks for this name in the fatal text, so the two must change together.
  const char *resourceName() override { return "ps_res"; }
} resolver;

// Creates an effect of the named class and fills it from the blob, the one path for tests that
// inspect fields and tests that expect a fatal stop. The caller owns the result and may cast it to
// the concrete class that cls names.
std::unique_ptr<BaseEffectObject> load(const char *cls, const Bytes &blob)
{
  // Lens flares without their occlusion resources: no shader dump here.
  std::unique_ptr<BaseEffectObject> fx(std::string(cls) == "LensFlareFx" ? new LensFlareFx : find_common_fx_factory(cls)->create());
  // The size passed is the blob's own length, so handing in a truncated copy is enough to make a
  // loader run out of data.
  fx->loadParamsData(blob.data(), int(blob.size()), &resolver);
  return fx;
}

// Loads under mvu::fatal_text_of(), which hands back the text of the fatal stop for matching; the
// loaded object itself is dropped.
std::string load_error(const char *cls, const Bytes &blob)
{
  return mvu::fatal_text_of([&] { load(cls, blob); });
}

// Gives a blob of the class with the writer's default fields, for a test to patch or cut. A name
// that matches none of the branches reaches the last return and gets a CompoundPs blob, so a new
// class needs its own branch here.
Bytes blob_of(const std::string &cls)
{
  if (cls == "FlowPs")
    return flow_ps_blob(FlowPsDesc());
  if (cls == "TrailFlowFx")
    return trail_flow_fx_blob(TrailFlowFxDesc());
  if (cls == "TrailFx")
    return trail_fx_blob(TrailFxDesc());
  if (cls == "LensFlareFx")
  {
    // One element is added so that the blob holds the records which the LENS_FLARE_FIRST_ELEMENT
    // rows patch.
    LensFlareFxDesc d;
    d.elements.resize(1);
    return lens_flare_fx_blob(d);
  }
  if (cls == "BloodPs")
    return blood_ps_blob(BloodPsDesc());
  if (cls == "Blood2Ps")
    return blood2_ps_blob(BloodPsDesc());
  if (cls == "RainPs")
    return rain_ps_blob(RainPsDesc());
  if (cls == "InsectsPs")
    return insects_ps_blob(InsectsPsDesc());
  if (cls == "LeavesPs")
    return leaves_ps_blob(LeavesPsDesc());
  return compound_ps_blob(CompoundPsDesc());
}

// The classes cut by the short-blob test; LensFlareFx appears in the version table instead.
const char *const CLASSES[] = {"FlowPs", "TrailFlowFx", "TrailFx", "CompoundPs", "BloodPs", "Blood2Ps", "RainPs", "InsectsPs",
  "LeavesPs"};

// One version word inside a class's default blob: its byte offset, the version the loader accepts,
// and the place the fatal text must name, down to the line and function.
struct VersionCase
{
  const char *cls;
  int offset, expected;
  const char *where;
};
// Offsets follow the order in which a loader reads. For TrailFlowFx the effect's version is at 0
// and the parameters' at 4, then six 4-byte fields fill 8 to 31, which puts the colour's version
// at 32. A field added to the format shifts the later offsets of that class. Some, such as 25 and
// 49, are not multiples of four, so the words cannot be taken as aligned.
const VersionCase VERSION_CASES[] = {
  {"FlowPs", 0, 1, "prog/commonFx/commonFxGame/FlowPs:91, FlowPsEffect::loadParamsData()"},
  {"FlowPs", 4, 2, "prog/commonFx/commonFxGame/FlowPs_decl:100, FlowPsParams::load()"},
  {"FlowPs", 16, 2, "prog/commonFx/commonFxGame/FlowPs_decl:33, FlowPsColor::load()"},
  {"FlowPs", 96, 1, "prog/commonFx/commonFxGame/FlowPs_decl:58, FlowPsSize::load()"},
  {"FlowPs", FLOW_PS_EMITTER_OFFSET, 1, "prog/commonFx/commonFxGame/StdEmitter_decl:31, StdEmitterParams::load()"},
  {"TrailFlowFx", 0, 1, "prog/commonFx/commonFxGame/TrailFlowFx:193, TrailFlowFxEffect::loadParamsData()"},
  {"TrailFlowFx", 4, 2, "prog/commonFx/commonFxGame/TrailFlowFx_decl:96, TrailFlowFxParams::load()"},
  {"TrailFlowFx", 32, 1, "prog/commonFx/commonFxGame/TrailFlowFx_decl:34, TrailFlowFxColor::load()"},
  {"TrailFlowFx", 112, 1, "prog/commonFx/commonFxGame/TrailFlowFx_decl:58, TrailFlowFxSize::load()"},
  {"TrailFlowFx", TRAIL_FLOW_FX_SHADER_OFFSET, 1, "prog/commonFx/commonFxGame/StdFxShaderParams_decl:29, StdFxShaderParams::load()"},
  {"TrailFlowFx", FLOW_PS_EMITTER_OFFSET, 1, "prog/commonFx/commonFxGame/StdEmitter_decl:31, StdEmitterParams::load()"},
  {"TrailFx", 0, 1, "prog/commonFx/commonFxGame/TrailFx:122, TrailFxEffect::loadParamsData()"},
  {"TrailFx", 4, 4, "prog/commonFx/commonFxGame/TrailFx_decl:34, TrailFxParams::load()"},
  {"TrailFx", 36, 1, "prog/commonFx/commonFxGame/StdFxShaderParams_decl:29, StdFxShaderParams::load()"},
  {"CompoundPs", 0, 1, "prog/commonFx/commonFxGame/CompoundPs:56, CompoundPsEffect::loadParamsData()"},
  {"CompoundPs", 4, 1, "prog/commonFx/commonFxGame/CompoundPs_decl:31, CompoundPsParams::load()"},
  {"CompoundPs", 25, 1, "prog/commonFx/commonFxGame/StdEmitter_decl:31, StdEmitterParams::load()"},
  {"BloodPs", 0, 1, "prog/commonFx/commonFxGame/BloodPs:97, BloodPsEffect::loadParamsData()"},
  {"BloodPs", 4, 2, "prog/commonFx/commonFxGame/BloodPs_decl:138, BloodPsParams::load()"},
  {"BloodPs", 16, 1, "prog/commonFx/commonFxGame/BloodPs_decl:79, BloodPsRain::load()"},
  {"BloodPs", 48, 1, "prog/commonFx/commonFxGame/BloodPs_decl:54, BloodPsSize::load()"},
  {"BloodPs", 96, 1, "prog/commonFx/commonFxGame/BloodPs_decl:107, BloodPsSplash::load()"},
  {"BloodPs", 100, 1, "prog/commonFx/commonFxGame/BloodPs_decl:32, BloodPsColor::load()"},
  {"BloodPs", 228, 1, "prog/commonFx/commonFxGame/StdFxShaderParams_decl:29, StdFxShaderParams::load()"},
  {"Blood2Ps", 0, 1, "prog/commonFx/commonFxGame/Blood2Ps:99, Blood2PsEffect::loadParamsData()"},
  {"Blood2Ps", 4, 1, "prog/commonFx/commonFxGame/Blood2Ps_decl:140, Blood2PsParams::load()"},
  {"Blood2Ps", 28, 1, "prog/commonFx/commonFxGame/Blood2Ps_decl:79, Blood2PsRain::load()"},
  {"Blood2Ps", 184, 1, "prog/commonFx/commonFxGame/Blood2Ps_decl:54, Blood2PsSize::load()"},
  {"Blood2Ps", 112, 1, "prog/commonFx/commonFxGame/Blood2Ps_decl:32, Blood2PsColor::load()"},
  {"Blood2Ps", 236, 1, "prog/commonFx/commonFxGame/StdFxShaderParams_decl:29, StdFxShaderParams::load()"},
  {"RainPs", 0, 1, "prog/commonFx/commonFxGame/RainPs:118, RainPsEffect::loadParamsData()"},
  {"RainPs", 4, 1, "prog/commonFx/commonFxGame/RainPs_decl:133, RainPsParams::load()"},
  {"RainPs", 16, 1, "prog/commonFx/commonFxGame/RainPs_decl:78, RainPsRain::load()"},
  {"RainPs", 24, 1, "prog/commonFx/commonFxGame/RainPs_decl:54, RainPsSize::load()"},
  {"RainPs", 104, 1, "prog/commonFx/commonFxGame/RainPs_decl:105, RainPsSplash::load()"},
  {"RainPs", 108, 1, "prog/commonFx/commonFxGame/RainPs_decl:32, RainPsColor::load()"},
  {"RainPs", 242, 1, "prog/commonFx/commonFxGame/StdEmitter_decl:31, StdEmitterParams::load()"},
  {"InsectsPs", 0, 1, "prog/commonFx/commonFxGame/InsectsPs:133, InsectsPsEffect::loadParamsData()"},
  {"InsectsPs", 4, 2, "prog/commonFx/commonFxGame/InsectsPs_decl:37, InsectsPsParams::load()"},
  {"InsectsPs", 49, 1, "prog/commonFx/commonFxGame/StdEmitter_decl:31, StdEmitterParams::load()"},
  {"LeavesPs", 0, 1, "prog/commonFx/commonFxGame/LeavesPs:171, LeavesPsEffect::loadParamsData()"},
  {"LeavesPs", 4, 1, "prog/commonFx/commonFxGame/LeavesPs_decl:48, LeavesPsParams::load()"},
  {"LeavesPs", 105, 1, "prog/commonFx/commonFxGame/StdEmitter_decl:31, StdEmitterParams::load()"},
  {"LensFlareFx", 0, 1, "prog/commonFx/commonFxGame/LensFlareFx:257, LensFlareFxEffect::loadParamsData()"},
  {"LensFlareFx", 4, 2, "prog/commonFx/commonFxGame/LensFlareFx_decl:235, LensFlareFxParams::load()"},
  {"LensFlareFx", 8, 1, "prog/commonFx/commonFxGame/LensFlareFx_decl:166, LensFlareLife::load()"},
  {"LensFlareFx", 41, 1, "prog/commonFx/commonFxGame/LensFlareFx_decl:53, LensFlareScalar::load()"},
  {"LensFlareFx", 65, 1, "prog/commonFx/commonFxGame/LensFlareFx_decl:31, LensFlareCurveTime::load()"},
  {"LensFlareFx", 85, 1, "prog/commonFx/commonFxGame/LensFlareFx_decl:73, LensFlareNormScalar::load()"},
  {"LensFlareFx", 201, 1, "prog/commonFx/commonFxGame/StdFxShaderParams_decl:29, StdFxShaderParams::load()"},
  {"LensFlareFx", LENS_FLARE_FIRST_ELEMENT, 1, "prog/commonFx/commonFxGame/LensFlareFx_decl:198, LensFlareParams::load()"},
  {"LensFlareFx", LENS_FLARE_FIRST_ELEMENT + 4, 1, "prog/commonFx/commonFxGame/LensFlareFx_decl:117, LensFlareColor::load()"},
  {"LensFlareFx", LENS_FLARE_FIRST_ELEMENT + 92, 1, "prog/commonFx/commonFxGame/LensFlareFx_decl:94, LensFlareRgb::load()"},
  {"LensFlareFx", LENS_FLARE_FIRST_ELEMENT + 384, 1, "prog/commonFx/commonFxGame/LensFlareFx_decl:140, LensFlareTc::load()"},
  {"LensFlareFx", LENS_FLARE_FIRST_ELEMENT + LENS_FLARE_ELEMENT_BYTES, 1, "prog/commonFx/commonFxGame/StdEmitter_decl:31, StdEmitterParams::load()"},
};
} // namespace

// Each row breaks one version word in a blob that loads, so the text has to come from the loader
// that reads that word. A wrong offset in the table would damage some other field and miss the
// expected text.
TEST(ParticleLoad, EveryVersionCheckStopsWithItsMessage)
{
  for (const VersionCase &c : VERSION_CASES)
  {
    SCOPED_TRACE(c.where);
    Bytes blob = blob_of(c.cls);
    // The untouched blob has to load first, so that a stop after the patch is known to come from
    // the patch.
    load(c.cls, blob);
    // One above the accepted version: FlowPs at 4 accepts 2, so 3 is written and the text must
    // hold "unsupported version 3 (expected 2)".
    set_i32(blob, size_t(c.offset), c.expected + 1);
    EXPECT_THAT(load_error(c.cls, blob), HasSubstr("unsupported version " + std::to_string(c.expected + 1) + " (expected " +
                                                   std::to_string(c.expected) + ")\nin " + c.where));
  }
}

TEST(ParticleLoad, AShortBlobIsFatalNamingTheResourceAtEveryCut)
{
  for (const char *cls : CLASSES)
  {
    const Bytes blob = blob_of(cls);
    // A step of 5 shifts through the 4-byte words: cuts 0, 5, 10 and 15 leave remainders 0, 1, 2
    // and 3, so data ends both between words and inside them. The first cut is an empty blob, and
    // the full length is left out because it would load.
    for (size_t cut = 0; cut < blob.size(); cut += 5)
      EXPECT_THAT(load_error(cls, Bytes(blob.begin(), blob.begin() + long(cut))), HasSubstr("effect resource 'ps_res'"))
        << cls << " cut at " << cut;
  }
}

TEST(ParticleLoad, PoolsBeyondTheLimitAreFatalAndNegativeOnesEmpty)
{
  // Two separate limits are met here. A single count is refused above 65536, so 65536 itself
  // passes for TrailFx at 8; there the total stops the load, with 17 points to a trail and 65536 *
  // 17 = 1114112. The TrailFlowFx rows hit both of its counts, trails at 8 and segments at 12.
  const struct
  {
    const char *cls;
    int offset;
    int value;
    const char *text; // empty: loads
  } cases[] = {
    {"FlowPs", 180, 1 << 20, "FlowPsParams::load() pool of 1048576 records above 65536"},
    {"FlowPs", 180, -3, ""},
    {"TrailFlowFx", 8, 0x7FFFFFFF, "TrailFlowFxParams::load() pool of 2147483647"},
    {"TrailFlowFx", 12, 70000, "pool of 70000 records"},
    {"TrailFx", 8, 65536, "TrailFxParams::load() pools of 1114112 records in all"},
    {"TrailFx", 12, -1, ""},
    {"BloodPs", 216, 70000, "BloodPsParams::load() pool of 70000"},
    {"Blood2Ps", 228, 70000, "Blood2PsParams::load() pool of 70000"},
    {"RainPs", 220, -2, ""},
    {"InsectsPs", 24, 1 << 17, "InsectsPsParams::load() pool of 131072"},
    {"LeavesPs", 72, 1 << 17, "LeavesPsParams::load() pool of 131072"},
  };
  for (const auto &c : cases)
  {
    Bytes blob = blob_of(c.cls);
    set_i32(blob, size_t(c.offset), c.value);
    if (*c.text)
      EXPECT_THAT(load_error(c.cls, blob), HasSubstr(c.text)) << c.cls;
    else
      load(c.cls, blob);
  }
}

// Sends three classes through writer and loader, and checks both the fields copied as they are and
// those the loader clamps or derives.
TEST(ParticleLoad, TheWritersFieldsReadBackInPlace)
{
  FlowPsDesc f;
  f.framesX = 0;
  f.framesY = 3;
  f.spin = 0.5f;
  f.maxParticles = 12;
  f.particleLife = 3;
  f.spawnScale = 1.5f;
  f.velocity[2] = 2;
  f.emitter.radius = 0.75f;
  auto flowFx = load("FlowPs", flow_ps_blob(f));
  // The cast relies on the name given to load(), and the pointer is good only while flowFx owns
  // the object.
  const auto *flow = static_cast<FlowPs *>(flowFx.get());
  // A frame count of 0 is raised to 1.
  EXPECT_EQ(flow->framesX, 1);
  EXPECT_EQ(flow->framesY, 3);
  // Spin is written in turns and kept in radians: 0.5 * 2 pi = 3.14159.
  EXPECT_FLOAT_EQ(flow->spin, 3.14159265f);
  EXPECT_EQ(flow->particles.size(), 12u);
  // 12 particles / 3 s of life = 4 a second.
  EXPECT_FLOAT_EQ(flow->baseRate, 4);
  EXPECT_EQ(flow->spawnScale, 1.5f);
  EXPECT_EQ(flow->velocity.z, 2);
  Point3 centre;
  float radius = 0;
  flow->emitter->getEmitterSphere(centre, radius);
  EXPECT_EQ(radius, 0.75f);

  TrailFlowFxDesc t;
  t.segments = 0; // as 2: three points, step = duration
  // The loader raises stripe counts below 1 to 1, because startTrail() divides by the count.
  t.stripes = -2;
  t.duration = 2;
  t.spawnScale = 3;
  auto trailFx = load("TrailFlowFx", trail_flow_fx_blob(t));
  const auto *trail = static_cast<TrailFlowFx *>(trailFx.get());
  EXPECT_EQ(trail->stripes, 1);
  // Stops the test here if the pool has another size, before trails[0] is indexed.
  ASSERT_EQ(trail->trails.size(), 2u);
  EXPECT_EQ(trail->trails[0].ring.capacity(), 3);
  EXPECT_FLOAT_EQ(trail->trails[0].ring.step, 2);
  EXPECT_EQ(trail->spawnScale, 3);
  // Two trails, each busy for 1 s of head life plus 2 s of duration, give 2 / 3 a second.
  EXPECT_FLOAT_EQ(trail->baseRate, 2.f / 3);

  TrailFxDesc s;
  s.maxTrails = 3;
  s.maxPoints = 6;
  s.length = 2.5f;
  s.shader.shader = 2;
  auto scriptFx = load("TrailFx", trail_fx_blob(s));
  const auto *script = static_cast<TrailFx *>(scriptFx.get());
  ASSERT_EQ(script->trails.size(), 3u);
  // Six points ask for a ring of 7, and the length is spread over the 5 gaps between six points:
  // 2.5 / 5 = 0.5.
  EXPECT_EQ(script->trails[2].ring.capacity(), 7);
  EXPECT_FLOAT_EQ(script->trails[2].ring.step, 0.5f);
  EXPECT_EQ(script->params.shader.shader, 2);
  EXPECT_EQ(scriptFx->getParam(HUID_TM, nullptr), nullptr);
}
