// Traffic cars: the car types of config/traffic.blk, the virtual car that drives the rails (following,
// braking, rail changes, crashes) and the pooled body a car drives while in view, whose physical
// car's attachments show the car's lamps, horn and alarm.
#pragma once
#include <math/mvu_math3d.h>
#include <sqplus/mvu_sqplus.h>
#include <vehiclePhys/mvu_carInterfaces.h>
#include <memory>
#include <string>
#include <vector>

class DataBlock;
class TrafficRail;
struct TrafficBody;

struct TrafficCarType
{
  explicit TrafficCarType(const DataBlock &blk);

  std::string name, resource, trailer;
  TrafficCarType *trailerType = nullptr; // resolved on first use
  float mass, prevalence, maxSpeed, brake, accelerate, brakeBodyAngle, rollBodyAngle, fragility, verticalOffset;
  bool police, specific;
  int maxCount;
  std::vector<Color4> colors;
  // Measured from the last body created of the type.
  float length = 4, width = 2, height = 2;
  Point3 centre = Point3(0, 0.12f, 0);
};

// What a traffic car's lamps and horn show.
struct TrafficSignals
{
  bool head = false, horn = false, left = false, right = false, alarm = false, stop = false;
};

class TrafficCar
{
public:
  TrafficCar(TrafficCarType *type, TrafficCar *leader);
  ~TrafficCar();
  TrafficCar(const TrafficCar &) = delete;
  TrafficCar &operator=(const TrafficCar &) = delete;

  void act(float dt);
  void computeAcceleration(float dt);
  bool tryChangeRail();
  const TMatrix &computeMatrix();
  // The car's physical body (and its trailers) placed where the car is; a crashed car's body is where
  // the physics has it.
  void syncBody(TrafficBody &body, float dt);
  void placeOnRail(TrafficRail *rail, float position);
  void setType(TrafficCarType *type);
  void crash();
  bool rayTest(const Point3 &start, const Point3 &dir, float &dist);
  // The same against the car's box placed at m; the car's frame of its body's matrix.
  bool rayTestAt(const TMatrix &m, const Point3 &start, const Point3 &dir, float &dist) const;
  TMatrix frameOfBody(const TMatrix &body) const;
  // Whether the car, going on as it goes, would touch the player car's capsule; sets contact.
  bool checkPlayerContact(const Point3 &capsuleStart, const Point3 &capsuleEnd, float radius);

  // The headlights, horn, turn lights and alarm as the car's state asks for them, and the brake lamps.
  TrafficSignals timedSignals() const;
  bool braking() const { return accelerationSum < 0 && speed > 1; }

  bool onOneRail() const { return frontRail == rearRail; }
  float rearPosition() const;
  Point3 centrePoint() const;
  // The lighting of the rail under the car's centre point (27 floats, a shared buffer).
  const float *centreLighting() const;
  float typeLength() const { return type->length; }

  bool clearing = false;
  TrafficRail *frontRail = nullptr, *rearRail = nullptr;
  TrafficRail *changeTarget = nullptr;
  bool crashed = false, contact = false, parked = false;
  float position = 0, speed = 0, acceleration = 0;
  float changeProgress = 0, changeCooldown = 0;
  float totalLength = 0;
  float lateralOffset = 0;
  float brakeTimer = 0, honkTimer = 0;
  TrafficCarType *type;
  TrafficCar *leader;
  std::unique_ptr<TrafficCar> trailer;
  TMatrix matrix = TMatrix::IDENT;
  Point3 flatForward = Point3(0, 0, 1);
  bool matrixValid = false;
  int colorIndex = -1;
  float accelerationHistory[10] = {};
  float accelerationSum = 0;
  int historyAt = 0;
  // Set when the manager is asked to remove the car while it walks its cars; it goes after the walk.
  bool removalPending = false;

private:
  Point3 pointAt(float distance) const;
  // The rail and the distance on it of a distance from the car's front rail's start.
  std::pair<const TrafficRail *, float> railAt(float distance) const;
  void computeTotalLength();
  void drawColor();
  void followLeader();
};

// The physical cars of the pool: made in the game's physical world by the game (null in a world
// without physics: the body is then the pool's record alone), and handed back to it.
extern IPhysCar *(*traffic_make_phys_car)(const char *resource, const TMatrix &tm);
extern void (*traffic_drop_phys_car)(IPhysCar *car);

class ShLightProvider;

// A pooled body: its physical car, parked disabled under the world while free, a physics ghost placed
// by its car while far from every player car, asleep but colliding near one, and under full physics
// once crashed or locked. The physics' contact reports wait in the body until the manager's act.
// The body holds the script instance of its physical car's player: the game mode may hand over one
// that it keeps nowhere else. The player drops the car and that reference when the body goes.
// It is its physical car's light probe: lit from the rail under its car (trafficBodyLighting.cpp).
struct TrafficBody final : public ICarCollisionCallback, public ICarLightProbe
{
  explicit TrafficBody(TrafficCarType *type);
  ~TrafficBody();
  TrafficBody(const TrafficBody &) = delete;
  TrafficBody &operator=(const TrafficBody &) = delete;

  void parkBody(int slot);
  // Out of the traffic: the car is deleted, the body stays where it is under full physics.
  void releaseCar();
  // A contact of this body's car with impulse; other/self positions give the direction of the hit.
  void onContact(const Point3 &otherPos, const Point3 &selfPos, float impulse, bool otherIsOwnCar);
  void onCarCollision(IPhysCar *car, IPhysCar *other, float magnitude) override;
  // The contacts the physics reported since the last call, in order.
  void deliverContacts();
  void setPhysState(int32_t state);
  // The matrix and forward speed to the physical car (and tm).
  void place(const TMatrix &m, float speed);
  // The car's signals on the attachments: the timed ones on the calls where the light timer is 0
  // (it restarts once past 0.1 s), the brake lamps every call.
  void showSignals(const TrafficCar &car, float dt);
  // Sets the attachments to s; those already showing what s asks are left alone unless forced.
  void applySignals(const TrafficSignals &s, bool force = false);
  bool chainHolds(const IPhysCar *car) const;

  // The light probe: each update eases the lighting 0.05 of the way to the rail's under the car (a
  // locked body's: the level's at the body); the lighting handed out adds the cloudy blend and the
  // lamps of the players' and the other traffic cars.
  void setPos(const Point3 &pos, bool immediate) override;
  const float *getLighting() override;
  void release() override {} // the body owns itself
  // The body's lighting source samples the point now (a contact, a release from the traffic).
  void sampleLightAt(const Point3 &pos);

  TrafficCarType *type;
  IPhysCar *physCar = nullptr;
  SquirrelObject playerInstance;
  std::unique_ptr<TrafficCar> car;
  bool locked = false, far = true;
  std::unique_ptr<TrafficBody> trailer;
  TrafficBody *leaderBody = nullptr; // of a trailer body
  float damage[4] = {};
  Color4 color = {1, 1, 1, 1};
  TMatrix tm = TMatrix::IDENT;
  int slot = 0;
  std::vector<std::pair<IPhysCar *, float>> contacts;
  float lightTimer = 0;
  TrafficSignals signals;
  float lighting[27] = {};
  bool lightingFresh = true; // the next update takes its target at once
  ShLightProvider *lightSource = nullptr;
  float litOutput[27] = {};
};
