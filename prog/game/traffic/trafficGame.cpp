/*
 * Connects the traffic and pedestrian managers to the rest of the game through function pointers
 * and two scene parts. install_traffic_game sets them; level loading, the scripts, the scene and
 * the lighting then call back into the functions here. No manager pointer is kept: the functions
 * that need a manager look it up on each call and skip the work when there is none, so the hooks
 * can stay set while levels come and go. Each scene part refills its manager's viewer and car
 * lists just before letting it act.
 */
#include "trafficGame.h"
#include "pedestrians.h"
#include "traffic.h"
#include "trafficRoadMap.h"
#include <carPlayer.h>
#include <dataBlock/mvu_dataBlock.h>
#include <gameMode.h>
#include <gameScripts.h>
#include <gameScene.h>
#include <gameSettings.h>
#include <levelEnvironment.h>
#include <levelLoad.h>
#include <shLighting.h>
#include <worldRenderer.h>
#include <gamePhysWorld.h>
#include <gameRes/mvu_gameResSystem.h>
#include <vehiclePhys/mvu_physCar.h>

namespace
{

// Takes the capsule and the box from one updateBounds call, so they describe the same moment as
// the position and velocity read beside them.
PedCar ped_car_of(IPhysCar &car, bool player)
{
  PedCar c;
  CarBounds b;
  car.updateBounds(&b);
  c.pos = car.getPos();
  c.velocity = car.getSpeed();
  c.capsuleStart = b.worldStart;
  c.capsuleEnd = b.worldEnd;
  c.capsuleRadius = b.radius;
  c.halfWidth = (b.worldBoxMax.x - b.worldBoxMin.x) / 2;
  c.player = player;
  return c;
}

// The game mode's players' cars, then the traffic's wrecks.
void collect_ped_cars(std::vector<PedCar> &out)
{
  out.clear();
  if (current_game_mode)
    for (BaseCarPlayer *p : current_game_mode->getPlayers())
      if (p && p->getCar())
      {
        out.push_back(ped_car_of(*p->getCar(), true));
        // A pointer to the player's own flag, not a copy, so it is good only while that player
        // exists; the list is rebuilt before each pedestrian act.
        out.back().onSidewalk = &p->onSidewalk;
      }
  // The index runs over all bodies, and a null from getCrashedBodyCar leaves that body out of the
  // list.
  if (TrafficManager *m = traffic_manager())
    for (int i = 0; i < int(m->bodies.size()); i++)
      if (IPhysCar *car = m->getCrashedBodyCar(i))
        out.push_back(ped_car_of(*car, false));
}

void collect_player_cars(std::vector<IPhysCar *> &out)
{
  out.clear();
  if (current_game_mode)
    for (BaseCarPlayer *p : current_game_mode->getPlayers())
      if (p && p->getCar())
        out.push_back(p->getCar());
}

// The pool's cars live in the game's physical world, which acts and draws them.
IPhysCar *make_phys_car(const char *resource, const TMatrix &tm)
{
  // The class is checked by name before anything is created, so a resource of another class gives
  // null, as does a missing physical world. Callers have to accept a null car.
  if (!game_phys_world || get_game_resource_class_id_by_name(resource) != PHYSCAR_GAMERES_CLASS)
    return nullptr;
  IPhysCar *car = create_phys_car(resource, tm, &game_phys_world->ensurePhysWorld(), true);
  if (car)
    game_phys_world->addCar(car);
  return car;
}

// Expects a non-null car. Physics is switched off first; the car is destroyed here only when there
// is no physical world or removeObject returns false, otherwise its disposal is left to that call.
void drop_phys_car(IPhysCar *car)
{
  car->setPhysState(CAR_PHYS_DISABLED);
  if (!game_phys_world || !game_phys_world->removeObject(car))
    car->destroy();
}

struct TrafficScenePart final : GameScenePart
{
  void act(float dt) override
  {
    TrafficManager *m = traffic_manager();
    if (!m)
      return;
    // Both lists are cleared and refilled on each step, so no car pointer from an earlier step
    // remains when the manager acts.
    collect_viewer_matrices(m->viewers);
    collect_player_cars(m->playerCars);
    m->act(dt);
  }
  void beforeRender(float, float) override
  {
    if (TrafficManager *m = traffic_manager())
      m->beforeRender();
  }
  void render() override
  {
    if (TrafficManager *m = traffic_manager())
      m->render(false);
  }
  void renderTrans() override
  {
    if (TrafficManager *m = traffic_manager())
      m->render(true);
  }
} traffic_part;

struct PedestriansScenePart final : GameScenePart
{
  void act(float dt) override
  {
    Pedestrians *p = pedestrians();
    if (!p)
      return;
    // Runs on every step as well as from create_traffic, so createCharacters has to tolerate
    // repeated calls.
    p->createCharacters(); // as loadConfig above: without the scripts' call the pool comes here
    collect_viewer_matrices(p->viewers);
    collect_ped_cars(p->cars);
    p->act(dt);
  }
  void beforeRender(float, float) override
  {
    if (Pedestrians *p = pedestrians())
      p->beforeRender();
  }
  void render() override
  {
    if (Pedestrians *p = pedestrians())
      p->render();
  }
  void renderTrans() override
  {
    if (Pedestrians *p = pedestrians())
      p->renderTrans();
  }
} pedestrians_part;

bool load_section(IGenLoad &stream, const char *levelName)
{
  // Missing settings, a missing "cityai" block and a missing key all end in the same default,
  // true.
  const DataBlock *settings = get_settings_blk();
  const DataBlock *cityai = settings ? settings->getBlockByName("cityai") : nullptr;
  return load_traffic_road_map_section(stream, levelName, cityai ? cityai->getBool("traffic", true) : true,
    cityai ? cityai->getBool("pedestrians", true) : true);
}
// The script functions of the table "scene".
void create_traffic(int policeCount)
{
  if (TrafficManager *m = traffic_manager())
  {
    // The assignment walks the manager's bodies, so it follows the load and covers whatever bodies
    // are there after it.
    m->loadConfig(policeCount);
    m->assignTrafficPlayers();
  }
  if (Pedestrians *p = pedestrians())
    p->createCharacters();
}

void set_traffic_density(float walkers, float cars)
{
  if (pedestrians())
    set_pedestrian_density(walkers);
  // Set even when there are no pedestrians; only the walkers' density depends on their manager.
  set_traffic_car_density(cars);
}

void lock_traffic_car(IPhysCar *car, bool lock)
{
  if (TrafficManager *m = traffic_manager())
    m->lockCar(car, lock);
}

void remove_traffic_around(IPhysCar *target, float radius)
{
  if (TrafficManager *m = traffic_manager(); m && target)
    m->removeCarsAround(target->getPos(), radius);
}
} // namespace

