// The visual list's keyboard and mouse input: navigation keys with their repeat, clicks, range
// drags, drag reordering, the wheel and the hilite under the pointer.
#include <guiBase/mvu_guiVisualList.h>
#include <guiLua/mvu_guiRenderer.h>
#include <guiLua/mvu_inputEventIds.h>
#include <guiLua/mvu_inputEvents.h>
#include <math.h>

namespace
{
bool is_navigation_key(int code)
{
  switch (code)
  {
    case DKEY_HOME:
    case DKEY_UP:
    case DKEY_PRIOR:
    case DKEY_LEFT:
    case DKEY_RIGHT:
    case DKEY_END:
    case DKEY_DOWN:
    case DKEY_NEXT: return true;
    default: return false;
  }
}

bool shift_held(int modifiers) { return modifiers & 3; }
bool ctrl_held(int modifiers) { return modifiers & 12; }

int clamp_index(int i, int n) { return i < 0 ? 0 : i > n - 1 ? n - 1 : i; }
} // namespace

int GuiVisualList::onKeyboard(Event &event)
{
  auto *pc = dynamic_cast<StdPcInputEvent *>(&event);
  if (!pc)
    return CONT_HANDLING;
  lastModifiers = pc->keyboardSnapshot ? int(pc->keyboardSnapshot->getButtonWord()) : 0;
  lastKey = pc->buttonId;
  const bool down = same_event_id(pc->inputEventId, KEYBOARD_DOWN_EVENT), up = same_event_id(pc->inputEventId, KEYBOARD_UP_EVENT);
  if (!(down || up) || !is_navigation_key(lastKey))
    return CONT_HANDLING;
  if (disableSelection)
    return STOP_HANDLING;
  if (down)
    keyTimer = 0;
  const bool cross_axis = vertical ? lastKey == DKEY_LEFT || lastKey == DKEY_RIGHT : lastKey == DKEY_UP || lastKey == DKEY_DOWN;
  if (cross_axis)
    return CONT_HANDLING;
  keyHeld = down;
  if (up)
  {
    keyRepeating = false;
    processNavigationKey();
  }
  return STOP_HANDLING;
}

void GuiVisualList::selectOnly(int index)
{
  unselectAll();
  selectItem(index, true);
}

void GuiVisualList::processNavigationKey()
{
  const int a = getSelectedIndex(), n = items.size();
  const bool range = multiselect && shift_held(lastModifiers);
  switch (lastKey)
  {
    case DKEY_HOME: range ? selectRange(a, 0) : selectOnly(0); break;
    case DKEY_END: range ? selectRange(a, n - 1) : selectOnly(n - 1); break;
    case DKEY_PRIOR:
    {
      int d = firstVisible == 0 ? 0 : firstVisible + 1;
      if (isSelected(d))
        d = d - (lastVisible - firstVisible) + 1;
      d = clamp_index(d, n);
      range ? selectRange(a, d) : selectOnly(d);
      break;
    }
    case DKEY_NEXT:
    {
      int e = lastVisible >= n - 1 ? n - 1 : lastVisible - 1;
      if (isSelected(e) && e < n - 1)
        e = e + (lastVisible - firstVisible) - 1;
      e = clamp_index(e, n);
      range ? selectRange(a, e) : selectOnly(e);
      break;
    }
    default:
    {
      const bool back = vertical ? lastKey == DKEY_UP : lastKey == DKEY_LEFT;
      const int step = back ? -1 : 1;
      if (ctrl_held(lastModifiers))
      {
        const float by = fixedItemHeight.evalY(screen, &rect);
        back ? scrollUp(by) : scrollDown(by);
      }
      else if (multiselect && selection.size())
      {
        const int c = getItemIndex(selection[selection.size() - 1]) + step;
        if (validIndex(c))
          shift_held(lastModifiers) ? selectRange(a, c) : selectOnly(c);
        else if (!shift_held(lastModifiers))
          selectOnly(back ? 0 : n - 1);
      }
      else
      {
        const int c = a + step;
        selectItem(validIndex(c) ? c : a, true);
      }
    }
  }
  const int now = getSelectedIndex();
  if (now != a && validIndex(now))
    sendItemEvent(GUI_LIST_ITEM_CHOOSEN, selection[0], -1);
}

int GuiVisualList::pointerIndex(const StdPcInputEvent &pc)
{
  Point2 p(0, 0);
  pc.getMousePosition(p);
  float along = (vertical ? p.y : p.x) - axisStart() - eval(borderSize);
  if (isVisible())
    applyScrollTarget(true);
  along += scrollPos;
  const float step = pitch();
  // A pitch of 0 stacks every item at the start: the pointer is over the first.
  return step > 0 ? int(along / step) : 0;
}

