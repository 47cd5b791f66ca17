// The game's physical world: its lists, its step and its passes.
#include "gamePhysWorld.h"

#include "carShadows.h"
#include "debugRender.h"
#include "gamePhysInstancing.h"
#include "gamePhysObject.h"
#include "gameScene.h"

#include <3d/mvu_drv3d.h>
#include <dataBlock/mvu_dataBlock.h>
#include <gameRes/mvu_gameResFactories.h>
#include <gameRes/mvu_gameResSystem.h>
#include <memory/mvu_mem.h>
#include <phys/mvu_physNovodeX.h>
#include <scene/mvu_binDump.h>
#include <shaders/mvu_rElemCache.h>
#include <shaders/mvu_shaderMesh.h>
#include <vehiclePhys/mvu_carInterfaces.h>
#include <vehiclePhys/mvu_physCar.h>

GamePhysWorld *game_phys_world = nullptr;
int game_traffic_render_mode = 0;

namespace
{
constexpr int FRT_TAG = int(make_dump_tag('\0', 'F', 'R', 'T'));
constexpr int NXRT_TAG = int(make_dump_tag('N', 'X', 'R', 'T'));
constexpr float FAR_CAR_DISTANCE_SQ = 8.f * 8.f;
constexpr float CAR_SHADOW_RANGE_SQ = 50.f * 50.f;
// The decal fades out over 7.9 m below the car, from 0.1 m under its origin; its box reaches 5 m down.
constexpr float SHADOW_FADE_DEPTH = 7.9f, SHADOW_FADE_START = 0.1f, SHADOW_BOX_DEPTH = 5.f;

// The order matters: the values are the remainders traffic_render_mode computes from the console
// counter.
enum TrafficRenderMode
{
  TRAFFIC_ONE_BY_ONE,
  TRAFFIC_FAR_HIDDEN,
  TRAFFIC_FAR_INSTANCED,
};

// Brings the counter into 0..2 and stores it back, so the next step counts on from the mode in
// use. 4 becomes 1; -1 leaves a remainder of -1 and becomes 2.
int traffic_render_mode()
{
  int m = game_traffic_render_mode % 3;
  if (m < 0)
    m += 3;
  // Without hardware instancing mode 2 becomes 0 in the stored counter too, so the cycle is then
  // 0, 1, 0.
  if (m == TRAFFIC_FAR_INSTANCED && !(Driver3d::get_driver_desc()->caps2 & DDCAPS2_INSTANCING))
    m = TRAFFIC_ONE_BY_ONE;
  return game_traffic_render_mode = m;
}

bool drawn(IPhysCar *car) { return car->getPhysState() != CAR_PHYS_DISABLED; }

// The far car's body tinted by its colour, then its wheels in white.
void add_far_car(IPhysCar *car, std::vector<CarInstanceBatch> &batches)
{
  const Color4 c = car->getModelColor();
  GamePhysWorld::addInstances(car->getBodyModel(0), batches, c.r, c.g, c.b, c.a);
  int wheel = 0;
  // The wheels are not counted beforehand: the first index whose model is null or has no scene
  // ends the loop.
  while (GamePhysWorld::addInstances(car->getWheelModel(wheel), batches, 1, 1, 1, 1))
    wheel++;
}

// The gearbox's clock: the worlds' stepped act time, so that shifts take game time, stop with the
// pause and follow the time scale.
double act_clock_ms = 0;
// The mask keeps the value from turning negative: after 2^31 ms, about 24.8 days of act time, it
// starts again at 0.
int act_clock() { return int(int64_t(act_clock_ms) & 0x7FFFFFFF); }

// Removes at most one entry, and tells whether there was one.
template <class T>
bool remove_first(Tab<T> &list, const T &value)
{
  for (int i = 0; i < list.size(); i++)
    if (list[i] == value)
    {
      list.erase(i);
      return true;
    }
  return false;
}
} // namespace

// Passes the calls of the game scene and of the debug renderer on to the world, which therefore
// needs no base class of either.
struct GamePhysWorld::Hooks final : GameScenePart
{
  struct Debug final : DebugRenderObject
  {
    explicit Debug(GamePhysWorld &w) : DebugRenderObject("phys"), world(w) {}
    void render() override { world.renderDebug(); }
    GamePhysWorld &world;
  };
  explicit Hooks(GamePhysWorld &w) : world(w), debug(w) {}
  void act(float gdt) override { world.act(gdt); }
  void beforeRender(float real_sec, float) override { world.beforeRender(real_sec); }
  void render() override { world.render(); }
  void renderTrans() override { world.renderTrans(); }
  GamePhysWorld &world;
  Debug debug;
};

