// The table "game": input modes, textures, the painted-car diffuse files, sounds, cameras, car damage,
// name hashing, the profiles folder, pause and slow motion, resources and the game mode's cache hooks.
// The car controller, its control mode and the animated camera are the car module's entries; the shop's
// control mode is the garage's, which puts its own in place of this stand-in (no mode current) when the
// GUI starts.
#include "gameMode.h"
#include "gameScripts.h"
#include "gameScripts_local.h"
#include "guiScriptApi.h"
#include "reducedTexture.h"
#include "scriptShortcuts.h"
#include "scriptMath.h"

#include <win32/w32_file.h>
#include <bindSquirrel/mvu_sqBind.h>
#include <cubTex.h>
#include <fmod/fmod_event.hpp>
#include <sound/mvu_fmodSound.h>
#include <gamePause.h>
#include <gamePhysWorld.h>
#include <gameRes/mvu_gameResSystem.h>
#include <gameScene.h>
#include <guiBase/mvu_controlMode.h>
#include <osApiWrappers/mvu_files.h>
#include <scene/mvu_visibility.h>
#include <soundEvent.h>
#include <vehiclePhys/mvu_carInterfaces.h>
#include <vehiclePhys/mvu_modelDeformer.h>
#include <win32/w32_file.h>
#include <stdio.h>
#include <sys/stat.h>

using SqPlus::Register;

namespace
{
void no_control_mode() { set_control_mode(nullptr); }
void update_cube_tex(bool keep_dynamic) { get_cube_tex().forceUpdate(keep_dynamic); }

// The name is both the texture's name and the file written when save is set, so it must pass the
// path check before anything is created. A refused name gives 0, the same answer as a missing
// source.
TextureId reduced_texture(const char *name, const char *source, int factor, bool premultiply, bool save)
{
  if (!script_path_allowed(name))
    return 0;
  return create_reduced_texture(name, source, factor, premultiply, save);
}

void free_texture(const char *name)
{
  TextureId id = texmgr_find(name);
  if (id >= 0)
    texmgr_release(id);
}

// Deletes the numbered set "base.0.tga" to "base.9.tga" that copy_diffuses writes. Numbers without
// a file are passed over, as the result of remove is ignored.
void remove_diffuses(const char *base)
{
  if (!script_path_allowed(base))
    return;
  char name[600];
  for (int i = 0; i < 10; i++)
  {
    snprintf(name, sizeof(name), "%s.%d.tga", base, i);
    remove(name);
  }
}

// The source is opened first, so a missing one returns before the destination is opened for
// writing and truncated; an older file there then stays as it was.
void copy_file(const char *from, const char *to)
{
  FILE *in = w32_fopen(from, "rb");
  if (!in)
    return;
  if (FILE *out = w32_fopen(to, "wb"))
  {
    // Static to keep the 64 KB off the stack, so all calls share this buffer and the function must
    // not run on two threads at once. A file of 150000 bytes goes through in pieces of 65535,
    // 65535 and 18930.
    static char chunk[65535];
    for (size_t n; (n = fread(chunk, 1, sizeof(chunk), in)) > 0;)
      if (fwrite(chunk, 1, n, out) != n)
        break;
    fclose(out);
  }
  fclose(in);
}

// Both paths are checked before any folder or file is made. Gaps in the numbering are allowed,
// since copy_file skips a source that does not exist.
void copy_diffuses(const char *source, const char *destination)
{
  if (!script_path_allowed(source) || !script_path_allowed(destination))
    return;
  char folder[512];
  // Makes the parent folders from the outermost inwards, because mkdir creates one level at a
  // time: "a/b/car" gives "a", then "a/b", and the last part stays a file prefix. A folder that
  // already exists just makes mkdir fail, which is ignored.
  for (const char *p = destination; *p; p++)
    if (*p == '/' && size_t(p - destination) < sizeof(folder))
    {
      snprintf(folder, sizeof(folder), "%.*s", int(p - destination), destination);
      mkdir(folder, 0777);
    }
  char from[600], to[600];
  for (int i = 0; i < 10; i++)
  {
    snprintf(from, sizeof(from), "%s.%d.tga", source, i);
    snprintf(to, sizeof(to), "%s.%d.tga", destination, i);
    copy_file(from, to);
  }
}

// Starts the event and keeps no handle to it, so a script cannot stop or move the sound
// afterwards. Without an event system, or with an unknown group or event, the call is silent and
// reports nothing.
void play_sound(const char *group_path, const char *event_name)
{
  FMOD::EventGroup *group = nullptr;
  FMOD::Event *event = nullptr;
  if (!fmod_event_system || fmod_event_system->getGroup(group_path, true, &group) != FMOD_OK || !group)
    return;
  if (group->getEvent(event_name, FMOD_EVENT_DEFAULT, &event) != FMOD_OK || !event)
    return;
  event->start();
}

// A null car, or one without a deformer, takes no damage and raises no error.
void damage_car(IPhysCar *car, const Point3 &pos, const Point3 &impulse)
{
  if (car)
    if (ModelDeformer *deformer = car->getDeformer())
      deformer->addImpact(pos, impulse, Point3(0, 0, 0), 0);
}

// The visibility probe of mayResetCar: a box and a sphere, no range of its own.
struct ResetProbe final : IVisObject
{
  BBox3 box;
  BSphere3 sphere;
  void getBoundingBox(BBox3 &out) override { out = box; }
  void getBoundingSphere(BSphere3 &out) override { out = sphere; }
  float getVisibilityRange() override { return -1; }
};

// True when the car can jump to the target without the player seeing it: neither the place it
// leaves nor the place it arrives at may be visible. Without scene visibility there is no view to
// test, and the answer is true even for a null car, because that test comes first.
bool may_reset_car(IPhysCar *car, const TMatrix &target)
{
  SceneVisibility *vis = game_scene().sceneVisibility;
  if (!vis)
    return true;
  if (!car)
    return false; // no car: nothing to move
  ResetProbe probe;
  probe.box = car->getBoundBox();
  if (ICarRenderObject *shape = car->getShadowCaster())
    probe.sphere = shape->getBoundingSphere();
  probe.sphere.r *= 2;
  probe.sphere.r2 *= 2;
  if (vis->isVisible(&probe))
    return false;
  // The same probe is reused for the second test, shifted by the difference of the positions: from
  // (10, 0, 0) to a target at (50, 0, 5) it moves by (40, 0, 5). The first isVisible call must
  // therefore come before this.
  const Point3 move = target.col[3] - car->getPos();
  probe.box.lim[0] = probe.box.lim[0] + move;
  probe.box.lim[1] = probe.box.lim[1] + move;
  probe.sphere.c = probe.sphere.c + move;
  return !vis->isVisible(&probe);
}

std::string hash_name(const char *name)
{
  // Eight hex digits and the terminator. The format pads with zeros, so a hash of 0x1A2B becomes
  // "00001A2B" and the text has the same length for every name.
  char text[9];
  snprintf(text, sizeof(text), "%08X", hash_string_lookup2(name, 0));
  return text;
}

// The folder is made on each call, so a script can append a file name to the result and write at
// once.
const char *profiles_dir()
{
  mkdir("profiles", 0777);
  return "profiles/";
}

void set_pause(bool on) { on ? pause_game() : resume_game(); }
void set_slomo(float duration) { game_scene().slowMotionTimer = duration; }
// Each part works without the other: the cars need a physical world, the players a current mode,
// and unused resources are freed in either case. getPlayers may run script code to refill its
// cache, and its entries may be null, hence the test in the loop.
void optimize_resources(bool toDxt)
{
  if (game_phys_world && game_script_hooks.compressCarPaint)
    for (int i = game_phys_world->cars.size() - 1; i >= 0; i--)
      game_script_hooks.compressCarPaint(game_phys_world->cars[i], toDxt);
  if (current_game_mode && game_script_hooks.addToCarPlayerSpace)
    for (BaseCarPlayer *player : current_game_mode->getPlayers())
      if (player)
        game_script_hooks.addToCarPlayerSpace(player);
  free_unused_game_resources();
}
void enable_shortcuts(const char *group, bool on) { enableShortcuts(group, on); }
float time_to_contact_fn(const Point3 &p, const Point3 &v, const Point3 &q) { return time_to_contact(p, v, q); }
// Scripts report changes through this and the next two functions. GameMode answers from its caches
// until they are cleared, so an unreported change would leave it using the old players or car.
void players_changed() { GameMode::resetPlayerCaches(); }
void local_player_changed() { GameMode::localPlayerChanged(); }
void local_car_changed() { GameMode::localCarChanged(); }

// Returning 0 tells Squirrel that there is no return value, so without the hook the script's call
// yields null.
SQInteger call_gui_lua(HSQUIRRELVM v) { return gui_script_hooks.callGuiLua ? gui_script_hooks.callGuiLua(v) : 0; }
} // namespace

