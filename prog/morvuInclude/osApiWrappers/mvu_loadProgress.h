// The loading-progress callback: while a level loads the main thread stays away from the work cycle,
// so the loaders (the start-up modules' pass, the scene dump reader, the texture-name reader) call it
// between their steps and the game's loading screen advances. Null while no loading screen is up.
#pragma once

extern void (*load_progress_cb)();

// One step: the callback, when one is installed.
inline void notify_load_progress()
{
  if (load_progress_cb)
    load_progress_cb();
}
