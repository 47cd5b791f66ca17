// A small traffic world for the traffic tests: a manager with joints on a line along x every 100 m,
// one visible road owning the rails made between them, settings at their defaults and the shared
// random generator at seed 1.
#pragma once
#include <dataBlock/mvu_dataBlock.h>
#include <math/mvu_random.h>
#include <testing/mvu_testing.h>
#include <traffic.h>
#include <trafficSettings.h>
#include <gtest/gtest.h>
#include <cstring>
#include <string>

class TrafficTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    traffic_settings = TrafficSettings();
    random_seed = 1;
    manager = new TrafficManager;
    for (int i = 0; i < 8; i++)
      manager->joints.emplace_back(Point3(100.f * float(i), 0, 0));
    road.visible = true;
  }
  void TearDown() override
  {
    delete manager; // its cars leave the rails while they are there
  }

  template <class R = TrafficRail>
  R &rail(int entry, int exit, float length)
  {
    auto r = std::make_unique<R>();
    r->entry = manager->getJoint(entry);
    r->exit = manager->getJoint(exit);
    r->length = length;
    r->road = &road;
    R &out = *r;
    road.rails.push_back(r.get());
    road.ownRails.push_back(std::move(r));
    return out;
  }

  TrafficCarType &type(const char *text = "", const char *name = "car")
  {
    const std::string body = std::string(name) + "{\n" + text + "\n}";
    DataBlock b;
    b.loadTextCopy(body.data(), int(body.size()), "type");
    types.push_back(std::make_unique<TrafficCarType>(*b.getBlock(0)));
    return *types.back();
  }

  // A car of the type on the rail at a position and speed, queued in position order.
  TrafficCar &car(TrafficCarType &t, TrafficRail &r, float position, float speed)
  {
    cars.push_back(std::make_unique<TrafficCar>(&t, nullptr));
    TrafficCar &c = *cars.back();
    c.placeOnRail(&r, position);
    c.speed = speed;
    size_t k = 0;
    while (k < r.cars.size() && r.cars[k]->position < position)
      k++;
    r.cars.insert(r.cars.begin() + std::ptrdiff_t(k), &c);
    return c;
  }

  TrafficManager *manager = nullptr;
  TrafficRoad road;
  std::vector<std::unique_ptr<TrafficCarType>> types;
  std::vector<std::unique_ptr<TrafficCar>> cars; // declared last: they leave the rails first
};
