// The `gui` function library: key bindings and their groups, recording a combination, the renderer
// registry, the main window's root, capture and focus, one main-loop pass, picture and text sizes
// and the click sound. Every integer argument reads as a float truncated toward zero.
#include <guiLua/mvu_luaGuiRegistration.h>
#include <bindLua/mvu_scriptSys.h>
#include <dataBlock/mvu_dataBlock.h>
#include <guiBase/mvu_guiOsWindow.h>
#include <guiBase/mvu_guiPictures.h>
#include <guiBase/mvu_shortcuts.h>
#include <guiBase/mvu_stdGuiRender.h>
#include <guiBase/mvu_userInput.h>
#include <guiLua/mvu_eventSys.h>
#include <guiLua/mvu_guiNode.h>
#include <guiLua/mvu_guiRenderer.h>
#include <guiLua/mvu_guiSounds.h>
#include <guiLua/mvu_luaGuiClass.h>
#include <guiLua/mvu_luaGuiScene.h>
#include <guiLua/mvu_shortcutDialog.h>
#include <nameMap/mvu_nameMap.h>
#include <workCycle/mvu_workCycle.h>
#include <string>

namespace
{
// The shortcut id of an argument, with its reference dropped when the call ends.
class ShortcutArg
{
public:
  ShortcutArg(lua_State *L, int index) : id(lua_get_event_id(L, index)) {}
  ~ShortcutArg()
  {
    // A negative id stands for no name and holds no reference.
    if (id >= 0)
      event_class_name_map().delRef(id);
  }
  // A copy would drop the same reference a second time, so copying is ruled out.
  ShortcutArg(const ShortcutArg &) = delete;
  ShortcutArg &operator=(const ShortcutArg &) = delete;
  const int id;
};

int arg_int(lua_State *L, int index) { return lua_gui_to_int(L, index); }

// The length is passed along, so a zero byte inside the text does not cut it short.
void push_text(lua_State *L, const std::string &text) { lua_pushlstring(L, text.data(), text.size()); }

void push_node(lua_State *L, GuiNode *node)
{
  if (node)
    node->pushToLua(L);
  else
    lua_pushnil(L);
}

GuiNode *check_node(lua_State *L, int index) { return lua_gui_check<GuiNode>(L, index, "GuiNode"); }

bool valid_group(int group) { return group >= 0 && group < get_shortcut_groups_count(); }
// valid_group comes first so that the size is asked only of a group that exists. Indexes count
// from 0: a group of 5 shortcuts accepts 0 to 4.
bool valid_shortcut(int group, int index) { return valid_group(group) && index >= 0 && index < get_shortcut_group_size(group); }

// Makes the array form that read_buttons accepts, so a script can hand a recorded combination on
// to gui.addShortcut unchanged.
void push_buttons(lua_State *L, const ShortcutButton *buttons, int count)
{
  lua_newtable(L);
  for (int i = 0; i < count; i++)
  {
    lua_newtable(L);
    lua_gui_push_float(L, float(buttons[i].deviceId));
    lua_setfield(L, -2, "devId");
    lua_gui_push_float(L, float(buttons[i].buttonId));
    lua_setfield(L, -2, "butId");
    // Lua arrays start at 1, hence i + 1. The call also pops the inner table, which leaves the
    // outer one on top for the next round.
    lua_rawseti(L, -2, i + 1);
  }
}

// At most three {devId, butId} pairs of the table at index, in traversal order.
int read_buttons(lua_State *L, int index, ShortcutButton *out)
{
  int count = 0;
  // Anything but a table counts as no buttons, and change_combo then applies nothing.
  if (!lua_istable(L, index))
    return 0;
  lua_pushnil(L);
  // The count is tested before lua_next, so a full array ends the loop with the last key still on
  // the stack, while running out of entries makes lua_next pop that key itself. index must be a
  // positive one, as the stack grows inside the loop.
  while (count < 3 && lua_next(L, index))
  {
    lua_getfield(L, -1, "devId");
    // devId now lies on top, which has moved the entry from -1 to -2.
    lua_getfield(L, -2, "butId");
    out[count++] = {lua_gui_to_int(L, -2), lua_gui_to_int(L, -1)};
    // Drops both fields and the entry but keeps the key, from which lua_next continues.
    lua_pop(L, 3);
  }
  if (count == 3)
    lua_pop(L, 1); // the key the traversal stopped at
  return count;
}

int get_groups_number(lua_State *L)
{
  lua_gui_push_float(L, float(get_shortcut_groups_count()));
  return 1;
}

int get_group_name(lua_State *L)
{
  const int group = arg_int(L, 1);
  lua_pushstring(L, valid_group(group) ? get_shortcut_group_name(group) : "");
  return 1;
}

// A group out of range reports 0 shortcuts instead of raising, so a script's loop over the count
// simply does not run.
int get_shortcuts_number(lua_State *L)
{
  const int group = arg_int(L, 1);
  lua_gui_push_float(L, valid_group(group) ? float(get_shortcut_group_size(group)) : 0.f);
  return 1;
}

int get_shortcut_name(lua_State *L)
{
  const int group = arg_int(L, 1), index = arg_int(L, 2);
  lua_pushstring(L, valid_shortcut(group, index) ? get_group_shortcut_name(group, index) : "");
  return 1;
}

int get_buttons_number(lua_State *L)
{
  const int group = arg_int(L, 1), index = arg_int(L, 2);
  lua_gui_push_float(L, valid_shortcut(group, index) ? float(get_group_shortcut_combo_count(group, index)) : 0.f);
  return 1;
}

std::string combo_text(lua_State *L)
{
  std::string text;
  // Exactly two arguments mean a shortcut name and a combination number; otherwise they are read
  // as group, shortcut and combination numbers. Both forms give an empty text when a number is out
  // of range.
  if (lua_gettop(L) == 2)
  {
    ShortcutArg shortcut(L, 1);
    const int combo = arg_int(L, 2);
    if (shortcut.id >= 0 && combo >= 0 && combo < get_shortcut_combo_count(shortcut.id))
      get_shortcut_combo_text(shortcut.id, combo, text);
    return text;
  }
  const int group = arg_int(L, 1), index = arg_int(L, 2), combo = arg_int(L, 3);
  if (valid_shortcut(group, index) && combo >= 0 && combo < get_group_shortcut_combo_count(group, index))
    text = get_group_shortcut_combo_text(group, index, combo);
  return text;
}

int get_button_name(lua_State *L)
{
  push_text(L, combo_text(L));
  return 1;
}

int get_button_name_by_id(lua_State *L)
{
  lua_pushstring(L, get_input_button_name(arg_int(L, 1), arg_int(L, 2)));
  return 1;
}

int remove_button(lua_State *L)
{
  // The numbers count from 0, and one that is out of range makes the call do nothing.
  const int group = arg_int(L, 1), index = arg_int(L, 2), combo = arg_int(L, 3);
  if (valid_shortcut(group, index) && combo >= 0 && combo < get_group_shortcut_combo_count(group, index))
    remove_group_shortcut_combo(group, index, combo);
  return 0;
}

int add_renderer(lua_State *L)
{
  GuiRenderer *renderer = lua_gui_check<GuiRenderer>(L, 2, "GuiRenderer"); // may raise: before any reference
  const int name = lua_get_gui_name_id(L, 1);
  // A null renderer leaves the registry untouched. The reference dropped below is the one this
  // call took on the name.
  if (renderer && name >= 0)
    add_gui_renderer(name, renderer);
  if (name >= 0)
    gui_name_map().delRef(name);
  return 0;
}

int remove_renderer(lua_State *L)
{
  const int name = lua_get_gui_name_id(L, 1);
  if (name >= 0)
  {
    remove_gui_renderer(name);
    gui_name_map().delRef(name);
  }
  return 0;
}

int remove_shortcuts(lua_State *L)
{
  ShortcutArg shortcut(L, 1);
  if (shortcut.id >= 0)
    clear_shortcut(shortcut.id);
  return 0;
}

int get_shortcuts_text(lua_State *L)
{
  std::string text;
  {
    // The inner block ends the argument's life, so its reference is back before the text is
    // pushed.
    ShortcutArg shortcut(L, 1);
    if (shortcut.id >= 0)
      get_shortcut_text(shortcut.id, text);
  }
  push_text(L, text);
  return 1;
}

// One body serves gui.addShortcut and gui.removeShortcut; Apply picks the operation at compile
// time. Nothing is applied for an unknown shortcut or an empty combination.
template <void (*Apply)(int, const ShortcutButton *, int)>
int change_combo(lua_State *L)
{
  ShortcutButton buttons[3];
  const int count = read_buttons(L, 2, buttons); // may raise: before the shortcut's reference
  ShortcutArg shortcut(L, 1);
  if (shortcut.id >= 0 && count > 0)
    Apply(shortcut.id, buttons, count);
  return 0;
}

// Travels as the void pointer context through run_gui_script_passes: record fills in the inputs,
// record_combo hands buttons and count to the catcher, and the caller reads them afterwards. count
// starts at 0, so a recording that never ran looks the same as one that ended without buttons.
struct Recording
{
  GuiNode *node;
  int cancel;
  ShortcutButton buttons[3];
  int count = 0;
};

void record_combo(void *context)
{
  auto &r = *static_cast<Recording *>(context);
  run_shortcut_catcher(r.node, r.buttons, r.count, r.cancel);
}

// Arguments 2 (node) and 3 (cancel key); the catcher runs main-loop passes inside this call.
void record(lua_State *L, Recording &r)
{
  r.node = check_node(L, 2);
  r.cancel = lua_isnumber(L, 3) ? arg_int(L, 3) : 0;
  // r lives in the caller's frame, which works because the passes are over when this call returns.
  // Without a node nothing runs and count stays 0.
  if (r.node)
    run_gui_script_passes(record_combo, &r);
}

// Argument 1 is not read here; node and cancel key keep the places they have in
// gui.inputAndAddShortcut.
int input_shortcut(lua_State *L)
{
  Recording r;
  record(L, r);
  if (r.count == 0)
    lua_pushnil(L);
  else
    push_buttons(L, r.buttons, r.count);
  return 1;
}

int input_and_add_shortcut(lua_State *L)
{
  Recording r;
  record(L, r);
  if (r.count == 0)
    return 0;
  // The shortcut is resolved only after the recording, so no reference is held while main-loop
  // passes run or an argument check raises.
  ShortcutArg shortcut(L, 1);
  if (shortcut.id >= 0)
    add_shortcut_combo(shortcut.id, r.buttons, r.count);
  return 0;
}

int get_shortcut_buttons(lua_State *L)
{
  ShortcutButton buttons[3];
  int count = 0;
  {
    ShortcutArg shortcut(L, 1);
    const int combo = arg_int(L, 2);
    if (shortcut.id >= 0 && combo >= 0 && combo < get_shortcut_combo_count(shortcut.id))
      get_shortcut_combo_buttons(shortcut.id, combo, buttons, count);
  }
  // count is still 0 for an unknown shortcut or a combination out of range, and the script gets
  // nil rather than an empty table.
  if (count == 0)
    lua_pushnil(L);
  else
    push_buttons(L, buttons, count);
  return 1;
}

void load_shortcuts_from(const char *file)
{
  DataBlock blk;
  // Without a file name the block stays empty, and load_shortcuts is still called with it.
  if (file && *file)
    blk.load(file);
  load_shortcuts(blk);
}

int load_shortcuts_fn(lua_State *L)
{
  load_shortcuts_from(lua_tostring(L, 1));
  return 0;
}

int save_shortcuts_fn(lua_State *L)
{
  const char *file = lua_tostring(L, 1);
  DataBlock blk;
  // The file is written only if save_shortcuts returns true and a name was given. The name pointer
  // stays valid meanwhile, as its string is still on the stack as argument 1.
  if (save_shortcuts(blk) && file && *file)
    gui_save_blk_replacing(blk, file);
  return 0;
}

int check_shortcut(lua_State *L)
{
  bool hit = false;
  Event *event = lua_gui_check<Event>(L, 2, "Event"); // may raise: before the shortcut's reference
  {
    ShortcutArg shortcut(L, 1);
    if (event)
    {
      const int found = find_shortcut_for_event(*event);
      // An unknown shortcut and an event without a match can both be negative ids. Without the
      // first test -1 would equal -1 and count as a hit.
      hit = found >= 0 && found == shortcut.id;
      // The id that was found brings a reference of its own, apart from the one ShortcutArg drops.
      if (found >= 0)
        event_class_name_map().delRef(found);
    }
  }
  lua_pushboolean(L, hit);
  return 1;
}

int reset_shortcuts(lua_State *)
{
  load_shortcuts_from(get_hotkey_blk_name());
  return 0;
}

int get_main_window_root(lua_State *L)
{
  push_node(L, main_gui_root());
  return 1;
}

// Gives do_work_cycle the callback signature that run_gui_script_passes takes; the context is
// unused, hence the null in modal_cycle.
void one_pass(void *) { do_work_cycle(); }

int modal_cycle(lua_State *)
{
  // Each call runs a single pass, so a script that waits for something calls this in a loop.
  run_gui_script_passes(one_pass, nullptr);
  return 0;
}

int get_mouse_capture_fn(lua_State *L)
{
  push_node(L, get_mouse_capture());
  return 1;
}

int set_mouse_capture_fn(lua_State *L)
{
  set_mouse_capture(check_node(L, 1));
  return 0;
}

int get_keyboard_focus_fn(lua_State *L)
{
  push_node(L, get_keyboard_focus());
  return 1;
}

int set_keyboard_focus_fn(lua_State *L)
{
  set_keyboard_focus(check_node(L, 1));
  return 0;
}

int get_pic_size(lua_State *L)
{
  // The name is the last argument (method-call style passes the table first); none measures nothing.
  const int top = lua_gettop(L);
  Point2 size(0, 0), extent(0, 0);
  // On failure both points are set back to 0, whatever the lookup may have written into them, so
  // the script gets 0, 0.
  if (top < 1 || !lua_isstring(L, top) || !get_gui_picture_size_by_name(lua_tostring(L, top), size, extent))
    size = extent = Point2(0, 0);
  // A size of 512 by 256 with an extent of 0.5 by 0.25 gives 256 and 64.
  lua_gui_push_float(L, size.x * extent.x);
  lua_gui_push_float(L, size.y * extent.y);
  return 2;
}

int get_text_size(lua_State *L)
{
  const char *font = lua_tostring(L, 1);
  const char *text = lua_tostring(L, 2);
  // The arguments are read before the font changes, so an error raised while reading them would
  // leave the font as it was.
  const int spacing = arg_int(L, 3);
  // Font and spacing are shared drawing state. set_font hands back only the previous font, so the
  // spacing must be asked for before it is replaced; both are restored once the text is measured.
  const int oldSpacing = StdGuiRender::get_spacing();
  const int oldFont = StdGuiRender::set_font(font ? StdGuiRender::get_font_id(font) : -1, spacing);
  const BBox2 box = StdGuiRender::get_str_bbox(text ? text : "", -1);
  StdGuiRender::set_font(oldFont, oldSpacing);
  const bool empty = box.isEmpty();
  // An empty box reports 0, and its limits are not subtracted, since they need not be in order.
  lua_gui_push_float(L, empty ? 0.f : box.lim[1].x - box.lim[0].x);
  lua_gui_push_float(L, empty ? 0.f : box.lim[1].y - box.lim[0].y);
  return 2;
}

int play_click_sound(lua_State *L)
{
  // No argument plays the default click, while an argument that is not a string, an explicit nil
  // included, plays nothing. lua_isstring accepts numbers too.
  if (lua_gettop(L) >= 1 && !lua_isstring(L, 1))
    return 0;
  const char *name = lua_gettop(L) >= 1 ? lua_tostring(L, 1) : "ButtonClick";
  const int id = gui_sounds_name_map().addNameId(name);
  if (id < 0)
    return 0;
  // The reference from addNameId is held while the sound is started and dropped right after.
  play_gui_sound(id);
  gui_sounds_name_map().delRef(id);
  return 0;
}

struct NamedFunction
{
  const char *name;
  lua_CFunction f;
};

// gui.calcMultilineTextHeight joins the table with the text visuals' registration.
const NamedFunction gui_functions[] = {{"getGroupsNumber", get_groups_number}, {"getGroupName", get_group_name},
  {"getShortcutsNumber", get_shortcuts_number}, {"getShortcutName", get_shortcut_name},
  {"getButtonsNumber", get_buttons_number}, {"getButtonName", get_button_name},
  {"getButtonNameById", get_button_name_by_id}, {"removeButton", remove_button}, {"addRenderer", add_renderer},
  {"removeRenderer", remove_renderer}, {"removeShortcuts", remove_shortcuts}, {"getShortcutsText", get_shortcuts_text},
  {"addShortcut", change_combo<add_shortcut_combo>}, {"removeShortcut", change_combo<remove_shortcut_combo>},
  {"inputShortcut", input_shortcut}, {"getShortcutButtons", get_shortcut_buttons}, {"loadShortcuts", load_shortcuts_fn},
  {"saveShortcuts", save_shortcuts_fn}, {"inputAndAddShortcut", input_and_add_shortcut},
  {"checkShortcut", check_shortcut}, {"resetShortcuts", reset_shortcuts}, {"getMainWindowRoot", get_main_window_root},
  {"modalCycle", modal_cycle}, {"getMouseCapture", get_mouse_capture_fn}, {"setMouseCapture", set_mouse_capture_fn},
  {"getKeyboardFocus", get_keyboard_focus_fn}, {"setKeyboardFocus", set_keyboard_focus_fn},
  {"getPicSize", get_pic_size}, {"getTextSize", get_text_size}, {"playClickSound", play_click_sound}};
} // namespace

void lua_register_gui_functions(lua_State *L)
{
  // The loop takes its bounds from the array itself, so this table needs no null entry at its end,
  // unlike the method lists of the classes.
  for (const NamedFunction &f : gui_functions)
    lua_register_table_function(L, "gui", f.name, f.f);
}
