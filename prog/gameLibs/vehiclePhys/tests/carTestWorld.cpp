/*
 * Builds and tears down the small physics world in which the car tests run, and moves it forward
 * in fixed steps. Factories, parameter files and the resource pack are prepared once per process,
 * while materials, world, ground and clock are made anew for each test. Cars and boxes created
 * through the helpers are kept in the fixture and released by TearDown. Simulated time is a single
 * process-wide counter that only step advances.
 */
#include "carTestWorld.h"
#include <physCarWriter.h>
#include <gameRes/mvu_gameResFactories.h>
#include <gameRes/mvu_gameResSystem.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <scene/mvu_physMat.h>
#include <vehiclePhys/mvu_physCar.h>
#include "driveLine.h"
#include "rayCar.h"
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
int sim_ms = 0;

std::string read_demo_file(const char *rel)
{
  std::ifstream in(std::string(MVU_DEMO_DATA) + "/" + rel);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void register_once(const char *demoPacks)
{
  static bool done = false;
  if (done)
    return;
  done = true;
  init_case_tables();
  add_base_path("./");
  register_phys_sys_gameres_factory();
  register_phys_obj_gameres_factory();
  register_physcar_factory();
  std::filesystem::create_directories("res");
  CarTest::writeCarParams();
  if (demoPacks)
  {
    add_base_path(""); // the folder's name is absolute: the empty search folder finds it
    scan_game_resource_packs((std::string(demoPacks) + "/").c_str(), false);
    return;
  }
  GrpWriter pack;
  add_car_to_pack(pack, "demo_car", demo_car_desc(), demo_car_body());
  pack.save("res/demo_car.grp");
  read_game_resource_pack_index("res/demo_car.grp");
}
} // namespace

int sim_clock_ms() { return sim_ms; }

TMatrix at(const Point3 &p)
{
  TMatrix tm = TMatrix::IDENT;
  tm.col[3] = p;
  return tm;
}

// Starts from the demo's text on each call, so extra text from earlier calls does not pile up. The
// extra goes right after "default{", which is 8 characters long, and is dropped if that block is
// not found. The file stays on disk for later tests until it is written again.
void CarTest::writeCarParams(const std::string &extra)
{
  std::filesystem::create_directories("config");
  std::string params = read_demo_file("config/car_params.blk");
  size_t at = params.find("default{");
  if (at != std::string::npos && !extra.empty())
    params.insert(at + 8, "\n" + extra + "\n");
  std::ofstream("config/car_params.blk") << params;
  std::ofstream("config/demo_engine.crv") << read_demo_file("config/demo_engine.crv");
}

void CarTest::packCar(const std::string &name, const PhysCarDesc &car, const CarBodyDesc &body, const std::string &pack)
{
  GrpWriter w;
  add_car_to_pack(w, name, car, body);
  std::string path = "res/" + pack + ".grp";
  ASSERT_TRUE(w.save(path.c_str()));
  read_game_resource_pack_index(path.c_str());
}

// The order matters: the material table is loaded before the world creates its materials from it,
// and the ground comes after both because its shapes ask for a material index.
void CarTest::SetUp()
{
  register_once(demoPackFolder());
  sim_ms = 0;
  set_drive_line_clock(sim_clock_ms);
  set_glob_car_wheel_frict_mul(1);
  PhysMat::init(physMatFile());
  physics_init();
  world = std::make_unique<PhysWorld>(0.9f, 0.7f, 0, 1.0f);
  world->createPhysMatMaterials();
  makeGround();
  driver.controller = &control;
}

void CarTest::makeGround()
{
  // Rays against one huge box lose their precision: the ground is tiles of 100 m.
  for (int x = -1; x <= 1; x++)
    for (int z = -2; z <= 8; z++)
    {
      NxBoxShapeDesc ground;
      ground.dimensions = {50, 1, 50};
      // The box dimensions are half sizes, so a tile spans 100 m, and a centre at y = -1 with half
      // height 1 puts its top at 0. Together the tiles cover x from -150 to 150 and z from -250 to
      // 850.
      ground.localPose.t = {x * 100.0f, -1, z * 100.0f};
      ground.materialIndex = NxMaterialIndex(PhysMat::getPhysId(0));
      ground.groupsMask.bits0 = 3;
      NxActorDesc d;
      d.shapes.pushBack(&ground);
      world->getScene()->createActor(d);
    }
}

// Cars and boxes live in the world, so they go before it, and the world goes before physics is
// shut down.
void CarTest::TearDown()
{
  for (IPhysCar *c : cars)
    c->destroy();
  cars.clear();
  bodies.clear();
  world.reset();
  physics_shutdown();
  PhysMat::release();
  set_drive_line_clock(nullptr);
}

RayCar *CarTest::makeCar(const char *name, const Point3 &pos, bool noEffects)
{
  // The fixture owns the car from here on; a test must not destroy it itself, or TearDown would do
  // so a second time.
  IPhysCar *car = create_phys_car(name, at(pos), world.get(), noEffects);
  cars.push_back(car);
  return static_cast<RayCar *>(car);
}

void CarTest::step(int steps, float dt)
{
  for (int i = 0; i < steps; i++)
  {
    for (IPhysCar *c : cars)
      c->updateTimers(dt);
    world->simulate(dt);
    // The clock moves between the simulation and the cars' update, so gear shifting there sees the
    // new time. Each step is rounded to whole milliseconds: 0.01 adds 10, and 1/60 adds 17.
    sim_ms += int(dt * 1000 + 0.5f);
    for (IPhysCar *c : cars)
      c->update(dt);
  }
}

PhysBody *CarTest::box(const Point3 &pos, const Point3 &s, float mass)
{
  auto b = std::make_unique<PhysBody>(world.get());
  PhysBoxShape shape(s.x, s.y, s.z, TMatrix::IDENT);
  PhysShape *list[] = {&shape};
  b->setShapes(list, 1);
  b->setTm(at(pos));
  // One sixth of the mass is the inertia of a solid cube of side 1; the same value is used for
  // every size s.
  b->setMassAndInertia(mass, mass / 6, mass / 6, mass / 6);
  bodies.push_back(std::move(b));
  return bodies.back().get();
}