// Goes into the root table, not "game", so scripts call it without a prefix. It is registered as a
// variable-argument function because the hook reads its arguments from the VM stack itself.
void register_call_gui_lua() { SqPlus::RegisterVarArgs(SquirrelVM::GetRootTable(), &call_gui_lua, "call_gui_lua"); }

void register_game_table()
{
  SquirrelObject game = get_or_create_script_table("game");
  // The menus' input: no control mode, so the GUI has the keys and the mouse and shows the cursor (the
  // garage module replaces setShopControlMode with the garage's own mode).
  Register(game, &no_control_mode, "setMenuControlMode");
  Register(game, &no_control_mode, "setShopControlMode");
  Register(game, &update_cube_tex, "updateCubeTex");
  Register(game, &reduced_texture, "createReducedTexture");
  Register(game, &free_texture, "freeTexture");
  Register(game, &remove_diffuses, "removeDiffuses");
  Register(game, &copy_diffuses, "copyDiffuses");
  Register(game, &play_sound, "playSound");
  Register(game, &damage_car, "damageCar");
  Register(game, &may_reset_car, "mayResetCar");
  Register(game, &hash_name, "hashName");
  Register(game, &profiles_dir, "profilesDir");
  Register(game, &set_pause, "setPause");
  Register(game, &set_slomo, "setSlomo");
  Register(game, &optimize_resources, "optimizeResources");
  Register(game, &enable_shortcuts, "enableShortcuts");
  Register(game, &time_to_contact_fn, "timeToContact");
  Register(game, &players_changed, "playersChanged");
  Register(game, &local_player_changed, "localPlayerChanged");
  Register(game, &local_car_changed, "localCarChanged");
}
