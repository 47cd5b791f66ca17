// The visual list's items, selection, scrolling, layout, activation and hilite.
#include "../guiLua/guiNames_local.h"
#include <guiBase/mvu_guiVisualList.h>
#include <guiLua/mvu_guiVisual.h>
#include <guiLua/mvu_luaGuiClass.h>
#include <guiLua/mvu_widgetEvents.h>
#include <math.h>

static StaticNameIds list_class_ids(event_handler_class_name_map());
int CLSID_GuiVisualList = list_class_ids.add("CLSID_GuiVisualList");
static StaticNameIds list_event_ids(event_class_name_map());
int GUI_LIST_ITEM_SELECTED = list_event_ids.add("GUI_LIST_ITEM_SELECTED");
int GUI_LIST_ITEM_UNSELECTED = list_event_ids.add("GUI_LIST_ITEM_UNSELECTED");
int GUI_LIST_ITEM_CHOOSEN = list_event_ids.add("GUI_LIST_ITEM_CHOOSEN");
int GUI_LIST_ITEM_CLICK = list_event_ids.add("GUI_LIST_ITEM_CLICK");
int GUI_LIST_ITEM_DBLCLICK = list_event_ids.add("GUI_LIST_ITEM_DBLCLICK");
int GUI_LIST_ITEM_HILITE_ON_EVENT = list_event_ids.add("GUI_LIST_ITEM_HILITE_ON_EVENT");
int GUI_LIST_ITEM_HILITE_OFF_EVENT = list_event_ids.add("GUI_LIST_ITEM_HILITE_OFF_EVENT");
int GUI_LIST_ITEM_SCROLL = list_event_ids.add("GUI_LIST_ITEM_SCROLL");
int GUI_LIST_ITEM_SIZE = list_event_ids.add("GUI_LIST_ITEM_SIZE");

namespace
{
constexpr float SCROLL_BOTTOM = 1.7014117e38f;
}

GuiVisualList::GuiVisualList() : GuiNode(0, 0, 5)
{
  itemSpacing.pixels = 4;
  fixedItemHeight.pixels = 10;
  borderSize.pixels = 2;
}

GuiVisualList::~GuiVisualList()
{
  for (GuiVisual *v : items)
    delete v;
  dyn_array_free(&items);
  dyn_array_free(&activation);
  dyn_array_free(&selection);
  dyn_array_free(&selectedRects);
}

bool GuiVisualList::isSubOf(int class_id) { return same_class_id(class_id, CLSID_GuiVisualList) || GuiNode::isSubOf(class_id); }

void GuiVisualList::getClassId(int &class_id)
{
  event_handler_class_name_map().addRef(CLSID_GuiVisualList);
  class_id = CLSID_GuiVisualList;
}

void GuiVisualList::pushToLua(lua_State *L) { lua_gui_push(L, this, "GuiVisualList"); }

void GuiVisualList::initControlHandlers()
{
  getEventDelegates(TIMESTEP_EVENT).append(this, [](void *o, Event &e, EventHandlerHub *) { return static_cast<GuiVisualList *>(o)->onTimestep(e); }, 8);
  getEventDelegates(GUI_PROCESS_KEYBOARD_EVENT)
    .append(this, [](void *o, Event &e, EventHandlerHub *) { return static_cast<GuiVisualList *>(o)->onKeyboard(e); }, 8);
  getEventDelegates(GUI_PROCESS_MOUSE_EVENT).append(this, [](void *o, Event &e, EventHandlerHub *) { return static_cast<GuiVisualList *>(o)->onMouse(e); }, 8);
  getEventDelegates(GUI_HIDE_EVENT).append(this, [](void *o, Event &, EventHandlerHub *) { return static_cast<GuiVisualList *>(o)->onHide(); }, 8);
}

GuiVisual *GuiVisualList::findVisual(int name_id)
{
  if (GuiVisual *v = GuiNode::findVisual(name_id))
    return v;
  for (GuiVisual *item : items)
    if (GuiVisual *v = item->findVisual(name_id))
      return v;
  return nullptr;
}

int GuiVisualList::sendItemEvent(int event_id, GuiVisual *item, int index, bool *can_select)
{
  GuiVisualListEvent event(event_id, item, index, this);
  const int r = handleEvent(event, nullptr);
  if (can_select)
    *can_select = event.canSelect;
  return r;
}