GamePhysWorld::GamePhysWorld()
{
  // The old world goes first: its destructor clears the global pointer and the gearbox clock,
  // which would undo the lines below if it ran after them.
  delete game_phys_world;
  game_phys_world = this;
  physics_init();
  set_allocator_thread_safe(true);
  set_drive_line_clock(act_clock);
  hooks = new Hooks(*this);
  game_scene().setPart(PART_PHYS_WORLD, hooks);
  if (DebugRenderRegistry *registry = get_debug_render_registry())
    registry->add(&hooks->debug);
}

GamePhysWorld::~GamePhysWorld()
{
  // The registry and the game scene hold pointers into hooks, so both must let go before it is
  // deleted.
  if (DebugRenderRegistry *registry = get_debug_render_registry())
    registry->remove(&hooks->debug);
  // The slot is emptied only if it still holds this world's part, so another part set meanwhile
  // stays.
  if (game_scene().getPart(PART_PHYS_WORLD) == hooks)
    game_scene().setPart(PART_PHYS_WORLD, nullptr);
  delete hooks;
  // Cars and loose objects have bodies in the PhysX scene, so they are destroyed while it still
  // exists. Scripted objects are not owned and are left alone.
  for (IPhysCar *car : cars)
    car->destroy();
  for (IPhysCar *car : removed)
    car->destroy();
  for (GamePhysObject *o : objects)
    o->destroy();
  cars.clear();
  removed.clear();
  objects.clear();
  delete physWorld;
  if (game_phys_world == this)
  {
    game_phys_world = nullptr;
    set_drive_line_clock(nullptr);
  }
}

PhysWorld &GamePhysWorld::ensurePhysWorld()
{
  if (!physWorld)
  {
    // Bodies and static meshes take their materials' PhysX ids when made, so the ids come first.
    physWorld = new PhysWorld(0.9f, 0.7f, 0.f, 0.f);
    physWorld->createPhysMatMaterials();
  }
  return *physWorld;
}

void GamePhysWorld::load(const DataBlock &blk)
{
  ensurePhysWorld();
  for (int i = 0; i < blk.blockCount(); i++)
  {
    const DataBlock &b = *blk.getBlock(i);
    const char *name = b.getStr("name", "");
    // Blocks naming other kinds of resource are skipped, as are objects that cannot be created;
    // neither stops the load.
    if (get_game_resource_class_id_by_name(name) != PHYS_OBJ_GAMERES_CLASS)
      continue;
    GamePhysObject *o = GamePhysObject::create(name);
    if (!o)
      continue;
    // Placed first and put to sleep afterwards, so that an inactive object rests at its level
    // position until something wakes it.
    o->setTm(b.getTm("matrix", TMatrix::IDENT));
    if (!b.getBool("active", false))
      o->sleep();
    objects.append(o);
  }
}

void GamePhysWorld::pushObjects(const Point3 &centre, float force, float radius)
{
  for (GamePhysObject *o : objects)
  {
    const Point3 d = o->getTm().col[3] - centre;
    // A radius of 0 reaches nothing, so the division by the radius below never meets a zero.
    if (!(d * d < radius * radius))
      continue;
    const float dist = d.length();
    const Point3 dir = dist > 0 ? d * (1.f / dist) : Point3(0, 0, 0);
    // The push fades linearly with distance: force 100 and radius 10 give 60 at a distance of 4.
    o->push(dir * (force * (1 - dist / radius)));
  }
}

// False stands both for a tag that is not handled here and for a section that failed to load.
bool GamePhysWorld::loadLevelTag(int tag, IGenLoad &stream)
{
  if (tag == FRT_TAG)
    return rayTracers.addFromStream(stream, -1) != -1;
  if (tag == NXRT_TAG)
    return ensurePhysWorld().loadStaticMeshes(stream);
  return false;
}

// The pause stops the clock, the cars and the physics, while scripted objects still act and
// removed cars are still destroyed. Timers run before the physics step and the cars' update after
// it, so the update sees the new body positions.
void GamePhysWorld::act(float dt)
{
  if (!paused)
  {
    act_clock_ms += double(dt) * 1000.0;
    for (IPhysCar *car : cars)
      car->updateTimers(dt);
    if (physWorld)
      physWorld->simulate(dt);
    for (IPhysCar *car : cars)
      car->update(dt);
  }
  // Last to first: an object may delete itself in its act.
  for (int i = scriptedObjects.size() - 1; i >= 0; i--)
    if (i < scriptedObjects.size())
      scriptedObjects[i]->act(dt);
  // Destruction waits until here, so a car taken out by a scripted object's act remains valid for
  // the rest of that act.
  for (IPhysCar *car : removed)
    car->destroy();
  removed.clear();
}

void GamePhysWorld::beforeRender(float dt)
{
  for (IPhysCar *car : cars)
    if (car->getPhysState() != CAR_PHYS_DISABLED)
      car->beforeRender();
  for (GamePhysObject *o : objects)
    o->beforeRender();
  for (GameScriptedObject *o : scriptedObjects)
    o->beforeRender(dt);
}

