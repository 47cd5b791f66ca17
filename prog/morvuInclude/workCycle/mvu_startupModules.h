// Start-up modules: services that need the window, the 3-D device or each other, kept in one list
// ordered by priority and brought up by initialisation passes (torn down in reverse by termination
// passes). A module is initialised at most once until it is terminated.
#pragma once

class StartupModule
{
public:
  StartupModule(int priority_, int flags_) : priority(priority_), flags(flags_) {}
  virtual ~StartupModule() = default;

  // When initialised (or half way): state 0, then term.
  virtual void forceTerm();
  // Runs init when not initialised and the mask shares a bit with the flags; answers the name.
  virtual const char *initPass(int mask);
  // Runs term when initialised and the mask shares a bit with the flags; answers the name.
  virtual const char *termPass(int mask);
  virtual const char *getModuleName() = 0;
  virtual void init() = 0;
  virtual void term() = 0;

  int priority;
  int flags;
  int state = 0; // 0 not initialised, -1 initialising or terminating, 1 initialised
};

// Inserts by priority (higher first, ties keep registration order); a listed module is moved.
void register_startup_module(StartupModule *module);
bool unregister_startup_module(StartupModule *module);
void init_startup_modules(int mask);
void term_startup_modules(int mask);
// Normal priority, the modules-starting flag raised for the pass over every module, then lowered.
void init_all_startup_modules();
bool startup_modules_starting();

// The listed modules in order (tests and diagnostics).
int startup_module_count();
StartupModule *get_startup_module(int index);

// An initialisation pass calls the loading-progress callback (osApiWrappers/mvu_loadProgress.h)
// before each module and after the last.

// True on the thread that ran the program's static construction (the main thread).
bool is_main_thread();
