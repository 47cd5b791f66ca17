// The GUI's standard visuals: boxes, single-line and multi-line texts with colour markup, pictures,
// tilers, cross-fades, line graphs and bitmap-font texts. They draw with StdGuiRender inside a GUI
// frame their caller started (the graph draws straight with the device for its line). Their Lua
// classes come with lua_register_gui_visual_classes; effects and the cursor have their own headers.
#pragma once
#include <guiLua/mvu_guiVisual.h>
#include <guiBase/mvu_stdGuiRender.h>
#include <3d/mvu_texMgr.h>
#include <math/mvu_math3d.h>

#include <string>
#include <vector>

class Vbuffer;

extern int CLSID_StdGuiBoxVisual, CLSID_StdGuiSimpleTextVisual, CLSID_GuiHLSwitchVisual, CLSID_StdGuiTextVisual,
  CLSID_StdGuiPictureVisual, CLSID_GuiTilerVisual, CLSID_GuiMorphingVisual, CLSID_GuiTextureTextVisual;

// A colour at an opacity: unchanged at 1 or more, else every channel min(255, c / 255 * o * 256).
E3DCOLOR gui_opacity_color(E3DCOLOR color, float opacity);

// A visual class with its own class id (CLSID_GuiVisual for those that have none) and Lua class.
class GuiClassVisual : public GuiVisual
{
public:
  GuiClassVisual(const int &class_id, const char *class_name) : classId(class_id), className(class_name) {}
  bool isSubOf(int class_id) override;
  int getClassId() override;
  const char *getClassName() override { return className; }
  void pushToLua(lua_State *L) override;

private:
  const int &classId;
  const char *className;
};

// A Lua function that turns a picture's pixel size into the size a visual uses.
struct GuiScaleFunc
{
  // Keeps the function at the stack index under the key (the visual's address) in the registry.
  void set(lua_State *state, int index, const void *owner);
  // Through the function when one is set; a Lua error in it runs the fatal path.
  Point2 apply(Point2 size) const;

  lua_State *L = nullptr;
  const void *key = nullptr;
};

class StdGuiBoxVisual : public GuiClassVisual
{
public:
  StdGuiBoxVisual(E3DCOLOR back, E3DCOLOR border, float thickness);
  void render(Event &event) override;
  PropertiesAccess *getPropertiesAccess() override;

  E3DCOLOR backColor, borderColor;
  float borderThickness;
};

class StdGuiSimpleTextVisual : public GuiClassVisual
{
public:
  StdGuiSimpleTextVisual(E3DCOLOR color, const char *text);
  void render(Event &event) override;
  void setOpacity(float o) override { opacity = o; }
  PropertiesAccess *getPropertiesAccess() override;
  // Both measure the text again.
  virtual void setText(const char *s);
  virtual void setFont(int font_index);
  void measure();

  E3DCOLOR textColor;
  float opacity = 1.f;
  int fontKern = 0;
  std::string text;
  bool hasText = false;
  int font = 0;
  float textWidth = 0, ascent = 0;
  float alignX = 0, alignY = 0;
};

// Shows its hilighted visual while its own hilited flag is set, else its normal one; an empty slot
// gives way to the other. Owns both.
class GuiHLSwitchVisual : public GuiClassVisual
{
public:
  GuiHLSwitchVisual() : GuiClassVisual(CLSID_GuiHLSwitchVisual, "GuiHLSwitchVisual") {}
  ~GuiHLSwitchVisual() override;
  void recalcRect(const GuiScreenInfo *screen, const GuiRect *parent) override;
  void render(Event &event) override;
  GuiVisual *findVisual(int name_id) override;
  GuiVisual *getVisual(int name_id) override;
  // Deletes the visual held there when v is another one.
  static void replaceOwned(GuiVisual *&slot, GuiVisual *v);
  GuiVisual *chosen() const;

  GuiVisual *normal = nullptr, *hilighted = nullptr;
};