void GamePhysWorld::render()
{
  if (objects.size())
  {
    shadermesh_reset_state();
    for (GamePhysObject *o : objects)
      o->render();
    shadermesh_end_render();
  }
  renderCars();
  shadermesh_reset_state();
  for (GameScriptedObject *o : scriptedObjects)
    o->render();
  shadermesh_end_render();
  if (debugRender)
    renderDebug();
}

void GamePhysWorld::renderCars()
{
  shadermesh_reset_state();
  // A local copy: falling back for want of the shader leaves the console counter as it is.
  int mode = traffic_render_mode();
  // Without the instancing shader far cars draw one by one.
  if (mode == TRAFFIC_FAR_INSTANCED && !car_instancing_ready())
    mode = TRAFFIC_ONE_BY_ONE;
  std::vector<CarInstanceBatch> batches;
  for (IPhysCar *car : cars)
  {
    if (!drawn(car))
      continue;
    const Point3 d = car->getPos() - current_camera_pos;
    // Distances are compared squared, which saves the root: a car 10 m away gives 100, above 64,
    // and is far. A car with a deformer is drawn by itself at any distance.
    const bool far = mode != TRAFFIC_ONE_BY_ONE && !car->getDeformer() && d * d >= FAR_CAR_DISTANCE_SQ;
    if (!far)
      car->render();
    else if (mode == TRAFFIC_FAR_INSTANCED && car->isVisible())
      add_far_car(car, batches);
  }
  // The loop only gathered records; the instanced cars are drawn here, after those drawn one by
  // one.
  if (mode == TRAFFIC_FAR_INSTANCED)
    draw_car_instance_batches(batches);
  // Drawing cars can leave another world matrix behind, so the identity is set for what follows.
  RElemCache::setWorldTm(TMatrix::IDENT);
  shadermesh_end_render();
}

void GamePhysWorld::renderTrans()
{
  if (objects.size())
  {
    shadermesh_reset_state();
    for (GamePhysObject *o : objects)
      o->renderTrans();
    shadermesh_end_render();
  }
  // The cars' transparent parts: their glass and their attachments' effects (the exhaust's smoke).
  shadermesh_reset_state();
  for (IPhysCar *c : cars)
    c->renderTrans();
  shadermesh_end_render();
  shadermesh_reset_state();
  for (GameScriptedObject *o : scriptedObjects)
    o->renderTrans();
  shadermesh_end_render();
}

// Rebuilds the list on each call, then draws it on every ray tracer's geometry.
void GamePhysWorld::renderCarShadows(IPhysCar *localCar)
{
  carShadows.clear();
  for (IPhysCar *car : cars)
  {
    const TMatrix tm = car->getTm();
    const Point3 d = tm.col[3] - current_camera_pos;
    ICarRenderObject *caster = car->getShadowCaster();
    // The caster is tested for null before it is asked about visibility, so the order of these
    // conditions matters.
    if (d * d > CAR_SHADOW_RANGE_SQ || !caster || !caster->isVisible() || car == localCar)
      continue;
    CarShadowRecord r;
    r.gradient = TMatrix::ZERO;
    // The fade depends on height alone: x = (car y - 0.1 - y) / 7.9. For a car at height 10 it is
    // 0 at 9.9 and 1 at 2.
    r.gradient.col[1].x = -1.f / SHADOW_FADE_DEPTH;
    r.gradient.col[3].x = (tm.col[3].y - SHADOW_FADE_START) / SHADOW_FADE_DEPTH;
    r.box = car->getBoundBox();
    // Takes in a point 5 m below the car's origin, so that ground under a car in the air is still
    // reached.
    r.box += Point3{tm.col[3].x, tm.col[3].y - SHADOW_BOX_DEPTH, tm.col[3].z};
    CarShadows::calcProjectionTm(tm, car->getBoxSize(), r.projection);
    carShadows.append(r);
  }
  for (int i = 0; i < rayTracers.entryCount(); i++)
    CarShadows::renderObjectShadow(rayTracers.getEntry(i).tracer, carShadows);
}

void GamePhysWorld::renderDebug() {}

// The world owns the car from here on and destroys it. It must be added once only, because the
// list is not checked for duplicates and each entry is destroyed.
void GamePhysWorld::addCar(IPhysCar *car) { cars.append(car); }

int game_act_clock_ms() { return act_clock(); }

// Moves the car to the list that act empties. A second call for the same car finds nothing and
// returns false, so it is not queued twice.
bool GamePhysWorld::removeObject(IPhysCar *car)
{
  if (!remove_first(cars, car))
    return false;
  removed.append(car);
  return true;
}

void GamePhysWorld::addScriptedObject(GameScriptedObject *o) { scriptedObjects.append(o); }
// An object that is not in the list is ignored. The world does not delete these, so they must
// leave the list before they die.
void GamePhysWorld::removeScriptedObject(GameScriptedObject *o) { remove_first(scriptedObjects, o); }
