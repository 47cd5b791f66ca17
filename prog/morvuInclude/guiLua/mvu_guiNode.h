// GuiNode: one element of the GUI tree, an event hub with a laid-out rectangle, a parent and child
// nodes, back and front visuals, a renderer, a hit tester, a name and the hidden, pressed,
// hilited and grayed flags. Layout, drawing and input all arrive as events (RECALC_GUI_RECT_EVENT,
// RENDER_GUI_NODE_EVENT, GUI_MOUSE_EVENT ...); mouse and other events going down reach the last
// (front-most) child first. Main thread only.
#pragma once
#include <guiLua/mvu_eventSys.h>
#include <guiLua/mvu_guiRect.h>

class GuiHittester;
class GuiNode;
class GuiOsWindow;
class GuiRenderer;
class GuiVisual;
class PropertiesAccess;

extern int CLSID_GuiOsWindow, CLSID_GuiNode, CLSID_GuiButton, CLSID_GuiTextEdit, CLSID_GuiButtonRenderer;

// One of a node's two inner hubs: its lists, then the parent (pass-up side) or the children from
// the last to the first (down side).
class GuiNodeSideHub : public EventHandlerHub
{
public:
  GuiNodeSideHub(GuiNode *owner, bool up) : node(owner), upward(up) {}
  int onEvent(Event &event) override;

private:
  GuiNode *node;
  bool upward;
};

class GuiNode : public EventHandlerHub
{
public:
  enum
  {
    FLAG_HIDDEN = 1,
    FLAG_PRESSED = 2,
    FLAG_HILITED = 4,
    FLAG_GRAYED = 8,
  };
  // The arguments go to rect.init; every caller passes 0, 0, 5.
  GuiNode(float width_cells = 0, float height_cells = 0, int align = 5);
  // Unlinks, gives up capture and focus, deletes children and visuals, releases what it holds.
  ~GuiNode() override;
  // The constructor of the Lua class; its arguments are not read.
  static GuiNode *fromLua(lua_State *L);

  bool queryById(const void *) override { return false; }
  bool isSubOf(int class_id) override;
  void getClassId(int &class_id) override;
  const char *getClassName() override { return "GuiNode"; }
  void pushToLua(lua_State *L) override;
  int onEvent(Event &event) override;

  virtual void initControlHandlers() {}
  virtual void unlink();
  // Null is ignored; the child leaves its old parent, goes last, takes the screen and is laid out.
  virtual void addChild(GuiNode *child);
  virtual void moveToFront();
  // Ignored while the node has a screen of its own; passed on to the children.
  virtual void setScreen(GuiScreenInfo *screen_info);
  virtual GuiVisual *findVisual(int name_id);
  virtual GuiVisual *getVisual(int name_id);
  virtual void setHilite(bool on, bool send);
  virtual void setGrayed(bool on);
  virtual int luaFindNode(lua_State *L);
  virtual GuiNode *findNode(int name_id);
  virtual int luaGetNode(lua_State *L);
  virtual GuiNode *getNode(int name_id);
  virtual PropertiesAccess *getPropertiesAccess();
  virtual void overrideScreen(int width, int height);
  virtual void removeChild(GuiNode *child);

  // Hiding sends GUI_HIDE_EVENT and installs the hidden-node blocker; showing removes it and sends
  // GUI_UNHIDE_EVENT. Nothing happens when the flag already says so.
  void setVisible(bool show);
  bool isVisible() const { return !(flags & FLAG_HIDDEN); }
  // The modal delegate, inserted at the front of the pre-list (it runs after every other one).
  void setModal(bool on);
  bool isGrayed() const { return flags & FLAG_GRAYED; }
  const char *getName() const;
  void setName(const char *text);
  // A reference is taken on the new object, the old one released.
  void setRenderer(GuiRenderer *r);
  void setHittester(GuiHittester *h);
  // Sends RECALC_GUI_RECT_EVENT to the node itself.
  void recalcLayout();
  // A serial of its own, unique while the node lives (object addresses do not fit 32 bits).
  unsigned getUID() const { return uid; }

  GuiRenderer *renderer = nullptr;
  GuiHittester *hitTester = nullptr;
  GuiRect rect;
  int flags = 0;
  GuiNode *parent = nullptr;
  Tab<GuiNode *, 20> children;
  GuiNodeSideHub upHub, downHub;
  int name = -1; // GuiGlobalNameMap, one reference
  GuiVisual *backVisual = nullptr, *frontVisual = nullptr; // owned
  PropertiesAccess *properties = nullptr;
  GuiScreenInfo *screen = nullptr;
  bool ownScreen = false;

private:
  unsigned uid;
};

// handleEvent (event, none) of every child in list order; results are ignored.
void sendToChildren(GuiNode &node, Event &event);

GuiOsWindow *get_main_gui_os_window();
void set_main_gui_os_window(GuiOsWindow *window);

// The nodes holding the mouse capture and the keyboard focus; a node that is destroyed or hidden
// gives up what it holds. One process-wide pair until the OS-window roots install their owners.
GuiNode *get_mouse_capture();
void set_mouse_capture(GuiNode *node);
GuiNode *get_keyboard_focus();
void set_keyboard_focus(GuiNode *node);

struct GuiInputOwners
{
  GuiNode *(*getMouseCapture)();
  void (*setMouseCapture)(GuiNode *node);
  GuiNode *(*getKeyboardFocus)();
  void (*setKeyboardFocus)(GuiNode *node);
};
// Null goes back to the process-wide pair.
void set_gui_input_owners(const GuiInputOwners *owners);
