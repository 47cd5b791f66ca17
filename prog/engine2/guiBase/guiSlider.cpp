// The slider: value rules, knob geometry, dragging, track paging and the wheel; its hit tester
// and standard renderer.
#include "../guiLua/guiNames_local.h"
#include "guiWidgets_local.h"
#include <guiBase/mvu_guiSlider.h>
#include <guiLua/mvu_guiVisual.h>
#include <guiLua/mvu_inputEventIds.h>
#include <guiLua/mvu_inputEvents.h>
#include <guiLua/mvu_luaGuiClass.h>
#include <math.h>

// Turns mouse input and elapsed time into a value between two bounds, and maps that value to a
// knob on a track. setPos() rounds and clamps a value and reports it when it differs from the old
// one; a drag reports GUI_SLIDER_POS_CHANGING on the way and GUI_SLIDER_POS_CHANGED at its end.
// The knob rectangle is shared state: calcKnob() rebuilds it from pos, or from the pointer during
// a drag, before the mouse handler, the hit tester and the renderer read it. A press on the track
// arms a timer that onTimestep() turns into repeated pages.
static StaticNameIds slider_class_ids(event_handler_class_name_map());
// Has to stay below slider_class_ids: objects in one file are initialised in order of declaration,
// and add() needs a constructed object.
int CLSID_GuiSlider = slider_class_ids.add("CLSID_GuiSlider");
static StaticNameIds slider_event_ids(event_class_name_map());
int GUI_SLIDER_POS_CHANGED = slider_event_ids.add("GUI_SLIDER_POS_CHANGED");
int GUI_SLIDER_POS_CHANGING = slider_event_ids.add("GUI_SLIDER_POS_CHANGING");

GuiSlider &gui_slider_cast(GuiNode &node)
{
  return gui_rtti_cast<GuiSlider>(node, CLSID_GuiSlider, "GuiSlider");
}

GuiSlider::GuiSlider() : GuiNode(0, 0, 5) { minKnobSize.pixels = 5; }

bool GuiSlider::isSubOf(int class_id) { return same_class_id(class_id, CLSID_GuiSlider) || GuiNode::isSubOf(class_id); }

void GuiSlider::getClassId(int &class_id)
{
  event_handler_class_name_map().addRef(CLSID_GuiSlider);
  class_id = CLSID_GuiSlider;
}

void GuiSlider::pushToLua(lua_State *L) { lua_gui_push(L, this, "GuiSlider"); }

void GuiSlider::initControlHandlers()
{
  getEventDelegates(GUI_PROCESS_MOUSE_EVENT).append(this, [](void *o, Event &e, EventHandlerHub *) { return static_cast<GuiSlider *>(o)->onMouse(e); }, 8);
  getEventDelegates(TIMESTEP_EVENT).append(this, [](void *o, Event &e, EventHandlerHub *) { return static_cast<GuiSlider *>(o)->onTimestep(e); }, 8);
  getEventDelegates(GUI_HIDE_EVENT).append(this, [](void *o, Event &, EventHandlerHub *) { return static_cast<GuiSlider *>(o)->onHide(); }, 8);
}

// Rounds to the nearest multiple of unit counted from zero, not from min, then clamps. With unit 5
// and bounds 0 and 12, 13 rounds to 15 and comes back as 12, so a bound off the grid can still be
// reached. The bounds may be given in either order.
float GuiSlider::quantised(float v) const
{
  if (unit > 0)
    v = unit * floorf(v / unit + 0.5f);
  const float lower = fminf(min, max), upper = fmaxf(min, max);
  return v < lower ? lower : v > upper ? upper : v;
}

// The comparison is made after rounding, so a request that lands on the same step sends nothing.
void GuiSlider::setPos(float value, int event_id)
{
  const float old = pos;
  pos = quantised(value);
  if (pos != old)
  {
    PassUpEvent event(event_id, this, true);
    handleEvent(event, nullptr);
  }
}

void GuiSlider::assignPos(float value) { pos = quantised(value); }

void GuiSlider::setMin(float v)
{
  min = v;
  // Fits the current value into the new bounds; listeners hear of it when that moves the value.
  setPos(pos, GUI_SLIDER_POS_CHANGED);
}

void GuiSlider::setMax(float v)
{
  max = v;
  setPos(pos, GUI_SLIDER_POS_CHANGED);
}

// Fractions of a page are dropped, so 0.5 scrolls by nothing. Without a page size a page counts as
// ten units.
void GuiSlider::pageScroll(float direction)
{
  const float d = truncf(direction);
  scrollBy(pageSize > 0 ? pageSize * d : unit * d * 10);
}