void GuiVisualList::sendPassUp(int event_id)
{
  PassUpEvent event(event_id, this, true);
  handleEvent(event, nullptr);
}

float GuiVisualList::contentLength() const
{
  const float spacing = eval(itemSpacing);
  return fmaxf(0.f, items.size() * (itemSize() + spacing) - spacing);
}

float GuiVisualList::viewLength() const { return axisLength() - 2 * eval(borderSize); }

void GuiVisualList::scrollUp(float pixels)
{
  scrollTarget -= pixels;
  sendPassUp(GUI_LIST_ITEM_SCROLL);
}

void GuiVisualList::scrollDown(float pixels)
{
  scrollTarget += pixels;
  sendPassUp(GUI_LIST_ITEM_SCROLL);
}

void GuiVisualList::setScrollPos(float pixels, bool notify)
{
  scrollTarget = pixels;
  if (notify)
    sendPassUp(GUI_LIST_ITEM_SCROLL);
}

void GuiVisualList::scrollTop() { setScrollPos(0, true); }
void GuiVisualList::scrollBottom() { setScrollPos(SCROLL_BOTTOM, true); }

bool GuiVisualList::addItem(GuiVisual *visual, int index)
{
  // One owner per visual: a second add would delete it twice.
  if (!visual || getItemIndex(visual) >= 0)
    return false;
  setHiliteItem(-1);
  index = index < 0 ? 0 : index > items.size() ? items.size() : index;
  items.insert(index, &visual, 1);
  sendPassUp(GUI_LIST_ITEM_SIZE);
  return true;
}

bool GuiVisualList::removeItemAt(int index)
{
  if (!validIndex(index))
    return false;
  setHiliteItem(-1);
  unselectItem(index);
  // Drag and range indices would point past the shifted items.
  dragIndex = rangeAnchor = -1;
  delete items[index];
  items.erase(index);
  sendPassUp(GUI_LIST_ITEM_SIZE);
  return true;
}

bool GuiVisualList::removeItem(GuiVisual *visual) { return visual && removeItemAt(getItemIndex(visual)); }

void GuiVisualList::clearItems()
{
  setHiliteItem(-1);
  unselectAll();
  lastKey = lastModifiers = 0;
  scrollPos = scrollTarget = 0;
  dragIndex = rangeAnchor = -1;
  for (GuiVisual *v : items)
    delete v;
  dyn_array_free(&items);
  clearedDuringEvent = true;
  sendPassUp(GUI_LIST_ITEM_SIZE);
}

int GuiVisualList::getSelectedIndex() const { return selection.size() ? getItemIndex(selection[0]) : -1; }

bool GuiVisualList::isVisualSelected(GuiVisual *visual) const
{
  for (GuiVisual *v : selection)
    if (v == visual)
      return true;
  return false;
}

bool GuiVisualList::isSelected(int index) const { return validIndex(index) && isVisualSelected(items[index]); }

int GuiVisualList::getItemIndex(GuiVisual *visual) const
{
  for (int i = 0; i < items.size(); i++)
    if (items[i] == visual)
      return i;
  return -1;
}

GuiVisual *GuiVisualList::getItem(int index) const { return validIndex(index) ? items[index] : nullptr; }

void GuiVisualList::selectItem(int index, bool scroll)
{
  if (isSelected(index))
    return scrollItem(index);
  if (!multiselect)
    unselectAll();
  if (!validIndex(index))
    return;
  if (activationOnTime + activationOffTime > 0)
    syncActivation();
  else
  {
    bool can_select = true;
    sendItemEvent(GUI_LIST_ITEM_SELECTED, items[index], index, &can_select);
    if (!can_select || !validIndex(index))
      return;
  }
  selection.append(items[index]);
  selectedRects.append(SelectedItemRect{index, false, 0, 0, 0, 0});
  if (scroll)
    scrollItem(index);
}

void GuiVisualList::selectVisual(GuiVisual *visual, bool scroll) { selectItem(getItemIndex(visual), scroll); }

void GuiVisualList::setSelection(int index)
{
  unselectAll();
  selectItem(index, true);
}

