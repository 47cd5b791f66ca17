// Boxes, single lines of text and the hilite switch.
#include "guiVisuals_local.h"
#include <guiBase/mvu_stdGuiRender.h>
#include <cmath>

namespace
{
// Ids count from 5, so borderThickness is 7; a change of order here must be followed in the
// accessors.
const GuiVisualProp box_props[] = {
  {"backColor", PROPTYPE_E3DCOLOR}, {"borderColor", PROPTYPE_E3DCOLOR}, {"borderThickness", PROPTYPE_REAL}};

class StdGuiBoxVisualPropertiesAccess final : public GuiOwnPropsAccess<StdGuiBoxVisual>
{
public:
  explicit StdGuiBoxVisualPropertiesAccess(StdGuiBoxVisual *b) : GuiOwnPropsAccess(b, box_props) {}
  E3DCOLOR getColor(int i) override { return i == 5 ? v().backColor : i == 6 ? v().borderColor : defaultGetColor(i); }
  bool setColor(int i, E3DCOLOR c) override
  {
    if (i != 5 && i != 6)
      return false;
    (i == 5 ? v().backColor : v().borderColor) = c;
    return true;
  }
  float getReal(int i) override { return i == 7 ? v().borderThickness : defaultGetReal(i); }
  // The assignment runs only for id 7, and the comma makes the result true whatever x is, even 0.
  bool setReal(int i, float x) override { return i == 7 && (v().borderThickness = x, true); }
};

// The ids run from 5 for textColor to 10 for fontKern.
const GuiVisualProp simple_text_props[] = {{"textColor", PROPTYPE_E3DCOLOR}, {"text", PROPTYPE_TEXT},
  {"font", PROPTYPE_TEXT}, {"alignX", PROPTYPE_REAL}, {"alignY", PROPTYPE_REAL}, {"fontKern", PROPTYPE_INT}};

class StdGuiSimpleTextVisualPropertiesAccess final : public GuiOwnPropsAccess<StdGuiSimpleTextVisual>
{
public:
  explicit StdGuiSimpleTextVisualPropertiesAccess(StdGuiSimpleTextVisual *t) : GuiOwnPropsAccess(t, simple_text_props) {}
  E3DCOLOR getColor(int i) override { return i == 5 ? v().textColor : defaultGetColor(i); }
  bool setColor(int i, E3DCOLOR c) override { return i == 5 && (v().textColor = c, true); }
  const char *getText(int i) override
  {
    // Null tells a text that was never given from an empty one.
    if (i == 6)
      return v().hasText ? v().text.c_str() : nullptr;
    if (i == 7)
      return StdGuiRender::get_font_name(v().font);
    return GuiOwnPropsAccess::getText(i);
  }
  bool setText(int i, const char *s) override
  {
    if (i == 6)
      v().setText(s);
    else if (i == 7)
    {
      const int id = StdGuiRender::get_font_id(s);
      // An unknown name falls back to font 0; setFont() also measures the text again.
      v().setFont(id < 0 ? 0 : id);
    }
    else
      return GuiOwnPropsAccess::setText(i, s);
    return true;
  }
  float getReal(int i) override { return i == 8 ? v().alignX : i == 9 ? v().alignY : defaultGetReal(i); }
  bool setReal(int i, float x) override
  {
    if (i != 8 && i != 9)
      return false;
    (i == 8 ? v().alignX : v().alignY) = x;
    return true;
  }
  int getInt(int i) override { return i == 10 ? v().fontKern : 0; }
  bool setInt(int i, int k) override
  {
    if (i != 10)
      return false;
    v().fontKern = k;
    // The kerning changes the text's width, which render() takes from the last measurement.
    v().measure();
    return true;
  }
};
} // namespace

StdGuiBoxVisual::StdGuiBoxVisual(E3DCOLOR back, E3DCOLOR border, float thickness) :
  GuiClassVisual(CLSID_StdGuiBoxVisual, "StdGuiBoxVisual"), backColor(back), borderColor(border), borderThickness(thickness)
{
}

void StdGuiBoxVisual::render(Event &event)
{
  if (isHidden())
    return;
  // render_box takes two corners, not a corner and a size.
  StdGuiRender::render_box(rect.left, rect.top, rect.left + rect.width, rect.top + rect.height, backColor, borderColor,
    borderThickness);
  GuiVisual::render(event);
}

PropertiesAccess *StdGuiBoxVisual::getPropertiesAccess() { return own_props_access<StdGuiBoxVisualPropertiesAccess>(properties, this); }