// The knob's share of the track is the page's share of the range. With bounds 0 and 99, unit 1,
// page 20 and a track of 200, the knob is 20 / 100 * 200 = 40 long and has 160 to travel, so pos
// 33 puts it at 53.3.
void GuiSlider::calcKnob()
{
  knob.init(0, 0, 0);
  knob.xSize.pixels = rect.width;
  knob.ySize.pixels = rect.height;
  const float length = axisLength();
  const float m = minKnobSize.evalX(screen, &rect);
  const float range = fabsf(max - min);
  float k = length, o = 0;
  // An empty range has no place to map the value to: the knob fills the track.
  if (!(range < unit || pageSize > range || range <= 0))
  {
    k = fmaxf(m, fminf(pageSize / (range + unit), 1.f) * length);
    // Both differences change sign together when min is above max, so the offset still runs from
    // min at the start of the track to max at its end.
    o = (pos - min) / (max - min) * (length - k);
  }
  // During a drag the knob follows the pointer, kept inside the track, instead of jumping between
  // the rounded values of pos.
  if (dragging)
  {
    const float d = dragCoord - grabOffset;
    o = d >= 0 ? fminf(d, length - k) : 0;
  }
  (horizontal ? knob.xOffset : knob.yOffset).pixels = o;
  (horizontal ? knob.xSize : knob.ySize).pixels = k;
  knob.recalc(screen, &rect);
}

// The inverse of the mapping in calcKnob(): offset 80 of a free 160 on bounds 0 to 99 gives 49.5,
// which unit 1 rounds to 50.
void GuiSlider::setPosFromKnobOffset(float offset, float free_length)
{
  // A knob that fills the track leaves no length to map a pointer to: the value stays.
  if (free_length > 0)
    setPos(min + (max - min) * offset / free_length, GUI_SLIDER_POS_CHANGING);
}

int GuiSlider::onMouse(Event &event)
{
  auto *pc = dynamic_cast<StdPcInputEvent *>(&event);
  if (!pc)
    return CONT_HANDLING;
  const int input = pc->inputEventId;
  Point2 p(0, 0);
  pc->getMousePosition(p);
  const bool lb_up = same_event_id(input, MOUSE_LBUP_EVENT), move = same_event_id(input, MOUSE_MOVE_EVENT);
  if (lb_up)
  {
    // The single page of a short click is made at the release. Once the repeat has started,
    // onTimestep() has done the paging and nothing is added here.
    if (!autoScrollStarted && !dragging)
      pageScroll(pageDirection);
    autoScrollActive = autoScrollStarted = false;
  }
  if (move)
    lastMouse = p;
  // Wheel up moves toward max even when the bounds are reversed, hence the sign.
  const float toward_max = min < max ? wheelScrollSize : -wheelScrollSize;
  if (same_event_id(input, MOUSE_WHEEL_UP_EVENT))
    return scrollBy(toward_max), STOP_HANDLING;
  if (same_event_id(input, MOUSE_WHEEL_DOWN_EVENT))
    return scrollBy(-toward_max), STOP_HANDLING;
  if (move && dragging)
  {
    if (rect.width == 0 || rect.height == 0)
      return STOP_HANDLING;
    // Knob length is read just below, so it has to match the current rectangle and range first.
    calcKnob();
    setPosFromKnobOffset(along(p) - knobLength() * 0.5f - nodeStart(), axisLength() - knobLength());
    // Stored for the next calcKnob(), which places the knob from it and grabOffset.
    dragCoord = along(p) - nodeStart();
    return STOP_HANDLING;
  }
  if (lb_up && dragging)
  {
    set_mouse_capture(nullptr);
    dragging = false;
    // Sent directly, since the moves have already stored the value and setPos() would see no
    // change. The drag is closed first, so a handler finds the slider at rest.
    PassUpEvent changed(GUI_SLIDER_POS_CHANGED, this, true);
    handleEvent(changed, nullptr);
    return STOP_HANDLING;
  }
  if (!hitTester)
    return STOP_HANDLING;
  auto *zones = dynamic_cast<GuiSliderHittester *>(hitTester);
  const int zone = zones ? zones->zone(*this, p, true) : hitTester->hitTest(*this, p, true);
  setHilite(zone != 0, true);
  // Captures the mouse while the pointer is over the slider and lets it go once the pointer is
  // outside.
  set_mouse_capture(zone != 0 ? this : nullptr);
  const bool lb_down = same_event_id(input, MOUSE_LBDOWN_EVENT);
  if (zone == 1 || (alwaysDragKnob && zone != 0))
  {
    if (!lb_down || dragging)
      return STOP_HANDLING;
    // Has to run before dragging is set: otherwise the knob would be placed from the dragCoord of
    // an earlier drag and the grab offset measured from there.
    calcKnob();
    dragging = true;
    set_mouse_capture(this);
    // Keeps the grabbed point of the knob under the pointer. With alwaysDragKnob a press anywhere
    // brings the knob's middle to the pointer instead.
    grabOffset = alwaysDragKnob ? knobLength() * 0.5f : along(p) - knobStart();
    dragCoord = along(p) - nodeStart();
    if (alwaysDragKnob)
      setPosFromKnobOffset(along(p) - nodeStart() - knobLength() * 0.5f, axisLength() - knobLength());
    return STOP_HANDLING;
  }
  if (zone == 2 || zone == 3)
  {
    if (lb_down)
    {
      // The press only arms the paging; the first page comes from the timer or from the release.
      autoScrollTimer = 0;
      pageDirection = zone == 2 ? -1.f : 1.f;
      autoScrollActive = true;
    }
    return STOP_HANDLING;
  }
  autoScrollActive = false;
  return CONT_HANDLING;
}

