// The traffic manager: the per-level ambient traffic around the viewers. It keeps a pool of bodies
// made once from config/traffic.blk and any number of virtual cars on the rails; virtual cars come
// and go with the roads' zones, borrow a free body when they come into view and give it back when
// they leave it. It is an obstacle space, so AI cars see the traffic.
#pragma once
#include "trafficCars.h"
#include "trafficRoads.h"
#include <obstacleSpace.h>

class IGenLoad;
class IslLightRender;
class SceneVisibility;
class ShadowMaps;

struct TrafficSphere
{
  Point3 c;
  float r;
};

class TrafficManager final : public ObstacleSpace
{
public:
  TrafficManager();
  ~TrafficManager() override;

  bool loadJoints(IGenLoad &stream);
  TrafficJoint *getJoint(int index) { return index < 0 ? nullptr : &joints[size_t(index)]; }
  void act(float dt);
  // The cross roads' traffic lights: before the frame, and in the opaque or the transparent pass.
  void beforeRender();
  void render(bool trans);
  // Once per manager: config/traffic.blk, or the given block.
  void loadConfig(int policeCount);
  void loadConfig(const DataBlock &blk, int policeCount);
  void removeCar(TrafficCar *car);
  void removeCarsAround(const Point3 &target, float radius);
  TrafficCarType *chooseCarType(const char *name);

  // The body's physical car when the body is locked or its car crashed, else null.
  IPhysCar *getCrashedBodyCar(int i) const;
  // Every body's physical car goes to the player the game mode's createTrafficPlayer gives for it.
  void assignTrafficPlayers();
  // lock: the body leaves the traffic under full physics; unlock: back into the pool.
  void lockCar(IPhysCar *physCar, bool lock);

  // The lamps of the nearest trafficLightsCount bodies within lightsRange of viewPos into the frame's
  // lights, faded out towards the range.
  void collectCarLights(const Point3 &viewPos, IslLightRender &lights, SceneVisibility *visibility, ShadowMaps *maps);
  // The lamps of every body but excluded's (a body's physical car) as lighting at point.
  void addCarLightsAt(const Point3 &point, float sh[27], const IPhysCar *excluded);

  void *traceObstacle(const Point3 &from, const Point3 &dir, BaseRoad *road, float &dist) override;
  Point3 getObstacleVelocity(void *car) override;
  float getObstacleMass(void *car) override;

  // The viewers' matrices of this pass (forward in col[2], position in col[3]).
  std::vector<TMatrix> viewers;
  // The players' cars of this act step: near them bodies collide.
  std::vector<IPhysCar *> playerCars;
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
  void updatePhysicsLod();
  void detectPlayerContacts();

private:
  // The bounding spheres of the players' cars and of the locked or crashed bodies.
  std::vector<TrafficSphere> obstacleSpheres() const;
  TrafficCarType *policeType = nullptr;
  bool walking = false; // removals wait for the end of the walk over the cars
  bool loaded = false;

  // The population work of every 10th act step.
  void trafficPass(float step);
  void createBodies(int count, int policeCount);
  bool createBody(TrafficCarType *type);
  TrafficCarType *resolveTrailer(TrafficCarType *type);
  void flushRemovals();
  void parkBodyChain(TrafficBody &body);
  int slotOf(const TrafficBody &body) const;
};

// The level's manager, or null.
TrafficManager *traffic_manager();
// The scripts' switches: headlights of every traffic car, and the density factor of the rails.
void set_traffic_lights_enabled(bool on);
void set_traffic_car_density(float f);
