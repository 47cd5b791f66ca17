// Input for the widget tests: mouse and keyboard snapshots the tests fill in, the processed input
// events the GUI core hands a widget, and a recorder of the events a widget sends.
#pragma once
#include <guiBase/mvu_guiOsWindow.h>
#include <guiLua/mvu_guiNode.h>
#include <guiLua/mvu_inputEventIds.h>
#include <guiLua/mvu_inputEvents.h>
#include <guiLua/mvu_widgetEvents.h>
#include <nameMap/mvu_nameMap.h>
#include <string>
#include <vector>

struct SnapshotState final : InputDeviceState
{
  SnapshotState(unsigned word, Point2 p) : bits(word), pos(p) {}
  unsigned getButtonWord() const override { return bits; }
  bool isButtonDown(int) const override { return false; }
  bool getPosition(Point2 &p) const override { return p = pos, true; }
  unsigned bits;
  Point2 pos;
};

enum
{
  MOD_SHIFT = 1,
  MOD_CTRL = 4,
  LEFT_HELD = 1,
  RIGHT_HELD = 2,
};

// GUI_PROCESS_MOUSE_EVENT for one mouse input at (x, y) with the buttons held and the modifiers;
// from: the node that hit-tested it, null for input that reaches a capture holder.
inline int send_mouse(GuiNode &node, int input_id, float x, float y, unsigned buttons, unsigned modifiers = 0,
  EventHandlerNode *from = nullptr)
{
  StdPcInputEvent e(GUI_PROCESS_MOUSE_EVENT, input_id, -1, 0, new SnapshotState(buttons, Point2(x, y)),
    new SnapshotState(modifiers, Point2(0, 0)), true, from);
  return node.handleEvent(e, nullptr);
}

// An OS-window root for a widget (which it takes over, placed at the rectangle given in pixels) and
// mouse input as the root dispatcher hands it to the window: the capture holder first, then the nodes
// under the pointer. Capture and focus are the node layer's own again afterwards.
struct WidgetWindow
{
  WidgetWindow(GuiNode *widget, float left, float top, float width, float height)
  {
    window->rootNode->addChild(widget); // lays it out: the rectangle comes after
    widget->rect.left = left, widget->rect.top = top, widget->rect.width = width, widget->rect.height = height;
  }
  ~WidgetWindow()
  {
    destroy_all_gui_os_windows();
    set_gui_input_owners(nullptr);
  }
  int send(int input_id, float x, float y, unsigned buttons, unsigned modifiers = 0)
  {
    StdPcInputEvent e(GUI_MOUSE_EVENT, input_id, -1, window->id, new SnapshotState(buttons, Point2(x, y)),
      new SnapshotState(modifiers, Point2(0, 0)), true);
    return window->handleEvent(e, nullptr);
  }
  GuiOsWindow *window = create_gui_os_window(reinterpret_cast<HWND>(uintptr_t(16)));
};

inline int send_key(GuiNode &node, int input_id, int scan_code, unsigned modifiers = 0)
{
  StdPcInputEvent e(GUI_PROCESS_KEYBOARD_EVENT, input_id, scan_code, 0, nullptr, new SnapshotState(modifiers, Point2(0, 0)), true);
  return node.handleEvent(e, nullptr);
}

inline void send_timestep(GuiNode &node, float dt)
{
  TimeStepEvent e(dt);
  node.handleEvent(e, nullptr);
}

// "NAME" for every event that reaches the hub's pre-list, "NAME index" for list item events.
struct EventLog
{
  explicit EventLog(EventHandlerHub &hub)
  {
    hub.preList.append(this, [](void *o, Event &e, EventHandlerHub *) {
      auto *log = static_cast<EventLog *>(o);
      std::string line = event_class_name_map().getName(e.eventId);
      if (auto *item = dynamic_cast<GuiVisualListEvent *>(&e))
        line += " " + std::to_string(item->itemIndex);
      log->lines.push_back(line);
      return log->answer;
    });
  }
  // The lines whose event name starts with the prefix, then forgets every line.
  std::vector<std::string> take(const char *prefix = "")
  {
    std::vector<std::string> kept;
    for (const std::string &l : lines)
      if (l.rfind(prefix, 0) == 0)
        kept.push_back(l);
    lines.clear();
    return kept;
  }
  std::vector<std::string> lines;
  int answer = 0;
};
