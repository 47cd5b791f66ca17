// Inside the visuals: the accessors that number a class's own properties after the five of
// GuiVisual, and the Lua argument helpers their methods share.
#pragma once
#include <guiBase/mvu_stdGuiVisuals.h>
#include <guiLua/mvu_luaGuiCore.h>
#include <guiLua/mvu_propertiesAccess.h>
#include <guiLua/mvu_eventSys.h>

struct GuiVisualProp
{
  const char *name;
  int type;
};

template <class V>
class GuiOwnPropsAccess : public GuiVisualPropertiesAccess
{
public:
  template <int N>
  GuiOwnPropsAccess(V *v, const GuiVisualProp (&props)[N]) : GuiVisualPropertiesAccess(v), own(props), count(N)
  {
  }
  int getPropCount() override { return 5 + count; }
  int getPropType(int i) override { return mine(i) ? own[i - 5].type : GuiVisualPropertiesAccess::getPropType(i); }
  const char *getPropName(int i) override { return mine(i) ? own[i - 5].name : GuiVisualPropertiesAccess::getPropName(i); }

protected:
  bool mine(int i) const { return i >= 5 && i < 5 + count; }
  V &v() { return *static_cast<V *>(static_cast<GuiVisual *>(target)); }

private:
  const GuiVisualProp *own;
  int count;
};

// The visual's accessor, made on first use and kept by it.
template <class A, class V>
PropertiesAccess *own_props_access(PropertiesAccess *&slot, V *v)
{
  if (!slot)
  {
    slot = new A(v);
    slot->addRef();
  }
  return slot;
}

// A GuiVisual argument (nil or missing: null), else the binding's type error.
inline GuiVisual *lua_visual_arg(lua_State *L, int index)
{
  return lua_gui_has_arg(L, index) ? lua_gui_check<GuiVisual>(L, index, "GuiVisual") : nullptr;
}

// A GuiVisual argument that must be given: nil is null, a missing argument the type error.
inline GuiVisual *lua_given_visual_arg(lua_State *L, int index)
{
  return lua_gui_has_arg(L, index) && lua_isnil(L, index) ? nullptr : lua_gui_check<GuiVisual>(L, index, "GuiVisual");
}

// The class descriptor of a visual class under GuiVisual.
inline LuaGuiClass gui_visual_lua_class(const char *name, void *(*construct)(lua_State *), const LuaGuiMethod *methods)
{
  return {name, "GuiVisual", construct, lua_gui_visual_destroy, methods, lua_gui_visual_index, lua_gui_visual_newindex,
    lua_gui_visual_name, nullptr, nullptr};
}
