// GUI sounds: short named sounds (button clicks) loaded from a data block, one sub-block per
// sound, and played by name through the simple sound interface. Main thread only.
#pragma once

class GlobalNameMap;

// "GuiSounds": the sound names, made on first use.
GlobalNameMap &gui_sounds_name_map();

// Clears the table, then loads every sub-block that has a "file" (and a name) and whose sound is
// created; "vol" defaults to 1.0. A missing file leaves the table empty.
void load_gui_sounds(const char *file_name);
void clear_gui_sounds();
// The first sound of that name, once, at its volume; an unknown name plays nothing.
void play_gui_sound(int name_id);
int gui_sounds_count();