void collect_viewer_matrices(std::vector<TMatrix> &out) { out.assign(1, current_camera_tm); }

// Asks the game mode which player each body's car should have and changes the link only where the
// answer differs from the present player. Without a game mode nothing changes, and bodies without
// a physical car are skipped.
void TrafficManager::assignTrafficPlayers()
{
  if (!current_game_mode)
    return;
  for (const std::unique_ptr<TrafficBody> &b : bodies)
  {
    IPhysCar *car = b->physCar;
    if (!car)
      continue;
    BaseCarPlayer *current = BaseCarPlayer::of(car->getPlayer());
    SquirrelObject held;
    BaseCarPlayer *next = current_game_mode->createTrafficPlayer(current, b->type->police, b->type->fragility, held);
    if (next == current)
      continue;
    // The old player lets go of the car before the new one takes it, and before playerInstance is
    // overwritten, so the script reference to the old player is not dropped while it still has the
    // car.
    if (current)
      current->setCar(nullptr);
    if (next)
    {
      next->setCar(car);
      b->playerInstance = held;
      // A body that no traffic car is using at the moment keeps its player hidden.
      next->setVisible(b->car != nullptr);
    }
    else
    {
      // With no new player, both the car's back pointer and the script reference are cleared, so
      // neither still leads to the old player.
      car->setPlayer(nullptr);
      b->playerInstance = SquirrelObject();
    }
  }
}

namespace
{
void traffic_lights_into_frame(IslLightRender &lights, SceneVisibility *visibility, ShadowMaps *maps)
{
  if (TrafficManager *m = traffic_manager())
    m->collectCarLights(current_camera_pos, lights, visibility, maps);
}

// The smoothed lighting of the scene's dynamic objects takes in the traffic's lamps nearby.
void traffic_lights_at(const Point3 &pos, const ShLightProvider *, float sh[27])
{
  if (TrafficManager *m = traffic_manager())
    m->addCarLightsAt(pos, sh, nullptr);
}
} // namespace

void install_traffic_game()
{
  road_map_loader = &load_section;
  traffic_make_phys_car = &make_phys_car;
  traffic_drop_phys_car = &drop_phys_car;
  GameScriptHooks &h = game_script_hooks;
  h.createTraffic = &create_traffic;
  h.setTrafficDensity = &set_traffic_density;
  h.setTrafficLights = &set_traffic_lights_enabled;
  h.lockTrafficCar = &lock_traffic_car;
  h.removeTrafficAround = &remove_traffic_around;
  level_load_hooks.deleteTraffic = &delete_traffic_road_map;
  world_renderer_traffic_lights = &traffic_lights_into_frame;
  add_car_lights_at = &traffic_lights_at;
  // The hook returns a bare new object, so whoever calls it owns the light and must delete it.
  traffic_make_light_object = [](const std::string &name) { return new TrafficLightObject(name); };
  game_scene().setPart(PART_TRAFFIC, &traffic_part);
  game_scene().setPart(PART_PEDESTRIANS, &pedestrians_part);
}