int GuiVisualList::onMouse(Event &event)
{
  auto *pc = dynamic_cast<StdPcInputEvent *>(&event);
  if (disableSelection || !pc)
    return CONT_HANDLING;
  Point2 pos(0, 0);
  pc->getMousePosition(pos);
  const bool over = hitTester && hitTester->hitTest(*this, pos, true);
  // Input over the list that reaches it as the capture holder comes again under the pointer when let
  // pass: it is taken then, so that a click acts once.
  if (over && event.from != this && get_mouse_capture() == this)
    return CONT_HANDLING;
  clearedDuringEvent = false;
  int result = CONT_HANDLING;
  const int input = pc->inputEventId, n = items.size();
  const int modifiers = pc->keyboardSnapshot ? int(pc->keyboardSnapshot->getButtonWord()) : 0;
  const bool wheel_down = same_event_id(input, MOUSE_WHEEL_DOWN_EVENT), wheel_up = same_event_id(input, MOUSE_WHEEL_UP_EVENT);
  const float half_item = fixedItemHeight.evalY(screen, &rect) * 0.5f;
  if (wheel_down)
  {
    const int s = getSelectedIndex();
    if (!centerSelection)
      scrollDown(half_item);
    else if (s < n - 1)
      selectItem(s + 1, true);
  }
  else if (wheel_up)
  {
    const int s = getSelectedIndex();
    if (!centerSelection)
      scrollUp(half_item);
    else if (s > 0)
      selectItem(s - 1, true);
  }
  if (wheel_down || wheel_up)
    result = STOP_HANDLING;
  if (!same_event_id(input, MOUSE_MOVE_EVENT) && over)
    set_keyboard_focus(this);
  int i = pointerIndex(*pc);
  if (dragIndex >= 0 && i != dragIndex && n > 0)
  {
    const int j = clamp_index(i, n);
    GuiVisual *moved = items[j];
    items[j] = items[dragIndex];
    items[dragIndex] = moved;
    dragIndex = j;
  }
  if (centerSelection && !validIndex(i))
    i = getSelectedIndex();
  const bool lb_up = same_event_id(input, MOUSE_LBUP_EVENT), dbl_up = same_event_id(input, MOUSE_LB_DBLUP_EVENT);
  if (multiselect && rangeAnchor >= 0 && lb_up)
  {
    selectRange(rangeAnchor, i);
    set_mouse_capture(nullptr);
    rangeAnchor = -1;
    return STOP_HANDLING;
  }
  if (dragIndex >= 0 && lb_up)
    dragIndex = -1;
  if (multiselect && rangeAnchor >= 0)
  {
    if (pc->mouseButtons() & 1)
      selectRange(rangeAnchor, i);
    else
      rangeAnchor = -1;
  }
  if (!over)
  {
    setHiliteItem(-1);
    if (rangeAnchor < 0)
      set_mouse_capture(nullptr);
    return CONT_HANDLING;
  }
  setHiliteItem(i);
  if (rangeAnchor < 0)
    set_mouse_capture(this);
  if (wheel_down || wheel_up)
    return STOP_HANDLING;
  if (same_event_id(input, MOUSE_LBDOWN_EVENT))
  {
    const bool plain = !ctrl_held(modifiers) && !shift_held(modifiers);
    if (multiselect && plain)
    {
      if (rangeAnchor < 0)
      {
        rangeAnchor = i;
        set_mouse_capture(this);
      }
    }
    else
      rangeAnchor = -1;
    if (enableDragOrdering && dragIndex < 0)
      dragIndex = i;
    return result;
  }
  if (!lb_up && !dbl_up)
    return result;
  const int old = getSelectedIndex();
  if (i >= 0)
    result = sendItemEvent(dbl_up ? GUI_LIST_ITEM_DBLCLICK : GUI_LIST_ITEM_CLICK, getItem(i), i);
  if (clearedDuringEvent)
    return CONT_HANDLING;
  const bool keep = keepSelection && !validIndex(i);
  if (multiselect)
  {
    if (ctrl_held(modifiers))
      isSelected(i) ? unselectItem(i) : selectItem(i, true);
    else if (shift_held(modifiers))
      selectRange(old, i);
    else if (!keep)
      selectOnly(i);
  }
  else
  {
    if (i != old && !keep)
      selectOnly(i);
    rangeAnchor = -1;
  }
  const int now = getSelectedIndex();
  if (now != old)
    sendItemEvent(GUI_LIST_ITEM_CHOOSEN, validIndex(now) ? selection[0] : nullptr, -1);
  return result;
}
