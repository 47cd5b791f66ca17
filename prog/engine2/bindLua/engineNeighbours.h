// What the engine functions call in modules above the core that are not built yet: the console and
// the shared random state of the platform layer, the GUI's screen messages and registration
// function, the localization table. Declared as those modules define them; this header gives way
// to their public headers when they exist.
#pragma once
#include <math/mvu_math3d.h>
#include <cstdint>

struct lua_State;

namespace console
{
void puts(const char *text);
bool command(const char *line);
void show();
void hide();
bool isVisible();
void add_history_command(const char *line);
const char *get_prev_command();
const char *get_next_command();
} // namespace console

extern uint32_t engine_random_state;

struct LocalizationEntry;
const LocalizationEntry *find_localization_entry(const char *key);
const char *localization_entry_text(const LocalizationEntry *entry);

typedef bool (*ScreenMessageKeepAlive)(bool query, void *message);
void add_screen_message(const char *text, ScreenMessageKeepAlive keepAlive, int argument, E3DCOLOR color);

int __registerGUIFunctions(lua_State *L);
