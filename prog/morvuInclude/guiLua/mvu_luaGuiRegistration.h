// The GUI's Lua registration entry and its parts: the `gui` function library, the key constants, and
// the script-run passes (gui.modalCycle and the shortcut recording run main-loop passes inside a Lua
// call; work that must not happen inside one waits in a held queue until the outermost pass returns).
#pragma once

class DataBlock;
class DelayedAction;
struct lua_State;

int __registerGUIFunctions(lua_State *L);

// The 31 functions of the table `gui` (the table must exist).
void lua_register_gui_functions(lua_State *L);
// The 145 DKEY_* constants.
void lua_register_gui_key_constants(lua_State *L);

// Passes of the main loop run from inside a Lua call, nested.
int gui_script_pass_depth();
// A delayed action now, or when the outermost script-run pass has returned (then at the start of
// the pass after it). The queue owns the action.
void add_gui_delayed_action(DelayedAction *action);
// Runs f between the depth's rise and fall; held actions are queued when the depth falls to 0.
void run_gui_script_passes(void (*f)(void *), void *context);

// Writes the block as text to a new file renamed over the old one; a failure is reported on the
// console and answered false (the old file stays).
bool gui_save_blk_replacing(const DataBlock &blk, const char *file_name);
