// The text edit's properties after the node's eight.
#include "guiWidgetProps_local.h"
#include <guiBase/mvu_guiTextEdit.h>
#include <guiBase/mvu_stdGuiRender.h>

namespace
{
// The order matters: the enum below numbers these entries by position, so a new property goes into
// the same place in both.
const GuiWidgetProp text_edit_props[] = {{"textColor", PROPTYPE_E3DCOLOR}, {"text", PROPTYPE_TEXT}, {"font", PROPTYPE_TEXT},
  {"borderX", PROPTYPE_SUBPROP}, {"borderY", PROPTYPE_SUBPROP}, {"delayTime", PROPTYPE_REAL}, {"stepScroll", PROPTYPE_REAL},
  {"centerAligned", PROPTYPE_BOOL}, {"maxCharCount", PROPTYPE_REAL}, {"handleEnterKey", PROPTYPE_BOOL}};

enum
{
  // Entry n of the table has index 8 + n, which makes "text" 9 and "handleEnterKey" 17.
  TEXT_COLOR = 8,
  TEXT,
  FONT,
  BORDER_X,
  BORDER_Y,
  DELAY_TIME,
  STEP_SCROLL,
  CENTER_ALIGNED,
  MAX_CHAR_COUNT,
  HANDLE_ENTER_KEY,
};

// Answers the indexes of the table while w() gives a widget and leaves others to the base class.
// The null tests come before any access to the widget, so a missing one is never dereferenced.
class GuiTextEditPropertiesAccess final : public GuiWidgetPropsAccess<GuiTextEdit>
{
public:
  explicit GuiTextEditPropertiesAccess(GuiTextEdit *e) : GuiWidgetPropsAccess(e, text_edit_props) {}

  E3DCOLOR getColor(int i) override { return i == TEXT_COLOR && w() ? w()->textColor : GuiWidgetPropsAccess::getColor(i); }
  bool setColor(int i, E3DCOLOR c) override
  {
    if (i != TEXT_COLOR || !w())
      return GuiWidgetPropsAccess::setColor(i, c);
    w()->textColor = c;
    return true;
  }
  const char *getText(int i) override
  {
    // An index of this table that is not a text property gets an empty string below, not the
    // base's answer.
    if (!mine(i) || !w())
      return GuiWidgetPropsAccess::getText(i);
    if (i == TEXT)
      return w()->getText();
    if (i == FONT)
    {
      const char *name = StdGuiRender::get_font_name(w()->font);
      // A font without a name reads as an empty string, so callers get no null here.
      return name ? name : "";
    }
    return "";
  }
  bool setText(int i, const char *text) override
  {
    if (!w() || (i != TEXT && i != FONT))
      return GuiWidgetPropsAccess::setText(i, text);
    // Goes through the widget's setters, so the limit is applied, the caret moves to the end and
    // an unknown font name becomes font 0.
    i == TEXT ? w()->setText(text) : w()->setFontByName(text);
    return true;
  }
  PropertiesAccess *getSubProp(int i) override
  {
    if ((i != BORDER_X && i != BORDER_Y) || !w())
      return GuiWidgetPropsAccess::getSubProp(i);
    // The accessor belongs to the border itself, so later writes through it do not pass through
    // this class.
    return (i == BORDER_X ? w()->borderX : w()->borderY).getPropertiesAccess();
  }
  float getReal(int i) override
  {
    if (!w())
      return GuiWidgetPropsAccess::getReal(i);
    switch (i)
    {
      case DELAY_TIME: return w()->delayTime;
      case STEP_SCROLL: return w()->stepScroll;
      case MAX_CHAR_COUNT: return float(w()->maxCharCount);
      default: return GuiWidgetPropsAccess::getReal(i);
    }
  }
  bool setReal(int i, float v) override
  {
    // Unlike the getter, this reports failure without asking the base.
    if (!w())
      return false;
    switch (i)
    {
      case DELAY_TIME: w()->delayTime = v; return true;
      case STEP_SCROLL: w()->stepScroll = v; return true;
      // Takes effect on the present text at once: 3.7 becomes 3 and "hello" is cut to "hel".
      case MAX_CHAR_COUNT: w()->setMaxCharCount(v); return true;
      default: return GuiWidgetPropsAccess::setReal(i, v);
    }
  }
  bool getBool(int i) override
  {
    if (!w() || (i != CENTER_ALIGNED && i != HANDLE_ENTER_KEY))
      return GuiWidgetPropsAccess::getBool(i);
    return i == CENTER_ALIGNED ? w()->centerAligned : w()->handleEnterKey;
  }
  bool setBool(int i, bool v) override
  {
    // Past this test the index is one of the two flags, so the choice below needs no third case.
    if (!w() || (i != CENTER_ALIGNED && i != HANDLE_ENTER_KEY))
      return GuiWidgetPropsAccess::setBool(i, v);
    (i == CENTER_ALIGNED ? w()->centerAligned : w()->handleEnterKey) = v;
    return true;
  }
};
} // namespace

PropertiesAccess *GuiTextEdit::getPropertiesAccess() { return widget_props_access<GuiTextEditPropertiesAccess>(this); }
