// Scripted effect objects in the script machine: construction and its errors, the setParam
// conversions, the emitter holder, particles and trails, enabled and localTimeScale, a script
// update member, the constants, and instances that outlive releaseAll.
#include "gameFxTest.h"

#include <bindSquirrel/mvu_sqBind.h>
#include <math/mvu_math3d.h>
#include <scriptedFx.h>

#include <gmock/gmock.h>

using ::testing::HasSubstr;
using ::testing::ContainsRegex;

namespace
{
// Runs short Squirrel scripts that create ScriptedFxObject instances, then checks the native side
// through ScriptedFxObject::all() and a recording effect. The level is replaced by three callbacks
// that work on this list and the flag below it. A test usually creates an object by script, swaps
// in the recorder with record(), and drives the object from script or by calling act and render
// directly. Script globals last until the VM is shut down after the test.
std::vector<ScriptedFxObject *> world;
// Answers the first world callback; set to false, it makes construction fail with a script error.
bool world_exists = true;

class ScriptedFxTest : public GameFxFolder
{
protected:
  void SetUp() override
  {
    GameFxFolder::SetUp();
    init_math3d();
    // The VM has to exist before the math types and the effect class can be registered in it.
    init_squirrel_vm();
    register_math_api();
    register_scripted_fx();
    world.clear();
    world_exists = true;
    scripted_fx_world = {[] { return world_exists; }, [](ScriptedFxObject *o) { world.push_back(o); },
      [](ScriptedFxObject *o) { std::erase(world, o); }};
  }
  void TearDown() override
  {
    // Objects leave the world through the remove callback, so they are released while the
    // callbacks are still set; those are cleared last.
    ScriptedFxObject::releaseAll();
    shutdown_squirrel_vm();
    scripted_fx_world = {};
  }
  static SquirrelObject run(const std::string &text) { return SquirrelVM::RunScript(SquirrelVM::CompileBuffer(text.c_str(), "test")); }
  static std::string error_of(const std::string &statement)
  {
    // Gives "ok" if nothing is thrown, otherwise the thrown text. Only run-time errors are caught,
    // because a compile error occurs before the try is entered.
    SquirrelObject r = run("local r = \"ok\"; try { " + statement + " } catch (e) { r = e } return r;");
    return r.GetType() == OT_STRING ? r.ToString() : "(not a string)";
  }
  // The newest object, given a recording effect.
  static RecordingFx &record()
  {
    // Takes the last object in the list, so call this right after the script that constructs it.
    ScriptedFxObject *o = ScriptedFxObject::all().back();
    auto *fx = new RecordingFx;
    o->effect = fx;
    // Both pointers name the same recorder, so updates, draws, parameters and spawns can all be
    // read from one place.
    o->particles = fx;
    return *fx;
  }
};
} // namespace

TEST_F(ScriptedFxTest, AnObjectJoinsTheWorldAndReleaseAllTakesItOut)
{
  run("fx <- ScriptedFxObject(\"no_such_fx\")");
  ASSERT_EQ(ScriptedFxObject::all().size(), 1u);
  EXPECT_EQ(world, ScriptedFxObject::all());
  EXPECT_EQ(ScriptedFxObject::all()[0]->effect, nullptr); // a missing resource: no effect, no error
  // Without an effect a new trail gets the id -1, and adding a trail point is silently ignored
  // instead of raising an error.
  EXPECT_EQ(run("return fx.getNewTrailId(Color4(1, 1, 1, 1), 0)").ToInteger(), -1);
  EXPECT_EQ(error_of("fx.addTrailPoint(0, Point3(0, 0, 0), Point3(0, 0, 0), Point3(0, 0, 0))"), "ok");
  ScriptedFxObject::releaseAll();
  EXPECT_TRUE(ScriptedFxObject::all().empty());
  EXPECT_TRUE(world.empty());
  // The script's instance is left without its native object: its methods fail, nothing crashes.
  EXPECT_THAT(error_of("fx.updateEffect(0.1)"), HasSubstr("Invalid Instance Type"));
  // Drops the instance whose native object is already gone; its release must cope with that.
  run("fx = null");
}

TEST_F(ScriptedFxTest, ConstructionNeedsOneArgumentAndALevel)
{
  // The count includes the hidden this: two arguments make 3. This mistake is fatal, while the
  // missing level below is an error the script can catch.
  EXPECT_THAT(mvu::fatal_text_of([] { run("ScriptedFxObject(\"a\", 1)"); }), ContainsRegex("fx/scriptedFx,[0-9]+:\n +Invalid param count 3"));
  world_exists = false;
  EXPECT_THAT(error_of("ScriptedFxObject(\"a\")"), HasSubstr("no level"));
  // The failed construction must not leave an object in the list.
  EXPECT_TRUE(ScriptedFxObject::all().empty());
}

