// The scrolled node list: scroll bounds from the children, the shifted layout, the mouse gate,
// the wheel, stacking and insertion; its properties and standard renderer.
#include "../guiLua/guiNames_local.h"
#include "guiWidgetProps_local.h"
#include "guiWidgets_local.h"
#include <guiBase/mvu_guiNodeList.h>
#include <guiLua/mvu_guiVisual.h>
#include <guiLua/mvu_inputEventIds.h>
#include <guiLua/mvu_inputEvents.h>
#include <guiLua/mvu_luaGuiClass.h>
#include <math.h>

// Must stay above CLSID_GuiNodeList: statics of one source file are initialised from top to
// bottom, and the id is obtained through this object.
static StaticNameIds node_list_class_ids(event_handler_class_name_map());
int CLSID_GuiNodeList = node_list_class_ids.add("CLSID_GuiNodeList");

namespace
{
constexpr float WHEEL_STEP = 10;

// Sends the layout event straight to the node, so for a list it runs the recalculation branch of
// onEvent before returning.
void send_recalc(GuiNode &node)
{
  Event recalc(RECALC_GUI_RECT_EVENT, &node, false);
  node.handleEvent(recalc, nullptr);
}

const GuiWidgetProp node_list_props[] = {{"itemSpacing", PROPTYPE_SUBPROP}, {"borderSize", PROPTYPE_SUBPROP}};

class GuiNodeListPropertiesAccess final : public GuiWidgetPropsAccess<GuiNodeList>
{
public:
  explicit GuiNodeListPropertiesAccess(GuiNodeList *l) : GuiWidgetPropsAccess(l, node_list_props) {}
  PropertiesAccess *getSubProp(int i) override
  {
    if (!mine(i) || !w())
      return GuiWidgetPropsAccess::getSubProp(i);
    // Of the indices that belong to this class, 8 is itemSpacing and the other is borderSize, the
    // order of node_list_props.
    return (i == 8 ? w()->itemSpacing : w()->borderSize).getPropertiesAccess();
  }
};
} // namespace

GuiNodeList::GuiNodeList() : GuiNode(0, 0, 5)
{
  itemSpacing.pixels = 4;
  borderSize.pixels = 2;
}

bool GuiNodeList::isSubOf(int class_id) { return same_class_id(class_id, CLSID_GuiNodeList) || GuiNode::isSubOf(class_id); }

void GuiNodeList::getClassId(int &class_id)
{
  // The id is handed out together with a reference added to the class name map.
  event_handler_class_name_map().addRef(CLSID_GuiNodeList);
  class_id = CLSID_GuiNodeList;
}

void GuiNodeList::pushToLua(lua_State *L) { lua_gui_push(L, this, "GuiNodeList"); }

PropertiesAccess *GuiNodeList::getPropertiesAccess() { return widget_props_access<GuiNodeListPropertiesAccess>(this); }

void GuiNodeList::initControlHandlers()
{
  // The lambda captures nothing, so it can serve as a plain callback; the list comes back through
  // the void pointer, which must be the this given to append.
  getEventDelegates(GUI_PROCESS_MOUSE_EVENT)
    .append(this, [](void *o, Event &e, EventHandlerHub *) { return static_cast<GuiNodeList *>(o)->onWheel(e); }, 8);
}

