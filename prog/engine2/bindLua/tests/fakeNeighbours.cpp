#include "fakeNeighbours.h"
#include "../engineNeighbours.h"
#include <cstring>
#include <bindLua/mvu_scriptSys.h>
#include <lua.hpp>

FakeNeighbours fake_neighbours;
uint32_t engine_random_state = 0;

void reset_fake_neighbours() { fake_neighbours = FakeNeighbours(); }

namespace console
{
// Each text is recorded with the script folder current at the time: "puts:text@folder".
void puts(const char *text) { fake_neighbours.calls.push_back(std::string("puts:") + text + "@" + lua_current_script_folder_text()); }
bool command(const char *line)
{
  fake_neighbours.calls.push_back(std::string("command:") + line);
  return true;
}
void show() { fake_neighbours.calls.push_back("show"); }
void hide() { fake_neighbours.calls.push_back("hide"); }
bool isVisible() { return fake_neighbours.consoleVisible; }
void add_history_command(const char *line) { fake_neighbours.calls.push_back(std::string("history:") + line); }
const char *get_prev_command() { return fake_neighbours.prevCommand.c_str(); }
const char *get_next_command() { return fake_neighbours.nextCommand.c_str(); }
} // namespace console

struct LocalizationEntry
{
  const char *key, *text;
};

static const LocalizationEntry localization[] = {{"Error", "Ошибка"}, {"window_title", "Kestrovan 2"}};

const LocalizationEntry *find_localization_entry(const char *key)
{
  for (const LocalizationEntry &e : localization)
    if (!strcmp(e.key, key))
      return &e;
  return nullptr;
}

const char *localization_entry_text(const LocalizationEntry *entry) { return entry ? entry->text : ""; }

void add_screen_message(const char *text, ScreenMessageKeepAlive, int, E3DCOLOR color)
{
  fake_neighbours.screenMessages.emplace_back(text ? text : "", color.u);
}

int __registerGUIFunctions(lua_State *)
{
  fake_neighbours.guiRegistrations++;
  return 0;
}
