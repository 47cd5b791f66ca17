// The game scene: the one object the work cycle acts and draws while the game runs. It acts the world
// in fixed steps (held by the pause, the slow-motion timer and the hidden flag), sets the camera and
// the projection before each frame and draws the opaque, transparent, shadow-caster and environment
// passes with the level's fog. The game systems it runs plug in as parts (one slot each, in the fixed
// order below) and the level load sets the level objects; every empty slot and null object is skipped.
#pragma once
#include <math/mvu_math3d.h>
#include <workCycle/mvu_driver3dSeam.h>
#include <workCycle/mvu_workCycle.h>
#include <initializer_list>

class HeightmapLand;
class HeightmapLandRenderer;
class PostFx;
class RenderSceneList;
class SceneVisibility;
class StreamingScene;
class StreamingSceneLoader;

// One game system the scene runs. Every operation does nothing unless the system overrides it.
class GameScenePart
{
public:
  virtual void act(float gdt) { (void)gdt; }
  virtual void beforeRender(float real_sec, float game_sec) { (void)real_sec, (void)game_sec; }
  virtual void render() {}
  virtual void renderTrans() {}
  // Around a reset of the 3-D device (explosions reload, the effects pool resets its effects, the
  // cube map redraws in full).
  virtual void beforeDeviceReset() {}
  virtual void afterDeviceReset() {}

protected:
  ~GameScenePart() = default;
};

// The slots, in act order. Notes on what a slot's operations mean where it is not plain:
enum GameSceneSlot
{
  PART_SCRIPT_SHORTCUTS, // act: every step, also paused or hidden
  PART_GUI_VISUALS,      // act: GUI effect, fire and lightning visuals, every step; beforeRender: minimaps
  PART_CAMERA_FILTERS,
  PART_SPARK_TRAILS,     // beforeRender only in frames with real time
  PART_PHYS_WORLD,       // act: cars' timers, the physics step, cars' updates; render also in the caster pass
  PART_GAME_MODE,        // act: the script update; renderTrans: the race borders
  PART_TIRE_TRACKS,      // beforeRender: visibility
  PART_EXPLOSIONS,
  PART_FX_POOL,          // beforeRender, render, renderTrans: its stages 0, 1 and 2
  PART_ANIM_OBJECTS,     // beforeRender runs again after the transparent effects
  PART_TRAFFIC,          // acted only while the physical world is not paused
  PART_PEDESTRIANS,
  PART_FANS,
  PART_GAME_CAMERA,      // act: the game mode's camera follows its player's car, also in slow motion
  PART_GRASS,            // render: also into the water's targets
  PART_ENV_TEXTURES,     // beforeRender: reflection and cube textures, with pixel shaders only
  PART_GARAGE,           // beforeRender every frame; render, renderTrans: the preview
  PART_ATTACHMENT_FX,    // render: empties the queued effects at the start of the opaque pass; renderTrans: draws them
  PART_OBJECT_SHADOWS,   // renderTrans: shadow casters, object shadows and car shadows
  PART_SKY,              // render: the level environment's sky in the background
  PART_COUNT
};
// A system joins with game_scene().setPart(slot, object) and leaves with setPart(slot, nullptr) before
// it goes. The faces call the parts in these orders (engine objects of the scene in brackets):
//   act, every step: shortcuts, [video players], GUI visuals, [music]; unless paused, and unless in slow
//     motion or hidden: camera filters, spark trails, phys world, game mode, tire tracks, explosions,
//     [streaming scene and its loader], fx pool, [level effects], anim objects, traffic, pedestrians,
//     fans; then game camera; last the control mode's camera to the motion blur.
//   beforeRender: [camera, projection], garage, GUI visuals, [shader time, sound]; unless hidden:
//     [characters, wind], grass, tire tracks, phys world, env textures, spark trails, fx pool, [level
//     effects], anim objects, traffic, pedestrians, fans, [land loading, post effects, visibility].
//   render (opaque): [background with] sky, attachment fx; unless hidden: [portals, fog, wind, scenes,
//     land], tire tracks, phys world, fx pool, [level effects], anim objects, traffic, pedestrians,
//     fans, garage, grass.
//   renderTrans, unless hidden: [fog], game mode, spark trails, object shadows, [scenes], phys world,
//     explosions, attachment fx, fx pool, [level effects], anim objects (beforeRender), [debug-render
//     groups], traffic, pedestrians, fans, garage, [timed debug lines].

// The environment fog sphere (made by the start-up module "racers").
class IGameFogSphere
{
public:
  virtual void renderEnvironment() = 0;
  virtual void renderFog(float r, float g, float b, float density) = 0;

protected:
  ~IGameFogSphere() = default;
};

// The passes the world renderer draws.
class IGameSceneRenderer
{
public:
  virtual void renderOpaque() = 0;
  virtual void renderImmediate() = 0;
  virtual void renderTrans() = 0;
  virtual void renderCasters() = 0;

protected:
  ~IGameSceneRenderer() = default;
};

// The views of reflections and cube-map faces.
class IGameEnvRenderer
{
public:
  virtual void renderEnvironment() = 0;
  virtual void clearEnvironment() = 0;

protected:
  ~IGameEnvRenderer() = default;
};

