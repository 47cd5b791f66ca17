// The traffic world with a pool of three bodies of one type on fake physical cars, in view of a viewer
// at the origin, past the first pass; boundBody gives a body that a car in view has taken.
#pragma once
#include "trafficFixture.h"
#include <fakeCar.h>

namespace traffic_bodies_fixture
{
inline std::vector<std::unique_ptr<FakeCar>> *made = nullptr;

inline IPhysCar *make_fake(const char *, const TMatrix &tm)
{
  made->push_back(std::make_unique<FakeCar>());
  made->back()->tm = tm;
  return made->back().get();
}

inline void drop_fake(IPhysCar *car) { static_cast<FakeCar *>(car)->physState = -1; }
} // namespace traffic_bodies_fixture

class TrafficBodiesTest : public TrafficTest
{
protected:
  void SetUp() override
  {
    TrafficTest::SetUp();
    traffic_bodies_fixture::made = &cars3d;
    traffic_make_phys_car = &traffic_bodies_fixture::make_fake;
    traffic_drop_phys_car = &traffic_bodies_fixture::drop_fake;
    const char *text = "maxCarsCount:i=3\nsedan{ resource:t=\"fake\"; }";
    DataBlock b;
    b.loadTextCopy(text, int(strlen(text)), "traffic.blk");
    manager->loadConfig(b, 0);
    manager->viewers = {TMatrix::IDENT};
    manager->firstPass = false;
  }
  void TearDown() override
  {
    TrafficTest::TearDown();
    traffic_make_phys_car = nullptr;
    traffic_drop_phys_car = nullptr;
  }
  FakeCar &fake(int i) { return *static_cast<FakeCar *>(manager->bodies[size_t(i)]->physCar); }
  // A car in view on a rail through the origin, bound to a body by the population pass.
  TrafficBody &boundBody()
  {
    TrafficRail &r = rail(0, 1, 100);
    manager->virtualCars.push_back(std::make_unique<TrafficCar>(manager->carTypes[0].get(), nullptr));
    TrafficCar *c = manager->virtualCars.back().get();
    EXPECT_TRUE(r.insertCarRandomly(c));
    manager->activateVisibleCars();
    for (const auto &b : manager->bodies)
      if (b->car.get() == c)
        return *b;
    ADD_FAILURE() << "no body took the car";
    return *manager->bodies[0];
  }
  std::vector<std::unique_ptr<FakeCar>> cars3d; // outlive the manager: its bodies hand them back
};
