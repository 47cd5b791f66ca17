// The traffic manager: the per-level ambient traffic around the viewers. It keeps a pool of bodies
// made once from config/traffic.blk and any number of virtual cars on the rails; virtual cars come
// and go with the roads' zones, borrow a free body when they come into view and give it back when
// they leave it. It is an obstacle space, so AI cars see the traffic.
#pragma once
#include "trafficCars.h"
#include "trafficRoads.h"
#include <obstacleSpace.h>

class IGenLoad;

class TrafficManager final : public ObstacleSpace
{
public:
  TrafficManager();
  ~TrafficManager() override;

  bool loadJoints(IGenLoad &stream);
  TrafficJoint *getJoint(int index) { return index < 0 ? nullptr : &joints[size_t(index)]; }
  void act(float dt);
  // Once per manager: config/traffic.blk, or the given block.
  void loadConfig(int policeCount);
  void loadConfig(const DataBlock &blk, int policeCount);
  void removeCar(TrafficCar *car);
  void removeCarsAround(const Point3 &target, float radius);
  TrafficCarType *chooseCarType(const char *name);

  void *traceObstacle(const Point3 &from, const Point3 &dir, BaseRoad *road, float &dist) override;
  Point3 getObstacleVelocity(void *car) override;
  float getObstacleMass(void *car) override;

  // The viewers' matrices of this pass (forward in col[2], position in col[3]).
  std::vector<TMatrix> viewers;
  std::vector<std::unique_ptr<TrafficCar>> virtualCars;
  std::vector<TrafficCrossRoad *> crossRoads;
  std::vector<TrafficRoad *> railRoads;
  std::vector<std::unique_ptr<TrafficCarType>> carTypes;
  std::vector<std::unique_ptr<TrafficBody>> bodies;
  std::vector<TrafficJoint> joints;
  float cosHalfFrontAngle = 1.0f, visibleBoxSize = 400, frontDistance2 = 200.f * 200.f, rearDistance2 = 600.f * 600.f;
  float carsDensity = 0.3f, creationBoxSize = 1200;
  bool firstPass = true;

  bool isVisible(const Point3 &p) const;
  void updateZones();
  void releaseHiddenBodies();
  void activateVisibleCars();

private:
  TrafficCarType *policeType = nullptr;
  bool walking = false; // removals wait for the end of the walk over the cars
  bool loaded = false;

  void createBodies(int count, int policeCount);
  bool createBody(TrafficCarType *type);
  TrafficCarType *resolveTrailer(TrafficCarType *type);
  void flushRemovals();
  void parkBodyChain(TrafficBody &body);
  int slotOf(const TrafficBody &body) const;
};

// The level's manager, or null.
TrafficManager *traffic_manager();
