// The level load and unload and the level environment's side of the dump reader.
#include "levelLoad.h"

#include "gamePhysWorld.h"
#include "gameScene.h"
#include "gameSettings.h"
#include "levelEnvironment.h"
#include "levelGrass.h"
#include "levelLights.h"
#include "objectShadowsPart.h"
#include "physRenderInstance.h"
#include "shLighting.h"

#include <3d/mvu_drv3d.h>
#include <debug/mvu_fatal.h>
#include <heightMapLand/mvu_heightmapLand.h>
#include <heightMapLand/mvu_hmlRender.h>
#include <osApiWrappers/mvu_files.h>
#include <phys/mvu_physNovodeX.h>
#include <scene/mvu_levelFx.h>
#include <scene/mvu_streamingScene.h>
#include <shaders/mvu_rElemCache.h>
#include <shaders/mvu_renderScene.h>
#include <shaders/mvu_shaderMesh.h>
#include <shaders/mvu_shaders.h>
#include <math.h>
#include <stdio.h>

// Builds a level into the game scene and takes it apart again. load_level creates the physical
// world, points the scene at the environment's lists and then takes one of two routes: a single
// .bin read through LevelDataClient, or a folder whose master.bin is read through LevelEnvironment
// and may bring a streaming scene. Both routes meet again for the land and the last hooks. The
// environment object outlives the level, so unload_level empties it and does not delete it.
BinaryDump *level_dump = nullptr;
LevelLoadHooks level_load_hooks;

namespace
{
char level_name[512];

template <class F, class... A>
void call(F *hook, A &&...args)
{
  if (hook)
    hook(args...);
}

void progress() { call(level_load_hooks.loadingProgress); }

[[noreturn]] void load_fatal(const char *format, const char *arg)
{
  set_fatal_location("scene/easyLoad", 200);
  fatal_error(format, arg);
}

// The environment scene in the background pass.
class SkyPart final : public GameScenePart
{
public:
  void render() override { level_environment().renderSky(); }
} sky_part;

class GrassPart final : public GameScenePart
{
public:
  // Grass moves by the real seconds; the second time argument is ignored.
  void beforeRender(float real_sec, float) override { update_grass(real_sec); }
  void render() override { render_grass(); }
} grass_part;

// The renderer goes first because the land created it. Both pointers end up null, so a level
// without land passes through here with nothing to do.
void release_land()
{
  GameScene &scene = game_scene();
  delete scene.landRenderer;
  scene.landRenderer = nullptr;
  delete scene.land;
  scene.land = nullptr;
}

// A second pass over the .bin, made after its dump is loaded: heightmapPos is the stream position
// noted at the "hmap" section, and the renderer's first three arguments are the integers of
// "hset".
void load_land(const char *bin_path)
{
  GameScene &scene = game_scene();
  progress();
  scene.land = new HeightmapLand;
  if (!scene.land->loadFile(bin_path, level_load_params.heightmapPos))
    load_fatal("%s", "Can't load heightmap land");
  const int *p = level_load_params.landParams;
  scene.landRenderer = scene.land->createRenderer(p[0], p[1], p[2], 1000, 1000, false);
  if (!game_phys_world->ensurePhysWorld().createHeightfield(*scene.land, 3, -1))
    load_fatal("%s", "cannot load heightmap collision");
  progress();
}

// The fixed settings of a level that brings none of its own.
void apply_default_level_settings()
{
  GameScene &scene = game_scene();
  const E3DCOLOR grey(100, 100, 100, 255);
  // Colour 2 and the angle are the scene's own values handed back, so only the rest of the fog
  // changes.
  scene.setLevelFog(false, false, grey, scene.baseFogColor[1], 0.01f, 0.01f, scene.fogAngle);
  scene.zNear = 0.1f;
  scene.zFar = 1000.f;
}

void load_master_level(const char *name)
{
  char folder[600], master[700];
  snprintf(folder, sizeof(folder), "levels/%s", name);
  snprintf(master, sizeof(master), "%s/master.bin", folder);
  if (!file_exists(master))
    load_fatal("can't load scene %s", name);
  apply_default_level_settings();
  LevelEnvironment &env = level_environment();
  env.releaseStreamed();
  // The sections come back through env.handleSection during this call, with -1 as the dump id.
  // "STRM" fills streamingDesc there, so the test below has to come after the load.
  env.environmentDump = load_binary_dump(master, env, -1, nullptr);
  if (env.streamingDesc && env.environmentDump)
    if (const TexPackFactoryOwner *pack = BinaryDump::getTexturePack(env.environmentDump))
    {
      env.streamingScene = new StreamingScene(*env.streamingLoader, pack, *env.streamingDesc, folder);
      // A second pointer to the same object: the environment owns it, and releaseStreamed clears
      // both.
      game_scene().streamingScene = env.streamingScene;
    }
  delete env.streamingDesc;
  env.streamingDesc = nullptr;
}

void load_bin_level(const char *bin_path, BinaryDump *&dump)
{
  // Lives only as long as this function. Its levelData is filled by the "REpr" section while the
  // dump is read, so each consumer below must come after the load and gets the block only for the
  // length of its call.
  LevelDataClient client;
  dump = load_binary_dump(bin_path, client, -1, nullptr);
  if (!dump)
    load_fatal("can't load binary level dump: %s", bin_path);
  progress();
  progress();
  call(level_load_hooks.setFxRayTracer);
  progress();
  level_fx_load(client.levelData);
  call(level_load_hooks.loadAnimObjects, client.levelData);
  progress();
  if (game_phys_world)
    game_phys_world->load(client.levelData);
  load_level_lights(client.levelData);
  progress();
  progress();
  // Settings are pushed into the layers that exist at this moment, so this has to follow the
  // reading of the "grsL" sections.
  apply_grass_settings();
}
} // namespace

