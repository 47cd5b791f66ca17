// Hotkeys: every action has a shortcut name ("fly/move_left", "system/quit") whose id in the event
// name table is its shortcut id. A shortcut has key combinations of at most three buttons; named
// groups of shortcuts sit on a stack of active groups. Control modes poll whether a shortcut is
// held; routing asks which shortcut an input event completes (on the release of a button).
#pragma once
#include <stdint.h>
#include <string>

class DataBlock;
class Event;

struct ShortcutButton
{
  int32_t deviceId, buttonId; // device 0: no button
};

class ShortcutGroup;

void add_shortcut_combo(int shortcut_id, const ShortcutButton *buttons, int count);
void remove_shortcut_combo(int shortcut_id, const ShortcutButton *buttons, int count);
void clear_shortcut(int shortcut_id);
void remove_group_shortcut_combo(int group_index, int shortcut_index, int combo_index);
// Up to three buttons into out; their number into count.
void get_shortcut_combo_buttons(int shortcut_id, int combo_index, ShortcutButton *out, int &count);
// Appends the buttons' names joined by "+".
void get_shortcut_combo_text(int shortcut_id, int combo_index, std::string &out);
// Every combination's text, separated by three spaces.
void get_shortcut_text(int shortcut_id, std::string &out);
std::string get_group_shortcut_combo_text(int group_index, int shortcut_index, int combo_index);
int get_shortcut_combo_count(int shortcut_id);

int get_shortcut_groups_count();
const char *get_shortcut_group_name(int group_index);
int get_shortcut_group_size(int group_index);
const char *get_group_shortcut_name(int group_index, int shortcut_index);
int get_group_shortcut_combo_count(int group_index, int shortcut_index);

bool is_shortcut_pressed(int shortcut_id);
// The shortcut id with one name reference for the caller, or -1.
int find_shortcut_for_event(Event &event);

// Fatal when a group of that name is registered. The group is not activated.
ShortcutGroup *register_shortcut_group(const char *name, const int *shortcut_ids, int count);
void unregister_shortcut_group(ShortcutGroup *group);
void activate_shortcut_group(ShortcutGroup *group);
void deactivate_shortcut_group(ShortcutGroup *group);

// Replaces every binding by the file's.
void load_shortcuts(const DataBlock &blk);
// True when a written shortcut has a combination.
bool save_shortcuts(DataBlock &blk);
void set_hotkey_blk_name(const char *name);
const char *get_hotkey_blk_name();
