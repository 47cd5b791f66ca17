// The road kinds the traffic adds to the road map: roads with rails ("drrd") and cross roads ("crrd")
// with their light program; both fill and empty their rails as they come into the viewers' zones.
#pragma once
#include "trafficLightObject.h"
#include "trafficRails.h"
#include <roadMap.h>

// An x/z rectangle of a viewer's zone.
struct TrafficBox
{
  float minX, minZ, maxX, maxZ;
};

class TrafficRoadBase : public BaseRoad
{
public:
  TrafficRoadBase() : BaseRoad("TrafficRails") {}
  void render() override;
  virtual void *traceObstacle(const Point3 &from, const Point3 &dir, float &dist);
  virtual void updateVisibility(const std::vector<TrafficBox> &visible, const std::vector<TrafficBox> &creation, float density) = 0;
  bool overlaps(const std::vector<TrafficBox> &boxes) const;

  bool visible = false, inCreationZone = false;
  std::vector<TrafficRail *> rails; // owned by the road kind
};

class TrafficRoad final : public TrafficRoadBase
{
public:
  void updateVisibility(const std::vector<TrafficBox> &visible, const std::vector<TrafficBox> &creation, float density) override;
  bool getTrafficDirection(const Point3 &p, Point3 &direction) const override;

  std::vector<std::unique_ptr<TrafficRail>> ownRails;
};

// A traffic-light object of a cross road, placed by the level; its object is made from the game
// resource of its name by the game (none without one, in the traffic's own tests).
struct CrossRoadLight
{
  std::string name;
  TMatrix tm = TMatrix::IDENT;
  float lighting[27] = {};
  int state = 0;
  std::unique_ptr<TrafficLightObject> object;
  void setState(int s);
};
extern TrafficLightObject *(*traffic_make_light_object)(const std::string &resource);

class TrafficCrossRoad final : public TrafficRoadBase
{
public:
  void render() override;
  void updateVisibility(const std::vector<TrafficBox> &visible, const std::vector<TrafficBox> &creation, float density) override;
  // The light program, every traffic pass.
  void act(float step);
  void beforeRender();
  void renderLights(bool trans);

  int currentPhase = 0, activePhase = 0;
  float phaseTimer = 0;
  std::vector<std::unique_ptr<CrossRoadPhase>> phases;
  std::vector<CrossRoadLight> lightObjects;
};
