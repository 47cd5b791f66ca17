// The program entry and the game start-up: the process is prepared (floating-point mode, crash filter,
// marker files, search folders, options), the game takes the single-instance lock, checks the machine,
// loads the localization and the two settings trees, registers the engine's and the game's start-up
// modules and runs the three initialisation passes with the game initialisation between the second and
// the third; then the work cycle runs until one of the exits ends the process. Subsystems the program
// does not hold yet join through GameStartupHooks (a null hook skips its step).
#pragma once

class ConsoleDriver;
class DataBlock;
struct CommandLine;

struct GameStartupHooks
{
  // After "racers" is registered: the GUI's modules with the font list, and the Lua GUI's modules.
  void (*createGuiModules)(const char *font_list);
  // The key bindings as read from the chosen file (empty when it is missing), and its name.
  void (*loadKeyBindings)(const DataBlock &bindings, const char *file_name);
  void (*initGameJoystick)();
  // The game initialisation: the Lua script system's module (init_lua_script_system, once the GUI's
  // functions it registers are in the program), the VehicleAttachments factory at its place among the factories, the
  // game console commands, the game scene's console processor.
  void (*initLuaScriptSystem)();
  void (*registerVehicleAttachmentsFactory)();
  void (*registerGameConsole)();
  void (*addSceneConsoleProcessor)();
  // The GUI console window, made the console output with its script after the third pass.
  ConsoleDriver *(*getGuiConsole)();
};
extern GameStartupHooks game_startup_hooks;

// The program entry: its steps, then game_startup; the value of game_startup when it ever returns.
int WinMain(const CommandLine &cmd);
// The start-up sequence and the endless work cycle.
int game_startup(const CommandLine &cmd);
// Called once by game_startup between the second and the third initialisation pass.
void game_init();

// The log level the options chose ("log" 3 .. "nolog" 0; 1 by default); nothing else reads it yet.
void set_log_level(int level);
int get_log_level();