int GuiNodeList::onEvent(Event &event)
{
  if (event.is(RECALC_GUI_RECT_EVENT))
  {
    // The own rect first, so the children never follow where the list was.
    rect.recalc(screen, parent ? &parent->rect : nullptr);
    // Only the children see the shifted rect. With top at 100 and vertScroll 30 they are laid out
    // from 70, then top returns to 100, so the two visuals, hit tests and clipping use the
    // unscrolled frame.
    rect.top -= vertScroll;
    rect.left -= horScroll;
    downHub.handleEvent(event, nullptr);
    rect.top += vertScroll;
    rect.left += horScroll;
    if (backVisual)
      backVisual->recalcRect(screen, &rect);
    if (frontVisual)
      frontVisual->recalcRect(screen, &rect);
    // GuiNode::onEvent is skipped on purpose of order: the children have already had this event
    // through downHub.
    return CONT_HANDLING;
  }
  if (event.is(GUI_MOUSE_EVENT))
  {
    Point2 pos(0, 0);
    // A missing tester, an event without a position or a point outside the list ends here, before
    // the base handler sees the event.
    if (!hitTester || !event.getMousePosition(pos) || !hitTester->hitTest(*this, pos, true))
      return CONT_HANDLING;
  }
  return GuiNode::onEvent(event);
}

int GuiNodeList::onWheel(Event &event)
{
  auto *pc = dynamic_cast<StdPcInputEvent *>(&event);
  if (!pc)
    return CONT_HANDLING;
  if (same_event_id(pc->inputEventId, MOUSE_WHEEL_UP_EVENT) || same_event_id(pc->inputEventId, MOUSE_WHEEL_DOWN_EVENT))
  {
    const bool up = same_event_id(pc->inputEventId, MOUSE_WHEEL_UP_EVENT);
    // The setter clamps the sum, and the event is consumed even when the list already stands at
    // its limit.
    setVertScroll(vertScroll + (up ? WHEEL_STEP : -WHEEL_STEP));
    return STOP_HANDLING;
  }
  return CONT_HANDLING;
}

void GuiNodeList::initScrollParams()
{
  const float kept_vert = vertScroll, kept_hor = horScroll;
  // Child rects include the scroll, so they are laid out once with zero scroll to be measured; the
  // second recalculation at the end puts them back in their scrolled places.
  vertScroll = horScroll = 0;
  send_recalc(*this);
  if (children.size())
  {
    const float border = borderSize.pixels, spacing = itemSpacing.pixels;
    float min_top = INFINITY, max_bottom = -INFINITY, min_left = INFINITY, max_right = -INFINITY;
    for (GuiNode *child : children)
    {
      if (!child)
        continue;
      const GuiRect &c = child->rect;
      min_top = fminf(min_top, c.top - rect.top);
      max_bottom = fmaxf(max_bottom, c.top + c.height - rect.top);
      min_left = fminf(min_left, c.left - rect.left);
      max_right = fmaxf(max_right, c.left + c.width - rect.left);
    }
    // Both ranges include 0. With height 100, border 2, spacing 4 and the lowest child ending at
    // 150, maxVertScroll is 150 + 2 + 4 - 100 = 56. If each slot is null the infinities fall away
    // here and all four bounds become 0.
    minVertScroll = fminf(0, min_top - border - spacing);
    maxVertScroll = fmaxf(0, max_bottom + border + spacing - rect.height);
    minHorScroll = fminf(0, min_left - border - spacing);
    maxHorScroll = fmaxf(0, max_right + border + spacing - rect.width);
    // Set only when the list has slots. An empty list keeps its earlier bounds, and an unset flag
    // makes the next query measure again.
    scrollParamsValid = true;
  }
  vertScroll = kept_vert;
  horScroll = kept_hor;
  send_recalc(*this);
}

void GuiNodeList::ensureScrollParams()
{
  if (!scrollParamsValid)
    initScrollParams();
}

void GuiNodeList::setVertScroll(float v)
{
  ensureScrollParams();
  // A NaN ends up as minVertScroll, since fmaxf returns its other operand.
  vertScroll = fminf(fmaxf(v, minVertScroll), maxVertScroll);
  send_recalc(*this);
}

void GuiNodeList::setHorScroll(float v)
{
  ensureScrollParams();
  horScroll = fminf(fmaxf(v, minHorScroll), maxHorScroll);
  send_recalc(*this);
}

float GuiNodeList::getVertScroll()
{
  ensureScrollParams();
  return vertScroll;
}

float GuiNodeList::getHorScroll()
{
  ensureScrollParams();
  return horScroll;
}

