// The OS-window roots, their list, and the capture and focus they hold.
#include <guiBase/mvu_guiOsWindow.h>
#include <guiBase/mvu_userInput.h>
#include <guiLua/mvu_guiNode.h>
#include <generic/mvu_dynArray.h>
#include <workCycle/mvu_mainWindow.h>
#include <win32/w32_window.h>
#include <atomic>

namespace
{
// A destroyed window leaves a null slot that create_gui_os_window fills again, so loops must test
// each entry.
Tab<GuiOsWindow *, 10> windows;
GuiOsWindow *capture_window = nullptr, *focus_window = nullptr;
// Incremented before use, so ids start at 1 and 0 can mean no window.
int last_window_id = 0;
std::atomic<int> main_root_id{0};

// Turns a member function into the plain callback that the delegate list takes. The void pointer
// must be the GuiOsWindow given to append.
template <int (GuiOsWindow::*Handler)(Event &)>
int call_handler(void *window, Event &event, EventHandlerHub *) { return (static_cast<GuiOsWindow *>(window)->*Handler)(event); }

GuiNode *as_node(EventHandlerNode *from)
{
  // The class test comes before the static_cast, so a sender that is not a GUI node yields null.
  return from && from->isSubOf(CLSID_GuiNode) ? static_cast<GuiNode *>(from) : nullptr;
}

int send_plain(GuiOsWindow *window, int event_id, GuiNode *from)
{
  Event event(event_id, from, false);
  return window->handleEvent(event, nullptr);
}

GuiOsWindow *window_of(GuiNode *node)
{
  // Climbs to the top of the tree; a tree whose top is no window's root gives null.
  while (node->parent)
    node = node->parent;
  for (GuiOsWindow *w : windows)
    if (w && w->rootNode == node)
      return w;
  return nullptr;
}

// Routes through the capture (or focus) node first, then the root.
int route_input(GuiOsWindow &window, Event &event, GuiNode *first, int process_id)
{
  if (!window.rootNode)
    return 0;
  if (first)
  {
    auto *pc = dynamic_cast<StdPcInputEvent *>(&event);
    if (pc)
    {
      // The preferred node gets a copy carrying process_id, with the window as its sender. A
      // nonzero result ends the routing; on 0 the root receives the unchanged original. Events of
      // another type go directly to the root.
      StdPcInputEvent copy(*pc, process_id, &window);
      if (int r = first->handleEvent(copy, nullptr))
        return r;
    }
  }
  return window.rootNode->handleEvent(event, nullptr);
}

GuiNode *capture_node() { return capture_window ? capture_window->captureNode : nullptr; }
GuiNode *focus_node() { return focus_window ? focus_window->focusNode : nullptr; }
void set_capture(GuiNode *node) { set_window_mouse_capture(node); }
void set_focus(GuiNode *node) { set_window_keyboard_focus(node); }
// Lets the rest of the GUI ask for and change capture and focus through function pointers, once
// install_gui_os_window_owners has passed it on.
const GuiInputOwners window_owners{capture_node, set_capture, focus_node, set_focus};
} // namespace

GuiOsWindow::GuiOsWindow(HWND os_window) : rootNode(new GuiNode(0, 0, 5)), osWindow(os_window), id(++last_window_id)
{
  // Zeroed first so that only the screen units set below determine the size of the root.
  rootNode->rect.xSize.zero();
  rootNode->rect.ySize.zero();
  rootNode->rect.xSize.screenWidth = 100;
  rootNode->rect.ySize.screenHeight = 100;
  // The root gets the address of this window's own screen, so setScreenInfo can overwrite it in
  // place and then needs only a new layout.
  rootNode->setScreen(&screen);
  getEventDelegates(SET_MOUSE_CAPTURE_EVENT).append(this, call_handler<&GuiOsWindow::onSetMouseCapture>);
  getEventDelegates(RELEASE_MOUSE_CAPTURE_EVENT).append(this, call_handler<&GuiOsWindow::onReleaseMouseCapture>);
  getEventDelegates(SET_KEYBOARD_FOCUS_EVENT).append(this, call_handler<&GuiOsWindow::onSetKeyboardFocus>);
  getEventDelegates(RELEASE_KEYBOARD_FOCUS_EVENT).append(this, call_handler<&GuiOsWindow::onReleaseKeyboardFocus>);
  getEventDelegates(GUI_MOUSE_EVENT).append(this, call_handler<&GuiOsWindow::onGuiMouse>);
  getEventDelegates(GUI_KEYBOARD_EVENT).append(this, call_handler<&GuiOsWindow::onGuiKeyboard>);
}

GuiOsWindow::~GuiOsWindow()
{
  // The shared pointers and the list slot are cleared before the tree is deleted, so that code run
  // by node destructors no longer finds this window.
  if (capture_window == this)
    capture_window = nullptr;
  if (focus_window == this)
    focus_window = nullptr;
  if (main_root_id.load() == id)
    main_root_id.store(0);
  for (GuiOsWindow *&w : windows)
    if (w == this)
      w = nullptr;
  GuiNode *root = rootNode;
  // Cleared before the delete: an event that reaches the window while its nodes are being
  // destroyed then returns 0.
  rootNode = nullptr;
  delete root;
}

bool GuiOsWindow::isSubOf(int class_id) { return same_class_id(class_id, CLSID_GuiOsWindow) || EventHandlerHub::isSubOf(class_id); }

void GuiOsWindow::setScreenInfo(const GuiScreenInfo &info)
{
  screen = info;
  if (rootNode)
    rootNode->recalcLayout();
}

