// GUI layout: a GuiDistance is a length made of pixels, font cells and screen and parent
// percentages; a GuiRect places a node or visual by four distances and an alignment and keeps the
// computed rectangle in whole pixels. GuiScreenInfo is the logical screen a subtree lays out on.
#pragma once

class PropertiesAccess;
struct lua_State;

struct GuiScreenInfo
{
  int width, height;
  int fontCellWidth, fontCellHeight;
};

struct GuiRect;

class GuiDistance
{
public:
  using LuaRoot = GuiDistance;
  GuiDistance() = default;
  // The seven terms only; the copy has no accessor.
  GuiDistance(const GuiDistance &other) { setTerms(other); }
  GuiDistance &operator=(const GuiDistance &other) = delete;
  virtual ~GuiDistance();

  virtual void pushToLua(lua_State *L);

  // The same sum on both axes: fontWidth is always the cell width, screenHeight the screen height.
  // Either argument may be null.
  float evalX(const GuiScreenInfo *screen, const GuiRect *parent) const { return eval(screen, parent); }
  float evalY(const GuiScreenInfo *screen, const GuiRect *parent) const { return eval(screen, parent); }

  // Made on the first call and kept; borrowed by the caller.
  PropertiesAccess *getPropertiesAccess();

  void setTerms(const GuiDistance &other);
  void zero();

  float pixels = 0, fontWidth = 0, fontHeight = 0, screenWidth = 0, screenHeight = 0, parentWidth = 0, parentHeight = 0;

private:
  float eval(const GuiScreenInfo *screen, const GuiRect *parent) const;
  PropertiesAccess *properties = nullptr;
};

// Alignment bits: x in bits 0-1 (0 left, 1 centre, 2 right), y in bits 2-3 (0 top, 4 centre, 8 bottom).
enum
{
  GUI_ALIGN_X_MASK = 3,
  GUI_ALIGN_LEFT = 0,
  GUI_ALIGN_CENTER_X = 1,
  GUI_ALIGN_RIGHT = 2,
  GUI_ALIGN_Y_MASK = 12,
  GUI_ALIGN_TOP = 0,
  GUI_ALIGN_CENTER_Y = 4,
  GUI_ALIGN_BOTTOM = 8,
};

struct GuiRect
{
  // align, the distances zeroed, xSize so many cell widths and ySize so many cell heights; then
  // laid out against nothing.
  void init(float width_cells, float height_cells, int align);
  // Either argument may be null: without a parent the base is the screen, without both the
  // rectangle's own size.
  void recalc(const GuiScreenInfo *screen, const GuiRect *parent);

  float left = 0, top = 0, width = 0, height = 0;
  int align = GUI_ALIGN_CENTER_X | GUI_ALIGN_CENTER_Y;
  GuiDistance xOffset, yOffset, xSize, ySize;
};
