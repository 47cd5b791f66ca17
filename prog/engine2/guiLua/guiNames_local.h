// Inside the GUI: a unit's ids registered at static initialisation, given back at exit in the
// reverse order, and the name id of a visual or node as text.
#pragma once
#include <guiLua/mvu_eventSys.h>
#include <nameMap/mvu_nameMap.h>

class StaticNameIds
{
public:
  explicit StaticNameIds(GlobalNameMap &m) : map(&m) {}
  ~StaticNameIds();
  int add(const char *name);

private:
  static constexpr int MAX_IDS = 64;
  GlobalNameMap *map;
  int ids[MAX_IDS];
  int count = 0;
};

inline const char *gui_name_text(int id) { return gui_name_map().getName(id); }