const char *get_level_name() { return level_name; }
void set_level_name(const char *name) { snprintf(level_name, sizeof(level_name), "%s", name ? name : ""); }

SceneRayTracers *get_level_ray_tracers()
{
  return game_phys_world ? &game_phys_world->rayTracers : &level_environment().rayTracers;
}

// Built at the first call and reused for later levels. The environment is set as the client of its
// own streaming loader, which is how streamed dumps reach its handlers.
LevelEnvironment &level_environment()
{
  static LevelEnvironment *env = [] {
    LevelEnvironment *e = new LevelEnvironment;
    e->streamingLoader = StreamingSceneLoader::create();
    e->streamingLoader->setClient(e);
    return e;
  }();
  return *env;
}

// Takes over the scene in either case: it is deleted at once for a streamed dump, or replaces the
// previous sky for the level's own.
void LevelEnvironment::addEnviScene(int dump_id, RenderScene *scene)
{
  if (dump_id != -1)
  {
    delete scene; // only the level's own dump brings the sky
    return;
  }
  delete_static_scene(environmentScene);
  environmentScene = scene;
}

void LevelEnvironment::unloadDump(int dump_id)
{
  // Searches again after each removal until the id is gone. The removal stays outside the inner
  // loop because it may change the list that loop is walking.
  for (bool found = true; found;)
  {
    found = false;
    for (int id : scenes.dumpIds)
      found = found || id == dump_id;
    if (found)
      scenes.removeById(dump_id);
  }
  for (int i = rayTracers.entryCount() - 1; i >= 0; i--)
    if (rayTracers.getEntry(i).tracer && rayTracers.getId(i) == dump_id)
      rayTracers.removeById(dump_id);
}

float LevelEnvironment::getDumpDistance(int dump_id) { return streamingScene ? streamingScene->getDistance(dump_id) : 0.f; }

bool LevelEnvironment::isNoZClip(const char *name) { return streamingScene && streamingScene->isNoZClip(name); }

void LevelEnvironment::unloadAll()
{
  scenes.clear();
  rayTracers.clear();
  release_sh_volume();
}

