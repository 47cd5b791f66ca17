// The GUI event system: events that carry a name id, receivers (EventHandlerNode), and hubs that
// dispatch an event through their pre-list, per-event lists and other-list before their own
// handler. Also the GUI's three global name tables, the class ids of the event classes and the
// built-in event ids. Main thread only; nothing here draws or reads input.
#pragma once
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>

class GlobalNameMap;
class EventHandlerNode;
class EventHandlerHub;
struct lua_State;

// Handling codes of every handleEvent, delegate and onEvent; other non-zero values act like 1.
enum
{
  CONT_HANDLING = 0,
  STOP_HANDLING = 1,
  STOP_HANDLING_FOR_NODE = 2,
};

// The name tables, each made by its first user (static initialisers included) and never freed.
GlobalNameMap &event_class_name_map();         // "EventClassGlobalNameMap": event ids
GlobalNameMap &event_handler_class_name_map(); // "EventHandlerClassGlobalNameMap": class ids
GlobalNameMap &gui_name_map();                 // "GuiGlobalNameMap": node, visual, renderer names

// Ids are compared by their names' text: -1, out-of-range and freed ids all match each other.
bool same_event_id(int a, int b);
bool same_class_id(int a, int b);
bool same_gui_name(int a, int b);

// Class ids of the event classes, registered at static initialisation (one reference each).
extern int CLSID_EventHandlerNode, CLSID_ScriptEventHandler, CLSID_EventHandlerHub;

// Built-in GUI event ids (one reference each, held until exit).
extern int RECALC_GUI_RECT_EVENT, RENDER_GUI_NODE_EVENT, GUI_HIDE_EVENT, GUI_UNHIDE_EVENT, GUI_MOUSE_EVENT,
  GUI_PROCESS_MOUSE_EVENT, SET_MOUSE_CAPTURE_EVENT, RELEASE_MOUSE_CAPTURE_EVENT, GUI_KEYBOARD_EVENT,
  GUI_PROCESS_KEYBOARD_EVENT, GUI_JOYSTICK_EVENT, SET_KEYBOARD_FOCUS_EVENT, RELEASE_KEYBOARD_FOCUS_EVENT,
  GUI_HILITE_ON_EVENT, GUI_HILITE_OFF_EVENT, TIMESTEP_EVENT, EVENT_HUB_PRE_LIST, EVENT_HUB_OTHER_LIST;

// A message travelling through the GUI. Holds one reference on its id. Events made natively live
// for one send and belong to their sender; those made by scripts are deleted through their Lua
// value (a Lua `delete` of a native event frees nothing).
class Event
{
public:
  using LuaRoot = Event;
  // Takes its own reference on the id (-1: none).
  explicit Event(int event_id, EventHandlerNode *from = nullptr, bool pass_up = false);
  virtual ~Event();
  Event(const Event &) = delete;
  Event &operator=(const Event &) = delete;

  // A new Lua value of the event's own class.
  virtual void pushToLua(lua_State *L);
  // Key at stack index 1: pushes one value and answers true, or false for an unknown key.
  virtual bool luaGetField(lua_State *L);
  // Key at 1, value at 2: true when assigned. Event itself assigns nothing.
  virtual bool luaSetField(lua_State *L);

  // Input events that carry a mouse snapshot answer its position in logical GUI pixels.
  virtual bool getMousePosition(Point2 &pos) const { return (void)pos, false; }
  // What a node whose hit tester takes the position sends to itself: GUI_PROCESS_MOUSE_EVENT from
  // the node, without pass-up (input events hand on their snapshots). The node's answer.
  virtual int sendAsProcessMouseEvent(EventHandlerNode &node);

  void setEventId(int event_id);
  bool is(int event_id) const { return same_event_id(eventId, event_id); }

  EventHandlerNode *from;
  bool passUp;
  int eventId;
  // Set by the Lua constructors; a script's `delete` while the event is dispatched from Lua is
  // carried out when that dispatch returns.
  bool scriptOwned = false;
  bool deletePending = false;
  int luaDispatches = 0;
};

class PassUpEvent : public Event
{
public:
  explicit PassUpEvent(int event_id, EventHandlerNode *from = nullptr, bool pass_up = true) : Event(event_id, from, pass_up) {}
  void pushToLua(lua_State *L) override;
};

class TimeStepEvent : public Event
{
public:
  explicit TimeStepEvent(float step, EventHandlerNode *from = nullptr) : Event(TIMESTEP_EVENT, from, false), dt(step) {}
  void pushToLua(lua_State *L) override;
  bool luaGetField(lua_State *L) override;
  bool luaSetField(lua_State *L) override;

  float dt; // seconds
};

class EventWithText : public Event
{
public:
  EventWithText(int event_id, const char *text, EventHandlerNode *from = nullptr, bool pass_up = true);
  ~EventWithText() override;
  void pushToLua(lua_State *L) override;
  bool luaGetField(lua_State *L) override;
  bool luaSetField(lua_State *L) override;

