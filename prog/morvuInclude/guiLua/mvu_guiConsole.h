// The console window: the GUI face of the console's output (a ConsoleDriver). A panel, laid out by
// a Lua GUI file run in a Lua state of the console's own, slides down from the top edge with the
// output lines (GuiConsoleList, drawn by the renderer "StdConsoleList") and a command edit line.
#pragma once
#include <console/mvu_console.h>
#include <guiLua/mvu_guiNode.h>
#include <math/mvu_math3d.h>

extern int CLSID_GuiConsoleList;

// The output lines, oldest first (an empty line is a null entry), drawn bottom-up from the newest
// and scrollable by pixels.
class GuiConsoleList : public GuiNode
{
public:
  // Longest piece between line feeds that pushItem keeps; longer pieces are cut.
  static constexpr int MAX_PIECE = 2047;

  ~GuiConsoleList() override;
  bool isSubOf(int class_id) override;
  void getClassId(int &class_id) override;
  const char *getClassName() override { return "GuiConsoleList"; }
  void pushToLua(lua_State *L) override;
  PropertiesAccess *getPropertiesAccess() override;

  // Cut at each line feed: the first piece continues the newest line, every further one starts a new line.
  void pushItem(const char *text);
  void removeItem();
  void clearAll();
  void scrollUp(float pixels);
  void scrollDown(float pixels);
  void setItems(const ConsoleStrList &lines);
  // Content height and the scroll limits; only when dirty.
  void layout();

  int count() const { return items.size(); }
  // "" for an empty line.
  const char *item(int i) const { return items[i] ? items[i] : ""; }

  Tab<char *> items;
  float scroll = 0;
  float contentHeight = 0;
  int font = 0;
  float borderX = 4.f, borderY = 4.f;
  E3DCOLOR textColor = E3DCOLOR(0xFFFFFFFFu);
  float textSpacing = 4.f;
  bool dirty = true;

private:
  void appendLine(const char *text, int length);
  void extendNewest(const char *text, int length);
};

// The class "GuiConsoleList" in the state, and the renderer "StdConsoleList" once per run.
void lua_register_gui_console_list(lua_State *L);

// The console window's ConsoleDriver face (one static object, made on first use).
ConsoleDriver *get_gui_console();
// The panel's state for tests: direction (+1 in, -1 out, 0 at rest) and y offset in pixels.
int gui_console_direction();
float gui_console_position();
GuiNode *gui_console_root();
GuiNode *gui_console_edit();
GuiConsoleList *gui_console_list();
