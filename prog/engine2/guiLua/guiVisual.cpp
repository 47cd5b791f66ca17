// Visual trees: ownership, layout, drawing of children and search by name.
#include "guiNames_local.h"
#include <guiLua/mvu_guiVisual.h>
#include <guiLua/mvu_luaGuiClass.h>
#include <guiLua/mvu_propertiesAccess.h>
#include <guiBase/mvu_stdGuiRender.h>
#include <debug/mvu_fatal.h>

// Keeps visuals in a tree where a parent deletes its children and a child points back to its
// parent. Layout, drawing and search all go from a visual down to its children and skip null
// entries. Both directions of a link must change together, which is why addChild, the destructor
// and the slot functions go through unlink.
GuiVisual::GuiVisual() { rect.init(0, 0, 5); }

GuiVisual *GuiVisual::fromLua(lua_State *) { return new GuiVisual; }

GuiVisual::~GuiVisual()
{
  // The parent has to drop its pointer first, or its next walk would reach a deleted visual.
  unlink();
  deleteChildren();
  PropertiesAccess::releaseOwned(properties);
  if (name >= 0)
    gui_name_map().delRef(name);
}

void GuiVisual::deleteChildren()
{
  // Each entry is cleared first, so the child's own unlink finds nothing.
  for (int i = 0; i < children.size(); i++)
  {
    GuiVisual *child = children[i];
    children[i] = nullptr;
    if (child)
    {
      child->parent = nullptr;
      delete child;
    }
  }
  dyn_array_free(&children);
}

void delete_gui_visual_slots(std::initializer_list<GuiVisual **> slots)
{
  // Taken out of their trees first: a slot visual may also sit below another one.
  Tab<GuiVisual *> distinct;
  for (GuiVisual **slot : slots)
  {
    GuiVisual *v = *slot;
    *slot = nullptr;
    // A visual held by several slots is deleted once: slots A, B, A give the list A, B.
    bool seen = false;
    for (GuiVisual *d : distinct)
      seen = seen || d == v;
    if (v && !seen)
    {
      v->unlink();
      distinct.append(v);
    }
  }
  for (GuiVisual *v : distinct)
    delete v;
}

void replace_gui_visual_slot(GuiVisual *&slot, GuiVisual *v, std::initializer_list<GuiVisual **> owner_slots)
{
  GuiVisual *old = slot;
  slot = v;
  if (!old || old == v)
    return;
  // Another slot of the owner still holds the old visual, so it stays alive. This slot was
  // overwritten above and can't match, even when it is in the list.
  for (GuiVisual **other : owner_slots)
    if (*other == old)
      return;
  old->unlink();
  delete old;
}

void GuiVisual::unlink()
{
  if (!parent)
    return;
  // Going from the end keeps the indices still to be visited valid after an erase.
  for (int i = parent->children.size() - 1; i >= 0; i--)
    if (parent->children[i] == this)
      parent->children.erase(i);
  parent = nullptr;
}

void GuiVisual::addChild(GuiVisual *child)
{
  if (!child)
    return;
  // A visual never becomes a descendant of itself.
  for (GuiVisual *v = this; v; v = v->parent)
    if (v == child)
      return;
  // A child that is already here moves to the end: with A, B, C, adding A again gives B, C, A.
  // moveToFront relies on this, since render draws the last child on top.
  child->unlink();
  children.append(child);
  child->parent = this;
}

void GuiVisual::moveToFront()
{
  if (parent)
    parent->addChild(this);
}

void GuiVisual::recalcRect(const GuiScreenInfo *screen, const GuiRect *parent_rect)
{
  // The own rect comes first because the children are laid out against it.
  rect.recalc(screen, parent_rect);
  for (GuiVisual *child : children)
    if (child)
      child->recalcRect(screen, &rect);
}

void GuiVisual::render(Event &event)
{
  // This hides the whole sub-tree, while recalcRect and findVisual still reach it.
  if (flags & FLAG_HIDDEN)
    return;
  // Copied by value, so that the size from before the switch is there to restore after the
  // children are drawn.
  Point2 saved = *StdGuiRender::get_screen_size();
  if (ownResolution)
  {
    StdGuiRender::end_render();
    StdGuiRender::start_render(int(ownWidth), int(ownHeight));
  }
  for (GuiVisual *child : children)
    if (child)
      child->render(event);
  if (ownResolution)
  {
    StdGuiRender::end_render();
    StdGuiRender::start_render(int(saved.x), int(saved.y));
  }
}

GuiVisual *GuiVisual::findVisual(int name_id)
{
  if (same_gui_name(name, name_id))
    return this;
  for (GuiVisual *child : children)
    if (GuiVisual *found = child ? child->findVisual(name_id) : nullptr)
      return found;
  return nullptr;
}

GuiVisual *GuiVisual::getVisual(int name_id)
{
  GuiVisual *found = findVisual(name_id);
  if (!found)
    MVU_FATAL("Can't find GuiVisual '%s' in sub-tree of '%s'", gui_name_text(name_id), getName());
  return found;
}

PropertiesAccess *GuiVisual::getPropertiesAccess()
{
  if (!properties)
  {
    // Made on first request; the visual holds its own reference until its destructor.
    properties = new GuiVisualPropertiesAccess(this);
    properties->addRef();
  }
  return properties;
}

bool GuiVisual::isSubOf(int class_id) { return same_class_id(class_id, CLSID_GuiVisual); }

int GuiVisual::getClassId()
{
  event_handler_class_name_map().addRef(CLSID_GuiVisual);
  return CLSID_GuiVisual;
}

void GuiVisual::pushToLua(lua_State *L) { lua_gui_push(L, this, "GuiVisual"); }

void GuiVisual::setVisible(bool show)
{
  if (show)
    flags &= ~FLAG_HIDDEN;
  else
    flags |= FLAG_HIDDEN;
}

const char *GuiVisual::getName() const { return gui_name_text(name); }

void GuiVisual::setName(const char *text)
{
  // The new reference is taken before the old one is dropped, so setting the same name again can't
  // bring its count to zero in between.
  int id = gui_name_map().addNameId(text);
  if (name >= 0)
    gui_name_map().delRef(name);
  name = id;
}
