// The game's physical world: the per-level owner of what moves physically (cars, the level's loose
// objects, the scripted objects that act and draw with them), the PhysX scene with the level's static
// collision and land heightfield, and the level's static ray tracers. One world at a time, behind
// game_phys_world; creating one deletes the previous. It joins the game scene's physical-world slot and
// the debug-render group "phys".
#pragma once
#include "carShadows.h"

#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>
#include <scene/mvu_sceneRayTracers.h>
#include <vector>

class DataBlock;
class IGenLoad;
class IPhysCar;
class PhysWorld;
class GamePhysObject;
class PhysRenderInstance;
struct CapsuleQuery;
struct CarInstanceBatch;

// An object that registers itself with the world to be acted and drawn with it (scripted effects,
// spawned effects); the world never deletes it.
class GameScriptedObject
{
public:
  virtual void act(float dt) = 0;
  virtual void beforeRender(float dt) = 0;
  virtual void render() = 0;
  virtual void renderTrans() = 0;

protected:
  ~GameScriptedObject() = default;
};

class GamePhysWorld
{
public:
  GamePhysWorld();
  ~GamePhysWorld();
  GamePhysWorld(const GamePhysWorld &) = delete;
  GamePhysWorld &operator=(const GamePhysWorld &) = delete;

  // The physical objects of a level data block's sub-blocks (resources of class PhysObj).
  void load(const DataBlock &blk);
  // The level sections 00 'F' 'R' 'T' (a ray tracer, id -1) and "NXRT" (static meshes); false for others.
  bool loadLevelTag(int tag, IGenLoad &stream);

  // Timers of every car, one physics step, every car's update; scripted objects last to first; the
  // cars removed since the last act destroyed at the end.
  void act(float dt);
  // dt: real seconds since the previous drawn frame.
  void beforeRender(float dt);
  // Loose objects, then the cars (by the traffic render mode: far cars without a body deformer one by
  // one, hidden, or instanced), then the scripted objects.
  void render();
  void renderTrans();
  void renderDebug();
  // The car-shadow decals of the cars within 50 m of the camera that were visible, the local car
  // (which casts an object shadow) left out, on the level's ray-tracer geometry.
  void renderCarShadows(IPhysCar *localCar);

  // Pushes the loose objects within the radius away from the centre, by force x (1 - distance /
  // radius); one at the centre has no way to go and stays.
  void pushObjects(const Point3 &centre, float force, float radius);

  void addCar(IPhysCar *car);
  // False when the car is not in the world.
  bool removeObject(IPhysCar *car);

  // The first car other than excluded whose capsule the query's overlaps, with the touching points
  // on the query's surface and on the car's; false (outputs untouched) when none does.
  bool testCapsule(const CapsuleQuery &q, Point3 &on_query, Point3 &on_car, IPhysCar *excluded);

  void addScriptedObject(GameScriptedObject *o);
  void removeScriptedObject(GameScriptedObject *o);

  void setDebugRender(bool on) { debugRender = on; }

  // The instance records of the model's meshes (its current level of detail) joined to the batches of
  // their meshes, lit by the model's lighting and tinted; false for no model or no scene.
  static bool addInstances(PhysRenderInstance *model, std::vector<CarInstanceBatch> &batches, float r, float g, float b,
    float a);

  // Null until the level data or an "NXRT" section needs it.
  PhysWorld *getPhysWorld() const { return physWorld; }
  // Creates the PhysX scene when there is none yet.
  PhysWorld &ensurePhysWorld();

  Tab<IPhysCar *> cars;
  Tab<GamePhysObject *> objects;
  Tab<GameScriptedObject *> scriptedObjects;
  Tab<IPhysCar *> removed;
  bool paused = false;
  SceneRayTracers rayTracers;
  bool debugRender = false;
  Tab<CarShadowRecord> carShadows; // the last frame's, reused

private:
  void renderCars();

  PhysWorld *physWorld = nullptr;
  struct Hooks;
  Hooks *hooks; // the game-scene part and the debug-render object
};

// The traffic render mode counter of the console command "traffic"; the world takes it modulo 3 on every
// opaque pass: 0 every car drawn by itself, 1 far cars hidden, 2 far cars instanced (0 again without
// hardware instancing).
extern int game_traffic_render_mode;

// The gearbox's clock while a world exists: milliseconds of unpaused act time.
int game_act_clock_ms();

// Null when no level is loaded.
extern GamePhysWorld *game_phys_world;
