// The list with slider and buttons: its parts, the slider kept in step with the list, the arrow
// buttons' auto-repeat; and the standard registrations of the widgets.
#include "../guiLua/guiNames_local.h"
#include "guiWidgets_local.h"
#include <guiBase/mvu_guiNodeList.h>
#include <guiBase/mvu_guiTextEdit.h>
#include <guiBase/mvu_guiVisualListExt.h>
#include <guiLua/mvu_luaGuiClass.h>
#include <guiLua/mvu_propertiesAccess.h>
#include <initializer_list>

static StaticNameIds ext_class_ids(event_handler_class_name_map());
int CLSID_GuiVisualListExt = ext_class_ids.add("CLSID_GuiVisualListExt");

namespace
{
// A registered renderer or hit tester by name; null when none is.
template <class T, T *(*Get)(int, GuiNode &)>
T *registered(const char *name, GuiNode &node)
{
  const int id = gui_name_map().addNameId(name);
  T *found = Get(id, node);
  gui_name_map().delRef(id);
  return found;
}

GuiRenderer *renderer_named(const char *name, GuiNode &node) { return registered<GuiRenderer, get_gui_renderer_instance>(name, node); }
GuiHittester *hittester_named(const char *name, GuiNode &node) { return registered<GuiHittester, get_gui_hittester_instance>(name, node); }
} // namespace

GuiVisualListExt::GuiVisualListExt() : GuiNode(0, 0, 5) { createParts(); }

bool GuiVisualListExt::isSubOf(int class_id) { return same_class_id(class_id, CLSID_GuiVisualListExt) || GuiNode::isSubOf(class_id); }

void GuiVisualListExt::getClassId(int &class_id)
{
  event_handler_class_name_map().addRef(CLSID_GuiVisualListExt);
  class_id = CLSID_GuiVisualListExt;
}

void GuiVisualListExt::pushToLua(lua_State *L) { lua_gui_push(L, this, "GuiVisualListExt"); }

GuiButton *GuiVisualListExt::makeButton(int align)
{
  auto *b = new GuiButton;
  b->rect.init(0, 0, align);
  b->rect.xSize.setTerms(sliderWidth);
  b->rect.ySize.setTerms(sliderWidth);
  b->setHittester(hittester_named("SolidBox", *b));
  b->setRenderer(renderer_named("StdButton", *b));
  b->initControlHandlers();
  addChild(b);
  return b;
}

void GuiVisualListExt::createParts()
{
  sliderWidth.zero();
  sliderWidth.pixels = 20;
  stepScroll = 0.1f, delayTime = 0.3f;
  buttonHeld = buttonRepeating = false;
  buttonStep = buttonTimer = 0;

  list = new GuiVisualList;
  list->rect.init(0, 0, GUI_ALIGN_LEFT | GUI_ALIGN_CENTER_Y);
  list->rect.xSize.parentWidth = 100;
  list->rect.xSize.pixels = -sliderWidth.pixels;
  list->rect.ySize.parentHeight = 100;
  list->setRenderer(renderer_named("StdVisualList", *list));
  list->setHittester(hittester_named("SolidBox", *list));
  list->initControlHandlers();
  addChild(list);

  slider = new GuiSlider;
  slider->rect.init(0, 0, GUI_ALIGN_RIGHT | GUI_ALIGN_CENTER_Y);
  slider->rect.xSize.setTerms(sliderWidth);
  slider->rect.ySize.parentHeight = 100;
  slider->rect.ySize.pixels = -2 * sliderWidth.pixels;
  slider->horizontal = false;
  slider->setHittester(hittester_named("GuiSliderHittester", *slider));
  slider->setRenderer(renderer_named("StdGuiSliderRenderer", *slider));
  slider->initControlHandlers();
  slider->setWheelScrollSize(list->fixedItemHeight.evalY(screen, &rect));
  slider->setMax(0);
  addChild(slider);

  upButton = makeButton(GUI_ALIGN_RIGHT | GUI_ALIGN_TOP);
  downButton = makeButton(GUI_ALIGN_RIGHT | GUI_ALIGN_BOTTOM);
}

void GuiVisualListExt::initControlHandlers()
{
  getEventDelegates(TIMESTEP_EVENT).append(this, [](void *o, Event &e, EventHandlerHub *) { return static_cast<GuiVisualListExt *>(o)->onTimestep(e); }, 8);
  for (int id : {GUI_LIST_ITEM_SCROLL, GUI_LIST_ITEM_SIZE, GUI_SLIDER_POS_CHANGED, GUI_SLIDER_POS_CHANGING, GUI_BUTTON_UP_EVENT, GUI_BUTTON_DOWN_EVENT})
    getEventDelegates(id).append(this, [](void *o, Event &e, EventHandlerHub *) { return static_cast<GuiVisualListExt *>(o)->onPartEvent(e); }, 8);
}

