// One line of text in a bitmap font: a textured quad per character, laid out by recalcRect.
#include "guiVisuals_local.h"
#include <guiBase/mvu_stdGuiRender.h>
#include <cmath>

namespace
{
// The accessors below use literal indexes that follow this order, from 5 for textColor to 10 for
// alignY.
const GuiVisualProp texture_text_props[] = {{"textColor", PROPTYPE_E3DCOLOR}, {"spacing", PROPTYPE_SUBPROP},
  {"text", PROPTYPE_TEXT}, {"font", PROPTYPE_TEXT}, {"alignX", PROPTYPE_REAL}, {"alignY", PROPTYPE_REAL}};

class GuiTextureTextVisualPropertiesAccess final : public GuiOwnPropsAccess<GuiTextureTextVisual>
{
public:
  explicit GuiTextureTextVisualPropertiesAccess(GuiTextureTextVisual *t) : GuiOwnPropsAccess(t, texture_text_props) {}
  E3DCOLOR getColor(int i) override { return i == 5 ? v().textColor : defaultGetColor(i); }
  // The comma stores the color and yields true, and the && skips both for a foreign index.
  bool setColor(int i, E3DCOLOR c) override { return i == 5 && (v().textColor = c, true); }
  PropertiesAccess *getSubProp(int i) override
  {
    return i == 6 ? v().spacing.getPropertiesAccess() : GuiOwnPropsAccess::getSubProp(i);
  }
  const char *getText(int i) override
  {
    if (i == 7)
      return v().text.c_str();
    // Null stands for no font or for one without a name.
    if (i == 8)
      return v().font && v().font->hasName ? v().font->name.c_str() : nullptr;
    return GuiOwnPropsAccess::getText(i);
  }
  bool setText(int i, const char *s) override
  {
    if (i == 7)
      v().setText(s);
    else if (i == 8)
      v().setFont(s);
    else
      return GuiOwnPropsAccess::setText(i, s);
    return true;
  }
  float getReal(int i) override { return i == 9 ? v().alignX : i == 10 ? v().alignY : defaultGetReal(i); }
  bool setReal(int i, float x) override
  {
    if (i != 9 && i != 10)
      return false;
    (i == 9 ? v().alignX : v().alignY) = x;
    return true;
  }
};
} // namespace

// If the default font is missing too, font stays null, and layout and drawing both skip the text.
void GuiTextureTextVisual::setFont(const char *font_name)
{
  font = find_bitmap_font(font_name);
  if (!font)
    font = find_bitmap_font("default");
}

void GuiTextureTextVisual::recalcRect(const GuiScreenInfo *screen, const GuiRect *parent_rect)
{
  GuiVisual::recalcRect(screen, parent_rect);
  if (text.empty() || !font)
    return;
  const float cw = font->defWidth.evalX(screen, parent_rect), ch = font->defHeight.evalY(screen, parent_rect);
  // Every character takes the same step, whatever its picture; the font's spacing and the visual's
  // own add up.
  const float advance = cw + font->spacing.evalX(screen, parent_rect) + spacing.evalX(screen, parent_rect);
  lineHeight = ch;
  const size_t n = text.size();
  glyphs.resize(n);
  for (size_t i = 0; i < n; i++)
  {
    // Through unsigned char, since a plain char may be negative for bytes above 127 and would
    // index before the table.
    glyphs[i].entry = &font->chars[static_cast<unsigned char>(text[i])];
    font->resolve(*glyphs[i].entry);
  }
  textWidth = float(n) * advance;
  // Alignment runs from -1 (top or left) over 0 (middle) to 1. A text 80 wide in a box of 200 with
  // alignX 0 starts at 120 * 1 * 0.5 = 60. Adding 0.5 before floor rounds to whole pixels.
  const float y = std::floor((rect.height - ch) * (alignY + 1) * 0.5f + rect.top + 0.5f);
  const float x = std::floor((rect.width - textWidth) * (alignX + 1) * 0.5f + rect.left + 0.5f);
  for (size_t i = 0; i < n; i++)
  {
    const float x0 = x + float(i) * advance, x1 = x0 + cw;
    Point2 *c = glyphs[i].corners;
    // Left-top, left-bottom, right-bottom, right-top: render() pairs these with tc by index.
    c[0] = Point2(x0, y), c[1] = Point2(x0, y + ch), c[2] = Point2(x1, y + ch), c[3] = Point2(x1, y);
  }
}

void GuiTextureTextVisual::render(Event &event)
{
  if (isHidden())
    return;
  if (!text.empty() && font)
  {
    StdGuiRender::set_color(textColor);
    // Counts the glyphs laid out, not the text's characters. Going from last to first leaves
    // earlier characters on top where quads overlap.
    for (size_t i = glyphs.size(); i-- > 0;)
    {
      const Glyph &g = glyphs[i];
      // A character without a picture draws nothing but keeps its place in the line.
      if (g.entry->pictureIndex == -1)
        continue;
      StdGuiRender::set_texture(g.entry->texture);
      StdGuiRender::render_quad(g.corners[0], g.corners[1], g.corners[2], g.corners[3], g.entry->tc[0], g.entry->tc[1],
        g.entry->tc[2], g.entry->tc[3]);
    }
  }
  GuiVisual::render(event);
}

PropertiesAccess *GuiTextureTextVisual::getPropertiesAccess() { return own_props_access<GuiTextureTextVisualPropertiesAccess>(properties, this); }
