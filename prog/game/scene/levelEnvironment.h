// The level's receivers of the dump's sections: the level environment (render scenes, the sky scene,
// the streamed city, the level's own ray tracers) that takes "master.bin" and the streamed dumps, and
// the temporary client of a "levels/%s.bin" load with its level data block. Private to the game scene
// module and its tests; other code goes through levelLoad.h.
#pragma once
#include <dataBlock/mvu_dataBlock.h>
#include <scene/mvu_binDump.h>
#include <scene/mvu_sceneRayTracers.h>
#include <shaders/mvu_renderSceneList.h>

class StreamingScene;
class StreamingSceneLoader;

class LevelEnvironment final : public IBinDumpLoadClient
{
public:
  bool useScnhScenes() override { return false; }
  int getSceneLoadOption() override { return 1; }
  void dumpLoaded(BBox3 &) override {}
  bool acceptSection(int, uint32_t) override { return true; }
  void setTextureList(int, Tab<TextureId> &) override {}
  void addEnviScene(int dump_id, RenderScene *scene) override;
  void addScene(int dump_id, RenderScene *scene) override { scenes.add(scene, dump_id); }
  // Sections no handler takes are skipped: the reader moves past them.
  bool loadSection(int dump_id, uint32_t tag, IGenLoad &stream, Tab<TextureId> &ids) override
  {
    handleSection(dump_id, tag, stream, ids);
    return true;
  }
  const char *getTextureFolder() override { return nullptr; }
  void unloadDump(int dump_id) override;
  float getDumpDistance(int dump_id) override;
  bool isNoZClip(const char *name) override;
  void unloadAll() override;

  bool handleSection(int dump_id, uint32_t tag, IGenLoad &stream, Tab<TextureId> &ids);
  // The environment scene around the camera, turned by the sky angle.
  void renderSky();
  // The environment scene (deleted), the streamed city, the master dump and the description.
  void releaseStreamed();

  RenderSceneList scenes;
  RenderScene *environmentScene = nullptr;
  StreamingSceneLoader *streamingLoader = nullptr;
  StreamingScene *streamingScene = nullptr;
  BinaryDump *environmentDump = nullptr;
  DataBlock *streamingDesc = nullptr;
  SceneRayTracers rayTracers;
  float skyAngle = 0;
};

LevelEnvironment &level_environment();

class LevelDataClient final : public IBinDumpLoadClient
{
public:
  bool useScnhScenes() override { return false; }
  int getSceneLoadOption() override { return 1; }
  void dumpLoaded(BBox3 &) override {}
  bool acceptSection(int, uint32_t) override { return true; }
  void setTextureList(int, Tab<TextureId> &) override {}
  void addEnviScene(int dump_id, RenderScene *scene) override { level_environment().addEnviScene(dump_id, scene); }
  void addScene(int dump_id, RenderScene *scene) override { level_environment().addScene(dump_id, scene); }
  bool loadSection(int dump_id, uint32_t tag, IGenLoad &stream, Tab<TextureId> &ids) override
  {
    handleSection(dump_id, tag, stream, ids);
    return true;
  }
  const char *getTextureFolder() override { return "."; }
  void unloadDump(int) override {}
  float getDumpDistance(int) override { return 0.f; }
  bool isNoZClip(const char *) override { return false; }
  void unloadAll() override {}

  bool handleSection(int dump_id, uint32_t tag, IGenLoad &stream, Tab<TextureId> &ids);

  DataBlock levelData;
};

class PostFx;
// Gives the post effects' Zalto pipeline its blur mask again after a "POFX" section rebuilt it.
extern void (*post_fx_blur_mask_hook)(PostFx &fx);

// What the level sections set for the load that follows them.
struct LevelLoadParams
{
  int heightmapPos = -1;        // the "hmap" section's stream position
  int landParams[3] = {1, 4, 3}; // "hset"
};
extern LevelLoadParams level_load_params;

// "RdMp", "SH3L", "NL2D", "POFX", "VISR" and "ShGV", for both clients; false for every other tag.
bool load_level_tag(uint32_t tag, IGenLoad &stream, Tab<TextureId> &ids);
// The road map's section: version 1 or the fatal "unsupported roadmap version [%d]"; the rest is
// handed to road_map_loader (skipped while the road map is not in the program).
void load_roadmap_block(IGenLoad &stream, const char *level_name);
extern bool (*road_map_loader)(IGenLoad &stream, const char *level_name);

// The level's "ENVP" as read: the tail groups only as far as they fit.
struct LevelEnvParams
{
  bool fog = false, exp2 = false;
  float density = 0, density2 = 0, zNear = 0, zFar = 0, fogAngle = 0, skyScale = 0, skyAngle = 0;
  E3DCOLOR color, color2;
  bool hasSkyScale = false, hasSecondFog = false, hasSkyAngle = false;
};
LevelEnvParams read_level_env_params(IGenLoad &stream);
