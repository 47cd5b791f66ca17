// Rebinding keys: the shortcut dialog (a GUI screen with a Lua state of its own, opened over the
// main window with every control mode switched off) and the shortcut input catcher, which records
// the next key combination the player presses while the main loop keeps running.
#pragma once
#include <guiBase/mvu_shortcuts.h>

class GuiNode;
struct lua_State;

// An open dialog is closed first; null opens the dialog without a GUI file.
void open_shortcut_dialog(const char *gui_file);
// Restores the control mode saved at opening (also when closed already).
void close_shortcut_dialog();
// The close as a delayed action of the next work-cycle pass: the dialog's nodes and state outlive
// the key event or script call that asked.
void queue_close_shortcut_dialog();
bool is_shortcut_dialog_open();
lua_State *get_shortcut_dialog_lua_state();
GuiNode *get_shortcut_dialog_root();

// Runs main-loop passes until a combination on the node is complete; at most three buttons out
// (count 0 for a null node or a cancel). Not reentrant.
void run_shortcut_catcher(GuiNode *node, ShortcutButton *out, int &count, int cancel_button);

// The catcher's receiver, for the node's pre-list (tests feed it events directly).
class EventHandlerNode;
EventHandlerNode &shortcut_catcher();
// Starts a capture without running the loop (tests); done reports its end.
void shortcut_catcher_begin(int cancel_button);
bool shortcut_catcher_done();
int shortcut_catcher_buttons(ShortcutButton *out);
