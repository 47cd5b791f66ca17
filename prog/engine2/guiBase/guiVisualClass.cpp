// What every visual class shares: class ids and Lua classes by name, the opacity rule and the
// scale functions of pictures and tilers.
#include <guiBase/mvu_stdGuiVisuals.h>
#include <guiLua/mvu_eventSys.h>
#include <guiLua/mvu_luaGuiClass.h>
#include <nameMap/mvu_nameMap.h>
#include <cmath>

namespace
{
// Registered at static initialisation, given back at exit.
struct VisualClassIds
{
  int add(const char *name) { return ids[count++] = event_handler_class_name_map().addNameId(name); }
  ~VisualClassIds()
  {
    while (count > 0)
      event_handler_class_name_map().delRef(ids[--count]);
  }
  int ids[8];
  int count = 0;
} class_ids;
} // namespace

int CLSID_StdGuiBoxVisual = class_ids.add("CLSID_StdGuiBoxVisual");
int CLSID_StdGuiSimpleTextVisual = class_ids.add("CLSID_StdGuiSimpleTextVisual");
int CLSID_GuiHLSwitchVisual = class_ids.add("CLSID_GuiHLSwitchVisual");
int CLSID_StdGuiTextVisual = class_ids.add("CLSID_StdGuiTextVisual");
int CLSID_StdGuiPictureVisual = class_ids.add("CLSID_StdGuiPictureVisual");
int CLSID_GuiTilerVisual = class_ids.add("CLSID_GuiTilerVisual");
int CLSID_GuiMorphingVisual = class_ids.add("CLSID_GuiMorphingVisual");
int CLSID_GuiTextureTextVisual = class_ids.add("CLSID_GuiTextureTextVisual");

E3DCOLOR gui_opacity_color(E3DCOLOR color, float opacity)
{
  if (opacity >= 1.f)
    return color;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8)
  {
    const float c = float((color.u >> shift) & 255u) / 255.f * opacity * 256.f;
    const uint32_t v = c >= 255.f ? 255u : c > 0.f ? uint32_t(std::floor(c)) : 0u;
    out |= v << shift;
  }
  return E3DCOLOR(out);
}

bool GuiClassVisual::isSubOf(int class_id) { return same_class_id(class_id, classId) || GuiVisual::isSubOf(class_id); }

int GuiClassVisual::getClassId()
{
  event_handler_class_name_map().addRef(classId);
  return classId;
}

void GuiClassVisual::pushToLua(lua_State *L) { lua_gui_push<GuiVisual>(L, this, className); }

void GuiScaleFunc::set(lua_State *state, int index, const void *owner)
{
  lua_pushlightuserdata(state, const_cast<void *>(owner));
  lua_pushvalue(state, index);
  lua_settable(state, LUA_REGISTRYINDEX);
  L = state;
  key = owner;
}

Point2 GuiScaleFunc::apply(Point2 size) const
{
  if (!L)
    return size;
  const int top = lua_gettop(L);
  lua_pushlightuserdata(L, const_cast<void *>(key));
  lua_gettable(L, LUA_REGISTRYINDEX);
  lua_gui_push_float(L, size.x);
  lua_gui_push_float(L, size.y);
  // Protected: an error in the script ends in the fatal path, not in a jump through our frames.
  Point2 out(0, 0);
  if (gui_lua_pcall(L, 2, 2))
    out = Point2(lua_gui_to_float(L, -2), lua_gui_to_float(L, -1));
  lua_settop(L, top);
  return out;
}
