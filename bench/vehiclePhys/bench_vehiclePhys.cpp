// One 10 ms physics step of the game's world with 8 demo cars driven by controllers (each at its own
// throttle and steering) and 30 traffic-weight bodies, on flat ground: updateTimers, the world's
// simulation step, update, as the game calls them. The bodies are held at their speeds, so they stay awake.
#include <physCarWriter.h>
#include <gameRes/mvu_gameResFactories.h>
#include <gameRes/mvu_gameResSystem.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <phys/mvu_physBody.h>
#include <scene/mvu_physMat.h>
#include <vehiclePhys/mvu_physCar.h>
#include <benchmark/benchmark.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace
{
// Runs a small physics world in a loop and times each step. The first run writes the car resources
// to a working directory; each run then builds its own Scene, which owns the world, cars,
// controllers and bodies. Scene::step does the timed work and Scene::reset puts all positions back
// with the timer paused. The data must be prepared before a Scene is made, because its cars are
// created by resource name.
const int CARS = 8, BODIES = 30, RESET_STEPS = 1500;
// At 0.01 s a step, RESET_STEPS of 1500 means a return to the start every 15 simulated seconds.
const float DT = 0.01f;

// Gives constant input: steer and gas are set once by Scene, and the brakes are never applied.
struct Controller final : ICarController
{
  float steer = 0, gas = 0;
  void update(IPhysCar *, float) override {}
  float getSteeringAngle() override { return steer; }
  float getGasFactor() override { return gas; }
  float getBrakeFactor() override { return 0; }
  bool getHandbrakeState() override { return false; }
  void disable(bool) override {}
};

struct Driver final : ICarDriver
{
  ICarController *controller = nullptr;
  bool isSubOf(unsigned) override { return false; }
  ICarController *getController() override { return controller; }
  void onDamage(IPhysCar *, float) override {}
};

// The same relative path names the source under MVU_DEMO_DATA and the target under the current
// directory, so the target's config directory must exist and be current first.
void copy_demo_file(const char *rel)
{
  std::ifstream in(std::string(MVU_DEMO_DATA) + "/" + rel);
  std::ofstream(rel) << in.rdbuf();
}

// Changes the process's current directory by a relative path, so a second call would nest a new
// directory inside the first.
void prepare_data()
{
  std::filesystem::create_directories("bench_vehiclePhys/config");
  std::filesystem::create_directories("bench_vehiclePhys/res");
  std::filesystem::current_path("bench_vehiclePhys");
  copy_demo_file("config/car_params.blk");
  copy_demo_file("config/demo_engine.crv");
  init_case_tables();
  add_base_path("./");
  register_phys_sys_gameres_factory();
  register_phys_obj_gameres_factory();
  register_physcar_factory();
  GrpWriter pack;
  add_car_to_pack(pack, "demo_car", demo_car_desc(), demo_car_body());
  pack.save("res/demo_car.grp");
  read_game_resource_pack_index("res/demo_car.grp");
}

TMatrix at(const Point3 &p)
{
  TMatrix tm = TMatrix::IDENT;
  tm.col[3] = p;
  return tm;
}

struct Scene
{
  std::unique_ptr<PhysWorld> world;
  std::vector<IPhysCar *> cars;
  std::vector<std::unique_ptr<PhysBody>> bodies;
  // The cars reach these through raw pointers, so the arrays must stay in place as long as the
  // cars live.
  Controller controllers[CARS];
  Driver drivers[CARS];

  Scene()
  {
    PhysMat::init("none.blk");
    physics_init();
    world = std::make_unique<PhysWorld>(0.9f, 0.7f, 0, 1.0f);
    world->createPhysMatMaterials();
    for (int x = -4; x <= 4; x++)
      for (int z = -4; z <= 4; z++)
      {
        NxBoxShapeDesc ground;
        // The box dimensions are half sizes: tiles 100 apart join without gaps, cover -450 to 450
        // on x and z, and have their top at y = 0.
        ground.dimensions = {50, 1, 50};
        ground.localPose.t = {x * 100.0f, -1, z * 100.0f};
        ground.groupsMask.bits0 = 3;
        NxActorDesc d;
        d.shapes.pushBack(&ground);
        world->getScene()->createActor(d);
      }
    for (int i = 0; i < CARS; i++)
    {
      cars.push_back(create_phys_car("demo_car", TMatrix::IDENT, world.get(), false));
      // Throttle runs from 0.4 to 0.89 and steering from -0.2 to 0.15; car 4 drives straight.
      controllers[i].gas = 0.4f + 0.07f * i;
      controllers[i].steer = 0.05f * (i - CARS / 2);
      drivers[i].controller = &controllers[i];
      cars[i]->setPlayer(&drivers[i]);
    }
    for (int i = 0; i < BODIES; i++)
    {
      auto b = std::make_unique<PhysBody>(world.get());
      PhysBoxShape shape(1.8f, 1.4f, 4.0f, TMatrix::IDENT);
      PhysShape *list[] = {&shape};
      b->setShapes(list, 1);
      b->setMassAndInertia(1300, 1300 * 0.4f, 1300 * 0.6f, 1300 * 0.4f);
      bodies.push_back(std::move(b));
    }
    // The cars were all created at the origin, so they must be spread out before the first step.
    reset();
  }
  ~Scene()
  {
    // Cars and bodies go before their world, and the world before the physics shutdown; left to
    // the members' own destructors, they would outlive the shutdown.
    for (IPhysCar *c : cars)
      c->destroy();
    bodies.clear();
    world.reset();
    physics_shutdown();
    PhysMat::release();
  }
  void reset()
  {
    for (int i = 0; i < CARS; i++)
    {
      cars[i]->setTm(at({i * 12.0f - 42, 0.1f, -150}));
      cars[i]->postReset();
    }
    for (int i = 0; i < BODIES; i++)
    {
      // Rows of six: body 29 starts at x = 20, z = 28 and, at 8 units a second, stays well inside
      // the ground until the next reset.
      bodies[i]->setTm(at({(i % 6) * 8.0f - 20, 0.8f, (i / 6) * 12.0f - 20}));
      bodies[i]->setLinearVelocity({0, 0, 4.0f + i % 5});
      bodies[i]->setAngularVelocity({});
    }
  }
  void step()
  {
    // Traffic keeps its speed, as its own controller would.
    for (int i = 0; i < BODIES; i++)
    {
      NxVec3 v = bodies[i]->getActor()->getLinearVelocity();
      // The vertical speed is kept so that gravity and ground contact still act; sideways drift is
      // removed.
      bodies[i]->setLinearVelocity({0, v.y, 4.0f + i % 5});
    }
    for (IPhysCar *c : cars)
      c->updateTimers(DT);
    world->simulate(DT);
    for (IPhysCar *c : cars)
      c->update(DT);
  }
};

void BM_CarsAndTrafficStep(benchmark::State &state)
{
  // The benchmark library may call this function several times while it picks an iteration count;
  // the static limits the preparation to one run.
  static bool prepared = (prepare_data(), true);
  (void)prepared;
  Scene scene;
  // One simulated second outside the timing lets the cars settle and pull away.
  for (int i = 0; i < 100; i++)
    scene.step();
  int steps = 0;
  for (auto _ : state)
  {
    scene.step();
    if (++steps % RESET_STEPS == 0)
    {
      state.PauseTiming();
      scene.reset();
      state.ResumeTiming();
    }
  }
  // What the step did: the cars' mean speed and the bodies still moving at the end.
  float speed = 0;
  for (IPhysCar *c : scene.cars)
    speed += c->getSpeed().length() / CARS;
  int awake = 0;
  for (auto &b : scene.bodies)
    awake += !b->getActor()->isSleeping();
  state.counters["carSpeed"] = speed;
  state.counters["awakeBodies"] = awake;
}
BENCHMARK(BM_CarsAndTrafficStep)->Unit(benchmark::kMillisecond);
} // namespace
