// Traffic rails: one-way driving lines between traffic joints with the ordered queue of the cars on
// them, answering a driving car's questions (point, up, lighting, car ahead, next rail, room to enter
// or change onto). Parking rails admit one arriving car at a time, side parking rails none; a cross
// road's phase is a rail that forwards to the sub-rail holding the car.
#pragma once
#include <debugRender.h>
#include <math/mvu_math3d.h>
#include <memory>
#include <string>
#include <vector>

class TrafficCar;
class TrafficRail;
class TrafficRoadBase;

struct TrafficJoint final : DebugRenderObject
{
  TrafficJoint() : DebugRenderObject("TrafficJoints") {}
  explicit TrafficJoint(const Point3 &p) : DebugRenderObject("TrafficJoints"), pos(p) {}
  void render() override;

  Point3 pos;
  TrafficRail *incoming = nullptr; // the rail or phase that ends here now
  TrafficRail *outgoing = nullptr; // the rail or phase that starts here now
};

struct TrafficRailSample
{
  Point3 pos, up;
  Point3 slope; // position change per metre up to the next sample
  float lighting[27];
};
static_assert(sizeof(TrafficRailSample) == 144);

class TrafficRail
{
public:
  virtual ~TrafficRail() = default;
  virtual Point3 getPoint(const TrafficCar *car, float distance) const;
  virtual Point3 getUp(const TrafficCar *car, float distance) const;
  virtual float getLength(const TrafficCar *) const { return length; }
  virtual float getCurvature(const TrafficCar *, float) const { return 0; }
  virtual TrafficRail *getNextRail(const TrafficCar *car) const;
  virtual TrafficCar *getCarAhead(const TrafficCar *car) const;
  // 27 coefficients in a shared buffer, valid until the next call.
  virtual const float *getLighting(const TrafficCar *car, float distance) const;
  virtual bool pushCar(TrafficCar *car, bool sorted);
  virtual void popCar(TrafficCar *car);
  virtual bool isParking() const { return false; }
  virtual void linkJoints();
  virtual void debugRender();
  virtual bool insertCarRandomly(TrafficCar *car);
  virtual void *traceObstacle(const Point3 &from, const Point3 &dir, float &dist);
  virtual void populate(float density);
  virtual TrafficRail *chooseChangeTarget(const TrafficCar *car);
  virtual bool canAcceptChange(const TrafficCar *car) const;

  // The joint gives up this rail (incoming first); fatal when it holds neither slot.
  void unlink(TrafficJoint *joint);
  virtual bool holds(const TrafficCar *car) const;

  std::vector<TrafficRailSample> samples;
  float length = 0;
  TrafficRoadBase *road = nullptr;
  TrafficJoint *entry = nullptr, *exit = nullptr;
  TrafficRail *link1 = nullptr, *link2 = nullptr;
  std::vector<TrafficCar *> cars; // index 0 nearest the entry
  std::string name;
  float sampleStep = 0;
  bool linked = false;

protected:
  // Cars this rail's population needs now: int(length * density / averageCarLength) - queued, bounded.
  int carsWanted(float density, int atLeast) const;
  void fill(float density, int atLeast, bool parked);
  void removeAllCars();

private:
  // The segment a distance falls on and the fraction along it; false without two samples to use.
  bool segmentAt(float distance, int &i, float &fraction) const;
};

class TrafficParkingRail : public TrafficRail
{
public:
  bool pushCar(TrafficCar *car, bool sorted) override;
  void popCar(TrafficCar *car) override;
  bool isParking() const override { return true; }
  void populate(float density) override;
  bool canAcceptChange(const TrafficCar *) const override { return false; }
};

class TrafficSideParkingRail final : public TrafficParkingRail
{
public:
  bool pushCar(TrafficCar *, bool) override { return false; }
  void popCar(TrafficCar *car) override { TrafficRail::popCar(car); }
  void linkJoints() override {}
  void populate(float density) override;
};

class TrafficArcRail final : public TrafficRail
{
public:
  float getCurvature(const TrafficCar *car, float distance) const override;

  float arc[17] = {}; // the last nine: C, B, A of point(t) = A t^3 + B t^2 + C t + D
  float curvatureScale = 0;
};

// One state of a cross road's light program: its sub-rails are joined to the surrounding joints
// while it is open.
class CrossRoadPhase final : public TrafficRail
{
public:
  Point3 getPoint(const TrafficCar *car, float distance) const override { return of(car).getPoint(car, distance); }
  Point3 getUp(const TrafficCar *car, float distance) const override { return of(car).getUp(car, distance); }
  float getLength(const TrafficCar *car) const override { return of(car).getLength(car); }
  float getCurvature(const TrafficCar *car, float d) const override { return of(car).getCurvature(car, d); }
  TrafficRail *getNextRail(const TrafficCar *car) const override { return of(car).getNextRail(car); }
  const float *getLighting(const TrafficCar *car, float d) const override { return of(car).getLighting(car, d); }
  TrafficCar *getCarAhead(const TrafficCar *car) const override;
  // A phase holds the cars of its sub-rails: a car leaving it is popped from the one it is on.
  bool holds(const TrafficCar *car) const override { return holder(car) != nullptr; }
  bool pushCar(TrafficCar *car, bool sorted) override;
  void popCar(TrafficCar *car) override;
  void linkJoints() override;
  void debugRender() override;
  void *traceObstacle(const Point3 &from, const Point3 &dir, float &dist) override;
  void populate(float density) override;
  TrafficRail *chooseChangeTarget(const TrafficCar *) override { return nullptr; }

  // The phase closes its entries (no new car enters) or its exits (after the last car has left).
  void leaveEntries();
  void leaveExits();
  bool holdsCars() const;
  void markClearing();

  std::vector<std::unique_ptr<TrafficRail>> subRails;
  float duration = 0;
  std::vector<int32_t> lightStates;
  std::vector<std::pair<int32_t, int32_t>> crossings; // pedestrian point pairs

private:
  TrafficRail *holder(const TrafficCar *car) const;
  TrafficRail &of(const TrafficCar *car) const;
};