// Words laid out into wrapped, aligned lines; "<color=#RRGGBBAA>" and "</color>" change the colour
// of the following words, "|" joins two words with a space that never breaks.
struct GuiTextRun
{
  E3DCOLOR color;
  int font;
  float x, y; // left and baseline
  std::string text;
};

enum
{
  GUI_TEXT_LEFT = 0,
  GUI_TEXT_RIGHT = 1,
  GUI_TEXT_CENTER = 2,
  GUI_TEXT_JUSTIFY = 3,
  GUI_TEXT_TOP = 4,
  GUI_TEXT_BOTTOM = 5,
};
// By name, ignoring case; null or unknown: centre. Names of 0..5, "???" otherwise.
int gui_text_align_by_name(const char *name);
const char *gui_text_align_name(int align);

class StdGuiTextVisual;
// What a layout without a visual measures: the height of its lines and the bytes it used + 1.
struct GuiTextMeasure
{
  float height;
  int used;
};
GuiTextMeasure gui_measure_multiline_text(const char *text, int font, float width, int align_x, int max_height);

class StdGuiTextVisual : public GuiClassVisual
{
public:
  StdGuiTextVisual(const char *text, E3DCOLOR base_color);
  void recalcRect(const GuiScreenInfo *screen, const GuiRect *parent) override;
  void render(Event &event) override;
  void setOpacity(float o) override { opacity = o; }
  PropertiesAccess *getPropertiesAccess() override;
  virtual void layout();
  // The same text again changes nothing.
  virtual void setText(const char *s);

  std::vector<GuiTextRun> runs;
  bool layoutValid = false;
  std::string text;
  bool hasText = false;
  E3DCOLOR baseColor;
  float opacity = 1.f;
  int baseFont = 0;
  int alignX = GUI_TEXT_CENTER, alignY = GUI_TEXT_CENTER;
  bool clip = false;
};

class StdGuiPictureVisual : public GuiClassVisual
{
public:
  StdGuiPictureVisual();
  ~StdGuiPictureVisual() override;
  void recalcRect(const GuiScreenInfo *screen, const GuiRect *parent) override;
  void render(Event &event) override;
  void setOpacity(float o) override { opacity = o; }
  PropertiesAccess *getPropertiesAccess() override;

  void setPicture(const char *name);
  void setAutosize(bool on);
  void setAngle(float degrees);
  // The picture's pixel size through the scale function; false (and 0, 0) without a picture.
  bool getPictureSize(Point2 &size) const;
  // The corners and cropped texture coordinates, as the next render draws them.
  void updateGeometry();

  std::string picture;
  E3DCOLOR color{0xFFFFFFFFu};
  GuiDistance xPivot, yPivot;
  float angle = 0, angleRad = 0;
  float opacity = 1.f;
  bool flipX = false, flipY = false;
  Point2 corners[4];
  Point2 texCorners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  TextureId texture = BAD_TEXTUREID;
  int pictureIndex = -1;
  bool autosize = false, cropOn = false, dirty = true;
  float cropX = 1.f, cropY = 1.f;
  Point2 pivot{0, 0};
  float cropLeft = 0, cropTop = 0, cropWidth = 0, cropHeight = 0;
  Point2 croppedTc[4];
  GuiScaleFunc scale;
};

class GuiTilerVisual : public GuiClassVisual
{
public:
  GuiTilerVisual() : GuiClassVisual(CLSID_GuiTilerVisual, "GuiTilerVisual") {}
  ~GuiTilerVisual() override;
  void recalcRect(const GuiScreenInfo *screen, const GuiRect *parent) override;
  void render(Event &event) override;
  PropertiesAccess *getPropertiesAccess() override;

  void setPicture(const char *name);
  void setAngle(int degrees);
  void buildGeometry();

  std::string picture;
  TextureId texture = BAD_TEXTUREID;
  int pictureIndex = -1;
  Point2 corners[4];
  float tileWidth = 0, tileHeight = 0;
  float angle = 0;
  E3DCOLOR color{0xFFFFFFFFu};
  bool dirty = false, quarterTurned = false;
  std::vector<GuiVertex> vertices, scratch;
  std::vector<int> indices;
  GuiScaleFunc scale;

private:
  // The unturned picture's corners and tile size from the picture table.
  void fetchPicture();
};

