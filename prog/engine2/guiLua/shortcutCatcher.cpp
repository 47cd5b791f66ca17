// The shortcut input catcher: the buttons of the next combination pressed on a node.
#include <guiLua/mvu_shortcutDialog.h>
#include <guiBase/mvu_userInput.h>
#include <guiLua/mvu_guiNode.h>
#include <guiLua/mvu_inputEventIds.h>
#include <guiLua/mvu_inputEvents.h>
#include <workCycle/mvu_workCycle.h>
#include <algorithm>
#include <vector>

namespace
{
// Records one button combination while the caller waits. run_shortcut_catcher puts the single
// shared catcher at the node's preList, takes mouse and keyboard, and runs work cycles until
// handleEvent sets done. As that object holds the buttons and the flag, only one capture can run
// at a time, and shortcut_catcher_begin must reset it first.
bool is_input_event(Event &e)
{
  return e.is(STD_PC_INPUT_EVENT) || e.is(GUI_MOUSE_EVENT) || e.is(GUI_PROCESS_MOUSE_EVENT) || e.is(GUI_KEYBOARD_EVENT) ||
         e.is(GUI_PROCESS_KEYBOARD_EVENT);
}

class ShortcutCatcher final : public EventHandlerNode
{
public:
  int handleEvent(Event &event, EventHandlerHub *) override
  {
    // Events read in the pass that completed the combination are no longer the capture's: an
    // Escape right after it must neither cancel it nor be lost.
    if (done)
      return CONT_HANDLING;
    int device = 0, button = 0;
    const bool press = decode_input_button(event, device, button);
    // Device 0 means no button was decoded; input such as a mouse move is still swallowed, while
    // other events pass.
    if (!device)
      return is_input_event(event) ? STOP_HANDLING : CONT_HANDLING;
    const ShortcutButton b{device, button};
    if (press)
    {
      buttons.push_back(b);
      return STOP_HANDLING;
    }
    auto *pc = dynamic_cast<StdPcInputEvent *>(&event);
    // A wheel turn has no later release to wait for, so it joins the buttons and completes the
    // combination at once.
    if (pc && (same_event_id(pc->inputEventId, MOUSE_WHEEL_UP_EVENT) || same_event_id(pc->inputEventId, MOUSE_WHEEL_DOWN_EVENT)))
    {
      buttons.push_back(b);
      done = true;
      return STOP_HANDLING;
    }
    if (event.is(GUI_PROCESS_KEYBOARD_EVENT) && button == cancelButton)
    {
      // The cancel button's own press may already be in the list, so clearing it is what makes a
      // cancelled capture return 0 buttons.
      buttons.clear();
      done = true;
      return STOP_HANDLING;
    }
    // Only the release of a button pressed during the capture ends it: Ctrl down, K down, K up
    // gives Ctrl and K. Releasing a key held from before is ignored.
    if (std::any_of(buttons.begin(), buttons.end(), [&](const ShortcutButton &h) { return h.deviceId == device && h.buttonId == button; }))
      done = true;
    return STOP_HANDLING;
  }
  bool queryById(const void *) override { return false; }

  std::vector<ShortcutButton> buttons;
  bool done = false;
  int cancelButton = 0;
};

ShortcutCatcher catcher;
} // namespace

EventHandlerNode &shortcut_catcher() { return catcher; }

void shortcut_catcher_begin(int cancel_button)
{
  catcher.done = false;
  catcher.buttons.clear();
  catcher.cancelButton = cancel_button;
}

bool shortcut_catcher_done() { return catcher.done; }

// Copies the first three at most, in order of pressing, so out needs room for three.
int shortcut_catcher_buttons(ShortcutButton *out)
{
  const int count = std::min<int>(int(catcher.buttons.size()), 3);
  std::copy_n(catcher.buttons.begin(), count, out);
  return count;
}

void run_shortcut_catcher(GuiNode *node, ShortcutButton *out, int &count, int cancel_button)
{
  count = 0;
  if (!node)
    return;
  shortcut_catcher_begin(cancel_button);
  node->preList.append(static_cast<EventHandlerNode *>(&catcher), forward_to_handle_event);
  set_mouse_capture(node);
  set_keyboard_focus(node);
  while (!catcher.done)
    do_work_cycle();
  set_mouse_capture(nullptr);
  set_keyboard_focus(nullptr);
  node->preList.remove(static_cast<EventHandlerNode *>(&catcher), forward_to_handle_event);
  count = shortcut_catcher_buttons(out);
}
