// The push button: mouse handling, hide and capture loss, and its standard renderer.
#include "../guiLua/guiNames_local.h"
#include "guiWidgets_local.h"
#include <guiBase/mvu_guiButton.h>
#include <guiLua/mvu_guiSounds.h>
#include <guiLua/mvu_guiVisual.h>
#include <guiLua/mvu_inputEventIds.h>
#include <guiLua/mvu_inputEvents.h>
#include <guiLua/mvu_luaGuiClass.h>

// Turns mouse input into button state and events, and draws that state. The handlers attached in
// initControlHandlers() lead to onMouse(), onHide() and onCaptureLost(), which change the hilite
// and pressed state and the mouse capture and send the button's events. The standard renderer
// reads that state, with checked and grayed, to choose among its own visuals and the button's. The
// button holds references on its event and sound names, which the setters exchange and the
// destructor gives back.
static StaticNameIds button_event_ids(event_class_name_map());
int GUI_BUTTON_DOWN_EVENT = button_event_ids.add("GUI_BUTTON_DOWN_EVENT");
int GUI_BUTTON_UP_EVENT = button_event_ids.add("GUI_BUTTON_UP_EVENT");
int GUI_BUTTON_PRESSED_EVENT = button_event_ids.add("GUI_BUTTON_PRESSED_EVENT");
int GUI_BUTTON_DBLCLICK_EVENT = button_event_ids.add("GUI_BUTTON_DBLCLICK_EVENT");
int GUI_BUTTON_HILITE_EVENT = button_event_ids.add("GUI_BUTTON_HILITE_EVENT");

namespace
{
template <int (GuiButton::*M)(Event &)>
int call_member(void *o, Event &e, EventHandlerHub *) { return (static_cast<GuiButton *>(o)->*M)(e); }

// Adds a reference for a slot that starts on a shared event id. setEventName() and the destructor
// each release the slot's id, and without this they would drop a reference the button never took.
int held_event_id(int id)
{
  event_class_name_map().addRef(id);
  return id;
}
} // namespace

GuiButton::GuiButton() :
  pressEvent(held_event_id(GUI_BUTTON_PRESSED_EVENT)), rclickEvent(held_event_id(GUI_BUTTON_PRESSED_EVENT)),
  dblclickEvent(held_event_id(GUI_BUTTON_DBLCLICK_EVENT)), clickSound(gui_sounds_name_map().addNameId("ButtonClick"))
{
}

GuiButton::~GuiButton()
{
  delete_gui_visual_slots({&upVisual, &downVisual, &hiliteVisual, &grayedVisual, &backVisual, &frontVisual});
  for (int id : {pressEvent, rclickEvent, dblclickEvent})
    event_class_name_map().delRef(id);
  if (clickSound >= 0)
    gui_sounds_name_map().delRef(clickSound);
}

bool GuiButton::isSubOf(int class_id) { return same_class_id(class_id, CLSID_GuiButton) || GuiNode::isSubOf(class_id); }

void GuiButton::getClassId(int &class_id)
{
  event_handler_class_name_map().addRef(CLSID_GuiButton);
  class_id = CLSID_GuiButton;
}

void GuiButton::pushToLua(lua_State *L) { lua_gui_push(L, this, "GuiButton"); }

void GuiButton::initControlHandlers()
{
  getEventDelegates(GUI_PROCESS_MOUSE_EVENT).append(this, call_member<&GuiButton::onMouse>, 8);
  getEventDelegates(GUI_HIDE_EVENT).append(this, [](void *o, Event &, EventHandlerHub *) { return static_cast<GuiButton *>(o)->onHide(); }, 8);
  getEventDelegates(RELEASE_MOUSE_CAPTURE_EVENT)
    .append(this, [](void *o, Event &, EventHandlerHub *) { return static_cast<GuiButton *>(o)->onCaptureLost(); }, 8);
}

GuiVisual *GuiButton::findVisual(int name_id)
{
  if (GuiVisual *v = GuiNode::findVisual(name_id))
    return v;
  // The node's own search wins; after it the first match in the order up, down, hilite, grayed is
  // returned.
  for (GuiVisual *own : {upVisual, downVisual, hiliteVisual, grayedVisual})
    if (GuiVisual *v = own ? own->findVisual(name_id) : nullptr)
      return v;
  return nullptr;
}

void GuiButton::setEventName(int &slot, const char *name)
{
  // The new name is added before the old one is released, so setting the same name again can't
  // bring its count to zero in between.
  const int id = event_class_name_map().addNameId(name);
  event_class_name_map().delRef(slot);
  slot = id;
}

void GuiButton::setClickSound(const char *name)
{
  // A null or empty name stores -1, which stands for no sound and holds no reference; hence the
  // checks before each delRef().
  const int id = name && *name ? gui_sounds_name_map().addNameId(name) : -1;
  if (clickSound >= 0)
    gui_sounds_name_map().delRef(clickSound);
  clickSound = id;
}

void GuiButton::send(int event_id)
{
  PassUpEvent event(event_id, this, true);
  handleEvent(event, nullptr);
}

void GuiButton::setPressed(bool pressed, bool notify)
{
  // The flag changes before the event goes out, so a handler already sees the new state. Repeated
  // calls with the same value send nothing: moving with a button held over this one gives a single
  // down event.
  const bool was = isPressed();
  flags = pressed ? flags | FLAG_PRESSED : flags & ~FLAG_PRESSED;
  if (was != pressed && notify)
    send(pressed ? GUI_BUTTON_DOWN_EVENT : GUI_BUTTON_UP_EVENT);
}

