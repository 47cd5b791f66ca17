// Input events to the OS-window root they are addressed to; quick second clicks become double clicks.
#include <guiBase/mvu_guiModules.h>
#include <guiBase/mvu_guiOsWindow.h>
#include <guiBase/mvu_userInput.h>
#include <guiLua/mvu_inputEventIds.h>
#include <osApiWrappers/mvu_timer.h>

namespace
{
// Input that carries a window id is copied under a GUI event id and goes to that window alone;
// other events are offered to the windows in order until one returns nonzero. Mouse events first
// pass doubleClickStep, which may swap a press or release id for its double-click form. It keeps a
// press time and a pending flag per button, but one press position for all three.
struct ButtonIds
{
  int *down, *up, *dblDown, *dblUp;
};
const ButtonIds button_ids[3] = {
  {&MOUSE_LBDOWN_EVENT, &MOUSE_LBUP_EVENT, &MOUSE_LB_DBLDOWN_EVENT, &MOUSE_LB_DBLUP_EVENT},
  {&MOUSE_RBDOWN_EVENT, &MOUSE_RBUP_EVENT, &MOUSE_RB_DBLDOWN_EVENT, &MOUSE_RB_DBLUP_EVENT},
  {&MOUSE_MBDOWN_EVENT, &MOUSE_MBUP_EVENT, &MOUSE_MB_DBLDOWN_EVENT, &MOUSE_MB_DBLUP_EVENT},
};

bool is_keyboard(int id)
{
  return same_event_id(id, KEYBOARD_UP_EVENT) || same_event_id(id, KEYBOARD_DOWN_EVENT) ||
         same_event_id(id, KEYBOARD_REPEAT_EVENT);
}
} // namespace

RootGuiDispatcher::RootGuiDispatcher() : clock(getCurTime)
{
  const int64_t now = clock();
  for (int64_t &t : lastDownTime)
    t = now;
}

int RootGuiDispatcher::doubleClickStep(int id, const Point2 &pos)
{
  for (int b = 0; b < 3; b++)
  {
    const ButtonIds &ids = button_ids[b];
    const bool down = same_event_id(id, *ids.down);
    if (!down && !same_event_id(id, *ids.up))
      continue;
    const int64_t now = clock();
    const Point2 d = pos - lastClick;
    // The product is the squared distance, compared with a squared limit. A second press held
    // longer than doubleClickMs after the first therefore ends in a plain release.
    if (now - lastDownTime[b] > doubleClickMs || d * d > maxMove2)
      pending[b] = false;
    else if (down || pending[b])
    {
      id = down ? *ids.dblDown : *ids.dblUp;
      pending[b] = true;
    }
    // A press just turned into a double one no longer matches, so the time and position stay those
    // of the first press.
    if (same_event_id(id, *ids.down))
    {
      lastDownTime[b] = now;
      lastClick = pos;
    }
    return id;
  }
  return id;
}

int RootGuiDispatcher::onEvent(Event &event)
{
  auto *pc = event.is(STD_PC_INPUT_EVENT) ? dynamic_cast<StdPcInputEvent *>(&event) : nullptr;
  auto *joy = event.is(JOYSTICK_INPUT_EVENT) ? dynamic_cast<JoystickInputEvent *>(&event) : nullptr;
  const int target_id = pc ? pc->targetWindow : joy ? joy->targetWindow : 0;
  if (target_id)
  {
    GuiOsWindow *target = find_gui_os_window_by_id(target_id);
    // The addressed window is gone, so the event is dropped rather than offered to others.
    if (!target)
      return 0;
    if (joy)
    {
      JoystickInputEvent copy(*joy, GUI_JOYSTICK_EVENT, event.from);
      return target->handleEvent(copy, nullptr);
    }
    if (is_keyboard(pc->inputEventId))
    {
      StdPcInputEvent copy(*pc, GUI_KEYBOARD_EVENT, event.from);
      return target->handleEvent(copy, nullptr);
    }
    Point2 pos(0, 0);
    pc->getMousePosition(pos);
    const int id = doubleClickStep(pc->inputEventId, pos);
    StdPcInputEvent copy(GUI_MOUSE_EVENT, id, pc->buttonId, pc->targetWindow, pc->mouseSnapshot, pc->keyboardSnapshot,
      false, event.from);
    return target->handleEvent(copy, nullptr);
  }
  for (int i = 0; i < gui_os_window_count(); i++)
    if (GuiOsWindow *w = get_gui_os_window(i))
      if (int r = w->handleEvent(event, nullptr))
        return r;
  return 0;
}
