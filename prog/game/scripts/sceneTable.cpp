// The table "scene": the level, effects, weather and fog, cars, traces, traffic and camera filters.
// The traffic's functions go to the game's traffic hooks; without them they do nothing, as the scripts
// expect of a level without them; so do the effects pool's while there is no pool and the physical
// objects' push while no level is loaded.
#include "cameraFilters.h"
#include "gameMode.h"
#include "gameScripts.h"
#include "gameScripts_local.h"
#include "scriptMath.h"

#include <bindSquirrel/mvu_sqBind.h>
#include <fxPool.h>
#include <gamePhysWorld.h>
#include <spawnedFx.h>
#include <debug/mvu_fatal.h>
#include <gameRes/mvu_gameResSystem.h>
#include <gameScene.h>
#include <shLighting.h>
#include <shaders/mvu_shaders.h>
#include <vehiclePhys/mvu_physCar.h>

using SqPlus::Register;

namespace
{
const char *level_name() { return game_script_hooks.levelName ? game_script_hooks.levelName() : ""; }

// The unload deletes the level's cars: the running mode ends first, so that no player, controller or
// camera keeps one, and starts again on the new level unless another mode is given.
void load(const char *level, GameMode *mode)
{
  GameMode *running = current_game_mode;
  if (running)
  {
    running->onEnd();
    GameMode::resetPlayerCaches();
  }
  load_level_for_mode(level, mode ? mode : running);
}

// startFx(name, tm): the pool's record, not owned by the script and cut off when the pool goes.
SQInteger start_fx(HSQUIRRELVM v)
{
  using SqPlus::Arg;
  if (sq_gettop(v) < 3 || !Arg<const char *>::match(v, 2) || !Arg<const TMatrix &>::match(v, 3))
    return sq_throwerror(v, "Incorrect function argument");
  FxPoolInstance *fx =
    fx_pool ? fx_pool->startFx(fx_pool->findEntry(Arg<const char *>::get(v, 2)), Arg<const TMatrix &>::get(v, 3)) : nullptr;
  if (!SqPlus::PushTracked(v, fx))
    SqPlus::sq_plus_fatal("Push(): could not create INSTANCE (check registration name)");
  return 1;
}
// stopFx(effect or null): an Effect cut off when its pool went stops nothing.
SQInteger stop_fx(HSQUIRRELVM v)
{
  const SQUserPointer tag = SqPlus::ClassType<FxPoolInstance>::tag();
  if (sq_gettop(v) < 2 || (sq_gettype(v, 2) != OT_NULL && !SqPlus::instance_has_tag(v, 2, tag)))
    return sq_throwerror(v, "Incorrect function argument");
  if (sq_gettype(v, 2) != OT_NULL)
    FxPool::stopFx(static_cast<FxPoolInstance *>(SqPlus::instance_up(v, 2, tag)));
  return 0;
}
// spawnFx(resource, tm, velocity, lifetime): the main script runs before any level, with no world to
// spawn into: a script error then.
SQInteger spawn_fx_script(HSQUIRRELVM v)
{
  using SqPlus::Arg;
  if (sq_gettop(v) < 5 || !Arg<const char *>::match(v, 2) || !Arg<const TMatrix &>::match(v, 3) ||
      !Arg<const Point3 &>::match(v, 4) || !Arg<float>::match(v, 5))
    return sq_throwerror(v, "Incorrect function argument");
  if (!game_phys_world)
    return sq_throwerror(v, "spawnFx: no level is loaded");
  spawn_fx(Arg<const char *>::get(v, 2), Arg<const TMatrix &>::get(v, 3), Arg<const Point3 &>::get(v, 4), Arg<float>::get(v, 5));
  return 0;
}
void init_rain_splashes(const char *res, float count)
{
  if (fx_pool)
    fx_pool->initRainSplashes(res, count);
}
void init_rain(const char *res, float ahead, float height, float lead)
{
  if (fx_pool)
    fx_pool->initRain(res, ahead, height, lead);
}
void init_far_rain(const char *res, float ahead, float height, float scale)
{
  if (fx_pool)
    fx_pool->initFarRain(res, ahead, height, scale);
}
void set_sun_flare(const char *res, float azimuth, float elevation)
{
  if (fx_pool)
    fx_pool->setSunFlare(res, azimuth, elevation);
}
void set_rain_rate(float rate)
{
  if (fx_pool)
    fx_pool->setRainRate(rate);
}

void set_fog_density(float add1, float add2) { game_scene().setFogDensity(add1, add2); }
void set_fog_colors(const Color4 &c1, const Color4 &c2, float x) { game_scene().setFogColors(c1, c2, x); }
Color3 get_current_fog_color() { return unpacked_color3(game_scene().fogColor[0]); }

void set_road_reflection(float scale)
{
  static int var_id = -1;
  if (var_id < 0)
  {
    var_id = get_shader_variable_id("reflection_scale");
    if (var_id < 0)
    {
      set_fatal_location("prog/game/scripts/sceneTable.cpp", __LINE__);
      fatal_error("Shader variable '%s' not found.", "reflection_scale");
    }
  }
  set_shader_global_real(var_id, scale);
}

void set_wheel_friction_mul(float k) { setGlobCarWheelFrictMul(k); }
void set_cloudy_lighting(const Point3 &pos, float factor) { setCloudyLighting(pos, factor); }
void set_fake_light_pos(bool on, const Point3 &pos) { setFakeLightPos(on, pos); }

// createCar(resource, tm): the car as an instance that is cut off when the car goes.
SQInteger create_car(HSQUIRRELVM v)
{
  using SqPlus::Arg;
  if (sq_gettop(v) < 3 || !Arg<const char *>::match(v, 2) || !Arg<const TMatrix &>::match(v, 3))
    return sq_throwerror(v, "Incorrect function argument");
  IPhysCar *car = create_script_car(Arg<const char *>::get(v, 2), Arg<const TMatrix &>::get(v, 3));
  if (!SqPlus::PushTracked(v, car))
    SqPlus::sq_plus_fatal("Push(): could not create INSTANCE (check registration name)");
  return 1;
}
void destroy_car(IPhysCar *car) { destroy_script_car(car); }

bool trace_level(const Point3 &from, const Point3 &dir, float &dist, Point3 &normal)
{
  return game_script_hooks.traceRay && game_script_hooks.traceRay(from, dir, dist, normal);
}

Point3 trace_to_ground(Point3 &pos)
{
  float dist = 1000.f;
  Point3 normal;
  if (!trace_level(pos, Point3(0, -1, 0), dist, normal))
    return Point3(0, 1, 0);
  pos.y -= dist;
  return normal;
}

bool trace_to_triangle(const Point3 &start, const Point3 &dir, const Point3 &a, const Point3 &b, const Point3 &c)
{
  return segment_hits_triangle(start, dir, a, b, c);
}

// trace(start, dir, length): the distance to the hit, null without one; a length that is no number
// traces no distance.
SQInteger trace(HSQUIRRELVM v)
{
  const Point3 &start = *SqPlus::GetInstance<Point3, true>(v, 2);
  const Point3 &dir = *SqPlus::GetInstance<Point3, true>(v, 3);
  float dist = SqPlus::Arg<float>::match(v, 4) ? SqPlus::Arg<float>::get(v, 4) : 0.f;
  Point3 normal;
  if (trace_level(start, dir, dist, normal))
    sq_pushfloat(v, dist);
  else
    sq_pushnull(v);
  return 1;
}

void create_traffic(float n)
{
  if (game_script_hooks.createTraffic)
    game_script_hooks.createTraffic(int(n));
}
void set_traffic_density(float pedestrians, float traffic)
{
  if (game_script_hooks.setTrafficDensity)
    game_script_hooks.setTrafficDensity(pedestrians, traffic);
}
void set_traffic_lights(bool on)
{
  if (game_script_hooks.setTrafficLights)
    game_script_hooks.setTrafficLights(on);
}
void lock_traffic_car(IPhysCar *car, bool lock)
{
  if (game_script_hooks.lockTrafficCar)
    game_script_hooks.lockTrafficCar(car, lock);
}
void remove_traffic_around(IPhysCar *target, float radius)
{
  if (game_script_hooks.removeTrafficAround)
    game_script_hooks.removeTrafficAround(target, radius);
}
void phys_push_objects(const Point3 &centre, float force, float radius)
{
  if (game_phys_world)
    game_phys_world->pushObjects(centre, force, radius);
}

const char *get_name() { return level_name(); }
} // namespace

