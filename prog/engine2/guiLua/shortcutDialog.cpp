// The shortcut dialog: its Lua state and root node, the saved control mode and the delayed close.
#include <guiLua/mvu_shortcutDialog.h>
#include <guiBase/mvu_controlMode.h>
#include <guiLua/mvu_luaGuiScene.h>
#include <guiLua/mvu_scriptEventHandler.h>
#include <guiLua/mvu_guiNode.h>
#include <bindLua/mvu_scriptSys.h>
#include <debug/mvu_fatal.h>
#include <workCycle/mvu_workCycle.h>
#include <lua.hpp>
#include <string>

namespace
{
// A non-null state is what marks the dialog as open, both for is_shortcut_dialog_open() and for
// the reopen check.
lua_State *dialog_state = nullptr;
GuiNode *dialog_root = nullptr;
IControlMode *saved_mode = nullptr;
std::string dialog_file;

class CloseDialogAction final : public DelayedAction
{
public:
  void perform() override { close_shortcut_dialog(); }
};

int dlg_quit(lua_State *)
{
  // A script in dialog_state calls this, so closing here would destroy the state under its own
  // running code; the queued action closes it later.
  queue_close_shortcut_dialog();
  return 0;
}

int dlg_hotkey_blk_name(lua_State *L)
{
  lua_pushstring(L, get_hotkey_blk_name());
  return 1;
}

void run_or_fail(const char *file)
{
  if (!lua_run_file(dialog_state, file)) // a null state: script errors end the program inside
    MVU_FATAL("can't load %s", file);
}
} // namespace

void open_shortcut_dialog(const char *gui_file)
{
  // Closing first puts the earlier control mode back before it is read below; otherwise a reopen
  // would save the null mode set by the previous open and lose the real one.
  if (dialog_state || dialog_root)
    close_shortcut_dialog();
  saved_mode = get_control_mode();
  dialog_file = gui_file ? gui_file : "";
  dialog_root = new GuiNode(0, 0, 5);
  dialog_root->rect.xSize.zero();
  dialog_root->rect.ySize.zero();
  dialog_root->rect.xSize.parentWidth = 100;
  dialog_root->rect.ySize.parentHeight = 100;
  if (GuiNode *main = main_gui_root())
    main->addChild(dialog_root);
  dialog_state = create_lua_state();
  run_or_fail("scripts/luasys/gui.lua");
  dialog_root->pushToLua(dialog_state);
  lua_setglobal(dialog_state, "root_node");
  lua_create_global_table(dialog_state, "ShortcutDlg", true);
  lua_register_table_function(dialog_state, "ShortcutDlg", "quitDlg", dlg_quit);
  lua_register_table_function(dialog_state, "ShortcutDlg", "hotkeyBlkName", dlg_hotkey_blk_name);
  // The dialog's file runs last so that its top-level code can already use root_node and
  // ShortcutDlg; a null or empty name skips it.
  if (!dialog_file.empty())
    run_or_fail(dialog_file.c_str());
  set_control_mode(nullptr);
}

void close_shortcut_dialog()
{
  set_control_mode(saved_mode);
  // The nodes go while the Lua state still exists. Both pointers are then cleared, so a repeated
  // call deletes null and skips the state.
  delete dialog_root;
  dialog_root = nullptr;
  if (dialog_state)
    close_gui_lua_state(dialog_state);
  dialog_state = nullptr;
}

void queue_close_shortcut_dialog() { add_delayed_action(new CloseDialogAction); }
bool is_shortcut_dialog_open() { return dialog_state != nullptr; }
lua_State *get_shortcut_dialog_lua_state() { return dialog_state; }
GuiNode *get_shortcut_dialog_root() { return dialog_root; }