int GuiButton::onMouse(Event &event)
{
  auto *pc = dynamic_cast<StdPcInputEvent *>(&event);
  GuiNode *capture = get_mouse_capture();
  if (!pc || (capture && capture != this))
    return CONT_HANDLING;
  const int input = pc->inputEventId;
  if (same_event_id(input, MOUSE_WHEEL_DOWN_EVENT) || same_event_id(input, MOUSE_WHEEL_UP_EVENT))
    return CONT_HANDLING;
  // Only the two lowest button bits count as held: 1, 2 and 3 do, 4 alone does not.
  const bool held = pc->mouseButtons() & 3;
  const bool from_self = event.from == this;
  Point2 pos(0, 0);
  pc->getMousePosition(pos);
  // An event this button sent itself skips the hit test, and without a hit tester each position
  // counts as a hit.
  const bool hit = from_self || !hitTester || hitTester->hitTest(*this, pos, true);
  if (!held && hit && !(flags & FLAG_HILITED))
    send(GUI_BUTTON_HILITE_EVENT);
  setHilite(hit, true);
  // Dragging off with a button held gives hit false, so the up event is sent but no press event. A
  // return while still held presses it again.
  setPressed(held && hit, true);
  GuiNode *wanted = hit ? this : nullptr;
  // The capture is taken on a hit and dropped on a miss, and set only when that is a change.
  if (wanted != get_mouse_capture())
    set_mouse_capture(wanted);
  // Stops here: let pass, the release would come back under the pointer and double-click again.
  if (hit && same_event_id(input, MOUSE_LB_DBLUP_EVENT))
  {
    send(dblclickEvent);
    return STOP_HANDLING;
  }
  const bool left_up = same_event_id(input, MOUSE_LBUP_EVENT), right_up = same_event_id(input, MOUSE_RBUP_EVENT);
  // A click needs both buttons up: if the left one is released while the right one is still down,
  // held stays true and no press event follows.
  if (!held && hit && (left_up || right_up))
  {
    play_gui_sound(clickSound);
    send(left_up ? pressEvent : rclickEvent);
    return STOP_HANDLING;
  }
  return from_self ? STOP_HANDLING : hit ? STOP_HANDLING_FOR_NODE : CONT_HANDLING;
}

// Hiding a pressed button sends the up event through setPressed() but no press event, so the
// interrupted click doesn't count.
int GuiButton::onHide()
{
  setHilite(false, true);
  setPressed(false, true);
  set_mouse_capture(nullptr);
  return CONT_HANDLING;
}

int GuiButton::onCaptureLost()
{
  if (get_mouse_capture() == this)
  {
    setHilite(false, true);
    setPressed(false, true);
  }
  return CONT_HANDLING;
}

// One call for the base's slots too: a visual in two of them goes once.
StdGuiButtonRenderer::~StdGuiButtonRenderer() noexcept(false)
{
  delete_gui_visual_slots({&upVisual, &downVisual, &hiliteVisual, &grayedVisual, &backVisual, &frontVisual});
}

void StdGuiButtonRenderer::pushToLua(lua_State *L) { lua_gui_push(L, static_cast<GuiRenderer *>(this), "StdGuiButtonRenderer"); }

namespace
{
GuiVisual *state_visual(bool down, bool hilited, GuiVisual *up_v, GuiVisual *down_v, GuiVisual *hilite_v)
{
  // Pressed wins over hilited: with both true the result is down_v. A null choice is not replaced
  // by up_v, so nothing is drawn for that state.
  return down ? down_v : hilited ? hilite_v : up_v;
}
} // namespace

void StdGuiButtonRenderer::render(GuiNode &node, Event &event)
{
  // The node need not be a button. For another kind the state visuals are left out, while the
  // back, the children and the front are still drawn.
  GuiButton *button = node.isSubOf(CLSID_GuiButton) ? static_cast<GuiButton *>(&node) : nullptr;
  const bool grayed = button && button->isGrayed();
  const bool down = button && (button->isPressed() || button->checked), hilited = button && (button->flags & GuiNode::FLAG_HILITED);
  if (!grayed)
    draw_laid_out(backVisual, node, event);
  if (grayed)
    draw_laid_out(grayedVisual, node, event);
  if (button && !grayed)
    draw_laid_out(state_visual(down, hilited, upVisual, downVisual, hiliteVisual), node, event);
  if (!grayed && node.backVisual)
    node.backVisual->render(event);
  if (button)
  {
    // The button's grayed visual is used only if the renderer has one too. Otherwise a grayed
    // button still shows its own state visual, such as upVisual when it is neither down nor
    // hilited.
    GuiVisual *own = grayed && grayedVisual
      ? button->grayedVisual
      : state_visual(down, hilited, button->upVisual, button->downVisual, button->hiliteVisual);
    if (own)
      own->render(event);
  }
  // Children come after the back and state visuals and before the front ones, so the front visuals
  // are drawn over them.
  sendToChildren(node, event);
  if (!grayed)
  {
    draw_laid_out(frontVisual, node, event);
    if (node.frontVisual)
      node.frontVisual->render(event);
  }
}

StdGuiButtonRenderer *make_std_button_renderer()
{
  auto *r = new StdGuiButtonRenderer;
  const struct
  {
    GuiVisual *StdGuiButtonRenderer::*slot;
    unsigned back;
    float thickness;
  } looks[] = {{&StdGuiButtonRenderer::upVisual, 0xFFB4B4B4u, 1.f}, {&StdGuiButtonRenderer::downVisual, 0xFFAAAAAAu, 2.f},
    {&StdGuiButtonRenderer::hiliteVisual, 0xFFC8C8C8u, 1.f}};
  // Each row names its slot by a member pointer, so one loop fills the up, down and hilite slots;
  // the other slots are not set here.
  for (const auto &look : looks)
    r->*look.slot = make_filling_box(look.back, 0xFF000000u, look.thickness);
  return r;
}