IPhysCar *create_script_car(const char *resource, const TMatrix &tm)
{
  if (get_game_resource_class_id_by_name(resource) != PHYSCAR_GAMERES_CLASS)
  {
    set_fatal_location("prog/game/scripts/sceneTable.cpp", __LINE__);
    fatal_error("Resource class of '%s' is not PhysCar\n", resource);
  }
  PhysWorld *world = game_script_hooks.physWorld ? game_script_hooks.physWorld() : nullptr;
  if (!world)
    return nullptr;
  IPhysCar *car = create_phys_car(resource, tm, world, false);
  if (car && game_script_hooks.addCar)
    game_script_hooks.addCar(car);
  return car;
}

void destroy_script_car(IPhysCar *car)
{
  if (!car)
    return;
  if (game_script_hooks.releaseCarPlayer)
    game_script_hooks.releaseCarPlayer(car);
  car->setPhysState(2);
  SqPlus::forget_native_refs(car);
  if (game_script_hooks.removeCar)
    game_script_hooks.removeCar(car);
}

void register_scene_table()
{
  SquirrelObject scene = get_or_create_script_table("scene");
  Register(scene, &load, "load");
  SqPlus::RegisterVarArgs(scene, &start_fx, "startFx");
  SqPlus::RegisterVarArgs(scene, &stop_fx, "stopFx");
  SqPlus::RegisterVarArgs(scene, &spawn_fx_script, "spawnFx");
  Register(scene, &init_rain_splashes, "initRainSplashes");
  Register(scene, &init_rain, "initRain");
  Register(scene, &init_far_rain, "initFarRain");
  Register(scene, &set_sun_flare, "setSunFlare");
  Register(scene, &set_rain_rate, "setRainRate");
  Register(scene, &set_fog_density, "setFogDensity");
  Register(scene, &set_fog_colors, "setFogColors");
  Register(scene, &get_current_fog_color, "getCurrentFogColor");
  Register(scene, &set_road_reflection, "setRoadReflection");
  Register(scene, &set_wheel_friction_mul, "setGlobCarWheelFrictMul");
  Register(scene, &set_cloudy_lighting, "setCloudyLighting");
  Register(scene, &set_fake_light_pos, "setFakeLightPos");
  SqPlus::RegisterVarArgs(scene, &create_car, "createCar");
  Register(scene, &destroy_car, "destroyCar");
  Register(scene, &trace_to_ground, "traceToGround");
  Register(scene, &trace_to_triangle, "traceToTriangle");
  SqPlus::RegisterVarArgs(scene, &trace, "trace");
  Register(scene, &create_traffic, "createTraffic");
  Register(scene, &set_traffic_density, "setTrafficDensity");
  Register(scene, &set_traffic_lights, "setTrafficLights");
  Register(scene, &lock_traffic_car, "lockTrafficCar");
  Register(scene, &remove_traffic_around, "removeTrafficAround");
  Register(scene, &phys_push_objects, "physPushObjects");
  Register(scene, &filterCameraSmooth, "filterCameraSmooth");
  Register(scene, &filterCameraShakePos, "filterCameraShakePos");
  Register(scene, &filterCameraShakeDir, "filterCameraShakeDir");
  Register(scene, &filterCameraShakeFov, "filterCameraShakeFov");
  Register(scene, &clearCameraFilters, "clearCameraFilters");
  Register(scene, &get_name, "getName");
}

void register_effect_class() { SqPlus::SQClassDef<FxPoolInstance>("Effect"); }
