// Fuzz target of the car controller's key combinations: any bytes as "config/KeyCombos.blk", loaded as
// the controller loads it, then a run of presses and releases of every shortcut the file watches. The
// script functions the combinations may name exist; with every shortcut released again no combination
// stays running. Fatal errors (a text that does not parse) are the expected end of a bad input.
#include "shortcutFake.h"
#include <bindSquirrel/mvu_sqBind.h>
#include <dataBlock/mvu_dataBlock.h>
#include <keyCombos.h>
#include <sqplus/mvu_sqplus.h>
#include <testing/mvu_testing.h>

#include <cstdlib>
#include <set>

namespace
{
const char *script = R"(
calls <- 0
key_combos <- {
  function handbrakeTap() { ::calls++ }
  function start() { ::calls++ }
  function stop() { ::calls++ }
}
)";

void start_vm_once()
{
  static const bool started = [] {
    init_squirrel_vm();
    SquirrelVM::RunScript(SquirrelVM::CompileBuffer(script, "fuzz"));
    HeldShortcuts::install();
    return true;
  }();
  (void)started;
}

std::set<int> held_ids;
bool held(int id) { return held_ids.count(id) != 0; }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  start_vm_once();
  car_control_hooks.shortcutPressed = held;
  held_ids.clear();
  mvu::FatalThrowScope fatalThrows;
  try
  {
    DataBlock file;
    file.loadTextCopy(reinterpret_cast<const char *>(data), int(size), "config/KeyCombos.blk");
    KeyCombos combos;
    combos.load(file);
    // Every watched shortcut pressed and released in turns, the bytes choosing which and how long.
    const int watched = combos.watched.size();
    for (size_t i = 0; i < size && i < 256 && watched; i++)
    {
      const int id = combos.watched[data[i] % watched].id;
      held_ids.count(id) ? (void)held_ids.erase(id) : (void)held_ids.insert(id);
      combos.update(float(data[i] >> 4) * 0.02f);
    }
    // A combination that ends in a release may start on the last release; it stops a step later.
    held_ids.clear();
    combos.update(0.1f);
    combos.update(0.1f);
    if (combos.running)
      abort();
  }
  catch (const mvu::FatalError &)
  {
  }
  return 0;
}
