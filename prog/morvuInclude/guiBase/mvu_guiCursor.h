// The GUI's own mouse cursor: named modes (ids of the GUI name map, compared by name; -1 hidden),
// each with a visual the cursor owns and draws at the pointer. The module "GUI" makes the standard
// cursor once its seam is installed; scripts reach it as gui.cursor.
#pragma once
#include <guiLua/mvu_guiRect.h>
#include <math/mvu_math3d.h>
#include <vector>

class GuiVisual;
struct lua_State;

extern int GUI_CURSOR_NORMAL; // the id of "normal", kept for the run
inline constexpr int GUI_CURSOR_HIDDEN = -1;

class GuiCursor
{
public:
  using LuaRoot = GuiCursor;
  GuiCursor() = default;
  GuiCursor(const GuiCursor &) = delete;
  GuiCursor &operator=(const GuiCursor &) = delete;
  // Gives back the mode id.
  virtual ~GuiCursor();
  // At the pointer position in pixels; the screen may be null.
  virtual void render(const Point2 &pos, const GuiScreenInfo *screen) = 0;
  virtual void act(float dt) = 0;
  // Holds its own reference on the id.
  virtual void setMode(int mode_id);
  virtual void hook(int) {}
  virtual bool isVisible() { return true; }
  virtual bool setSizedMode(int mode_id, int width, int height, int hot_x, int hot_y, int flags) = 0;
  virtual bool setPictureMode(int mode_id, float width, float height, float hot_x, float hot_y, const char *picture) = 0;
  // The cursor owns the visual from then on (null allowed).
  virtual void setModeVisual(int mode_id, GuiVisual *visual) = 0;
  virtual GuiVisual *getModeVisual(int mode_id) = 0;
  virtual void pushToLua(lua_State *L);

  int mode = GUI_CURSOR_HIDDEN;
};

class StdGuiCursor : public GuiCursor
{
public:
  ~StdGuiCursor() override;
  void render(const Point2 &pos, const GuiScreenInfo *screen) override;
  void act(float) override {}
  void setMode(int mode_id) override;
  bool setSizedMode(int, int, int, int, int, int) override { return false; }
  // A left/top-aligned picture visual whose hot spot lies on the pointer.
  bool setPictureMode(int mode_id, float width, float height, float hot_x, float hot_y, const char *picture) override;
  void setModeVisual(int mode_id, GuiVisual *visual) override;
  GuiVisual *getModeVisual(int mode_id) override;
  void pushToLua(lua_State *L) override;

  struct Mode
  {
    int id; // one reference
    GuiVisual *visual;
  };
  std::vector<Mode> modes;
  int current = -1; // the entry of the current mode, -1 when it has none

  // The entry of a mode, -1 when the mode has none.
  int find(int mode_id) const;
};

GuiCursor *get_gui_cursor();
void set_gui_cursor(GuiCursor *cursor);
// The module "GUI"'s cursor and the drawing of the current one, through the GUI's draw seam: the
// standard cursor, hidden, with the arrow "ui/arrowcur.dds" (32 x 32, hot spot 8, 8) for "normal",
// made at once when textures can be made then, else when "normal" is first drawn and has no entry.
void install_gui_cursor();

// The classes GuiCursor and StdGuiCursor (no constructors), and gui.cursor when there is a cursor.
void lua_register_gui_cursor(lua_State *L);
