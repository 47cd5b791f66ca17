// Script keyboard shortcuts: the root-table entry `keyboard_shortcuts` names key actions of the game
// scripts; each becomes the hotkey action "script/<name>" of the shortcut group "script", so keys are
// bound to it like to any other action, and every act step the changes of its keys call the script's
// keydown, keyup and keystate handlers. Actions of a named group are switched on and off together.
#pragma once

// Reads `keyboard_shortcuts` (nothing without it) and registers and activates the group "script".
void load_script_shortcuts();
// Polls the enabled shortcuts and calls the handlers of those whose state changed; nothing while the
// console is visible.
void call_script_shortcuts();
// Deactivates and unregisters the group and forgets every shortcut.
void clear_script_shortcuts();
// Every shortcut of the group (byte for byte) enabled or disabled; an empty or null name does nothing.
void enableShortcuts(const char *group, bool on);

// The list as loaded (tests).
int script_shortcut_count();
bool script_shortcut_enabled(int index);
