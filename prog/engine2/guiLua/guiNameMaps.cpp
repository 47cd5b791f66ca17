// The GUI's name tables and the ids registered in them at static initialisation.
#include "guiNames_local.h"
#include <guiLua/mvu_eventSys.h>
#include <nameMap/mvu_nameMap.h>

// Never destroyed: exit-time releases of static ids still reach them.
template <const char *Name>
static GlobalNameMap &lasting_map()
{
  static GlobalNameMap *map = new GlobalNameMap(Name);
  return *map;
}

static constexpr char event_class_map_name[] = "EventClassGlobalNameMap";
static constexpr char handler_class_map_name[] = "EventHandlerClassGlobalNameMap";
static constexpr char gui_map_name[] = "GuiGlobalNameMap";

GlobalNameMap &event_class_name_map() { return lasting_map<event_class_map_name>(); }
GlobalNameMap &event_handler_class_name_map() { return lasting_map<handler_class_map_name>(); }
GlobalNameMap &gui_name_map() { return lasting_map<gui_map_name>(); }

// Live ids have names of their own, so two different ids share a name only when neither is live
// (-1, out of range or freed: all the empty name).
static bool same_name(const GlobalNameMap &map, int a, int b) { return a == b || (map.getRefCount(a) <= 0 && map.getRefCount(b) <= 0); }

bool same_event_id(int a, int b) { return same_name(event_class_name_map(), a, b); }
bool same_class_id(int a, int b) { return same_name(event_handler_class_name_map(), a, b); }
bool same_gui_name(int a, int b) { return same_name(gui_name_map(), a, b); }

StaticNameIds::~StaticNameIds()
{
  for (int i = count - 1; i >= 0; i--)
    map->delRef(ids[i]);
}

int StaticNameIds::add(const char *name)
{
  int id = map->addNameId(name);
  if (count < MAX_IDS)
    ids[count++] = id;
  return id;
}
