// The game's physical world: its lists, its step and its passes.
#include "gamePhysWorld.h"

#include "debugRender.h"
#include "gamePhysObject.h"
#include "gameScene.h"

#include <dataBlock/mvu_dataBlock.h>
#include <gameRes/mvu_gameResFactories.h>
#include <gameRes/mvu_gameResSystem.h>
#include <memory/mvu_mem.h>
#include <phys/mvu_physNovodeX.h>
#include <scene/mvu_binDump.h>
#include <shaders/mvu_shaderMesh.h>
#include <vehiclePhys/mvu_carInterfaces.h>
#include <vehiclePhys/mvu_physCar.h>

GamePhysWorld *game_phys_world = nullptr;

namespace
{
constexpr int FRT_TAG = int(make_dump_tag('\0', 'F', 'R', 'T'));
constexpr int NXRT_TAG = int(make_dump_tag('N', 'X', 'R', 'T'));

// The gearbox's clock: the worlds' stepped act time, so that shifts take game time, stop with the
// pause and follow the time scale.
double act_clock_ms = 0;
int act_clock() { return int(int64_t(act_clock_ms) & 0x7FFFFFFF); }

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
  if (DebugRenderRegistry *registry = get_debug_render_registry())
    registry->remove(&hooks->debug);
  if (game_scene().getPart(PART_PHYS_WORLD) == hooks)
    game_scene().setPart(PART_PHYS_WORLD, nullptr);
  delete hooks;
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
    if (get_game_resource_class_id_by_name(name) != PHYS_OBJ_GAMERES_CLASS)
      continue;
    GamePhysObject *o = GamePhysObject::create(name);
    if (!o)
      continue;
    o->setTm(b.getTm("matrix", TMatrix::IDENT));
    if (!b.getBool("active", false))
      o->sleep();
    objects.append(o);
  }
}

bool GamePhysWorld::loadLevelTag(int tag, IGenLoad &stream)
{
  if (tag == FRT_TAG)
    return rayTracers.addFromStream(stream, -1) != -1;
  if (tag == NXRT_TAG)
    return ensurePhysWorld().loadStaticMeshes(stream);
  return false;
}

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
  shadermesh_reset_state();
  for (IPhysCar *car : cars)
    if (car->getPhysState() != CAR_PHYS_DISABLED)
      car->render();
  for (GamePhysObject *o : objects)
    o->render();
  for (GameScriptedObject *o : scriptedObjects)
    o->render();
  shadermesh_end_render();
  if (debugRender)
    renderDebug();
}

void GamePhysWorld::renderTrans()
{
  shadermesh_reset_state();
  for (GamePhysObject *o : objects)
    o->renderTrans();
  for (GameScriptedObject *o : scriptedObjects)
    o->renderTrans();
  shadermesh_end_render();
}

void GamePhysWorld::renderDebug() {}

void GamePhysWorld::addCar(IPhysCar *car) { cars.append(car); }

int game_act_clock_ms() { return act_clock(); }

bool GamePhysWorld::removeObject(IPhysCar *car)
{
  if (!remove_first(cars, car))
    return false;
  removed.append(car);
  return true;
}

void GamePhysWorld::addScriptedObject(GameScriptedObject *o) { scriptedObjects.append(o); }
void GamePhysWorld::removeScriptedObject(GameScriptedObject *o) { remove_first(scriptedObjects, o); }