void GuiVisualList::selectRange(int from, int to)
{
  unselectAll();
  if (from == to)
  {
    selectItem(from, true);
    scrollItem(from);
    return;
  }
  const int step = to > from ? 1 : -1;
  for (int i = from;; i += step)
  {
    selectItem(i, true);
    if (i == to)
      break;
  }
}

void GuiVisualList::dropSelectionAt(int position, int item_index)
{
  GuiVisual *visual = selection[position];
  sendItemEvent(GUI_LIST_ITEM_UNSELECTED, visual, item_index);
  // A handler may have changed the selection: the visual is looked up again.
  for (int i = 0; i < selection.size(); i++)
    if (selection[i] == visual)
    {
      selection.erase(i);
      selectedRects.erase(i);
      return;
    }
}

void GuiVisualList::unselectItem(int index)
{
  if (!validIndex(index))
    return;
  for (int i = 0; i < selection.size(); i++)
    if (selection[i] == items[index])
      return dropSelectionAt(i, index);
}

void GuiVisualList::unselectVisual(GuiVisual *visual)
{
  for (int i = 0; i < selection.size(); i++)
    if (selection[i] == visual)
      return dropSelectionAt(i, getItemIndex(visual));
}

void GuiVisualList::unselectAll()
{
  if (!selection.size())
    return;
  if (!multiselect)
    sendItemEvent(GUI_LIST_ITEM_UNSELECTED, selection[0], -1);
  else
    for (int i = 0; i < selection.size(); i++)
      sendItemEvent(GUI_LIST_ITEM_UNSELECTED, selection[i], -1);
  dyn_array_free(&selection);
  dyn_array_free(&selectedRects);
}

void GuiVisualList::setMultiselect(bool on)
{
  rangeAnchor = -1;
  unselectAll();
  multiselect = on;
}

void GuiVisualList::setKeepSelection(bool on)
{
  keepSelection = on;
  rangeAnchor = -1;
}

void GuiVisualList::syncActivation()
{
  if (activationOnTime + activationOffTime <= 0 || activation.size() == items.size())
    return;
  dyn_array_free(&activation);
  for (int i = 0; i < items.size(); i++)
    activation.append(0.f);
  const int s = getSelectedIndex();
  if (validIndex(s))
    activation[s] = 1.f;
}

void GuiVisualList::applyScrollTarget(bool jump)
{
  const float size = itemSize(), view = viewLength(), content = contentLength();
  if (centerSelection)
  {
    const int sel = getSelectedIndex();
    scrollTarget = -(view - size) * 0.5f + (sel > 0 ? sel : 0) * pitch();
    if (sel < 0)
      scrollPos = scrollTarget;
  }
  else if (content >= view)
  {
    const float t = fmaxf(scrollTarget, 0.f);
    scrollTarget = view + t > content ? content - view : t;
  }
  else
    scrollTarget = 0;
  if (jump && scrollSpeed == 0)
    scrollPos = scrollTarget;
}

void GuiVisualList::speedStep(float dt)
{
  if (scrollSpeed == 0)
  {
    scrollPos = scrollTarget;
    return;
  }
  if (dt == 0)
    return;
  const float d = scrollTarget - scrollPos, step = (fabsf(d) * scrollSpeedRangeFactor + scrollSpeed) * dt;
  if (d < -step)
    scrollPos -= step;
  else if (d > step)
    scrollPos += step;
  else
    scrollPos = scrollTarget;
}

void GuiVisualList::updateVisibleRange()
{
  if (isVisible())
    applyScrollTarget(true);
  const float p = pitch();
  // A pitch of 0 puts every item at the start: all of them are in view.
  if (p <= 0)
  {
    firstVisible = 0;
    lastVisible = items.size() > 0 ? items.size() - 1 : 0;
    return;
  }
  firstVisible = int(fmaxf(0.f, floorf(scrollPos / p - 0.5f)));
  const int last = int(fmaxf(0.f, floorf((scrollPos + viewLength()) / p + 0.5f)));
  lastVisible = last < items.size() - 1 ? last : items.size() - 1;
}

void GuiVisualList::scrollItem(int index)
{
  if (!screen || index < 0)
    return;
  const float p = fmaxf(0.f, index * pitch()), size = itemSize(), view = viewLength();
  if (!centerSelection)
  {
    if (p < scrollTarget)
      scrollTarget = p;
    else if (p + size > scrollTarget + view)
      scrollTarget = p + size - view;
  }
  updateVisibleRange();
  sendPassUp(GUI_LIST_ITEM_SCROLL);
}

