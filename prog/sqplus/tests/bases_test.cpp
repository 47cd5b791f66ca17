// Bound classes whose bound base is not the first part of the native object (several bases, as
// interfaces give): members, variables, arguments and pointers of the base reach the base part.
#include "sqplus_test_vm.h"
#include <string>

namespace
{
struct Tagged // a first base that scripts do not see
{
  virtual ~Tagged() = default;
  int tags[3] = {7, 7, 7};
};

struct Target
{
  virtual ~Target() = default;
  float speed = 2;
  virtual float getSpeed() const { return speed; }
};

struct Racer : Tagged, Target
{
  int laps = 3;
  int getLaps() const { return laps; }
  float getSpeed() const override { return speed * 10; }
};

struct Badge
{
  double shine = 1;
};

struct Leader : Badge, Racer // two steps, each at an offset
{
  int place = 1;
  int getPlace() const { return place; }
};

struct Wheel : Tagged, Target // made only by native code
{
  explicit Wheel(int) {}
};

float speed_of(const Target &t) { return t.speed; }
bool is_target(Target *t) { return t != nullptr; }

class BasesTest : public SqPlusTest
{
protected:
  void SetUp() override
  {
    SqPlusTest::SetUp();
    SqPlus::SQClassDef<Target>("Target").func(&Target::getSpeed, "getSpeed").var(&Target::speed, "speed");
    SqPlus::SQClassDef<Racer, Target>("Racer", "Target").func(&Racer::getLaps, "getLaps").var(&Racer::laps, "laps");
    SqPlus::SQClassDef<Leader, Racer>("Leader", "Racer").func(&Leader::getPlace, "getPlace");
    SqPlus::SQClassDef<Wheel, Target>("Wheel", "Target");
    SqPlus::RegisterGlobal(&speed_of, "speedOf");
    SqPlus::RegisterGlobal(&is_target, "isTarget");
  }
};

struct ValueCase
{
  const char *script;
  float value;
};

const ValueCase value_cases[] = {
  {"return Racer().getSpeed()", 20}, // the base's member, dispatched by the native object
  {"return Racer().getLaps()", 3},
  {"return Racer().speed", 2},
  {"local r = Racer(); r.speed = 4; r.laps = 5; return r.getSpeed() + r.laps", 45},
  {"local r = Racer(); r.speed = 6; return speedOf(r)", 6},
  {"return isTarget(Racer()) ? 1 : 0", 1},
  {"return Leader().getSpeed() + Leader().getLaps() + Leader().getPlace()", 24},
  {"local l = Leader(); l.speed = 1; l.laps = 2; return speedOf(l) + l.laps", 3},
  {"class Mine extends Racer { function both() { return getSpeed() + laps } } return Mine().both()", 23},
  {"return Target.getSpeed.call(Leader())", 20},
};

TEST_F(BasesTest, BasePartsAreReachedAtTheirOffsets)
{
  for (const ValueCase &c : value_cases)
    EXPECT_FLOAT_EQ(run(c.script).ToFloat(), c.value) << c.script;
}

TEST_F(BasesTest, NativeObjectsPushedAsDerivedAreFetchedAsBase)
{
  HSQUIRRELVM v = SquirrelVM::GetVMPtr();
  Leader leader;
  SqPlus::Push(v, &leader);
  EXPECT_EQ((SqPlus::GetInstance<Target, true>(v, -1)), static_cast<Target *>(&leader));
  EXPECT_EQ((SqPlus::GetInstance<Racer, true>(v, -1)), static_cast<Racer *>(&leader));
  EXPECT_EQ((SqPlus::GetInstance<Leader, true>(v, -1)), &leader);
  SquirrelObject held;
  held.AttachToStackObject(-1);
  sq_poptop(v);
  EXPECT_EQ(held.GetInstanceUP(SqPlus::ClassType<Target>::tag()), static_cast<Target *>(&leader));
  leader.speed = 9;
  SquirrelVM::GetRootTable().SetValue("leader", held);
  EXPECT_FLOAT_EQ(run("leader.laps = 8; return leader.speed + speedOf(leader)").ToFloat(), 18.f);
  EXPECT_EQ(leader.laps, 8);
}

TEST_F(BasesTest, DerivedClassWithoutDefaultConstructorHasNoNativeObject)
{
  // the base's constructor would have made a Target where a Wheel is expected
  EXPECT_EQ(error_of("Wheel().getSpeed()"), "Invalid Instance Type");
  EXPECT_EQ(error_of("Target().getSpeed()"), "ok");
}

TEST_F(BasesTest, BaseBoundForAnotherTypeIsFatal)
{
  EXPECT_NE(mvu::fatal_text_of([] { SqPlus::SQClassDef<Racer, Tagged>("Mislinked", "Target"); })
              .find("SQClassDef: base class 'Target' of 'Mislinked' is bound for another native type"),
    std::string::npos);
}
} // namespace
