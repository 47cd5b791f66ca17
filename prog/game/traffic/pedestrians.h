// The pedestrians: a graph of pedestrian points read from the level's road map, zones around the
// viewers that decide where pedestrians exist and how often they move, a pool of animated characters
// that only pedestrians near a viewer borrow, and the pedestrians who walk from point to point, keep
// apart and jump out of the way of cars. One manager per level, behind pedestrians().
#pragma once
#include <math/mvu_math3d.h>
#include <rectGrid.h>
#include <memory>
#include <string>
#include <vector>

class DataBlock;
class IAnimCharacter2;
class IGenLoad;
class Pedestrian;

// config/pedestrians.blk; module-wide, kept from one level to the next.
struct PedConfig
{
  float pedHalfWidth = 0.3f, pedHeight = 2, pedSpeed = 1.6f;
  Point2 pedSpeedDisperse = Point2(1, 1);
  float pedRotationSpeed = 1.3f;
  float pedJumpForwardTime = 0.5f, pedJumpBackwardTime = 0.5f;
  float pedJumpForwardLength = 5, pedJumpBackwardLength = 3;
  float pedJumpAngle = 0; // radians
  float pedWaitProbability = 0.1f, pedWaitTime = 5;
  float pedStateTimeDisperse = 0.2f;
  float halfFrontAngle = 0; // radians
  float frontVisibleDistance = 100, rearVisibleDistance = 20;
  float minDensity = 1, maxDensity = 1;
  int minCharactersCount = 0, maxCharactersCount = 0;
};
extern PedConfig ped_config;

inline float len_sq(const Point3 &v) { return v * v; }

// The scripts' density factor (first argument of setTrafficDensity).
void set_pedestrian_density(float d);
float pedestrian_density();

enum PedZone
{
  PED_NEAR,
  PED_VISIBLE,
  PED_PREV_NEAR,
  PED_PREV_VISIBLE,
  PED_FULL_RATE,
  PED_ZONE_COUNT
};

struct PedPoint
{
  Point3 pos;
  float radius = 0, innerSq = 0, cosLimit = 0, frontSq = 0, rearSq = 0;
  std::vector<PedPoint *> links;
  std::vector<Pedestrian *> pedestrians;
  int maxPedestrians = 0;
  bool carOnPoint = false;
  float lighting[27] = {};
  bool inZone[PED_ZONE_COUNT] = {};

  // Derived fields from pos and radius with the configuration's values and the density.
  void setup(float density);
  // How many pedestrians a point that comes near wants at the scripts' density.
  int wants(float density) const;
  bool addPedestrian(Pedestrian *p, bool spawn);
  void sendWaiting(PedPoint *to);
  int countCrossing(PedPoint *other) const;
  bool isNear() const { return inZone[PED_NEAR]; }
};

// The points by area: their squares in a RectGrid, as indices into the points.
class PedPointGrid final : public RectGrid
{
};

struct PedCharacterSlot
{
  IAnimCharacter2 *character = nullptr;
  Pedestrian *owner = nullptr;
  int kind = 0;
  int currentAnimState = -1;
  int walk = -1, wait = -1, left = -1, right = -1, jumpForward = -1, jumpBackward = -1;
  int fixed[3] = {-1, -1, -1};
};

// A car the pedestrians see: the players' cars (they look ahead of them too) and the traffic's
// crashed or locked cars.
struct PedCar
{
  Point3 pos, velocity;
  Point3 capsuleStart, capsuleEnd;
  float capsuleRadius = 0;
  float halfWidth = 0;      // half of the world box's x extent
  bool *onSidewalk = nullptr; // the car's player's flag
  bool player = false;
};

class Pedestrian
{
public:
  explicit Pedestrian(int kind, float speedFactor) : speedFactor(speedFactor), kind(kind) {}
  ~Pedestrian();
  Pedestrian(const Pedestrian &) = delete;
  Pedestrian &operator=(const Pedestrian &) = delete;

  void chooseTarget(PedPoint *given);
  bool setTarget(PedPoint *t, const Point3 &spot);
  void aim(const Point3 &v);
  // False when the pedestrian walked into a point that takes nobody: the caller deletes it.
  bool update(float dt);
  // From its point to t, which it has walked to; false as for update.
  bool handOver(PedPoint *t);
  void dodge(const Point3 &carPos, const Point3 &carVelocity);
  TMatrix characterMatrix();
  void updateCharacter(PedCharacterSlot &slot);
  // The point whose zones decide for the pedestrian: its own while inside it, else also its target.
  bool inZone(PedZone z) const;
  bool reacts() const { return state < 4 || state > 7; }

  float lighting[27] = {};
  PedPoint *currentPoint = nullptr, *targetPoint = nullptr, *previousPoint = nullptr;
  Point3 pos, dir = Point3(0, 0, 0), targetPos;
  std::unique_ptr<Point3> wallNormal;
  float turnLeft = 0, lastDistSq = 0, waitTimer = 0;
  float speedFactor;
  int kind;
  bool inside = false;
  Point3 probePos = Point3(1000000, 1000000, 1000000);
  int state = 0;
};

void ped_avoid(Pedestrian &a, Pedestrian &b);

class Pedestrians
{
public:
  // Replaces the manager there is.
  Pedestrians();
  ~Pedestrians();
  Pedestrians(const Pedestrians &) = delete;
  Pedestrians &operator=(const Pedestrians &) = delete;

  // config/pedestrians.blk and the road map's pedestrian block; the block's fatal errors, else true.
  bool loadConfig(IGenLoad &stream);
  bool loadConfig(IGenLoad &stream, const DataBlock &cfg);
  void createCharacters();
  void act(float dt);
  void beforeRender();
  void render();
  void renderTrans();
  // Fatal "invalid pedPoint(%d). total count=%d" out of range.
  PedPoint *getPoint(int i);

  void zonePass();
  void spawn();
  // A pedestrian leaves the manager: a far one or a slot's owner (which frees the slot).
  void removePedestrian(Pedestrian *p);
  bool isFar(const Pedestrian *p) const;

  std::vector<PedCharacterSlot> characterSlots;
  std::vector<std::unique_ptr<Pedestrian>> farPedestrians;
  std::vector<PedPoint> points;
  int freeSlots = 0;
  // Filled before act: the viewers' matrices (forward col[2], position col[3]) and the cars.
  std::vector<TMatrix> viewers;
  std::vector<PedCar> cars;
  std::vector<PedPoint *> zones[PED_ZONE_COUNT];

  PedPointGrid grid;

private:
  void buildGrid();
  void zoneJoin(PedPoint *p, PedZone z);
  void carReactions(bool tenth);
  void lookAhead();
  void moveSlotOwners(float dt, bool tenth);
  void giveSlots();
  std::vector<std::string> kindResources;
  unsigned actCounter = 0;
};

Pedestrians *pedestrians();

// Traces the pedestrians make: against the static level by default; tests put their own walls here.
// dist in and out; false on a miss.
extern bool (*ped_trace)(const Point3 &from, const Point3 &dir, float &dist, Point3 &normal);
// Whether a point lies on a road (the road map's findRoad by default).
extern bool (*ped_on_road)(const Point3 &p);
