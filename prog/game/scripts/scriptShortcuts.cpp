// Script keyboard shortcuts: the list, its hotkey group and the per-step polling.
#include "scriptShortcuts.h"
#include <console/mvu_console.h>
#include <gameScene.h>
#include <guiBase/mvu_shortcuts.h>
#include <guiLua/mvu_eventSys.h>
#include <nameMap/mvu_nameMap.h>
#include <sqplus/mvu_sqplus.h>
#include <string>
#include <vector>

namespace
{
struct ScriptShortcut
{
  int actionId = -1; // one reference
  SquirrelObject keydown, keyup, keystate;
  // The key state the handlers were last told about; a poll that finds a different one is a
  // change.
  bool pressed = false;
  std::string group;
  bool enabled = true;
};

std::vector<ScriptShortcut> shortcuts;
ShortcutGroup *script_group = nullptr;

class ScriptShortcutsPart final : public GameScenePart
{
public:
  void act(float) override { call_script_shortcuts(); }
};
ScriptShortcutsPart scene_part;

// The closure of that name in the handler table, or null.
SquirrelObject handler(const SquirrelObject &value, const char *name)
{
  SquirrelObject f = value.GetType() == OT_TABLE ? value.GetValue(name) : SquirrelObject();
  return f.GetType() == OT_CLOSURE || f.GetType() == OT_NATIVECLOSURE ? f : SquirrelObject();
}

void call(const SquirrelObject &f)
{
  if (!f.IsNull())
    SquirrelFunction<>(SquirrelVM::GetRootTable(), f)();
}
} // namespace

void load_script_shortcuts()
{
  SquirrelObject root = SquirrelVM::GetRootTable();
  SquirrelObject table = root.GetValue("keyboard_shortcuts");
  if (table.GetType() != OT_TABLE)
    return;
  HSQUIRRELVM v = SquirrelVM::GetVMPtr();
  // sq_next leaves the table and its iterator on the stack when it ends, so the height is noted
  // here and restored after the loop.
  const SQInteger top = sq_gettop(v);
  sq_pushobject(v, table.GetObjectHandle());
  sq_pushnull(v);
  std::vector<int> ids;
  while (SQ_SUCCEEDED(sq_next(v, -2)))
  {
    SquirrelObject key, value;
    key.AttachToStackObject(-2);
    value.AttachToStackObject(-1);
    // Takes off the key and value, now held by the two objects, so that the iterator is back on
    // top and the table at -2 for the next sq_next.
    sq_pop(v, 2);
    if (key.GetType() != OT_STRING)
      continue;
    ScriptShortcut s;
    s.actionId = event_class_name_map().addNameId(("script/" + std::string(key.ToString())).c_str());
    event_class_name_map().addRef(s.actionId); // the temporary one for the group
    ids.push_back(s.actionId);
    s.keydown = handler(value, "keydown");
    s.keyup = handler(value, "keyup");
    s.keystate = handler(value, "keystate");
    SquirrelObject group = value.GetType() == OT_TABLE ? value.GetValue("group") : SquirrelObject();
    if (group.GetType() == OT_STRING)
    {
      s.group = group.ToString();
      // A grouped shortcut starts switched off and waits for enableShortcuts; one without a group
      // works from the start.
      s.enabled = false;
    }
    shortcuts.push_back(std::move(s));
  }
  sq_settop(v, top);
  game_scene().setPart(PART_SCRIPT_SHORTCUTS, &scene_part);
  if (!ids.empty())
  {
    script_group = register_shortcut_group("script", ids.data(), int(ids.size()));
    activate_shortcut_group(script_group);
  }
  // Drops the extra references taken in the loop; the one belonging to each list entry stays until
  // clear_script_shortcuts.
  for (int id : ids)
    event_class_name_map().delRef(id);
}

void call_script_shortcuts()
{
  if (console::isVisible())
    return;
  for (size_t i = 0; i < shortcuts.size(); i++)
  {
    if (!shortcuts[i].enabled)
      continue;
    const bool now = is_shortcut_pressed(shortcuts[i].actionId);
    // A disabled shortcut is skipped before this comparison and keeps its old state. If its key is
    // released meanwhile, the first poll after it is enabled again sees true against false and
    // calls keyup then.
    if (now == shortcuts[i].pressed)
      continue;
    // Copies: a handler may reload the shortcuts.
    const SquirrelObject down = shortcuts[i].keydown, up = shortcuts[i].keyup, state = shortcuts[i].keystate;
    // Stored before the handlers run: afterwards the list may have been cleared or refilled, and
    // entry i may be gone or be another shortcut.
    shortcuts[i].pressed = now;
    call(now ? down : up);
    if (!state.IsNull())
      SquirrelFunction<>(SquirrelVM::GetRootTable(), state)(now);
    if (i >= shortcuts.size())
      break;
  }
}

void clear_script_shortcuts()
{
  // Takes the part out only while it is this one, so a part set by someone else in that slot
  // stays.
  if (game_scene().getPart(PART_SCRIPT_SHORTCUTS) == &scene_part)
    game_scene().setPart(PART_SCRIPT_SHORTCUTS, nullptr);
  if (script_group)
  {
    // The group is taken down before the loop below gives up the action ids it was registered
    // with.
    deactivate_shortcut_group(script_group);
    unregister_shortcut_group(script_group);
  }
  script_group = nullptr;
  for (ScriptShortcut &s : shortcuts)
    if (s.actionId >= 0)
      event_class_name_map().delRef(s.actionId);
  shortcuts.clear();
}

void enableShortcuts(const char *group, bool on)
{
  // Ungrouped shortcuts have an empty group string, so without this return an empty name would
  // match and switch all of them.
  if (!group || !*group)
    return;
  for (ScriptShortcut &s : shortcuts)
    if (s.group == group)
      s.enabled = on;
}

int script_shortcut_count() { return int(shortcuts.size()); }
// The index is not checked: it must be from 0 to script_shortcut_count() - 1.
bool script_shortcut_enabled(int index) { return shortcuts[index].enabled; }
