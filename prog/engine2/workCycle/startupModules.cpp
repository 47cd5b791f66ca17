// The start-up module list and its passes.
#include <workCycle/mvu_startupModules.h>
#include <workCycle/mvu_workCycle.h>
#include <osApiWrappers/mvu_loadProgress.h>
#include <generic/mvu_dynArray.h>
#include <osApiWrappers/mvu_watchdog.h>
#include <thread>

namespace
{
// Keeps the start-up modules sorted by falling priority and runs their init and term passes.
// Initialisation walks the list forwards and termination walks it backwards, so what started last
// ends first. Each module's state guards its passes: 0 is idle, -1 is inside a call and 1 is
// initialised.
Tab<StartupModule *, 8> modules(global_allocator);
bool modules_starting = false;
// Taken during static initialisation, which normally runs on the main thread.
const std::thread::id main_thread_id = std::this_thread::get_id();

int find_module(StartupModule *module)
{
  for (int i = 0; i < modules.size(); i++)
    if (modules[i] == module)
      return i;
  return -1;
}

int insert_position(int priority)
{
  if (modules.size() == 0 || priority > modules[0]->priority)
    return 0;
  // Equal priorities keep their registration order: adding 100 to 300, 100, 50 gives index 2,
  // after the existing 100.
  for (int i = 1; i < modules.size(); i++)
    if (modules[i - 1]->priority >= priority && modules[i]->priority < priority)
      return i;
  return modules.size();
}
} // namespace

void StartupModule::forceTerm()
{
  if (state == 0)
    return;
  // Cleared before term, so a nested forceTerm returns at once.
  state = 0;
  term();
}

const char *StartupModule::initPass(int mask)
{
  if (state == 0 && (mask & flags))
  {
    // While this is -1, a nested pass neither initialises nor terminates the module again.
    state = -1;
    init();
    state = 1;
  }
  return getModuleName();
}

const char *StartupModule::termPass(int mask)
{
  if (state == 1 && (mask & flags))
  {
    state = -1;
    term();
    state = 0;
  }
  return getModuleName();
}

void register_startup_module(StartupModule *module)
{
  if (!module)
    return;
  // Removing it first turns a repeated registration into a move.
  unregister_startup_module(module);
  modules.insert(insert_position(module->priority), &module, 1);
}

bool unregister_startup_module(StartupModule *module)
{
  int i = module ? find_module(module) : -1;
  if (i < 0)
    return false;
  modules.erase(i);
  return true;
}

void init_startup_modules(int mask)
{
  // The count is read at every step: modules an init registers behind us run in this pass.
  for (int i = 0; i < modules.size(); i++)
  {
    notify_load_progress();
    watchdog_beat();
    modules[i]->initPass(mask);
  }
  notify_load_progress();
}

void term_startup_modules(int mask)
{
  // The index is checked again at each step because a term may unregister modules and shorten the
  // list.
  for (int i = modules.size() - 1; i >= 0; i--)
    if (i < modules.size())
      modules[i]->termPass(mask);
}

void init_all_startup_modules()
{
  set_process_priority(true);
  modules_starting = true;
  init_startup_modules(0x7FFFFFFF);
  modules_starting = false;
}

bool startup_modules_starting() { return modules_starting; }
int startup_module_count() { return modules.size(); }
StartupModule *get_startup_module(int index) { return index >= 0 && index < modules.size() ? modules[index] : nullptr; }
bool is_main_thread() { return std::this_thread::get_id() == main_thread_id; }