  const char *getText() const { return text ? text : ""; }
  void setText(const char *text);

private:
  char *text; // owned; null reads as ""
};

// Every GUI receiver. Holds no data of its own.
class EventHandlerNode
{
public:
  using LuaRoot = EventHandlerNode;
  EventHandlerNode() = default;
  EventHandlerNode(const EventHandlerNode &) = delete;
  EventHandlerNode &operator=(const EventHandlerNode &) = delete;
  virtual ~EventHandlerNode() = default;

  // hub: the hub whose delegate forwards the event, null when sent directly.
  virtual int handleEvent(Event &event, EventHandlerHub *hub) = 0;
  // ScriptEventHandler answers whether it wraps the queried Lua function.
  virtual bool queryById(const void *query) { return (void)query, false; }
  virtual bool isSubOf(int class_id) { return same_class_id(class_id, CLSID_EventHandlerNode); }
  // Stores the class's own id with a reference for the caller.
  virtual void getClassId(int &class_id);
  virtual const char *getClassName() { return "EventHandlerNode"; }
  virtual void pushToLua(lua_State *L);
};

// A delegate's function: the shape of handleEvent with the receiver passed as object.
typedef int (*EventDelegateFunc)(void *object, Event &event, EventHandlerHub *hub);

struct EventDelegate
{
  void *object;
  EventDelegateFunc func;
  // 0 when either part is missing.
  int call(Event &event, EventHandlerHub *hub) const { return object && func ? func(object, event, hub) : 0; }
};

// The function that forwards a delegate to the receiver's virtual handleEvent.
int forward_to_handle_event(void *receiver, Event &event, EventHandlerHub *hub);

// Delegates dispatched from the last to the first. Changes made while the list is dispatched are
// safe: a removed entry is not called again and is dropped once the dispatch ends; an entry
// inserted at the front during a dispatch keeps the walk in place; appended entries are not
// visited by the running walk.
class EventDelegateList
{
public:
  EventDelegateList() = default;
  EventDelegateList(const EventDelegateList &) = delete;
  EventDelegateList &operator=(const EventDelegateList &) = delete;

  // Called before every earlier entry.
  void append(void *object, EventDelegateFunc func, int step = 8);
  // Called after every other entry.
  void insertFirst(void *object, EventDelegateFunc func, int step = 8);
  // Every entry with both parts equal; a null object removes nothing.
  void remove(void *object, EventDelegateFunc func);
  // Removes, last to first, every entry whose receiver answers the test.
  template <class Test>
  void removeIf(Test test)
  {
    for (int i = entries.size() - 1; i >= 0; i--)
      if (entries[i].object && test(entries[i]))
        dropAt(i);
  }

  int size() const { return entries.size(); }
  const EventDelegate &operator[](int i) const { return entries[i]; }

  // Calls entries last to first with (event, hub) and returns the first non-zero answer, or 0.
  int dispatch(Event &event, EventHandlerHub *hub);

private:
  void dropAt(int i);
  void compact();
  Tab<EventDelegate> entries;
  int dispatchDepth = 0;
  int frontInserts = 0;
  bool holes = false;
};

// A receiver with delegate lists: pre-list, then the first matching per-event record, then the
// other-list, then onEvent. The hub does not own the receivers of its delegates.
class EventHandlerHub : public EventHandlerNode
{
public:
  EventHandlerHub() = default;
  ~EventHandlerHub() override;

  int handleEvent(Event &event, EventHandlerHub *hub) override;
  bool isSubOf(int class_id) override;
  void getClassId(int &class_id) override;
  const char *getClassName() override { return "EventHandlerHub"; }
  void pushToLua(lua_State *L) override;
  // The hub's own handling after its lists.
  virtual int onEvent(Event &event) { return (void)event, CONT_HANDLING; }

  // The list of that event name, made (with a reference on the id) when the hub has none. The
  // list stays where it is for the hub's lifetime.
  EventDelegateList &getEventDelegates(int event_id);
  EventDelegateList *findEventDelegates(int event_id) const;

  EventDelegateList preList, otherList;

private:
  struct PerEvent
  {
    int eventId;
    EventDelegateList *list;
  };
  Tab<PerEvent> perEvent;
};

// Lua argument at index to an event id with one reference for the caller: a live id (a number,
// taken as float and truncated), a non-empty string (entered when new), else -1.
int lua_get_event_id(lua_State *L, int index);

// A node taken as the class a renderer or tester draws: one that is not of that class (class_id)
// ends the program with the RTTI_cast message naming its class and the expected one.
[[noreturn]] void gui_rtti_cast_fatal(EventHandlerNode &node, const char *expected);
template <class T>
T &gui_rtti_cast(EventHandlerNode &node, int class_id, const char *expected)
{
  if (!node.isSubOf(class_id))
    gui_rtti_cast_fatal(node, expected);
  return static_cast<T &>(node);
}