int GuiOsWindow::onEvent(Event &event)
{
  if (!rootNode)
    return 0;
  // These events have delegates, added in the constructor, that pass them to the root themselves;
  // forwarding them here as well would deliver them twice.
  for (int handled : {SET_MOUSE_CAPTURE_EVENT, RELEASE_MOUSE_CAPTURE_EVENT, SET_KEYBOARD_FOCUS_EVENT,
         RELEASE_KEYBOARD_FOCUS_EVENT, GUI_MOUSE_EVENT, GUI_KEYBOARD_EVENT})
    if (event.is(handled))
      return 0;
  return rootNode->handleEvent(event, nullptr);
}

int GuiOsWindow::onSetMouseCapture(Event &event)
{
  // Stored before the root hears of the event, so its handlers already see the new capture node.
  captureNode = as_node(event.from);
  if (InputStateSource *mouse = get_gui_mouse_state())
    mouse->setCapture(osWindow);
  return rootNode ? rootNode->handleEvent(event, nullptr) : 0;
}

int GuiOsWindow::onReleaseMouseCapture(Event &event)
{
  // The reverse order of setting: the root is told while captureNode still names the old holder,
  // and only then is it cleared.
  const int result = rootNode ? rootNode->handleEvent(event, nullptr) : 0;
  captureNode = nullptr;
  if (InputStateSource *mouse = get_gui_mouse_state())
    mouse->releaseCapture();
  return result;
}

int GuiOsWindow::onSetKeyboardFocus(Event &event)
{
  focusNode = as_node(event.from);
  // Win32 gives the focus only to a window of the calling thread's message queue, so this must run
  // on the thread that owns the window.
  SetFocus(osWindow);
  return rootNode ? rootNode->handleEvent(event, nullptr) : 0;
}

int GuiOsWindow::onReleaseKeyboardFocus(Event &event)
{
  const int result = rootNode ? rootNode->handleEvent(event, nullptr) : 0;
  focusNode = nullptr;
  return result;
}

int GuiOsWindow::onGuiMouse(Event &event) { return route_input(*this, event, captureNode, GUI_PROCESS_MOUSE_EVENT); }
int GuiOsWindow::onGuiKeyboard(Event &event) { return route_input(*this, event, focusNode, GUI_PROCESS_KEYBOARD_EVENT); }

GuiOsWindow *create_gui_os_window(HWND os_window)
{
  if (!os_window)
    return nullptr;
  // One root per OS window: a second request returns the existing one.
  if (GuiOsWindow *w = find_gui_os_window(os_window))
    return w;
  install_gui_os_window_owners();
  GuiOsWindow *w = new GuiOsWindow(os_window);
  bool placed = false;
  // The first empty slot is taken, and the flag keeps later empty ones from receiving the same
  // window.
  for (GuiOsWindow *&entry : windows)
    if (!entry && !placed)
      entry = w, placed = true;
  if (!placed)
    windows.append(w);
  if (os_window == get_main_window())
    main_root_id.store(w->id);
  return w;
}

GuiOsWindow *find_gui_os_window(HWND os_window)
{
  for (GuiOsWindow *w : windows)
    if (w && w->osWindow == os_window)
      return w;
  return nullptr;
}

GuiOsWindow *find_gui_os_window_by_id(int id)
{
  // Id 0 never matches, in keeping with main_root_id, where it means that there is no main root.
  for (GuiOsWindow *w : windows)
    if (w && id && w->id == id)
      return w;
  return nullptr;
}

void destroy_gui_os_window(HWND os_window) { delete find_gui_os_window(os_window); }

void destroy_all_gui_os_windows()
{
  // The destructor only nulls its slot and the size stays, so the index loop remains valid;
  // deleting a null entry does nothing.
  for (int i = 0; i < windows.size(); i++)
    delete windows[i];
}

// Counts slots, including those emptied by destroyed windows.
int gui_os_window_count() { return windows.size(); }
// The index must be below the count, and the result may be null.
GuiOsWindow *get_gui_os_window(int index) { return windows[index]; }
int main_gui_os_window_id() { return main_root_id.load(); }

int set_window_mouse_capture(GuiNode *node)
{
  if (!node)
  {
    if (GuiOsWindow *old = capture_window)
      send_plain(old, RELEASE_MOUSE_CAPTURE_EVENT, nullptr);
    capture_window = nullptr;
    return 0;
  }
  // The old window is released first, with the new node as the sender, even if the same window
  // takes the capture again.
  if (capture_window)
    send_plain(capture_window, RELEASE_MOUSE_CAPTURE_EVENT, node);
  // A node outside the window trees leaves nobody holding the capture, and the result is 0.
  capture_window = window_of(node);
  return capture_window ? send_plain(capture_window, SET_MOUSE_CAPTURE_EVENT, node) : 0;
}

int set_window_keyboard_focus(GuiNode *node)
{
  if (!node)
  {
    if (GuiOsWindow *old = focus_window)
      send_plain(old, RELEASE_KEYBOARD_FOCUS_EVENT, nullptr);
    focus_window = nullptr;
    return 0;
  }
  if (focus_window)
    send_plain(focus_window, RELEASE_KEYBOARD_FOCUS_EVENT, node);
  // Same order as for the capture: release, look up the window, then set.
  focus_window = window_of(node);
  return focus_window ? send_plain(focus_window, SET_KEYBOARD_FOCUS_EVENT, node) : 0;
}

void install_gui_os_window_owners() { set_gui_input_owners(&window_owners); }
