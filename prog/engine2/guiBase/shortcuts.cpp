// The hotkey table, shortcut groups and their active stack.
#include <guiBase/mvu_shortcuts.h>
#include <guiBase/mvu_userInput.h>
#include <dataBlock/mvu_dataBlock.h>
#include <debug/mvu_fatal.h>
#include <nameMap/mvu_nameMap.h>
#include <algorithm>
#include <string.h>
#include <vector>

// One table, indexed by shortcut id, holds the button combinations; groups decide which ids are in
// use. Ids come from the event name map, and groups and table entries hold counted references to
// them. Registering a group raises the use count of its entries, and activating it puts it on top
// of the stack that find_shortcut_for_event searches downwards. Loading replaces the combinations
// but leaves groups and use counts alone. The state lives in one static object, built on first
// use.
class ShortcutGroup
{
public:
  std::string name;
  std::vector<int> ids; // one name reference each
};

namespace
{
// Used buttons fill the slots from the front, and device 0 marks an empty one. Equality compares
// all three slots, so combinations should come from normalised(), which gives unused slots the
// same initial value.
struct Combo
{
  ShortcutButton b[3];
  int used() const { return b[2].deviceId ? 3 : b[1].deviceId ? 2 : b[0].deviceId ? 1 : 0; }
  bool operator==(const Combo &o) const
  {
    for (int i = 0; i < 3; i++)
      if (b[i].deviceId != o.b[i].deviceId || b[i].buttonId != o.b[i].buttonId)
        return false;
    return true;
  }
};

struct Entry
{
  int useCount = 0;
  std::vector<Combo> combos;
  // The id this entry holds a name reference for, or -1 for none.
  int nameRef = -1;
  bool known() const { return useCount || nameRef != -1; }
};

struct Hotkeys
{
  std::vector<Entry> table;
  std::vector<ShortcutGroup *> registered, active;
  std::string fileName = "hotkey.blk";
  // Each call takes its group off the registered list, which is what ends the loop.
  ~Hotkeys()
  {
    while (!registered.empty())
      unregister_shortcut_group(registered.back());
  }
};
Hotkeys &hk()
{
  static Hotkeys hotkeys;
  return hotkeys;
}

GlobalNameMap &names() { return event_class_name_map(); }

Entry *entry(int id) { return id >= 0 && id < int(hk().table.size()) ? &hk().table[id] : nullptr; }
// Growing may move the table, so entry pointers and references obtained earlier must not be used
// after this call.
Entry &grown_entry(int id)
{
  if (id >= int(hk().table.size()))
    hk().table.resize(id + 1);
  return hk().table[id];
}

void set_name_ref(Entry &e, int id)
{
  // The new reference is taken before the old one is dropped; when both are the same id, the count
  // does not touch zero in between.
  names().addRef(id);
  if (e.nameRef >= 0)
    names().delRef(e.nameRef);
  e.nameRef = id;
}

// Drops empty buttons and sorts the rest by device, then button, so that the order of pressing or
// listing does not matter: (2, 5) + (1, 30) and (1, 30) + (2, 5) give the same combination.
Combo normalised(const ShortcutButton *buttons, int count)
{
  Combo c{};
  int n = 0;
  for (int i = 0; i < std::min(count, 3); i++)
    if (buttons[i].deviceId)
      c.b[n++] = buttons[i];
  auto before = [](const ShortcutButton &a, const ShortcutButton &b) {
    return a.deviceId != b.deviceId ? a.deviceId < b.deviceId : a.buttonId < b.buttonId;
  };
  for (int i = 1; i < n; i++)
    for (int j = i; j > 0 && before(c.b[j], c.b[j - 1]); j--)
      std::swap(c.b[j], c.b[j - 1]);
  return c;
}

void append_combo(Entry &e, const Combo &c)
{
  // Empty combinations are kept out because is_shortcut_pressed would find one held at any time.
  if (c.used() && std::find(e.combos.begin(), e.combos.end(), c) == e.combos.end())
    e.combos.push_back(c);
}

// The button of the event must belong to the combination and the others must be down. The event's
// own button is not polled. For A+B, pressing B while A is held matches, and so does pressing A
// while B is held.
bool combo_matches(const Combo &c, int device, int button)
{
  bool contains = false;
  for (int i = 0; i < c.used(); i++)
    if (c.b[i].deviceId == device && c.b[i].buttonId == button)
      contains = true;
    else if (!is_input_button_down(c.b[i].deviceId, c.b[i].buttonId))
      return false;
  return contains;
}

void remove_from(std::vector<ShortcutGroup *> &list, ShortcutGroup *group)
{
  list.erase(std::remove(list.begin(), list.end(), group), list.end());
}

// Neither index is checked, so callers must stay within the counts of groups and shortcuts.
int group_shortcut(int group_index, int shortcut_index) { return hk().registered[group_index]->ids[shortcut_index]; }
} // namespace