void GuiNodeList::vertScrollTop()
{
  // Needed although setVertScroll does the same: minVertScroll is read for the argument before
  // that call starts, so it must be valid by now. The three methods below depend on this too.
  ensureScrollParams();
  setVertScroll(minVertScroll);
}

void GuiNodeList::vertScrollBottom()
{
  ensureScrollParams();
  setVertScroll(maxVertScroll);
}

void GuiNodeList::horScrollLeftEnd()
{
  ensureScrollParams();
  setHorScroll(minHorScroll);
}

void GuiNodeList::horScrollRightEnd()
{
  ensureScrollParams();
  setHorScroll(maxHorScroll);
}

void GuiNodeList::arrangeVertically()
{
  const float spacing = itemSpacing.pixels;
  // With border 2, spacing 4 and heights 20 and 30, the offsets become 6 and 30 and y ends at 60.
  // The heights are those of the last layout.
  float y = borderSize.pixels;
  for (GuiNode *child : children)
  {
    if (!child)
      continue;
    // Only the vertical alignment bits change; the horizontal ones are kept.
    child->rect.align = (child->rect.align & ~GUI_ALIGN_Y_MASK) | GUI_ALIGN_TOP;
    // Clears the other units of the offset, so that the pixel value alone places the child.
    child->rect.yOffset.zero();
    child->rect.yOffset.pixels = y + spacing;
    y += spacing + child->rect.height;
  }
  // Applies the new offsets and renews the scroll bounds in one go.
  initScrollParams();
}

void GuiNodeList::addChildAtPos(GuiNode *child, int index)
{
  if (!child)
    return;
  // Refuses the list itself and its ancestors, which would otherwise close the parent chain into a
  // loop.
  for (GuiNode *n = this; n; n = n->parent)
    if (n == child)
      return;
  // Unlinking precedes the clamp, so index is limited by the size the list has once the child has
  // left its old parent, which may be this list.
  child->unlink();
  const int at = index < 0 ? 0 : index > children.size() ? children.size() : index;
  children.insert(at, &child, 1);
  child->parent = this;
  // The screen has to be set before the recalculation below, which lays the child out with it.
  child->setScreen(screen);
  send_recalc(*child);
}

GuiNode *GuiNodeList::getChild(int index) const { return index >= 0 && index < children.size() ? children[index] : nullptr; }

// Compares pointers; a null argument therefore finds the first empty slot.
int GuiNodeList::getChildIndex(const GuiNode *child) const
{
  for (int i = 0; i < children.size(); i++)
    if (children[i] == child)
      return i;
  return -1;
}

void StdGuiNodeListRenderer::pushToLua(lua_State *L) { lua_gui_push(L, static_cast<GuiRenderer *>(this), "StdGuiNodeListRenderer"); }

void StdGuiNodeListRenderer::render(GuiNode &node, Event &event)
{
  draw_laid_out(backVisual, node, event);
  if (node.backVisual)
    node.backVisual->render(event);
  const GuiNodeList &list = gui_rtti_cast<GuiNodeList>(node, CLSID_GuiNodeList, "GuiNodeList");
  const float b = list.borderSize.evalY(node.screen, &node.rect);
  const GuiRect &r = node.rect;
  // The border, evaluated once along Y, is taken off all four sides. The clip holds for the
  // children only and must be undone before the front visuals are drawn.
  push_clip(r.left + b, r.top + b, r.left + r.width - b, r.top + r.height - b);
  sendToChildren(node, event);
  StdGuiRender::restore_viewport();
  draw_laid_out(frontVisual, node, event);
  if (node.frontVisual)
    node.frontVisual->render(event);
}

StdGuiNodeListRenderer *make_std_node_list_renderer()
{
  auto *r = new StdGuiNodeListRenderer;
  r->backVisual = make_filling_box(0xFF787878u, 0xFF101010u, 1.f);
  return r;
}
