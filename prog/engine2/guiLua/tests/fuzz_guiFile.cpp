// Fuzz target of the .gui files: any bytes as the shortcut dialog's GUI file, opened as the game opens
// it (a Lua state of its own, the demo's gui.lua, the dialog's root and functions, then the file),
// sent the keys that close it, and closed. Fatal errors (every Lua error, a budget spent) are the
// expected end of a bad input; the dialog closes after them as after a good one.
#include "fuzzGuiScripts.h"
#include <guiLua/mvu_guiNode.h>
#include <guiLua/mvu_inputEventIds.h>
#include <guiLua/mvu_inputEvents.h>
#include <guiLua/mvu_shortcutDialog.h>
#include <testing/mvu_testing.h>
#include <sanitizer/lsan_interface.h>
#include <workCycle/mvu_workCycle.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  fuzz_gui_script_begin(data, size, "fuzz_input.gui");
  __lsan::ScopedDisabler scriptsOwnTheirObjects; // see fuzzGuiScripts.h
  mvu::FatalThrowScope fatalThrows;
  try
  {
    open_shortcut_dialog("fuzz_input.gui");
    constexpr int KEY_ESC = 1, KEY_A = 30;
    for (int key : {KEY_A, KEY_ESC})
      for (int input : {KEYBOARD_DOWN_EVENT, KEYBOARD_UP_EVENT})
        if (GuiNode *root = get_shortcut_dialog_root())
        {
          StdPcInputEvent e(GUI_KEYBOARD_EVENT, input, key, 0, nullptr, nullptr, false);
          root->handleEvent(e, nullptr);
        }
  }
  catch (const mvu::FatalError &)
  {
  }
  perform_delayed_actions();
  close_shortcut_dialog();
  return 0;
}
