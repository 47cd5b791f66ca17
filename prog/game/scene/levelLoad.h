// Loading a level into the game scene and releasing it again: "levels/%s.bin" (every section in one
// file) or a streamed city under "levels/%s/master.bin"; the physical world, the land, the effects and
// the level objects hang on it. The first level comes from the start-up module "kestrovan_mod", later
// ones from the script's "scene" table.
#pragma once

struct BinaryDump;
class SceneRayTracers;

// dump receives the dump of "levels/%s.bin" (null for a "master.bin" level); fatal errors as the
// loader names them ("can't load binary level dump: %s", "can't load scene %s", ...). The start-up
// module and the script's load both pass level_dump.
void load_level(const char *level_name, BinaryDump *&dump);
// Releases everything of the current level, level_dump included (null afterwards).
void unload_level();
// "kestrovan_mod"'s handle of the loaded "levels/%s.bin".
extern BinaryDump *level_dump;

// The level name buffer (at most 511 characters are kept).
const char *get_level_name();
void set_level_name(const char *name);

// The physical world's ray tracers while a world exists, else the level environment's own.
SceneRayTracers *get_level_ray_tracers();

class DataBlock;
// The systems around the level that are not in the program yet join here; a null hook is skipped.
struct LevelLoadHooks
{
  void (*loadingProgress)();
  void (*deleteTraffic)();                          // traffic, pedestrians and the road map
  void (*setFxRayTracer)();                         // the level effects' collision tracer
  void (*loadAnimObjects)(const DataBlock &level);  // the animated level objects
  void (*initEnvTextures)();                        // reflection and cube textures of the level
  void (*afterLevelLoad)();                         // car shadows and the like
  void (*releaseLevelObjects)();                    // attachment effects, car shadows, animated objects, scripted effects
  void (*afterLevelUnload)();                       // cube texture, effects pool, the script machine's garbage
};
extern LevelLoadHooks level_load_hooks;
