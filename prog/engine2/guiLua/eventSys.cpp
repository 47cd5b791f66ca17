// Events, receivers, delegate lists and the hub dispatch.
#include "guiNames_local.h"
#include <guiLua/mvu_eventSys.h>
#include <debug/mvu_fatal.h>
#include <memory/mvu_mem.h>
#include <cstring>

// Carries events to their receivers and keeps event ids alive by counted references in the name
// map. A hub offers an event to its pre list, then to the list for that event's id, then to the
// other list, and last to its own onEvent; the first non-zero answer ends the chain. Each list is
// walked from its end to its start, and handlers may add or remove entries during the walk. The
// ids below are registered during static initialisation, which runs top to bottom, so each
// registrar must stand above the ids it adds.
static StaticNameIds class_ids(event_handler_class_name_map());
int CLSID_EventHandlerNode = class_ids.add("CLSID_EventHandlerNode");
int CLSID_ScriptEventHandler = class_ids.add("CLSID_ScriptEventHandler");
int CLSID_EventHandlerHub = class_ids.add("CLSID_EventHandlerHub");

static StaticNameIds core_event_ids(event_class_name_map());
int RECALC_GUI_RECT_EVENT = core_event_ids.add("RECALC_GUI_RECT_EVENT");
int RENDER_GUI_NODE_EVENT = core_event_ids.add("RENDER_GUI_NODE_EVENT");
int GUI_HIDE_EVENT = core_event_ids.add("GUI_HIDE_EVENT");
int GUI_UNHIDE_EVENT = core_event_ids.add("GUI_UNHIDE_EVENT");
int GUI_MOUSE_EVENT = core_event_ids.add("GUI_MOUSE_EVENT");
int GUI_PROCESS_MOUSE_EVENT = core_event_ids.add("GUI_PROCESS_MOUSE_EVENT");
int SET_MOUSE_CAPTURE_EVENT = core_event_ids.add("SET_MOUSE_CAPTURE_EVENT");
int RELEASE_MOUSE_CAPTURE_EVENT = core_event_ids.add("RELEASE_MOUSE_CAPTURE_EVENT");
int GUI_KEYBOARD_EVENT = core_event_ids.add("GUI_KEYBOARD_EVENT");
int GUI_PROCESS_KEYBOARD_EVENT = core_event_ids.add("GUI_PROCESS_KEYBOARD_EVENT");
int GUI_JOYSTICK_EVENT = core_event_ids.add("GUI_JOYSTICK_EVENT");
int SET_KEYBOARD_FOCUS_EVENT = core_event_ids.add("SET_KEYBOARD_FOCUS_EVENT");
int RELEASE_KEYBOARD_FOCUS_EVENT = core_event_ids.add("RELEASE_KEYBOARD_FOCUS_EVENT");
int GUI_HILITE_ON_EVENT = core_event_ids.add("GUI_HILITE_ON_EVENT");
int GUI_HILITE_OFF_EVENT = core_event_ids.add("GUI_HILITE_OFF_EVENT");
int TIMESTEP_EVENT = core_event_ids.add("TIMESTEP_EVENT");
int EVENT_HUB_PRE_LIST = core_event_ids.add("EVENT_HUB_PRE_LIST");
int EVENT_HUB_OTHER_LIST = core_event_ids.add("EVENT_HUB_OTHER_LIST");

static void take_event_id(int id) { event_class_name_map().addRef(id); }
// Negative ids, such as the -1 that live_event_id returns, hold no reference to drop.
static void give_event_id(int id)
{
  if (id >= 0)
    event_class_name_map().delRef(id);
}

// An event holds one reference to its id for as long as it lives, so the name outlasts any other
// holder.
Event::Event(int event_id, EventHandlerNode *sender, bool pass_up) : from(sender), passUp(pass_up), eventId(event_id)
{
  take_event_id(event_id);
}

Event::~Event() { give_event_id(eventId); }

void Event::setEventId(int event_id)
{
  // The new id is taken before the old is given back: if both are the same and this event is the
  // last holder, the other order would drop the name in between.
  take_event_id(event_id);
  give_event_id(eventId);
  eventId = event_id;
}

// The text starts as null because setText frees whatever is there before.
EventWithText::EventWithText(int event_id, const char *t, EventHandlerNode *sender, bool pass_up)
  : Event(event_id, sender, pass_up), text(nullptr)
{
  setText(t);
}

EventWithText::~EventWithText() { free_anywhere(text); }

// Sends a fresh plain Event with the node as sender and no hub; it carries no mouse data, and this
// event keeps its own id.
int Event::sendAsProcessMouseEvent(EventHandlerNode &node)
{
  Event processed(GUI_PROCESS_MOUSE_EVENT, &node, false);
  return node.handleEvent(processed, nullptr);
}

void EventWithText::setText(const char *t)
{
  // Copied before the old text is freed, as t may point into it. Null and an empty string are both
  // kept as null.
  char *copy = t && *t ? clone_string(t, main_allocator) : nullptr;
  free_anywhere(text);
  text = copy;
}

void EventHandlerNode::getClassId(int &class_id)
{
  // The id handed out carries a reference of its own.
  event_handler_class_name_map().addRef(CLSID_EventHandlerNode);
  class_id = CLSID_EventHandlerNode;
}