TEST_F(ScriptedFxTest, SetParamConvertsByTheValuesType)
{
  run("fx <- ScriptedFxObject(\"x\"); e <- ScriptedBaseParticleEmitter()");
  RecordingFx &fx = record();
  // Set before the script runs, since the recorder copies bytes only for ids with a known size. A
  // TMatrix is four columns of three floats, 48 bytes.
  fx.sizes = {{1, 4}, {2, 4}, {3, 4}, {4, 12}, {5, 48}, {6, 12}, {7, 16}};
  run("fx.setParam(1, true); fx.setParam(2, 7); fx.setParam(3, 2.5); fx.setParam(4, Point3(1, 2, 3));"
      "fx.setParam(5, TMatrix()); fx.setParam(6, Color3(0.5, 0.5, 0.5)); fx.setParam(7, Color4(1, 0, 0, 1));"
      "fx.setParam(8, null); fx.setParam(9, e); fx.setParam(10, \"text\"); fx.setParam(11, [1]);"
      "fx.setParam(HUID_TM, 1)");
  // Twelve calls less the two ignored ones leave ten, so the HUID_TM call is at index 9.
  ASSERT_EQ(fx.params.size(), 10u); // the string and the array set nothing
  // A bool arrives as a four-byte integer, not as a single byte.
  EXPECT_EQ(fx.params[0].as<int32_t>(), 1);
  EXPECT_EQ(fx.params[1].as<int32_t>(), 7);
  EXPECT_FLOAT_EQ(fx.params[2].as<float>(), 2.5f);
  EXPECT_EQ(fx.params[3].as<Point3>(), Point3(1, 2, 3));
  EXPECT_EQ(fx.params[4].as<TMatrix>(), TMatrix::IDENT);
  EXPECT_FLOAT_EQ(fx.params[5].as<Color3>().g, 0.5f);
  EXPECT_EQ(fx.params[6].as<Color4>(), (Color4{1, 0, 0, 1}));
  EXPECT_EQ(fx.params[7].value, nullptr);
  EXPECT_EQ(fx.params[8].value, nullptr); // an empty holder: its null emitter
  EXPECT_EQ(fx.params[9].id, HUID_TM);    // negative in scripts, the same 32 bits here
  // Script integers are signed, so an id with its top bit set reads as negative; the casts below
  // compare the same 32 bits.
  EXPECT_LT(run("return HUID_TM").ToInteger(), 0);
  EXPECT_EQ(run("return HUID_POS").ToInteger(), int32_t(HUID_POS));
  EXPECT_EQ(unsigned(run("return HUID_SPAWN_RATE").ToInteger()), HUID_SPAWN_RATE);
  EXPECT_EQ(error_of("fx.setParam(\"x\", 1)"), "Incorrect function argument");
}

TEST_F(ScriptedFxTest, EmittersAreHeldAndParticlesSpawnFromThem)
{
  struct Emitter final : BaseParticleEmitter
  {
    BaseParticleEmitter *clone() override { return nullptr; }
    void loadParamsData(const void *, int, EffectRefResolver *) override {}
    void setParam(unsigned id, void *) override { last = id; }
    void *getParam(unsigned, void *) override { return nullptr; }
    void getEmitData(Point3 &p, Point3 &n, Point3 &v, float, float, float) override { p = n = v = Point3(); }
    void getEmitterSphere(Point3 &c, float &r) override { c = Point3(), r = 0; }
    unsigned last = 0;
  };
  auto *emitter = new Emitter;
  // The test's own reference, which keeps the emitter alive after the script drops its holder.
  emitter->addRef();
  run("fx <- ScriptedFxObject(\"x\")");
  RecordingFx &fx = record();
  // An effect with no emitter gives the script null, not an empty holder.
  EXPECT_EQ(run("return fx.getEmitter()").GetType(), OT_NULL);
  fx.emitter = emitter;
  run("em <- fx.getEmitter(); em.setParam(HUID_POS, Point3(1, 1, 1)); fx.spawnParticles(em, 3); fx.spawnParticles(null, 2.5)");
  EXPECT_EQ(emitter->last, HUID_POS);
  // One reference is the test's and one belongs to em; the recorder's plain pointer is not
  // counted.
  EXPECT_EQ(emitter->getRefCount(), 2);
  EXPECT_EQ(fx.spawns, (std::vector<float>{3, 2.5f}));
  // Both amounts were recorded, but the recorder samples a position only when it is given an
  // emitter.
  EXPECT_EQ(fx.emitted.size(), 1u); // the null emitter gives the effect none
  EXPECT_EQ(error_of("fx.spawnParticles(1, 2)"), "Incorrect function argument");
  run("em = null");
  EXPECT_EQ(emitter->getRefCount(), 1);
  emitter->delRef();
}

TEST_F(ScriptedFxTest, DisabledObjectsRestAndTimeIsScaled)
{
  run("fx <- ScriptedFxObject(\"x\"); fx.localTimeScale = 0.5");
  RecordingFx &fx = record();
  ScriptedFxObject *o = ScriptedFxObject::all().back();
  o->act(0.2f);
  o->render();
  o->renderTrans();
  // 0.2 * 0.5 = 0.1: the object scales the time before the effect sees it.
  EXPECT_EQ(fx.updates, std::vector<float>{0.1f});
  // render passes stage 1 and renderTrans stage 2.
  EXPECT_EQ(fx.renders, (std::vector<int>{1, 2}));
  run("fx.enabled = false; fx.setParam(HUID_POS, Point3(0, 0, 0))");
  o->act(0.2f);
  o->render();
  o->renderTrans();
  EXPECT_EQ(fx.updates.size(), 1u);
  EXPECT_EQ(fx.renders.size(), 2u);
  EXPECT_EQ(fx.params.size(), 1u); // parameters still reach it
  EXPECT_FALSE(run("return fx.enabled").ToBool());
}

TEST_F(ScriptedFxTest, AScriptUpdateMemberRunsInsteadOfTheEffects)
{
  // Flicker defines no constructor and so inherits the native one, along with its resource name
  // argument.
  run("class Flicker extends ScriptedFxObject { steps = 0; function update(dt) { steps++; updateEffect(dt * 2) } }"
      "fx <- Flicker(\"x\"); fx.localTimeScale = 0.5");
  RecordingFx &fx = record();
  ScriptedFxObject::all().back()->act(0.25f);
  EXPECT_EQ(run("return fx.steps").ToInteger(), 1);
  // 0.25 * 2 * 0.5 = 0.25, so the time scale is applied exactly once on the way through update and
  // updateEffect; twice would give 0.125. The single entry shows that act does not also update the
  // effect itself.
  EXPECT_EQ(fx.updates, std::vector<float>{0.25f});
}