class GuiMorphingVisual : public GuiClassVisual
{
public:
  GuiMorphingVisual() : GuiClassVisual(CLSID_GuiMorphingVisual, "GuiMorphingVisual") {}
  ~GuiMorphingVisual() override;
  void recalcRect(const GuiScreenInfo *screen, const GuiRect *parent) override;
  void render(Event &event) override;
  void setOpacity(float o) override { activity = o; }
  GuiVisual *findVisual(int name_id) override;
  GuiVisual *getVisual(int name_id) override;
  PropertiesAccess *getPropertiesAccess() override;

  GuiVisual *visual0 = nullptr, *visual1 = nullptr;
  float activity = 0;
};

// A line through its values, drawn straight with the device over the visual's rectangle: value 0
// on the bottom edge, the top value (the largest value when it is not above 0) on the top edge.
class StdGuiGraphVisual : public GuiClassVisual
{
public:
  StdGuiGraphVisual() : GuiClassVisual(CLSID_GuiVisual, "StdGuiGraphVisual") {}
  ~StdGuiGraphVisual() override;
  void recalcRect(const GuiScreenInfo *screen, const GuiRect *parent) override;
  void render(Event &event) override;
  void setValues(const float *v, int count);

  E3DCOLOR lineColor{0xFFFFFFFFu};
  float lineThickness = 1.f;
  std::vector<float> values;
  Vbuffer *vb = nullptr;
  int vertexCount = 0;
  float topValue = -1.f;

private:
  void buildVertices();
};

// 256 characters, each a GUI picture, in one cell size; listed fonts are found by name.
class GuiBitmapFont
{
public:
  using LuaRoot = GuiBitmapFont;
  struct Char
  {
    std::string picture;
    int pictureIndex = -1;
    TextureId texture = BAD_TEXTUREID;
    Point2 tc[4];
  };
  GuiBitmapFont() = default;
  GuiBitmapFont(const GuiBitmapFont &) = delete;
  GuiBitmapFont &operator=(const GuiBitmapFont &) = delete;
  virtual ~GuiBitmapFont();
  virtual void pushToLua(lua_State *L);
  void setCharTex(unsigned char code, const char *picture_name);
  // The picture of the entry, looked up on its first use.
  void resolve(Char &c);

  GuiDistance defWidth, defHeight, spacing;
  std::string name;
  bool hasName = false;
  Char chars[256];
};
// Created by gui.createBitmapFont, listed until the end; null and empty names find nothing.
GuiBitmapFont *create_listed_bitmap_font(const char *name);
GuiBitmapFont *find_bitmap_font(const char *name);

class GuiTextureTextVisual : public GuiClassVisual
{
public:
  GuiTextureTextVisual() : GuiClassVisual(CLSID_GuiTextureTextVisual, "GuiTextureTextVisual") {}
  void recalcRect(const GuiScreenInfo *screen, const GuiRect *parent) override;
  void render(Event &event) override;
  PropertiesAccess *getPropertiesAccess() override;
  virtual void setText(const char *s) { text = s ? s : ""; }
  // The listed font of that name, else the one named "default", else none.
  void setFont(const char *font_name);

  struct Glyph
  {
    Point2 corners[4];
    GuiBitmapFont::Char *entry;
  };
  E3DCOLOR textColor{0xFFFFFFFFu};
  GuiDistance spacing;
  std::string text;
  float textWidth = 0, lineHeight = 0;
  float alignX = 0, alignY = 0;
  GuiBitmapFont *font = nullptr;
  std::vector<Glyph> glyphs;
};

// The classes above under GuiVisual, GuiBitmapFont, and gui.calcMultilineTextHeight,
// gui.createBitmapFont and gui.getBitmapFont; after the core classes.
void lua_register_gui_visual_classes(lua_State *L);
void lua_register_gui_bitmap_font(lua_State *L);