void add_shortcut_combo(int id, const ShortcutButton *buttons, int count)
{
  if (id < 0)
    return;
  Entry &e = grown_entry(id);
  append_combo(e, normalised(buttons, count));
  set_name_ref(e, id);
}

void remove_shortcut_combo(int id, const ShortcutButton *buttons, int count)
{
  Entry *e = entry(id);
  if (!e || !e->known())
    return;
  const Combo c = normalised(buttons, count);
  auto at = std::find(e->combos.begin(), e->combos.end(), c);
  if (at == e->combos.end())
    return;
  // The entry keeps its name reference after losing its last combination, so it is still known and
  // is saved as an event without shortcuts.
  e->combos.erase(at);
  set_name_ref(*e, id);
}

void clear_shortcut(int id)
{
  Entry *e = entry(id);
  if (!e || !e->known() || e->combos.empty())
    return;
  e->combos.clear();
  set_name_ref(*e, id);
}

void remove_group_shortcut_combo(int group_index, int shortcut_index, int combo_index)
{
  Entry *e = entry(group_shortcut(group_index, shortcut_index));
  if (e && combo_index >= 0 && combo_index < int(e->combos.size()))
    e->combos.erase(e->combos.begin() + combo_index);
}

// The output array needs room for three buttons. A bad id or combination index leaves count at 0.
void get_shortcut_combo_buttons(int id, int combo_index, ShortcutButton *out, int &count)
{
  count = 0;
  Entry *e = entry(id);
  if (!e || combo_index < 0 || combo_index >= int(e->combos.size()))
    return;
  const Combo &c = e->combos[combo_index];
  for (count = 0; count < c.used(); count++)
    out[count] = c.b[count];
}

// Appends to the text without clearing it; get_shortcut_text relies on this to join combinations,
// as in "A+B   C".
void get_shortcut_combo_text(int id, int combo_index, std::string &out)
{
  ShortcutButton buttons[3];
  int count = 0;
  get_shortcut_combo_buttons(id, combo_index, buttons, count);
  for (int i = 0; i < count; i++)
  {
    if (i)
      out += "+";
    out += get_input_button_name(buttons[i].deviceId, buttons[i].buttonId);
  }
}

void get_shortcut_text(int id, std::string &out)
{
  out.clear();
  for (int i = 0; i < get_shortcut_combo_count(id); i++)
  {
    if (i)
      out += "   ";
    get_shortcut_combo_text(id, i, out);
  }
}

std::string get_group_shortcut_combo_text(int group_index, int shortcut_index, int combo_index)
{
  std::string text;
  get_shortcut_combo_text(group_shortcut(group_index, shortcut_index), combo_index, text);
  return text;
}

int get_shortcut_combo_count(int id)
{
  Entry *e = entry(id);
  return e ? int(e->combos.size()) : 0;
}

int get_shortcut_groups_count() { return int(hk().registered.size()); }
const char *get_shortcut_group_name(int g) { return hk().registered[g]->name.c_str(); }
int get_shortcut_group_size(int g) { return int(hk().registered[g]->ids.size()); }
const char *get_group_shortcut_name(int g, int s) { return names().getName(group_shortcut(g, s)); }
int get_group_shortcut_combo_count(int g, int s) { return get_shortcut_combo_count(group_shortcut(g, s)); }

bool is_shortcut_pressed(int id)
{
  Entry *e = entry(id);
  // An id that no registered group uses is not reported, even if it has combinations.
  if (!e || !e->useCount)
    return false;
  for (const Combo &c : e->combos)
  {
    bool held = true;
    for (int i = 0; i < c.used() && held; i++)
      held = is_input_button_down(c.b[i].deviceId, c.b[i].buttonId);
    if (held)
      return true;
  }
  return false;
}

