/*
 * Defines the load progress callback pointer, null until something sets it.
 */
#include <osApiWrappers/mvu_loadProgress.h>

void (*load_progress_cb)() = nullptr;
