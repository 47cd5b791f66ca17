// The base renderer and hit tester, and the two registries by name.
#include "guiNames_local.h"
#include <guiLua/mvu_guiNode.h>
#include <guiLua/mvu_guiRenderer.h>
#include <guiLua/mvu_guiVisual.h>
#include <guiLua/mvu_luaGuiClass.h>

// Draws a node in layers, tests points against its rectangle, and keeps renderers and hit testers
// in two registries keyed by name id. A registry holds one reference to each object and one to its
// name, and drops both when the entry goes. Lookups return plain pointers, or null for an unknown
// name.
GuiRenderer *GuiRenderer::fromLua(lua_State *) { return new GuiRenderer; }

void GuiRenderer::destroy() { delete_gui_visual_slots({&backVisual, &frontVisual}); }

void GuiRenderer::render(GuiNode &node, Event &event)
{
  if (backVisual)
  {
    // The node's layout event places only the node's own visuals, so the renderer's visuals are
    // fitted to the node here, just before they draw.
    backVisual->recalcRect(node.screen, &node.rect);
    backVisual->render(event);
  }
  if (node.backVisual)
    node.backVisual->render(event);
  sendToChildren(node, event);
  if (frontVisual)
  {
    frontVisual->recalcRect(node.screen, &node.rect);
    frontVisual->render(event);
  }
  if (node.frontVisual)
    node.frontVisual->render(event);
}

void GuiRenderer::pushToLua(lua_State *L) { lua_gui_push(L, this, "GuiRenderer"); }

bool GuiHittester::hitTest(GuiNode &node, const Point2 &p, bool)
{
  const GuiRect &r = node.rect;
  // Left and top edges belong to the rectangle, right and bottom do not: left 10 and width 20
  // cover 10 up to but not including 30. Neighbours never share a point, and an empty rectangle is
  // never hit.
  return r.left <= p.x && p.x < r.left + r.width && r.top <= p.y && p.y < r.top + r.height;
}

namespace
{
template <class T>
class Registry
{
public:
  // Static objects of other units may still release into it at exit: never destroyed.
  static Registry &get()
  {
    static Registry *r = new Registry;
    return *r;
  }

  void add(int name_id, T *object)
  {
    if (!object)
      return;
    // Taken before the old object is released, so registering the same object again does not
    // destroy it. A replaced entry keeps the name reference it already has.
    object->addRef();
    if (Entry *e = find(name_id))
    {
      T *old = e->object;
      e->object = object;
      old->delRef();
      return;
    }
    gui_name_map().addRef(name_id);
    entries.append(Entry{object, name_id});
  }

  void remove(int name_id)
  {
    for (int i = 0; i < entries.size(); i++)
      if (entries[i].nameId == name_id)
      {
        // Copied and erased before the release, so whatever the release sets off no longer finds
        // the entry.
        Entry e = entries[i];
        entries.erase(i);
        release(e);
        return;
      }
  }

  void clear()
  {
    // The size is read afresh each round, so the loop holds even if a release changes the list.
    while (entries.size())
    {
      Entry e = entries[entries.size() - 1];
      entries.erase(entries.size() - 1);
      release(e);
    }
    dyn_array_free(&entries);
  }

  T *get(int name_id)
  {
    Entry *e = find(name_id);
    return e ? e->object : nullptr;
  }

private:
  struct Entry
  {
    T *object;
    int nameId;
  };
  // The result points into the list and is good only until the list next changes.
  Entry *find(int name_id)
  {
    for (Entry &e : entries)
      if (e.nameId == name_id)
        return &e;
    return nullptr;
  }
  static void release(const Entry &e)
  {
    gui_name_map().delRef(e.nameId);
    e.object->delRef();
  }
  Tab<Entry> entries;
};
} // namespace

void add_gui_renderer(int name_id, GuiRenderer *renderer) { Registry<GuiRenderer>::get().add(name_id, renderer); }
void add_gui_hittester(int name_id, GuiHittester *hittester) { Registry<GuiHittester>::get().add(name_id, hittester); }
void remove_gui_renderer(int name_id) { Registry<GuiRenderer>::get().remove(name_id); }
void clear_gui_renderers() { Registry<GuiRenderer>::get().clear(); }
void clear_gui_hittesters() { Registry<GuiHittester>::get().clear(); }
GuiRenderer *get_gui_renderer(int name_id) { return Registry<GuiRenderer>::get().get(name_id); }
GuiHittester *get_gui_hittester(int name_id) { return Registry<GuiHittester>::get().get(name_id); }

GuiRenderer *get_gui_renderer_instance(int name_id, GuiNode &node)
{
  GuiRenderer *r = get_gui_renderer(name_id);
  return r ? r->instanceFor(node) : nullptr;
}

// The entries go when the program's static objects do.
static struct RegistriesAtExit
{
  ~RegistriesAtExit()
  {
    clear_gui_renderers();
    clear_gui_hittesters();
  }
} registries_at_exit;

GuiHittester *get_gui_hittester_instance(int name_id, GuiNode &node)
{
  GuiHittester *h = get_gui_hittester(name_id);
  return h ? h->instanceFor(node) : nullptr;
}

// The id returned carries a reference that the caller has to give back; -1 carries none.
int lua_get_gui_name_id(lua_State *L, int index)
{
  GlobalNameMap &map = gui_name_map();
  if (lua_type(L, index) == LUA_TNUMBER)
  {
    int id = lua_gui_to_int(L, index);
    // A number is accepted only if it is already a live id, whereas a string registers its name
    // when needed.
    if (map.getRefCount(id) <= 0)
      return -1;
    map.addRef(id);
    return id;
  }
  if (lua_type(L, index) == LUA_TSTRING)
    return map.addNameId(lua_tostring(L, index));
  return -1;
}
