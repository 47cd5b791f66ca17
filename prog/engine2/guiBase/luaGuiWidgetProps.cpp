// The widgets' property accessors: the eight node properties, then each widget's own, by which
// scripts, description blocks and property editors read and write a button, a slider, a list and
// the list wrapper.
#include "guiWidgetProps_local.h"
#include <guiBase/mvu_guiVisualListExt.h>
#include <guiLua/mvu_eventSys.h>
#include <nameMap/mvu_nameMap.h>
#include <initializer_list>

namespace
{
// A property is known here by its number: the base class answers 0 to 7, and entry n of a widget's
// table has number n + 8. An accessor takes the numbers it knows to a field or a setter of its
// widget and passes the rest on to GuiWidgetPropsAccess. The order of a table and the case numbers
// of its accessor must therefore change together. Structured properties are answered with another
// accessor, and the list's accessor keeps two such objects itself. The getPropertiesAccess methods
// at the end tie each widget class to its accessor.
const GuiWidgetProp button_props[] = {{"pressEventName", PROPTYPE_TEXT}, {"rclickEventName", PROPTYPE_TEXT},
  {"dblclickEventName", PROPTYPE_TEXT}, {"checked", PROPTYPE_BOOL}};

// The widget stores event ids, but a script deals in names: a read looks the id up in the event
// name map, and a write goes through setEventName.
class GuiButtonPropertiesAccess final : public GuiWidgetPropsAccess<GuiButton>
{
public:
  explicit GuiButtonPropertiesAccess(GuiButton *b) : GuiWidgetPropsAccess(b, button_props) {}
  const char *getText(int i) override
  {
    int *id = event(i);
    return id ? event_class_name_map().getName(*id) : GuiWidgetPropsAccess::getText(i);
  }
  bool setText(int i, const char *s) override
  {
    int *id = event(i);
    if (!id)
      return GuiWidgetPropsAccess::setText(i, s);
    w()->setEventName(*id, s);
    return true;
  }
  bool getBool(int i) override { return i == 11 ? w()->checked : GuiWidgetPropsAccess::getBool(i); }
  bool setBool(int i, bool b) override { return i == 11 ? (w()->checked = b, true) : GuiWidgetPropsAccess::setBool(i, b); }

private:
  // Address of the id field behind a text property. Null means the number is no event, which sends
  // getText and setText on to the base class.
  int *event(int i)
  {
    switch (i)
    {
      case 8: return &w()->pressEvent;
      case 9: return &w()->rclickEvent;
      case 10: return &w()->dblclickEvent;
      default: return nullptr;
    }
  }
};

const GuiWidgetProp slider_props[] = {{"min", PROPTYPE_REAL}, {"max", PROPTYPE_REAL}, {"pos", PROPTYPE_REAL},
  {"pageSize", PROPTYPE_REAL}, {"wheelScrollSize", PROPTYPE_REAL}, {"unit", PROPTYPE_REAL}, {"delayTime", PROPTYPE_REAL},
  {"stepScroll", PROPTYPE_REAL}, {"horizontal", PROPTYPE_BOOL}, {"vertical", PROPTYPE_BOOL}, {"alwaysDragKnob", PROPTYPE_BOOL},
  {"minKnobSize", PROPTYPE_SUBPROP}};

// Reads take the fields as they are, while writes of the range, the position and the sizes go
// through the slider's setters.
class GuiSliderPropertiesAccess final : public GuiWidgetPropsAccess<GuiSlider>
{
public:
  explicit GuiSliderPropertiesAccess(GuiSlider *s) : GuiWidgetPropsAccess(s, slider_props) {}
  float getReal(int i) override
  {
    GuiSlider &s = *w();
    // The values stand in table order from number 8, so number 10 reads values[2], the position.
    // The range test comes before the indexing.
    const float values[] = {s.min, s.max, s.pos, s.pageSize, s.wheelScrollSize, s.unit, s.delayTime, s.stepScroll};
    return i >= 8 && i < 16 ? values[i - 8] : GuiWidgetPropsAccess::getReal(i);
  }
  bool setReal(int i, float x) override
  {
    GuiSlider &s = *w();
    switch (i)
    {
      case 8: s.setMin(x); break;
      case 9: s.setMax(x); break;
      case 10: s.setPos(x, GUI_SLIDER_POS_CHANGED); break;
      case 11: s.setPageSize(x); break;
      case 12: s.setWheelScrollSize(x); break;
      case 13: s.setUnit(x); break;
      // This and the next are plain fields, written without a setter.
      case 14: s.delayTime = x; break;
      case 15: s.stepScroll = x; break;
      default: return GuiWidgetPropsAccess::setReal(i, x);
    }
    return true;
  }
  bool getBool(int i) override
  {
    switch (i)
    {
      case 16: return w()->horizontal;
      case 17: return !w()->horizontal;
      case 18: return w()->alwaysDragKnob;
      default: return GuiWidgetPropsAccess::getBool(i);
    }
  }
  bool setBool(int i, bool b) override
  {
    switch (i)
    {
      case 16: w()->horizontal = b; break;
      // One field serves both names: writing false to "vertical" makes the slider horizontal, and
      // if a description sets both, the later write decides.
      case 17: w()->horizontal = !b; break;
      case 18: w()->alwaysDragKnob = b; break;
      default: return GuiWidgetPropsAccess::setBool(i, b);
    }
    return true;
  }
  PropertiesAccess *getSubProp(int i) override
  {
    return i == 19 ? w()->minKnobSize.getPropertiesAccess() : GuiWidgetPropsAccess::getSubProp(i);
  }
};

const GuiWidgetProp list_props[] = {{"fixedItemHeight", PROPTYPE_SUBPROP}, {"itemSpacing", PROPTYPE_SUBPROP},
  {"borderSize", PROPTYPE_SUBPROP}, {"selectedItem", PROPTYPE_INT}, {"delayTime", PROPTYPE_REAL}, {"stepScroll", PROPTYPE_REAL},
  {"keepSelection", PROPTYPE_BOOL}, {"multiselect", PROPTYPE_BOOL}, {"enableDragOrdering", PROPTYPE_BOOL},
  {"selection", PROPTYPE_SUBPROP}, {"items", PROPTYPE_SUBPROP}, {"vertical", PROPTYPE_BOOL}, {"centerSelection", PROPTYPE_BOOL},
  {"scrollSpeed", PROPTYPE_REAL}, {"scrollSpeedRangeFactor", PROPTYPE_REAL}, {"activationOnTime", PROPTYPE_REAL},
  {"activationOffTime", PROPTYPE_REAL}, {"slowSelectThreshold", PROPTYPE_REAL}, {"disableSelection", PROPTYPE_BOOL}};

// The helpers real() and flag() map a number to a field for reading and writing alike, so a plain
// property needs one case there. Properties with side effects are picked out in the setters.
class GuiVisualListPropertiesAccess final : public GuiWidgetPropsAccess<GuiVisualList>
{
public:
  explicit GuiVisualListPropertiesAccess(GuiVisualList *l) : GuiWidgetPropsAccess(l, list_props) {}
  // Gives back the references taken in array(). A slot is still null if its property was not asked
  // for.
  ~GuiVisualListPropertiesAccess() override
  {
    for (PropertiesAccess *a : {selectionAccess, itemsAccess})
      if (a)
        a->delRef();
  }
  void detach() override
  {
    // A nested accessor holds the address of an array inside the list and may be referenced
    // elsewhere too, so it is detached along with this one instead of being left to point into a
    // list that is gone.
    for (PropertiesAccess *a : {selectionAccess, itemsAccess})
      if (a)
        a->detach();
    GuiWidgetPropsAccess::detach();
  }
  // Scripts count items from 1: index 0 reads as 1, and an index of -1 reads as 0.
  int getInt(int i) override { return i == 11 ? w()->getSelectedIndex() + 1 : GuiWidgetPropsAccess::getInt(i); }
  // Writing 1 selects index 0, and writing 0 passes -1 to setSelection.
  bool setInt(int i, int n) override { return i == 11 ? (w()->setSelection(n - 1), true) : GuiWidgetPropsAccess::setInt(i, n); }
  float getReal(int i) override
  {
    float *f = real(i);
    return f ? *f : GuiWidgetPropsAccess::getReal(i);
  }
  bool setReal(int i, float x) override
  {
    float *f = real(i);
    if (!f)
      return GuiWidgetPropsAccess::setReal(i, x);
    *f = x;
    // The new time is already stored, so the sum includes it: with an on time of 0.5 and an off
    // time of 0 the list synchronises, with both at 0 it does not.
    if ((i == 23 || i == 24) && w()->activationOnTime + w()->activationOffTime > 0)
      w()->syncActivation();
    return true;
  }
  bool getBool(int i) override
  {
    bool *b = flag(i);
    return b ? *b : GuiWidgetPropsAccess::getBool(i);
  }
  bool setBool(int i, bool b) override
  {
    GuiVisualList &l = *w();
    // Numbers 14 and 15 are in flag() too, for reading. They must be caught before it here, or the
    // write would bypass their setters.
    if (i == 14)
      l.setKeepSelection(b);
    else if (i == 15)
      l.setMultiselect(b);
    else if (bool *f = flag(i))
    {
      *f = b;
      // A list that loses selection while it holds the mouse capture lets go of it; a capture held
      // by another node is left alone.
      if (i == 26 && b && get_mouse_capture() == &l)
        set_mouse_capture(nullptr);
    }
    else
      return GuiWidgetPropsAccess::setBool(i, b);
    return true;
  }
  PropertiesAccess *getSubProp(int i) override
  {
    GuiVisualList &l = *w();
    switch (i)
    {
      case 8: return l.fixedItemHeight.getPropertiesAccess();
      case 9: return l.itemSpacing.getPropertiesAccess();
      case 10: return l.borderSize.getPropertiesAccess();
      case 17: return array(selectionAccess, l.selection);
      case 18: return array(itemsAccess, l.items);
      default: return GuiWidgetPropsAccess::getSubProp(i);
    }
  }

private:
  // Null for a number that is not a real of the list, which makes the callers fall back to the
  // base class.
  float *real(int i)
  {
    GuiVisualList &l = *w();
    switch (i)
    {
      case 12: return &l.delayTime;
      case 13: return &l.stepScroll;
      case 21: return &l.scrollSpeed;
      case 22: return &l.scrollSpeedRangeFactor;
      case 23: return &l.activationOnTime;
      case 24: return &l.activationOffTime;
      case 25: return &l.slowSelectThreshold;
      default: return nullptr;
    }
  }
  bool *flag(int i)
  {
    GuiVisualList &l = *w();
    switch (i)
    {
      case 14: return &l.keepSelection;
      case 15: return &l.multiselect;
      case 16: return &l.enableDragOrdering;
      case 19: return &l.vertical;
      case 20: return &l.centerSelection;
      case 26: return &l.disableSelection;
      default: return nullptr;
    }
  }
  // Creates the accessor on the first request and returns the same one afterwards. The slot is
  // passed by reference so that the new pointer lands in the member, and the reference added here
  // belongs to that member, not to the caller.
  static PropertiesAccess *array(PropertiesAccess *&slot, Tab<GuiVisual *> &visuals)
  {
    if (!slot)
    {
      slot = new GuiVisualArrayPropertiesAccess(&visuals);
      slot->addRef();
    }
    return slot;
  }
  PropertiesAccess *selectionAccess = nullptr, *itemsAccess = nullptr;
};

const GuiWidgetProp ext_props[] = {{"list", PROPTYPE_SUBPROP}, {"slider", PROPTYPE_SUBPROP}, {"upButton", PROPTYPE_SUBPROP},
  {"downButton", PROPTYPE_SUBPROP}, {"delayTime", PROPTYPE_REAL}, {"stepScroll", PROPTYPE_REAL}, {"useSlider", PROPTYPE_BOOL}};

class GuiVisualListExtPropertiesAccess final : public GuiWidgetPropsAccess<GuiVisualListExt>
{
public:
  explicit GuiVisualListExtPropertiesAccess(GuiVisualListExt *e) : GuiWidgetPropsAccess(e, ext_props) {}
  float getReal(int i) override
  {
    float *f = real(i);
    return f ? *f : GuiWidgetPropsAccess::getReal(i);
  }
  bool setReal(int i, float x) override
  {
    float *f = real(i);
    return f ? (*f = x, true) : GuiWidgetPropsAccess::setReal(i, x);
  }
  bool getBool(int i) override { return i == 14 ? w()->useSlider : GuiWidgetPropsAccess::getBool(i); }
  bool setBool(int i, bool b) override { return i == 14 ? (w()->setUseSlider(b), true) : GuiWidgetPropsAccess::setBool(i, b); }
  PropertiesAccess *getSubProp(int i) override
  {
    GuiVisualListExt &e = *w();
    // In table order, so number 10 picks parts[2], the up button.
    GuiNode *const parts[] = {e.list, e.slider, e.upButton, e.downButton};
    if (i < 8 || i > 11)
      return GuiWidgetPropsAccess::getSubProp(i);
    // A part the wrapper does not have gives null, without asking the base class.
    return parts[i - 8] ? parts[i - 8]->getPropertiesAccess() : nullptr;
  }

private:
  float *real(int i) { return i == 12 ? &w()->delayTime : i == 13 ? &w()->stepScroll : nullptr; }
};
} // namespace

PropertiesAccess *GuiButton::getPropertiesAccess() { return widget_props_access<GuiButtonPropertiesAccess>(this); }
PropertiesAccess *GuiSlider::getPropertiesAccess() { return widget_props_access<GuiSliderPropertiesAccess>(this); }
PropertiesAccess *GuiVisualList::getPropertiesAccess() { return widget_props_access<GuiVisualListPropertiesAccess>(this); }
PropertiesAccess *GuiVisualListExt::getPropertiesAccess() { return widget_props_access<GuiVisualListExtPropertiesAccess>(this); }