// With delayTime 0.5 and stepScroll 0.1 the first page comes just after 0.5, then one each time
// more than 0.1 has gathered. A long frame still makes one page, as the timer restarts from zero.
int GuiSlider::onTimestep(Event &event)
{
  if (!autoScrollActive)
    return CONT_HANDLING;
  autoScrollTimer += static_cast<TimeStepEvent &>(event).dt;
  if (autoScrollTimer > delayTime || autoScrollStarted)
  {
    autoScrollStarted = true;
    if (autoScrollTimer > stepScroll)
    {
      pageScroll(pageDirection);
      autoScrollTimer = 0;
    }
    // Stops once paging has brought the knob under the pointer, or it would run on past it. The
    // last mouse position is used because a time step carries none. autoScrollStarted stays set,
    // so the release adds no page.
    auto *zones = dynamic_cast<GuiSliderHittester *>(hitTester);
    if (zones && zones->zone(*this, lastMouse, true) == 1)
      autoScrollActive = false;
  }
  return CONT_HANDLING;
}

// Ends a drag cut short by hiding and releases the mouse, which a hidden slider would otherwise
// keep.
int GuiSlider::onHide()
{
  if (dragging)
  {
    dragging = false;
    set_mouse_capture(nullptr);
    setPos(pos, GUI_SLIDER_POS_CHANGED);
  }
  return CONT_HANDLING;
}

// Gives 0 outside, 1 on the knob, 2 on the side of smaller values and 3 on the side of larger
// ones. Right and bottom edges count as outside. It refreshes the slider's knob as a side effect.
int GuiSliderHittester::zone(GuiNode &node, const Point2 &p, bool)
{
  GuiSlider &s = gui_slider_cast(node);
  const GuiRect &r = s.rect;
  if (!(r.left <= p.x && p.x < r.left + r.width && r.top <= p.y && p.y < r.top + r.height))
    return 0;
  s.calcKnob();
  const GuiRect &k = s.knob;
  if (k.left <= p.x && p.x < k.left + k.width && k.top <= p.y && p.y < k.top + k.height)
    return 1;
  bool before = s.horizontal ? p.x < k.left : p.y < k.top;
  // With min 100 and max 0 the larger values lie before the knob, so that side becomes 3 and pages
  // upward.
  if (s.min > s.max)
    before = !before;
  return before ? 2 : 3;
}

// Destructors are noexcept by default; without noexcept(false) an exception from the deletion
// would end the program.
StdGuiSliderRenderer::~StdGuiSliderRenderer() noexcept(false) { delete_gui_visual_slots({&knobVisual, &backVisual, &frontVisual}); }

void StdGuiSliderRenderer::pushToLua(lua_State *L) { lua_gui_push(L, static_cast<GuiRenderer *>(this), "StdGuiSliderRenderer"); }

// Draws back to front: the renderer's background, the node's, the knob, then the two fronts. The
// renderer's own visuals are fitted to the node just before drawing, so one renderer holds no
// layout between nodes.
void StdGuiSliderRenderer::render(GuiNode &node, Event &event)
{
  GuiSlider &s = gui_slider_cast(node);
  if (backVisual)
  {
    backVisual->recalcRect(node.screen, &node.rect);
    backVisual->render(event);
  }
  if (node.backVisual)
    node.backVisual->render(event);
  if (knobVisual)
  {
    s.calcKnob();
    knobVisual->recalcRect(node.screen, &s.knob);
    knobVisual->render(event);
  }
  if (frontVisual)
  {
    frontVisual->recalcRect(node.screen, &node.rect);
    frontVisual->render(event);
  }
  if (node.frontVisual)
    node.frontVisual->render(event);
}

// The caller receives a raw pointer; the knob box belongs to the renderer and goes with it.
StdGuiSliderRenderer *make_std_slider_renderer()
{
  auto *r = new StdGuiSliderRenderer;
  r->knobVisual = make_filling_box(0xFF787878u, 0xFF101010u, 1.f);
  return r;
}
