// GuiVisual: a drawable element with a rectangle, a name, a parent visual and child visuals.
// The base draws only its children; boxes, texts, pictures and the like derive from it. A visual
// is owned by its parent visual, by the node or renderer that holds it, or by the script that
// made it.
#pragma once
#include <guiLua/mvu_guiRect.h>
#include <generic/mvu_dynArray.h>
#include <initializer_list>

class Event;
class PropertiesAccess;
struct lua_State;

extern int CLSID_GuiVisual;

class GuiVisual
{
public:
  using LuaRoot = GuiVisual;
  enum
  {
    FLAG_HIDDEN = 1,
    FLAG_HIGHLIGHTED = 4,
  };
  GuiVisual();
  GuiVisual(const GuiVisual &) = delete;
  GuiVisual &operator=(const GuiVisual &) = delete;
  // Unlinks, deletes the children, releases the accessor and the name.
  virtual ~GuiVisual();
  // The constructor of the Lua class; its arguments are not read.
  static GuiVisual *fromLua(lua_State *L);

  virtual void unlink();
  // Null is ignored; the child leaves its old parent and goes last. No layout.
  virtual void addChild(GuiVisual *child);
  virtual void moveToFront();
  virtual void recalcRect(const GuiScreenInfo *screen, const GuiRect *parent);
  // Nothing when hidden; the children in a frame of their own with an own resolution.
  virtual void render(Event &event);
  virtual GuiVisual *findVisual(int name_id);
  // findVisual, or the fatal "Can't find GuiVisual '%s' in sub-tree of '%s'".
  virtual GuiVisual *getVisual(int name_id);
  virtual void setOpacity(float) {}
  virtual PropertiesAccess *getPropertiesAccess();
  virtual bool isSubOf(int class_id);
  // With a reference for the caller.
  virtual int getClassId();
  virtual const char *getClassName() { return "GuiVisual"; }
  virtual void pushToLua(lua_State *L);

  void setVisible(bool show);
  bool isHidden() const { return flags & FLAG_HIDDEN; }
  const char *getName() const;
  // Enters the text (empty: no name) and releases the old id.
  void setName(const char *text);
  void deleteChildren();

  GuiRect rect;
  int flags = 0;
  int name = -1; // GuiGlobalNameMap, one reference
  GuiVisual *parent = nullptr;
  Tab<GuiVisual *, 20> children;
  PropertiesAccess *properties = nullptr;
  bool ownResolution = false;
  float ownWidth = 0, ownHeight = 0;
};

// An owner's visual slots (a node's or renderer's back and front, a widget's state visuals): a
// script may put one visual in several of them, or one below another, so each distinct visual is
// unlinked and deleted once; every slot is cleared.
void delete_gui_visual_slots(std::initializer_list<GuiVisual **> slots);
// Puts the visual in one of an owner's slots: the one it replaces is deleted unless it is the same
// or another of the owner's slots still holds it.
void replace_gui_visual_slot(GuiVisual *&slot, GuiVisual *v, std::initializer_list<GuiVisual **> owner_slots);
