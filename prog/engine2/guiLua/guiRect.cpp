// Distances and rectangle layout.
#include <guiLua/mvu_guiRect.h>
#include <guiLua/mvu_propertiesAccess.h>
#include <cmath>

// Turns sizes and offsets given in mixed units into pixel rectangles. Each distance sums its terms
// against a screen and a parent, and GuiRect::recalc() combines four of them with the alignment.
// Parents have to be recalculated before their children, which read the finished rectangle.
GuiDistance::~GuiDistance()
{
  PropertiesAccess::releaseOwned(properties);
}

void GuiDistance::setTerms(const GuiDistance &o)
{
  // The accessor pointer is deliberately absent: it is bound to this distance, so zero() and
  // copies of terms leave it in place.
  pixels = o.pixels;
  fontWidth = o.fontWidth;
  fontHeight = o.fontHeight;
  screenWidth = o.screenWidth;
  screenHeight = o.screenHeight;
  parentWidth = o.parentWidth;
  parentHeight = o.parentHeight;
}

void GuiDistance::zero() { setTerms(GuiDistance()); }

float GuiDistance::eval(const GuiScreenInfo *screen, const GuiRect *parent) const
{
  // Screen and parent terms are percentages. For example, 10 pixels, fontWidth 2 with 8-pixel
  // cells and parentWidth 50 of 300 give 10 + 16 + 150 = 176.
  float v = pixels;
  if (screen)
    v += float(screen->fontCellWidth) * fontWidth + float(screen->fontCellHeight) * fontHeight +
         float(screen->width) * (screenWidth / 100) + float(screen->height) * (screenHeight / 100);
  if (parent)
    v += parentWidth / 100 * parent->width + parentHeight / 100 * parent->height;
  else if (screen)
    v += parentWidth / 100 * float(screen->width) + parentHeight / 100 * float(screen->height);
  return v;
}

PropertiesAccess *GuiDistance::getPropertiesAccess()
{
  if (!properties)
  {
    properties = new GuiDistancePropertiesAccess(this);
    properties->addRef();
  }
  return properties;
}

void GuiRect::init(float width_cells, float height_cells, int a)
{
  align = a;
  xOffset.zero();
  yOffset.zero();
  xSize.zero();
  ySize.zero();
  xSize.fontWidth = width_cells;
  ySize.fontHeight = height_cells;
  recalc(nullptr, nullptr);
}

// Half-up: 2.5 gives 3, -2.5 gives -2.
static float whole_pixels(float v) { return std::floor(v + 0.5f); }

void GuiRect::recalc(const GuiScreenInfo *screen, const GuiRect *parent)
{
  float x = xOffset.evalX(screen, parent), y = yOffset.evalY(screen, parent);
  float w = std::fmax(0.f, xSize.evalX(screen, parent)), h = std::fmax(0.f, ySize.evalY(screen, parent));
  // With neither parent nor screen the box is the rectangle's own size, so alignment adds no
  // shift.
  float bl = 0, bt = 0, bw = w, bh = h;
  if (parent)
    bl = parent->left, bt = parent->top, bw = parent->width, bh = parent->height;
  else if (screen)
    bw = float(screen->width), bh = float(screen->height);
  width = w;
  height = h;
  switch (align & GUI_ALIGN_X_MASK)
  {
    case GUI_ALIGN_LEFT: left = bl + x; break;
    // The offset counts inwards from the right edge: box left 100, width 400, w 50 and x 10 give
    // 440.
    case GUI_ALIGN_RIGHT: left = bl + bw - (x + w); break;
    default: left = bl + x + (bw - w) * 0.5f; break;
  }
  switch (align & GUI_ALIGN_Y_MASK)
  {
    case GUI_ALIGN_TOP: top = bt + y; break;
    case GUI_ALIGN_BOTTOM: top = bt + bh - (y + h); break;
    default: top = bt + y + (bh - h) * 0.5f; break;
  }
  // Rounded only after aligning, so centring works with the exact size.
  left = whole_pixels(left);
  top = whole_pixels(top);
  width = whole_pixels(width);
  height = whole_pixels(height);
}
