// GuiOsWindow: the GUI root of one OS window. It owns the window's root node and screen info and
// holds the node with the mouse capture and the node with the keyboard focus: mouse input goes to
// the capturing node first, keyboard input to the focused node first, everything else to the root.
// Input messages name a window by its 32-bit id, so a reused address never misroutes input.
#pragma once
#include <guiLua/mvu_eventSys.h>
#include <guiLua/mvu_guiRect.h>

typedef struct HWND__ *HWND;
class GuiNode;

class GuiOsWindow : public EventHandlerHub
{
public:
  explicit GuiOsWindow(HWND os_window);
  ~GuiOsWindow() override;

  bool isSubOf(int class_id) override;
  const char *getClassName() override { return "GuiOsWindow"; }
  int onEvent(Event &event) override;

  virtual int onSetMouseCapture(Event &event);
  virtual int onReleaseMouseCapture(Event &event);
  virtual int onSetKeyboardFocus(Event &event);
  virtual int onReleaseKeyboardFocus(Event &event);
  virtual int onGuiMouse(Event &event);
  virtual int onGuiKeyboard(Event &event);

  // Lays the root out again against the changed screen info.
  void setScreenInfo(const GuiScreenInfo &info);

  GuiScreenInfo screen{640, 480, 8, 15};
  GuiNode *rootNode;
  GuiNode *captureNode = nullptr, *focusNode = nullptr;
  HWND osWindow;
  int id; // unique for the run, never 0
};

// Null for a null handle; the listed window of that handle or a new one.
GuiOsWindow *create_gui_os_window(HWND os_window);
GuiOsWindow *find_gui_os_window(HWND os_window);
GuiOsWindow *find_gui_os_window_by_id(int id);
void destroy_gui_os_window(HWND os_window);
// Deletes every listed window.
void destroy_all_gui_os_windows();
int gui_os_window_count(); // list entries, empty ones included
GuiOsWindow *get_gui_os_window(int index);
// The id of the main window's root, 0 when it has none; safe on the device threads.
int main_gui_os_window_id();

// The OS-window versions of capture and focus, installed into the node layer by the first window.
int set_window_mouse_capture(GuiNode *node);
int set_window_keyboard_focus(GuiNode *node);
void install_gui_os_window_owners();