// Runs at the unload and also before a master level is read, so each pointer is nulled after its
// release and a second run finds nothing left. The dump is unloaded after the scenes and ray
// tracers.
void LevelEnvironment::releaseStreamed()
{
  if (streamingLoader)
    streamingLoader->unloadAll();
  delete streamingScene;
  streamingScene = nullptr;
  game_scene().streamingScene = nullptr;
  unloadAll();
  delete_static_scene(environmentScene);
  environmentScene = nullptr;
  unload_binary_dump(environmentDump, false);
  environmentDump = nullptr;
  delete streamingDesc;
  streamingDesc = nullptr;
}

void LevelEnvironment::renderSky()
{
  if (!environmentScene)
    return;
  Driver3d::set_fog_mode(0);
  Driver3d::set_clip_plane_enable(0);
  TMatrix view;
  Driver3d::gettm43(Driver3d::TM_VIEW, view);
  TMatrix sky = TMatrix::IDENT;
  // Turns the sky about the vertical axis. For a quarter turn c is 0 and s is 1, so the X axis
  // becomes (0, 0, 1) and the Z axis (-1, 0, 0).
  if (skyAngle != 0)
  {
    const float c = cosf(skyAngle), s = sinf(skyAngle);
    sky.col[0] = Point3(c, 0, s);
    sky.col[2] = Point3(-s, 0, c);
  }
  TMatrix rot = view;
  // Without the translation the sky stays centred on the camera and never comes nearer as it
  // moves.
  rot.col[3] = Point3(0, 0, 0);
  Driver3d::settm43(Driver3d::TM_VIEW, rot * sky);
  shadermesh_reset_state();
  environmentScene->renderOpaque();
  environmentScene->renderTrans();
  shadermesh_end_render();
  // What is drawn after the sky needs the real view and the scene's fog mode again.
  Driver3d::settm43(Driver3d::TM_VIEW, view);
  Driver3d::set_fog_mode(current_fog_mode);
}

void load_level(const char *name, BinaryDump *&dump)
{
  dump = nullptr;
  call(level_load_hooks.deleteTraffic);
  install_phys_render_instances();
  new GamePhysWorld;
  LevelEnvironment &env = level_environment();
  // "ENVP" may come without a sky angle, and the previous level's angle would then stay.
  env.skyAngle = 0;
  // Must precede the load, whose sections write into these parameters; otherwise a level without
  // land would inherit the last one's position.
  level_load_params = LevelLoadParams();
  progress();
  GameScene &scene = game_scene();
  scene.sceneList = &env.scenes;
  scene.streamingLoader = env.streamingLoader;
  scene.setPart(PART_SKY, &sky_part);
  scene.setPart(PART_GRASS, &grass_part);
  join_object_shadows();
  char bin_path[600];
  snprintf(bin_path, sizeof(bin_path), "levels/%s.bin", name);
  if (file_exists(bin_path))
    load_bin_level(bin_path, dump);
  else
    load_master_level(name);
  if (level_load_params.heightmapPos != -1)
    load_land(bin_path);
  call(level_load_hooks.initEnvTextures);
  progress();
  progress();
  game_scene().maxVisRange = 600.f;
  RElemCache::sortTransparent = false;
  call(level_load_hooks.afterLevelLoad);
}

void unload_level()
{
  call(level_load_hooks.releaseLevelObjects);
  unload_level_lights();
  level_fx_clear();
  release_grass();
  call(level_load_hooks.deleteTraffic);
  release_land();
  level_load_params.heightmapPos = -1;
  LevelEnvironment &env = level_environment();
  // Runs the pending streaming jobs to their end before releaseStreamed deletes the scene they
  // belong to. Both objects have to be updated here because no frame runs during the unload.
  while (env.streamingLoader && env.streamingLoader->isLoading())
  {
    if (env.streamingScene)
      env.streamingScene->update(current_camera_tm.col[3]);
    env.streamingLoader->update();
  }
  env.releaseStreamed();
  unload_binary_dump(level_dump, false);
  level_dump = nullptr;
  delete game_phys_world;
  GameScene &scene = game_scene();
  scene.sceneList = nullptr;
  // The parts are static objects of this file, so they are only unhooked and not deleted.
  scene.setPart(PART_SKY, nullptr);
  scene.setPart(PART_GRASS, nullptr);
  leave_object_shadows();
  call(level_load_hooks.afterLevelUnload);
}
