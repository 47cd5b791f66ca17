// The table `game` of the game GUI: pause and quit, settings.blk read afresh and rewritten whole,
// the scene's hidden flag, script shortcut groups, music and GUI sounds with their volumes, and the
// calls that re-read a setting into a running part of the game.
#include "shop.h"
#include "displayModes.h"
#include <3d/mvu_texMgr.h>
#include <bindLua/mvu_scriptSys.h>
#include <console/mvu_console.h>
#include <cubTex.h>
#include <dataBlock/mvu_dataBlock.h>
#include <debug/mvu_fatal.h>
#include <fmod/fmod_event.hpp>
#include <gamePause.h>
#include <gameScene.h>
#include <gameSettings.h>
#include <guiLua/mvu_luaGuiClass.h>
#include <keyboardSteering.h>
#include <musicRadio.h>
#include <gameSound.h>
#include <osApiWrappers/mvu_timer.h>
#include <scriptShortcuts.h>
#include <sound/mvu_fmodSound.h>
#include <workCycle/mvu_workCycle.h>
#include <lua.hpp>
#include <string.h>
#include <string>

namespace
{
// Holds the functions that GUI scripts call through the global table game. Each one takes its
// arguments from the Lua stack, passes them to the game and returns the number of results it
// pushed. Settings are not cached here: every get or set reads the file anew, and a set writes it
// back. The display lists come from display_info, and sound_lockout is the state that playSound
// keeps between calls.
int64_t sound_lockout = 0;

class QuitGameAction final : public DelayedAction
{
public:
  void perform() override { exit_program(0); }
};

// Copies the argument, so the text stays valid whatever later happens to the Lua stack. An
// argument that is neither string nor number gives an empty text instead of a null pointer, which
// std::string must not be built from.
std::string arg_text(lua_State *L, int index)
{
  const char *s = lua_tostring(L, index);
  return s ? s : "";
}

int set_pause(lua_State *L)
{
  // Lua truth applies: nil, false or no argument resumes, while everything else pauses, even the
  // number 0.
  lua_toboolean(L, 1) ? pause_game() : resume_game();
  return 0;
}

int quit_game(lua_State *)
{
  // Leaving is queued, not done here, so the program does not exit from inside the Lua call that
  // asked for it.
  add_delayed_action(new QuitGameAction);
  return 0;
}

int get_setting(lua_State *L)
{
  const std::string block = arg_text(L, 1), param = arg_text(L, 2), type = arg_text(L, 3);
  DataBlock blk;
  read_settings_blk(blk);
  const DataBlock *b = blk.getBlockByName(block.c_str());
  // Stands in for a missing block, so that one path serves both cases: with no such block the
  // getters below return their defaults, 0, 0.0, an empty text or false.
  static const DataBlock empty;
  if (!b)
    b = &empty;
  // Numbers of both kinds reach Lua as floats. A type that is none of the four names returns no
  // value at all, which a script sees as nil.
  if (type == "int")
    lua_gui_push_float(L, float(b->getInt(param.c_str(), 0)));
  else if (type == "real")
    lua_gui_push_float(L, b->getReal(param.c_str(), 0.f));
  else if (type == "string")
    lua_pushstring(L, b->getStr(param.c_str(), ""));
  else if (type == "bool")
    lua_pushboolean(L, b->getBool(param.c_str(), false));
  else
    return 0;
  return 1;
}

int set_setting(lua_State *L)
{
  const std::string block = arg_text(L, 1), param = arg_text(L, 2), type = arg_text(L, 3);
  DataBlock blk;
  read_settings_blk(blk);
  DataBlock *b = blk.getBlockByName(block.c_str());
  // Setting a parameter of an unknown block creates the block; reading one in getSetting does not.
  if (!b)
    b = blk.addBlock(block.c_str());
  const char *name = param.c_str();
  if (type == "int")
    b->setInt(name, lua_gui_to_int(L, 4));
  else if (type == "real")
    b->setReal(name, lua_gui_to_float(L, 4));
  else if (type == "string")
  {
    const char *text = lua_tostring(L, 4);
    // Returns before the save, so a value without text leaves the file as it was.
    if (!text)
    {
      console::print("game.setSetting(%s, %s): the value has no text", block.c_str(), name);
      return 0;
    }
    b->setStr(name, text);
  }
  else if (type == "bool")
    b->setBool(name, lua_toboolean(L, 4));
  // Writes the whole set read above with one value changed, which is how the other blocks and
  // parameters survive.
  if (!save_settings_blk(blk))
    console::print("game.setSetting: settings.blk not written");
  return 0;
}

int hide_scene(lua_State *L)
{
  game_scene().hidden = lua_toboolean(L, 1);
  return 0;
}

int enable_shortcuts_fn(lua_State *L)
{
  enableShortcuts(arg_text(L, 1).c_str(), lua_toboolean(L, 2));
  return 0;
}

int play_music(lua_State *L)
{
  playMusic(arg_text(L, 1).c_str(), lua_gui_to_int(L, 2));
  return 0;
}

int play_sound(lua_State *L)
{
  const int64_t now = getCurTime();
  // While a lockout runs, calls are dropped before they can change it, so a later sound can
  // neither shorten nor extend it.
  if (now < sound_lockout)
    return 0;
  const int args = lua_gettop(L);
  // The second argument is a time in seconds: with now at 10000, playSound(name, 0.5) silences
  // further calls until 10500. A call with a name alone sets no lockout. This happens before the
  // name is checked, so a nil name with a time just keeps the GUI quiet for that long.
  sound_lockout = args < 2 ? 0 : now + int64_t(lua_gui_to_float(L, 2) * 1000.f);
  if (!lua_isstring(L, 1) || !fmod_event_system)
    return 0;
  FMOD::EventGroup *group = nullptr;
  FMOD::Event *event = nullptr;
  if (fmod_event_system->getGroup("sounds/gui", true, &group) != FMOD_OK || !group)
    return 0;
  if (group->getEvent(lua_tostring(L, 1), FMOD_EVENT_DEFAULT, &event) != FMOD_OK || !event)
    return 0;
  // The volume is set only on an event that did start, and only when a third argument was given;
  // otherwise the event keeps its own.
  if (event->start() == FMOD_OK && args >= 3)
    event->setVolume(lua_gui_to_float(L, 3));
  return 0;
}

int set_music_volume_fn(lua_State *L)
{
  set_music_volume(lua_gui_to_float(L, 1));
  return 0;
}

int set_volume_category(lua_State *L)
{
  set_sound_category_volume(arg_text(L, 1).c_str(), lua_gui_to_float(L, 2));
  return 0;
}

int reset_cubtex(lua_State *)
{
  get_cube_tex().readQualitySetting();
  return 0;
}

int update_kb_steering_mul(lua_State *)
{
  read_kb_steering_sens();
  return 0;
}

int get_video_resolutions_list(lua_State *L)
{
  const DisplayInfo &d = display_info();
  lua_newtable(L);
  for (size_t i = 0; i < d.modes.size(); i++)
  {
    lua_pushstring(L, d.modes[i].c_str());
    // Lua lists count from 1, so mode 0 goes to index 1. The table lies at -2, under the text just
    // pushed, and lua_rawseti pops that text, leaving the table on top for the next round.
    lua_rawseti(L, -2, int(i + 1));
  }
  return 1;
}

int get_fsaa_list(lua_State *L)
{
  const DisplayInfo &d = display_info();
  lua_newtable(L);
  for (size_t i = 0; i < d.fsaaLevels.size(); i++)
  {
    lua_gui_push_float(L, float(d.fsaaLevels[i]));
    lua_rawseti(L, -2, int(i + 1));
  }
  return 1;
}

int get_max_anisotropy(lua_State *L)
{
  // Gives -1 as long as the display could not be read, the initial value in DisplayInfo.
  lua_gui_push_float(L, float(display_info().maxAnisotropy));
  return 1;
}

int set_gamma_fn(lua_State *L)
{
  set_gamma(lua_gui_to_float(L, 1));
  return 0;
}

struct NamedFunction
{
  const char *name;
  lua_CFunction f;
};

const NamedFunction game_functions[] = {{"setPause", set_pause}, {"quitGame", quit_game}, {"getSetting", get_setting},
  {"setSetting", set_setting}, {"hideScene", hide_scene}, {"enableShortcuts", enable_shortcuts_fn},
  {"playMusic", play_music}, {"playSound", play_sound}, {"setMusicVolume", set_music_volume_fn},
  {"setVolumeCategory", set_volume_category}, {"getVideoResolutionsList", get_video_resolutions_list},
  {"getFsaaList", get_fsaa_list}, {"getMaxAnisotropy", get_max_anisotropy}, {"resetCubtex", reset_cubtex},
  {"update_kb_steering_mul", update_kb_steering_mul}, {"setGamma", set_gamma_fn}};
} // namespace

void register_lua_game_table(lua_State *L)
{
  lua_create_global_table(L, "game", false);
  for (const NamedFunction &f : game_functions)
    lua_register_table_function(L, "game", f.name, f.f);
}