void GuiVisualListExt::recalcSlider()
{
  const float v = list->viewLength(), c = list->contentLength();
  float range = 0;
  // An empty list has no content to page through: the page size stays.
  if (v <= c && c > 0)
  {
    range = c - v;
    slider->setPageSize(v / c * range);
  }
  slider->setMax(range);
}

void GuiVisualListExt::setUseSlider(bool on)
{
  useSlider = on;
  for (GuiNode *part : {static_cast<GuiNode *>(slider), static_cast<GuiNode *>(upButton), static_cast<GuiNode *>(downButton)})
    part->setVisible(on);
}

int GuiVisualListExt::onPartEvent(Event &event)
{
  if (event.from == slider && (event.is(GUI_SLIDER_POS_CHANGED) || event.is(GUI_SLIDER_POS_CHANGING)))
  {
    list->setScrollPos(slider->getPos(), false);
    return CONT_HANDLING;
  }
  if (event.from == list && event.is(GUI_LIST_ITEM_SCROLL))
  {
    slider->assignPos(list->scrollPos);
    return STOP_HANDLING;
  }
  if (event.from == list && event.is(GUI_LIST_ITEM_SIZE))
  {
    recalcSlider();
    return STOP_HANDLING;
  }
  const bool up = event.from == upButton;
  if (!up && event.from != downButton)
    return CONT_HANDLING;
  if (event.is(GUI_BUTTON_DOWN_EVENT))
  {
    buttonTimer = 0;
    buttonHeld = true;
    buttonStep = up ? -slider->getWheelScrollSize() : slider->getWheelScrollSize();
    return STOP_HANDLING;
  }
  if (event.is(GUI_BUTTON_UP_EVENT))
  {
    buttonHeld = false;
    list->setScrollPos(list->scrollPos + buttonStep, true);
    buttonRepeating = false;
    return STOP_HANDLING;
  }
  return CONT_HANDLING;
}

int GuiVisualListExt::onTimestep(Event &event)
{
  if (!buttonHeld)
    return CONT_HANDLING;
  const float t = buttonTimer + static_cast<TimeStepEvent &>(event).dt;
  if (t > delayTime || buttonRepeating)
  {
    buttonRepeating = true;
    if (t > stepScroll)
    {
      buttonTimer = 0;
      list->setScrollPos(list->scrollPos + buttonStep, true);
    }
    else
      buttonTimer = t;
  }
  else
    buttonTimer = t;
  return CONT_HANDLING;
}

namespace
{
GuiNode *make_button() { return new GuiButton; }

template <class T>
void register_once(const char *name, void (*add)(int, T *), T *(*get)(int), T *(*make)())
{
  const int id = gui_name_map().addNameId(name);
  if (!get(id))
    add(id, make());
  gui_name_map().delRef(id);
}
} // namespace

void register_gui_widget_renderers()
{
  register_once<GuiRenderer>("StdBox", add_gui_renderer, get_gui_renderer, [] {
    auto *r = new GuiRenderer;
    r->backVisual = make_filling_box(0xFF969696u, 0xFF101010u, 1.f);
    return r;
  });
  register_once<GuiRenderer>("StdButton", add_gui_renderer, get_gui_renderer, [] { return static_cast<GuiRenderer *>(make_std_button_renderer()); });
  register_once<GuiRenderer>("StdGuiSliderRenderer", add_gui_renderer, get_gui_renderer,
    [] { return static_cast<GuiRenderer *>(make_std_slider_renderer()); });
  register_once<GuiRenderer>("StdVisualList", add_gui_renderer, get_gui_renderer,
    [] { return static_cast<GuiRenderer *>(make_std_visual_list_renderer()); });
  register_once<GuiRenderer>("StdTextEdit", add_gui_renderer, get_gui_renderer, [] { return static_cast<GuiRenderer *>(new StdGuiTextEditRenderer); });
  register_once<GuiRenderer>("StdNodeList", add_gui_renderer, get_gui_renderer,
    [] { return static_cast<GuiRenderer *>(make_std_node_list_renderer()); });
  register_once<GuiHittester>("GuiSliderHittester", add_gui_hittester, get_gui_hittester,
    [] { return static_cast<GuiHittester *>(new GuiSliderHittester); });
  register_once<GuiHittester>("SolidBox", add_gui_hittester, get_gui_hittester, [] { return new GuiHittester; });
  set_gui_button_factory(make_button);
}