StdGuiSimpleTextVisual::StdGuiSimpleTextVisual(E3DCOLOR color, const char *s) :
  GuiClassVisual(CLSID_StdGuiSimpleTextVisual, "StdGuiSimpleTextVisual"), textColor(color)
{
  setText(s);
}

void StdGuiSimpleTextVisual::setText(const char *s)
{
  hasText = s != nullptr;
  text = s ? s : "";
  measure();
}

void StdGuiSimpleTextVisual::setFont(int font_index)
{
  font = font_index;
  measure();
}

// Keeps the width and ascent that render() aligns by, so it must run after each change of text,
// font or kerning. Colour and alignment do not need it.
void StdGuiSimpleTextVisual::measure()
{
  // Read before set_font replaces it, so that measuring leaves the current font and spacing as
  // they were.
  const int previousSpacing = StdGuiRender::get_spacing();
  const int previous = StdGuiRender::set_font(font, fontKern);
  const BBox2 box = StdGuiRender::get_str_bbox(text.c_str(), -1);
  // A box with reversed limits, as for a text with nothing to draw, counts as width 0 rather than
  // a negative one.
  textWidth = box.lim[0].x > box.lim[1].x || box.lim[0].y > box.lim[1].y ? 0.f : box.lim[1].x - box.lim[0].x;
  ascent = StdGuiRender::get_font_cell_size(font).y;
  StdGuiRender::set_font(previous, previousSpacing);
}

void StdGuiSimpleTextVisual::render(Event &event)
{
  if (isHidden())
    return;
  // A fully transparent or empty text skips its own drawing, but the base class still renders.
  if (!text.empty() && opacity > 0.f)
  {
    StdGuiRender::set_font(font, fontKern);
    // alignX runs from -1 for left to 1 for right. With left 10, width 200 and textWidth 80, the
    // values -1, 0 and 1 give x 10, 70 and 130.
    const float x = std::floor((rect.width - textWidth) * (alignX + 1) * 0.5f + rect.left + 0.5f);
    // y is the baseline, hence the added ascent: with top 0, height 40 and ascent 16, the values
    // -1, 0 and 1 give 16, 28 and 40.
    const float y = std::floor((rect.height - ascent) * (alignY + 1) * 0.5f + rect.top + ascent + 0.5f);
    StdGuiRender::goto_xy(Point2(x, y));
    StdGuiRender::set_color(gui_opacity_color(textColor, opacity));
    StdGuiRender::draw_str(text.c_str(), -1);
  }
  GuiVisual::render(event);
}

PropertiesAccess *StdGuiSimpleTextVisual::getPropertiesAccess() { return own_props_access<StdGuiSimpleTextVisualPropertiesAccess>(properties, this); }

GuiHLSwitchVisual::~GuiHLSwitchVisual() { delete_gui_visual_slots({&normal, &hilighted}); }

// Takes ownership of v and deletes the visual it replaces. Setting the same visual again must do
// nothing, or the slot would keep a deleted one. The slot is changed before the delete, so it does
// not point at the old visual while that is destroyed.
void GuiHLSwitchVisual::replaceOwned(GuiVisual *&slot, GuiVisual *v)
{
  if (slot == v)
    return;
  GuiVisual *old = slot;
  slot = v;
  delete old;
}

// The visual for the current state, or the other one if that slot is empty; null only when both
// are.
GuiVisual *GuiHLSwitchVisual::chosen() const
{
  GuiVisual *want = (flags & FLAG_HIGHLIGHTED) ? hilighted : normal;
  return want ? want : (want == hilighted ? normal : hilighted);
}

// The base call comes first because it sets the rect handed on. Just the chosen visual is placed,
// so after the highlight flag changes this must run again before the other one is drawn in the
// right spot.
void GuiHLSwitchVisual::recalcRect(const GuiScreenInfo *screen, const GuiRect *parent_rect)
{
  GuiVisual::recalcRect(screen, parent_rect);
  if (GuiVisual *v = chosen())
    v->recalcRect(screen, &rect);
}

void GuiHLSwitchVisual::render(Event &event)
{
  if (GuiVisual *v = chosen())
    v->render(event);
  GuiVisual::render(event);
}

// Looks at both slots whichever is shown; if both have the name, normal wins.
GuiVisual *GuiHLSwitchVisual::findVisual(int name_id)
{
  if (normal && same_gui_name(normal->name, name_id))
    return normal;
  if (hilighted && same_gui_name(hilighted->name, name_id))
    return hilighted;
  return GuiVisual::findVisual(name_id);
}

GuiVisual *GuiHLSwitchVisual::getVisual(int name_id)
{
  if (GuiVisual *v = findVisual(name_id))
    return v;
  return GuiVisual::getVisual(name_id);
}