class GameScene final : public IWorkCycleScene,
                        public IGameSceneRenderer,
                        public IGameEnvRenderer,
                        public DriverResetCallback
{
public:
  void act() override;
  void draw() override;
  void beforeDraw(int real_usec, float game_sec) override;
  void selected(IWorkCycleScene *) override {}
  void deselected(IWorkCycleScene *) override {}

  void renderOpaque() override;
  void renderImmediate() override {}
  void renderTrans() override;
  void renderCasters() override;
  void renderEnvironment() override;
  void clearEnvironment() override;

  void beforeReset() override;
  void afterReset() override;

  void setPart(GameSceneSlot slot, GameScenePart *part) { parts[slot] = part; }
  GameScenePart *getPart(GameSceneSlot slot) const { return parts[slot]; }

  // Looks up "fog_color_and_density" (fatal when the shader dump lacks it).
  void initFogShaderVar();
  // The script's density additions, and colours blended over the base colours and greyed by 1 - x.
  void setFogDensity(float add1, float add2);
  void setFogColors(const Color4 &c1, const Color4 &c2, float x);
  // The level's fog as loaded: both the base colours and the colours in use.
  void setLevelFog(bool on, bool exp2, E3DCOLOR c1, E3DCOLOR c2, float density1, float density2, float angle);

  // Set by the level load; null when the level has none.
  HeightmapLand *land = nullptr;
  HeightmapLandRenderer *landRenderer = nullptr;
  RenderSceneList *sceneList = nullptr;
  StreamingScene *streamingScene = nullptr;
  StreamingSceneLoader *streamingLoader = nullptr;
  SceneVisibility *sceneVisibility = nullptr;
  PostFx *postFx = nullptr;
  IGameFogSphere *fogSphere = nullptr;

  // The current control mode's camera (the GUI's control modes install it); false: no camera now.
  bool (*getControlCameraTm)(TMatrix &camera_tm) = nullptr;
  // Once per drawn frame, on the control mode's camera and camera_fov as they are: the camera
  // filters of the mode (the car controller's), which the frame is drawn with and nothing keeps.
  void (*filterFrameCamera)(TMatrix &camera_tm, float &fov) = nullptr;
  // The field of view the last frame was drawn with: camera_fov through the frame's filters.
  float frameFov = 90.f;
  // The motion blur's camera update (camera matrix, view matrix, real act step).
  void (*updateMotionBlur)(const TMatrix &camera_tm, const TMatrix &view_tm, float dt) = nullptr;

  bool physWorldPaused = false; // the physical world's own pause: traffic, pedestrians and fans stand still
  bool windLoaded = false;      // the level load set vegetation_wind up: its shader variables exist

  float slowMotionTimer = 0; // game seconds the world stands still (setSlomo)
  void (*afterAct)(float dt) = nullptr; // after every act step, also paused (the autotest script)
  bool hidden = false;       // neither acted nor drawn: during a level load, or as the GUI asks
  float zNear = 1.f, zFar = 1000.f;
  // What the render scenes take while the level is drawn (the level load sets the range; views of
  // their own, the cube map's faces, replace both while they draw).
  float visScale = 1.f, maxVisRange = 3.4028235e38f;

  bool levelFog = false, fogExp2 = false;
  E3DCOLOR baseFogColor[2], fogColor[2];
  float fogDensity[2] = {0, 0};
  float fogAngle = 0;
  float scriptFogDensity[2] = {0, 0};

private:
  GameScenePart *parts[PART_COUNT] = {};
  int fogVarId = -1;
  float lastRealSec = 0, lastGameSec = 0; // the frame's times, for the second before-render of animated objects

  template <class F>
  void each(std::initializer_list<GameSceneSlot> slots, F f) const
  {
    for (GameSceneSlot slot : slots)
      if (parts[slot])
        f(*parts[slot]);
  }
  void actWorld(float gdt);
  // The control mode's camera as the scene's current camera; kept (false) when the mode gives none.
  bool takeControlCamera();
  void setupFog();
  void renderWorldOpaque();
};

GameScene &game_scene();
// The faces the work cycle and the world renderer take.
IWorkCycleScene *get_game_scene();
IGameSceneRenderer *get_game_scene_renderer();
IGameEnvRenderer *get_game_env_renderer();

// Clears colour, depth and stencil and draws the sky and the fog sphere's environment part.
void render_environment_background();
// The fog colour and density into the game scene's fog sphere; nothing without one.
void render_fog_sphere(float r, float g, float b, float density);
// The level's render scenes and the land for the current environment view.
void render_world_for_environment();

// The current camera, written by the scene before each frame (the engine's view globals under the
// game's names): camera to world, its inverse, and the camera position.
extern TMatrix &current_camera_tm;
extern TMatrix &current_view_tm;
extern Point3 &current_camera_pos;
// Points the current camera from eye at target, y up (the fixed camera while no control mode sets one).
void set_camera_look_at(const Point3 &eye, const Point3 &target);
// The before-draw's step that gives the current camera to every reader of the frame's camera
// (camera_world_*, frame_camera_*, frame_view_tm).
void publish_frame_camera();
// The scene fog as the last pass set it (mode 2 with fog, 0 without; formula 1 exp, 2 exp2).
extern int &current_fog_mode;
extern E3DCOLOR &current_fog_color;
extern int current_fog_formula;
extern float &current_fog_density;

// The horizontal field of view on a 4:3 target, in degrees (90 at start), as the cameras set it: the
// frames are drawn with GameScene::frameFov.
extern float camera_fov;
// The level's fog is drawn while this is on (the GUI's shortcut toggles it).
extern bool scene_fog_enabled;

// The drawing switches of the console command "d3d".
struct GameDrawSwitches
{
  bool environment = true, world = true, physObjects = true, flares = true, animation = true;
};
extern GameDrawSwitches game_draw_switches;
