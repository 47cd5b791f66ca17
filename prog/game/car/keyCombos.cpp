/*
 * Matches changes of shortcut keys against the loaded combos and calls their script functions.
 * load() builds the combos and a duplicate-free list of the keys their steps use. update() polls
 * those keys, writes each change into a ring of 16 timed transitions and lets matches() read the
 * ring backwards from the newest one. One combo runs at a time, guarded by running, until the key
 * of its last step is up. Name ids are reference-counted, so the destructor gives back those of
 * steps, modifiers and watch list.
 */
#include "keyCombos.h"
#include "carControl.h"
#include <dataBlock/mvu_dataBlock.h>
#include <guiLua/mvu_eventSys.h>
#include <nameMap/mvu_nameMap.h>
#include <string.h>

namespace
{
// -1 for an empty name: such a step is never pressed.
int shortcut_id(const char *name) { return event_class_name_map().addNameId(name); }
void release_id(int id)
{
  if (id >= 0)
    event_class_name_map().delRef(id);
}

// key_combos.<name>() with the root table as this; failing is the binding's call fatal.
void call_combo_fn(const SquirrelObject &fn)
{
  if (fn.IsNull())
    return;
  HSQUIRRELVM v = SquirrelVM::GetVMPtr();
  const SQInteger top = sq_gettop(v);
  sq_pushobject(v, fn.GetObjectHandle());
  sq_pushroottable(v);
  const bool failed = SQ_FAILED(sq_call(v, 1, SQFalse, SQTrue));
  sq_settop(v, top);
  if (failed)
    SqPlus::sq_plus_fatal("SquirrelFunction<> call failed");
}

SquirrelObject combo_fn(const SquirrelObject &table, const char *name)
{
  if (!name || table.IsNull() || !table.Exists(name))
    return SquirrelObject();
  return table.GetValue(name);
}
} // namespace

KeyCombos::KeyCombos()
{
  // With the default timeout, time -100 makes an unused slot too old for matches(), and id -1
  // keeps it from equalling a step.
  for (Transition &t : history)
    t = {-1, false, -100.0f};
}

KeyCombos::~KeyCombos()
{
  for (int i = 0; i < combos.size(); i++)
  {
    for (int j = 0; j < combos[i]->steps.size(); j++)
      release_id(combos[i]->steps[j].id);
    for (int j = 0; j < combos[i]->modifiers.size(); j++)
      release_id(combos[i]->modifiers[j]);
    delete combos[i];
  }
  for (int i = 0; i < watched.size(); i++)
    release_id(watched[i].id);
}

void KeyCombos::load(const DataBlock &root)
{
  if (!SquirrelVM::IsInitialized())
    return;
  SquirrelObject table = SquirrelVM::GetRootTable().GetValue("key_combos");
  if (table.IsNull())
    return;
  pressTimeout = root.getReal("pressTimeout", pressTimeout);
  for (int i = 0; i < root.blockCount(); i++)
    if (!strcmp(block_name_text(*root.getBlock(i)), "combo"))
      loadCombo(*root.getBlock(i), table);
  for (int i = 0; i < combos.size(); i++)
    for (int j = 0; j < combos[i]->steps.size(); j++)
    {
      const int id = combos[i]->steps[j].id;
      bool known = id < 0;
      for (int k = 0; k < watched.size() && !known; k++)
        known = same_event_id(watched[k].id, id);
      if (!known)
      {
        // The watch list holds its own reference, released apart from the steps' ones. Modifiers
        // are not added here, so pressing one last starts nothing.
        event_class_name_map().addRef(id);
        watched.append(Watched{id, false});
      }
    }
}

void KeyCombos::loadCombo(const DataBlock &blk, const SquirrelObject &table)
{
  Combo *c = new Combo;
  for (int i = 0; i < blk.blockCount(); i++)
  {
    const DataBlock &step = *blk.getBlock(i);
    c->steps.append(Step{shortcut_id(step.getStr("id", "")), step.getBool("pressed", true)});
  }
  const int modifier = blk.getNameId("modifier");
  // Walks the parameters by index because "modifier" may be given several times, one key each.
  for (int i = 0; i < blk.paramCount(); i++)
    if (blk.getParamNameId(i) == modifier && blk.getParamType(i) == DataBlock::TYPE_STRING)
      c->modifiers.append(shortcut_id(blk.getStr(i)));
  c->onStart = combo_fn(table, blk.getStr("onStart", nullptr));
  c->onStop = combo_fn(table, blk.getStr("onStop", nullptr));
  combos.append(c);
}

bool KeyCombos::matches(const Combo &c) const
{
  for (int i = 0; i < c.modifiers.size(); i++)
    if (!car_control_hooks.shortcutPressed(c.modifiers[i]))
      return false;
  if (!c.steps.size())
    return false;
  const int newest = (historyIndex + HISTORY - 1) % HISTORY;
  float t = time;
  int looked = 0; // slots behind the newest already passed; the oldest slot is never looked at
  for (int s = c.steps.size() - 1; s >= 0; s--)
  {
    const Step &step = c.steps[s];
    bool found = false;
    while (!found && looked < HISTORY - 1)
    {
      const Transition &h = history[(newest - looked + HISTORY) % HISTORY];
      looked++;
      if (h.time < t - pressTimeout)
        return false;
      if (h.id < 0 || !same_event_id(h.id, step.id))
        continue;
      if (h.pressed != step.pressed)
        return false;
      t = h.time;
      found = true;
    }
    if (!found)
      return false;
  }
  return true;
}

void KeyCombos::start(Combo &c)
{
  call_combo_fn(c.onStart);
  c.active = true;
  running = true;
}

void KeyCombos::stop(Combo &c)
{
  call_combo_fn(c.onStop);
  c.active = false;
  running = false;
}

void KeyCombos::update(float dt)
{
  // The last index exists, since matches() refuses a combo without steps. Stopping comes first, so
  // that a change in this same update can start another combo.
  for (int i = 0; i < combos.size(); i++)
    if (combos[i]->active && !car_control_hooks.shortcutPressed(combos[i]->steps[combos[i]->steps.size() - 1].id))
      stop(*combos[i]);
  for (int i = 0; i < watched.size(); i++)
  {
    Watched &w = watched[i];
    const bool now = car_control_hooks.shortcutPressed(w.id);
    if (now == w.held)
      continue;
    w.held = now;
    history[historyIndex] = {w.id, now, time};
    historyIndex = (historyIndex + 1) % HISTORY;
    // The first match in load order wins. While a combo runs, changes are still recorded but not
    // matched.
    for (int c = 0; c < combos.size() && !running; c++)
      if (matches(*combos[c]))
        start(*combos[c]);
  }
  time += dt;
}