// The receiver must have been stored as an EventHandlerNode pointer. For a class with several
// bases the address of the whole object can differ, and the cast from void cannot correct it.
int forward_to_handle_event(void *receiver, Event &event, EventHandlerHub *hub)
{
  return static_cast<EventHandlerNode *>(receiver)->handleEvent(event, hub);
}

// The walk starts at the end, so the entry appended last is called first. One appended during a
// walk lies behind the walk's index and waits for the next event.
void EventDelegateList::append(void *object, EventDelegateFunc func, int step)
{
  EventDelegate d{object, func};
  dyn_array_insert(&entries, entries.count, 1, sizeof(EventDelegate), &d, step);
}

void EventDelegateList::insertFirst(void *object, EventDelegateFunc func, int step)
{
  EventDelegate d{object, func};
  dyn_array_insert(&entries, 0, 1, sizeof(EventDelegate), &d, step);
  // Tells running walks that their indices have shifted by one.
  frontInserts++;
}

// While a walk runs, entries only turn into holes, so the indices the walk still has to visit keep
// their meaning; the holes go once the outermost walk ends.
void EventDelegateList::dropAt(int i)
{
  if (dispatchDepth)
  {
    entries[i] = EventDelegate{nullptr, nullptr};
    holes = true;
  }
  else
    entries.erase(i);
}

// Closes the gaps and keeps the order of the rest. It moves entries, so it may run only when no
// walk is active.
void EventDelegateList::compact()
{
  int kept = 0;
  for (int i = 0; i < entries.size(); i++)
    if (entries[i].object)
      entries[kept++] = entries[i];
  entries.count = kept;
  holes = false;
}

void EventDelegateList::remove(void *object, EventDelegateFunc func)
{
  // A null object marks a hole, so it cannot name a receiver.
  if (!object)
    return;
  // Backwards, so that erasing an entry does not shift those still to be looked at; every matching
  // pair goes.
  for (int i = entries.size() - 1; i >= 0; i--)
    if (entries[i].object == object && entries[i].func == func)
      dropAt(i);
}

int EventDelegateList::dispatch(Event &event, EventHandlerHub *hub)
{
  dispatchDepth++;
  int seenInserts = frontInserts, result = 0;
  for (int i = entries.size() - 1; i >= 0; i--)
  {
    // A copy, since the handler may add entries and so move the array.
    EventDelegate d = entries[i];
    result = d.call(event, hub);
    // With i at 2, one insertFirst moves the entry just called to 3. i becomes 3 and the loop
    // steps to 2, where the entry formerly at 1 now is. The inserted entry, at 0, is still reached
    // by this walk.
    i += frontInserts - seenInserts;
    seenInserts = frontInserts;
    if (result)
      break;
  }
  // A nested walk leaves its holes to the outermost one, whose index they would otherwise upset.
  if (--dispatchDepth == 0 && holes)
    compact();
  return result;
}

EventHandlerHub::~EventHandlerHub()
{
  for (PerEvent &r : perEvent)
  {
    give_event_id(r.eventId);
    delete r.list;
  }
}

EventDelegateList *EventHandlerHub::findEventDelegates(int event_id) const
{
  for (const PerEvent &r : perEvent)
    if (same_event_id(r.eventId, event_id))
      return r.list;
  return nullptr;
}

// Makes the list on first use. Lists are allocated one by one, so the returned reference stays
// good when perEvent grows.
EventDelegateList &EventHandlerHub::getEventDelegates(int event_id)
{
  if (EventDelegateList *list = findEventDelegates(event_id))
    return *list;
  // Held until the hub is destroyed, even if the list becomes empty.
  take_event_id(event_id);
  PerEvent r{event_id, new EventDelegateList};
  perEvent.append(r);
  return *r.list;
}

// A stop inside this hub (2) reaches the caller as 0; any other non-zero answer goes up as it is.
static int caller_result(int r) { return r == STOP_HANDLING_FOR_NODE ? CONT_HANDLING : r; }

int EventHandlerHub::handleEvent(Event &event, EventHandlerHub *)
{
  // A non-zero answer here keeps the event from the other lists and from onEvent, even when the
  // caller gets 0.
  if (int r = preList.dispatch(event, this))
    return caller_result(r);
  // The id may lose its other holders while handlers run.
  const int id = event.eventId;
  take_event_id(id);
  int r = CONT_HANDLING;
  // The id was read after the pre list ran, so a pre handler that changes it also changes which
  // list is used; later changes have no effect on this choice.
  if (EventDelegateList *list = findEventDelegates(id))
    r = list->dispatch(event, this);
  if (!r)
    r = otherList.dispatch(event, this);
  // The answer of onEvent goes up unconverted, unlike those of the lists.
  r = r ? caller_result(r) : onEvent(event);
  give_event_id(id);
  return r;
}

bool EventHandlerHub::isSubOf(int class_id)
{
  return same_class_id(class_id, CLSID_EventHandlerHub) || EventHandlerNode::isSubOf(class_id);
}

void EventHandlerHub::getClassId(int &class_id)
{
  event_handler_class_name_map().addRef(CLSID_EventHandlerHub);
  class_id = CLSID_EventHandlerHub;
}

void gui_rtti_cast_fatal(EventHandlerNode &node, const char *expected)
{
  // Where the cast lives for every caller: the event system's header.
  set_fatal_location("guiLua/mvu_eventSys", 304);
  fatal_error("RTTI_cast - cannot convert from %s to %s", node.getClassName(), expected);
}
