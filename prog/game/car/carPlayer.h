// Car players: the native part of the script classes derived from BaseCarPlayer, which tie one car to
// its controller and hand the car's impacts to the script once per act step, merged per other
// player; and CarPlayerSpace, the registry of every player, through which AI sight sees their cars.
#pragma once
#include "scriptLink.h"
#include <obstacleSpace.h>
#include <vehiclePhys/mvu_carInterfaces.h>

// What the car players need of the game that is not theirs; a null hook is "nothing there".
struct CarPlayerHooks
{
  ICarController *(*localCarController)(); // the one local human controller
  void (*playersChanged)();                // the game mode's player caches emptied
};
extern CarPlayerHooks car_player_hooks;

class BaseCarPlayer final : public ICarDriver, public ScriptLink
{
public:
  static constexpr unsigned CLASS_ID = 0xF9D2A70A;

  // The player behind a car's driver; null when the driver is no car player.
  static BaseCarPlayer *of(ICarDriver *driver)
  {
    return driver && driver->isSubOf(CLASS_ID) ? static_cast<BaseCarPlayer *>(driver) : nullptr;
  }

  bool isSubOf(unsigned classId) override;
  ICarController *getController() override { return controller; }
  void onDamage(IPhysCar *other, float amount) override;

  // The queued damage to the script's onDamage, one call per other player; the queue is emptied.
  void flushDamage();
  void setVisible(bool visible);

  IPhysCar *getCar() const { return car; }
  void setCar(IPhysCar *new_car);
  // script_controller: the controller's own script instance (ignored for the local controller).
  void setController(ICarController *new_controller, const SquirrelObject &script_controller);
  bool isLocal() const;

  bool onSidewalk = false;

  static SQInteger construct(HSQUIRRELVM v);

private:
  struct Damage
  {
    BaseCarPlayer *other;
    float amount;
  };

  friend class SqAutoWrapper; // its release hook deletes
  explicit BaseCarPlayer(HSQUIRRELVM v);
  ~BaseCarPlayer() override;

  IPhysCar *car = nullptr;
  ICarController *controller = nullptr;
  SquirrelObject controllerScript; // keeps an AI or script controller alive while it drives
  Tab<Damage> damage;
  SquirrelObject onDamageFn, resetAfterDestroyFn, setVisibleFn;
};

class CarPlayerSpace final : public ObstacleSpace
{
public:
  // Made (and registered as an obstacle space) on first use.
  static CarPlayerSpace &get();
  static bool exists();

  static void add(BaseCarPlayer *player);
  static void remove(BaseCarPlayer *player);
  static void setIgnoredPlayer(BaseCarPlayer *player);

  // The obstacle is the BaseCarPlayer; the road is not used.
  void *traceObstacle(const Point3 &from, const Point3 &direction, BaseRoad *road, float &distance) override;
  Point3 getObstacleVelocity(void *obstacle) override;
  float getObstacleMass(void *obstacle) override;
  // Between these the cars' capsules are the ones taken at the start (else at every trace).
  void beginTraces() override;
  void endTraces() override { tracing = false; }

  Tab<BaseCarPlayer *> players;
  BaseCarPlayer *ignoredPlayer = nullptr;

private:
  // A car's capsule and the sphere around it, beyond which no point is within its radius; order is
  // its player's place in the registry, in which the hits are decided.
  struct Capsule
  {
    BaseCarPlayer *player;
    int order;
    Point3 start, dir, centre;
    float radius, length, reach2;
  };
  // The capsules by the x of their centres.
  void takeCapsules();

  Tab<Capsule> capsules;
  Tab<const Capsule *> near; // a trace's capsules whose spheres the segment meets
  float maxReach = 0;
  bool tracing = false;
};

// A car that goes lets its player go (the player then has no car) and its script instances are cut off.
void release_car_player(IPhysCar *car);

// The script classes of the car players and the cars, in the "racers" module's order: the cameras,
// ICameraTarget, IPhysCar, ICarDriver, ICarMachinery, ModelDeformer, ICarController, BaseCarPlayer;
// then the car controller's and the animated camera's functions of the table "game".
void register_car_player_classes();