void GuiVisualList::layoutItems()
{
  if (!items.size())
    return;
  updateVisibleRange();
  const float border = eval(borderSize), size = itemSize(), p = pitch();
  GuiRect r;
  r.init(0, 0, 0);
  if (vertical)
  {
    r.xOffset.pixels = border;
    r.yOffset.pixels = border - scrollPos;
    r.xSize.pixels = rect.width - 2 * border;
    r.ySize.pixels = size;
  }
  else
  {
    r.xOffset.pixels = border - scrollPos;
    r.yOffset.pixels = border;
    r.xSize.pixels = size;
    r.ySize.pixels = rect.height - 2 * border;
  }
  r.recalc(screen, &rect);
  float &along = vertical ? r.top : r.left;
  const float base = along;
  along += firstVisible * p;
  for (int i = firstVisible; i <= lastVisible && i < items.size(); i++)
  {
    items[i]->recalcRect(screen, &r);
    along += p;
  }
  for (SelectedItemRect &s : selectedRects)
  {
    s.visible = s.itemIndex >= firstVisible && s.itemIndex <= lastVisible;
    if (!s.visible)
      continue;
    s.left = r.left, s.top = r.top, s.width = r.width, s.height = r.height;
    (vertical ? s.top : s.left) = base + s.itemIndex * p;
  }
}

int GuiVisualList::onTimestep(Event &event)
{
  const float dt = static_cast<TimeStepEvent &>(event).dt;
  int slow = -1;
  if (activationOnTime + activationOffTime > 0)
  {
    syncActivation();
    const int s = getSelectedIndex();
    for (int i = 0; i < items.size() && i < activation.size(); i++)
    {
      float &a = activation[i];
      if (i == s && activationOnTime > 0)
      {
        const float old = a;
        a = old + dt / activationOnTime;
        if (old < slowSelectThreshold && slowSelectThreshold <= a)
          slow = i;
        a = fminf(a, 1.f);
      }
      else if (i == s)
        a = 1;
      else
        a = activationOffTime > 0 ? fmaxf(0.f, a - dt / activationOffTime) : 0;
      items[i]->setOpacity(a);
    }
  }
  if (isVisible())
  {
    applyScrollTarget(false);
    speedStep(dt);
  }
  if (keyHeld)
  {
    const float t = keyTimer + dt;
    if (t > delayTime || keyRepeating)
    {
      keyRepeating = true;
      if (t > stepScroll)
      {
        keyTimer = 0;
        processNavigationKey();
      }
      else
        keyTimer = t;
    }
    else
      keyTimer = t;
  }
  if (validIndex(slow))
    sendItemEvent(GUI_LIST_ITEM_SELECTED, items[slow], slow);
  return CONT_HANDLING;
}

void GuiVisualList::instantSelectItem(int index, bool scroll)
{
  unselectAll();
  const int old = getSelectedIndex();
  selectItem(index, scroll);
  const int now = getSelectedIndex();
  if (now != old && activationOnTime + activationOffTime > 0)
  {
    dyn_array_free(&activation);
    for (int i = 0; i < items.size(); i++)
      activation.append(i == now ? 1.f : 0.f);
    if (validIndex(now))
      sendItemEvent(GUI_LIST_ITEM_SELECTED, items[now], now);
  }
  applyScrollTarget(false);
  speedStep(999.f);
}

void GuiVisualList::setHiliteItem(int index)
{
  if (!validIndex(index))
    index = -1;
  if (index == hiliteIndex)
    return;
  if (validIndex(hiliteIndex))
  {
    GuiVisual *old = items[hiliteIndex];
    old->flags &= ~GuiVisual::FLAG_HIGHLIGHTED;
    sendItemEvent(GUI_LIST_ITEM_HILITE_OFF_EVENT, old, hiliteIndex);
  }
  hiliteIndex = index;
  if (validIndex(index))
  {
    items[index]->flags |= GuiVisual::FLAG_HIGHLIGHTED;
    sendItemEvent(GUI_LIST_ITEM_HILITE_ON_EVENT, items[index], index);
  }
}

int GuiVisualList::onHide()
{
  setHiliteItem(-1);
  set_mouse_capture(nullptr);
  return CONT_HANDLING;
}