int find_shortcut_for_event(Event &event)
{
  int device = 0, button = 0;
  if (decode_input_button(event, device, button) || !device)
    return -1;
  // The group activated last is searched first, so it wins when two groups share a combination.
  for (auto g = hk().active.rbegin(); g != hk().active.rend(); ++g)
    for (int id : (*g)->ids)
    {
      Entry *e = entry(id);
      if (!e || !e->useCount)
        continue;
      for (const Combo &c : e->combos)
        if (combo_matches(c, device, button))
        {
          // This reference goes with the returned id, and the caller has to give it back.
          names().addRef(id);
          return id;
        }
    }
  return -1;
}

ShortcutGroup *register_shortcut_group(const char *name, const int *ids, int count)
{
  for (ShortcutGroup *g : hk().registered)
    if (g->name == name)
      fatal_error("Shortcut group '%s' is already registered!", name);
  auto *group = new ShortcutGroup;
  group->name = name;
  for (int i = 0; i < count; i++)
    if (ids[i] != -1)
    {
      names().addRef(ids[i]);
      group->ids.push_back(ids[i]);
    }
  // An id listed twice counts twice, and unregistering lowers the count as often.
  for (int id : group->ids)
    if (id >= 0)
      grown_entry(id).useCount++;
  hk().registered.push_back(group);
  return group;
}

void unregister_shortcut_group(ShortcutGroup *group)
{
  if (!group)
    return;
  // The group leaves both lists before it is deleted, so neither keeps a pointer to it.
  remove_from(hk().active, group);
  remove_from(hk().registered, group);
  for (int id : group->ids)
  {
    if (Entry *e = entry(id))
      e->useCount--;
    names().delRef(id);
  }
  delete group;
}

void activate_shortcut_group(ShortcutGroup *group)
{
  if (!group)
    return;
  // Activating a group again moves it to the top instead of entering it twice.
  remove_from(hk().active, group);
  hk().active.push_back(group);
}

void deactivate_shortcut_group(ShortcutGroup *group) { remove_from(hk().active, group); }

void set_hotkey_blk_name(const char *name) { hk().fileName = name ? name : ""; }
const char *get_hotkey_blk_name() { return hk().fileName.c_str(); }

void load_shortcuts(const DataBlock &blk)
{
  for (Entry &e : hk().table)
  {
    // The use count is not reset, since the registered groups still use these entries.
    e.combos.clear();
    if (e.nameRef >= 0)
      names().delRef(e.nameRef);
    e.nameRef = -1;
  }
  for (int i = 0; i < blk.blockCount(); i++)
  {
    const DataBlock *ev = blk.getBlock(i);
    const char *name = strcmp(block_name_text(*ev), "event") == 0 ? ev->getStr("name", nullptr) : nullptr;
    const int id = name ? names().addNameId(name) : -1;
    if (id < 0)
      continue;
    Entry &e = grown_entry(id);
    // The entry takes a reference of its own, so the delRef at the end of the loop body can return
    // the one from addNameId.
    set_name_ref(e, id);
    for (int s = 0; s < ev->blockCount(); s++)
    {
      const DataBlock *shortcut = ev->getBlock(s);
      if (strcmp(block_name_text(*shortcut), "shortcut") != 0)
        continue;
      ShortcutButton buttons[3];
      int n = 0;
      for (int b = 0; b < shortcut->blockCount() && n < 3; b++)
      {
        const DataBlock *button = shortcut->getBlock(b);
        // A block of another kind reads as device 0 and is skipped like an empty button.
        const int device = strcmp(block_name_text(*button), "button") == 0 ? button->getInt("deviceId", 0) : 0;
        if (device)
          buttons[n++] = ShortcutButton{device, button->getInt("buttonId", -1)};
      }
      append_combo(e, normalised(buttons, n));
    }
    names().delRef(id);
  }
}

// True if at least one combination was written. Known entries without any still add an event
// block, so the block can be filled even when the result is false.
bool save_shortcuts(DataBlock &blk)
{
  bool any = false;
  for (int id = 0; id < int(hk().table.size()); id++)
  {
    const Entry &e = hk().table[id];
    if (!e.known())
      continue;
    DataBlock *ev = blk.addNewBlock("event");
    // The name is looked up while the id still has references; otherwise an empty name is written.
    ev->addStr("name", names().getRefCount(id) > 0 ? names().getName(id) : "");
    for (const Combo &c : e.combos)
    {
      DataBlock *shortcut = ev->addNewBlock("shortcut");
      for (int i = 0; i < c.used(); i++)
      {
        DataBlock *button = shortcut->addNewBlock("button");
        button->addInt("deviceId", c.b[i].deviceId);
        button->addInt("buttonId", c.b[i].buttonId);
      }
      any = true;
    }
  }
  return any;
}
