// The PhysCar resource and the car build: versions, missing bodies, mirrored wheels, driven axles,
// unsound records, the car's parameter block and presets.
#include "carTestWorld.h"
#include "rayCar.h"
#include <physCarWriter.h>
#include <gameRes/mvu_gameResSystem.h>
#include <testing/mvu_testing.h>
#include <vehiclePhys/mvu_physCar.h>
#include <cmath>
#include <map>

namespace
{
TEST_F(CarTest, WrongVersionIsFatal)
{
  GrpWriter w;
  // The trailing 1 is the version written into the record; the other tests leave it out and get
  // one that loads.
  w.addData(PHYSCAR_GAMERES_CLASS, "v1car", physcar_bytes(demo_car_desc(), 1));
  w.addResource("v1car", PHYSCAR_GAMERES_CLASS, "v1car", {"", "", "", ""});
  ASSERT_TRUE(w.save("res/v1car.grp"));
  read_game_resource_pack_index("res/v1car.grp");
  // The index read stands outside fatal_text_of, so the version has to be refused when the
  // resource is requested, not when the pack is indexed.
  EXPECT_NE(mvu::fatal_text_of([] { get_game_resource("v1car"); }).find("Invalid PhysCar resource version 1 (2 required)"),
    std::string::npos);
}

TEST_F(CarTest, CarWithoutBodyIsFatal)
{
  GrpWriter w;
  w.addData(PHYSCAR_GAMERES_CLASS, "nobody", physcar_bytes(demo_car_desc()));
  w.addResource("nobody", PHYSCAR_GAMERES_CLASS, "nobody", {"", "", "", ""});
  ASSERT_TRUE(w.save("res/nobody.grp"));
  read_game_resource_pack_index("res/nobody.grp");
  // The record has an acceptable version, so loading passes and the build itself must stop at the
  // physics body. The text is searched as a substring, so words around it may change.
  EXPECT_NE(mvu::fatal_text_of([&] { create_phys_car("nobody", TMatrix::IDENT, world.get(), true); })
              .find("Can't create phys body for car 'nobody'"),
    std::string::npos);
}

// The game's attachments as a resource class of their own: every resource one object, copies counted.
struct TestParts final : ICarPart
{
  // Each clone is a new heap object that starts attached to no car; the source object stays as it
  // was, which the ownership test checks at its end.
  ICarPart *clone() override
  {
    clones++;
    return new TestParts;
  }
  void setTm(const TMatrix &) override {}
  void act(float, IPhysCar *) override {}
  bool isSubOf(unsigned) override { return false; }
  // Valid for heap clones only. The factory's own objects live inside its map, and deleting one of
  // those here would be undefined behaviour.
  void destroy() override { delete this; }
  void beforeRender(const float *) override {}
  void render() override {}
  void renderTrans() override {}
  void renderLowDetail() override {}
  void attach(IPhysCar *car) override { attachedTo = car; }
  IPhysCar *attachedTo = nullptr;
  // Shared by all instances and not reset between tests, so a test has to compare differences
  // instead of absolute counts.
  static inline int clones = 0;
};

class TestPartsFactory final : public GameResourceFactory
{
public:
  static constexpr uint32_t CLASS_ID = 0x56674DF9;
  uint32_t classId() override { return CLASS_ID; }
  const char *className() override { return "TestParts"; }
  // Loads on first request: the pack load is expected to reach createResource, which fills the
  // map. If the entry is still absent afterwards, the caller gets null.
  GameResource *getResource(int resId) override
  {
    if (!parts.count(resId))
      load_game_resource_packs(resId);
    // The cast goes through ICarPart first, so the opaque pointer holds the address of the
    // interface part. A reader must cast it back to ICarPart, not to TestParts.
    return parts.count(resId) ? reinterpret_cast<GameResource *>(static_cast<ICarPart *>(&parts[resId])) : nullptr;
  }
  // Reference counts are ignored; the map owns the objects until reset() clears it.
  void addRef(GameResource *) override {}
  void release(GameResource *) override {}
  void releaseById(int) override {}
  bool freeUnused() override { return false; }
  void loadData(int, IGenLoad &) override {}
  // Indexing the map default-constructs the entry, and a repeated call for the same id keeps the
  // existing object.
  void createResource(int resId, int, const int *, int) override { parts[resId]; }
  void reset() override { parts.clear(); }
  // Map nodes don't move on insertion, so pointers given out by getResource stay valid while more
  // resources are created.
  std::map<int, TestParts> parts;
};

TEST_F(CarTest, AttachmentsResourceGivesEveryCarItsOwnCopy)
{
  // Registration passes the factory's address and nothing here withdraws it, so the object must
  // outlive the test body.
  static TestPartsFactory factory;
  register_game_resource_factory(&factory);
  GrpWriter w;
  w.addData(TestPartsFactory::CLASS_ID, "parts", {0});
  w.addResource("parts", TestPartsFactory::CLASS_ID, "parts");
  ASSERT_TRUE(w.save("res/parts.grp"));
  read_game_resource_pack_index("res/parts.grp");
  PhysCarDesc dressed = demo_car_desc();
  dressed.attachments = "parts";
  packCar("dressed_car", dressed, demo_car_body(), "dressed");
  // Baseline for the static counter, which may already be above zero.
  const int before = TestParts::clones;
  RayCar *a = makeCar("dressed_car", {0, 0.1f, 0});
  RayCar *b = makeCar("dressed_car", {10, 0.1f, 0});
  RayCar *plain = makeCar("demo_car", {20, 0.1f, 0});
  // One clone for each dressed car and none for the plain one; a second clone per car, or one
  // shared by both, would break the sum.
  EXPECT_EQ(TestParts::clones, before + 2);
  ASSERT_NE(a->getAttachment(), nullptr);
  ASSERT_NE(b->getAttachment(), nullptr);
  EXPECT_NE(a->getAttachment(), b->getAttachment());
  EXPECT_EQ(static_cast<TestParts *>(a->getAttachment())->attachedTo, a);
  EXPECT_EQ(plain->getAttachment(), nullptr);
  for (auto &p : factory.parts)
    EXPECT_EQ(p.second.attachedTo, nullptr); // the resource itself rides on no car
}

TEST_F(CarTest, SideOneWheelsMirrorTheAttachPointAndOnlyDrivenAxlesGetDifferentials)
{
  PhysCarDesc awd = demo_car_desc();
  // The demo car drives its rear axle alone, so this one flag raises the differential count from 1
  // to 2.
  awd.front.driven = true;
  packCar("awd_car", awd, demo_car_body(), "awd");
  RayCar *rwd = makeCar("demo_car", {0, 0.1f, 0});
  RayCar *four = makeCar("awd_car", {10, 0.1f, 0});
  // Wheels 0 and 1 share one axle, 2 and 3 the other, hence the step of two.
  for (int i = 0; i < 4; i += 2)
  {
    Point3 a = rwd->getWheelLocalPos(i), b = rwd->getWheelLocalPos(i + 1);
    EXPECT_NEAR(a.x, -b.x, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
  }
  // Symmetry alone would also pass with the sides swapped; this pins wheel 0 to +0.8, and so wheel
  // 1 to -0.8.
  EXPECT_NEAR(rwd->getWheelLocalPos(0).x, 0.8f, 1e-4f);
  EXPECT_EQ(rwd->driveLine().diffCount(), 1);
  EXPECT_EQ(four->driveLine().diffCount(), 2);
  EXPECT_EQ(rwd->getWheelModel(-1), nullptr);
  EXPECT_EQ(rwd->getWheelModel(4), nullptr);
}

TEST_F(CarTest, UnsoundWheelRecordsNeverPutNaNIntoTheWorld)
{
  PhysCarDesc bad = demo_car_desc();
  // Zero radius, zero mass and equal suspension limits (a travel of 0) are all values that turn
  // into infinity or NaN when divided by.
  for (PhysCarAxleDesc *a : {&bad.front, &bad.rear})
    a->radius = 0, a->mass = 0, a->suspMax = a->suspMin = 0.2f;
  // Must follow the loop, which would overwrite it with 0.2. NaN also makes every ordered
  // comparison false, so a plain "min >= max" check would not catch it.
  bad.rear.suspMin = NAN;
  packCar("bad_car", bad, demo_car_body(), "bad");
  RayCar *car = makeCar("bad_car", {0, 0.5f, 0});
  car->setPlayer(&driver);
  control.gas = 1;
  step(200);
  const TMatrix tm = car->getTm();
  for (const Point3 &c : tm.col)
    for (int i = 0; i < 3; i++)
      ASSERT_TRUE(std::isfinite(c[i]));
  for (int i = 0; i < 4; i++)
    ASSERT_TRUE(std::isfinite(car->getWheelAxleSpeed(i)));
  EXPECT_TRUE(std::isfinite(car->getEngineRPM()));
}

TEST_F(CarTest, CarBlockIsFoundByLowerCaseNameAndSuspensionWithoutAxlesServesBoth)
{
  writeCarParams();
  std::string text = "\nsporty_car{\n  maxWheelAng:r=20\n  pacejka:t=\"street\"\n  suspension{\n    spring_k:r=30000\n"
                     "  }\n  engine{\n    curve:t=\"config/demo_engine.crv\"\n  }\n  gearbox{\n    numGears:i=2\n  }\n"
                     "  diffRear{\n    ratio:r=3\n  }\n}\n";
  {
    // The file is closed before the car is built; until then the appended text may still sit in
    // the stream's buffer.
    FILE *f = fopen("config/car_params.blk", "a");
    fputs(text.c_str(), f);
    fclose(f);
  }
  // The resource name has capitals while the block is "sporty_car". A case-sensitive lookup would
  // miss it and give the default 35 degrees instead of 20.
  packCar("Sporty_Car", demo_car_desc(), demo_car_body(), "sporty");
  RayCar *car = makeCar("Sporty_Car", {0, 0.1f, 0});
  // The block holds degrees and the getter returns radians: 20 degrees is about 0.349.
  EXPECT_NEAR(car->getMaxSteerAngle(), 20 * float(M_PI) / 180, 1e-6f);
  // The gearbox counts two more than the block's numGears, so 2 becomes 4.
  EXPECT_EQ(car->driveLine().gearbox.gearCount, 4);
  EXPECT_NEAR(car->getMaxSteerAngle(), 20 * float(M_PI) / 180, 1e-6f);
  RayCar *demo = makeCar("demo_car", {10, 0.1f, 0});
  EXPECT_NEAR(demo->getMaxSteerAngle(), 35 * float(M_PI) / 180, 1e-6f); // "default"
  // Puts the standard parameters back, so that later tests don't depend on the block appended
  // here.
  writeCarParams();
}

TEST_F(CarTest, MissingPresetIsFatal)
{
  RayCar *car = makeCar("demo_car", {0, 0.1f, 0});
  // The car is built outside the capture, so the message can only come from the preset change.
  EXPECT_NE(mvu::fatal_text_of([&] { car->setWheelParamsPreset("nosuch"); }).find("Pacejka params 'nosuch' not found"),
    std::string::npos);
}
} // namespace

namespace
{
TEST_F(CarTest, BuiltCarsKeepNoResourceAndFreedResourcesLoadAgain)
{
  RayCar *first = makeCar("demo_car", {0, 0.1f, 0});
  free_unused_game_resources(); // the car holds its own physics object, not the resource
  // Stepping and drawing after the release would touch freed data if the car still pointed into
  // the resource.
  step(10);
  first->beforeRender();
  first->render();
  EXPECT_EQ(first->wheelsCount(), 4);
  RayCar *second = makeCar("demo_car", {10, 0.1f, 0});
  EXPECT_EQ(second->wheelsCount(), 4);
  // The second build has to load the resource again; the full mass shows that its data came back
  // intact.
  EXPECT_NEAR(second->getMass(), 1200, 1e-3f);
}
} // namespace
