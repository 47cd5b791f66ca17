// Renderers draw nodes (a shared, reference-counted object that decorates every node it is given
// with visuals of its own); hit testers decide whether a point hits a node. Both are registered by
// name in two process-wide registries from which nodes take theirs.
#pragma once
#include <generic/mvu_DObject.h>
#include <math/mvu_math3d.h>

class Event;
class GuiNode;
class GuiVisual;
struct lua_State;

extern int CLSID_GuiRenderer;

class GuiRenderer : public DObject
{
public:
  using LuaRoot = GuiRenderer;
  GuiRenderer() = default;
  ~GuiRenderer() noexcept(false) override { destroy(); }
  static GuiRenderer *fromLua(lua_State *L);
  const char *getClassName() override { return "GuiRenderer"; }

  // The renderer's back visual, the node's back visual, the children, the renderer's front visual,
  // the node's front visual; the renderer's visuals are laid out for every node they are drawn on.
  virtual void render(GuiNode &node, Event &event);
  // The object a node stores: the shared renderer itself.
  virtual GuiRenderer *instanceFor(GuiNode &) { return this; }
  virtual void pushToLua(lua_State *L);

  // Deletes the visuals.
  void destroy();

  GuiVisual *backVisual = nullptr, *frontVisual = nullptr; // owned
};

// The base is the rectangle test registered as "SolidBox".
class GuiHittester : public DObject
{
public:
  const char *getClassName() override { return "GuiHittester"; }
  // left <= x < left + width and top <= y < top + height of the node's rect.
  virtual bool hitTest(GuiNode &node, const Point2 &point, bool flag);
  virtual GuiHittester *instanceFor(GuiNode &) { return this; }
};

// Null objects are ignored; a name used before has its object replaced. Each entry holds one
// reference on its object and on its name id.
void add_gui_renderer(int name_id, GuiRenderer *renderer);
void add_gui_hittester(int name_id, GuiHittester *hittester);
void remove_gui_renderer(int name_id);
void clear_gui_renderers();
void clear_gui_hittesters();
// Borrowed; null when the id is not registered (ids compared as numbers).
GuiRenderer *get_gui_renderer(int name_id);
GuiHittester *get_gui_hittester(int name_id);
GuiRenderer *get_gui_renderer_instance(int name_id, GuiNode &node);
GuiHittester *get_gui_hittester_instance(int name_id, GuiNode &node);

// A GuiGlobalNameMap id from a Lua argument with a reference for the caller: a live id (a number),
// a string (entered when new), else -1.
int lua_get_gui_name_id(lua_State *L, int index);
