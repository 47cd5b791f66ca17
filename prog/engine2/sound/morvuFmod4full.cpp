/*
 * Starts and stops FMOD and switches the simple sound interface to match. init_fmod creates the
 * event system, takes the low-level system from it and installs the FMOD implementation last, so
 * that implementation finds fmod_system set. shutdown_fmod releases both and reinstalls the null
 * one.
 */
#include <sound/mvu_fmodSound.h>
#include "simpleSound_local.h"
#include <debug/mvu_fatal.h>
#include <memory/mvu_mem.h>
#include <fmod/fmod_errors.h>
#include <fmod/fmod_event.hpp>

FMOD::EventSystem *fmod_event_system = nullptr;
FMOD::System *fmod_system = nullptr;

namespace
{
// Compared and printed as hex digits: 0x00040613 reads 4.06.13.
const unsigned required_version = 0x00040613;

void *fmod_alloc(unsigned int size, unsigned int) { return default_allocator->alloc(size); }
void *fmod_realloc(void *ptr, unsigned int size, unsigned int) { return default_allocator->realloc(ptr, size); }
void fmod_free(void *ptr, unsigned int) { default_allocator->free(ptr); }

// True when the step may go on.
bool check(FMOD_RESULT result, bool fatal_on_error)
{
  if (result != FMOD_OK && fatal_on_error)
    MVU_FATAL("FMOD error:\n%s", FMOD_ErrorString(result));
  return result == FMOD_OK;
}
} // namespace

void init_fmod(int max_channels, unsigned init_flags, bool fatal_on_error)
{
  // FMOD takes its allocator only before any other FMOD object exists, so this call stays first.
  check(FMOD::Memory_Initialize(nullptr, 0, fmod_alloc, fmod_realloc, fmod_free), fatal_on_error);
  if (!check(FMOD::EventSystem_Create(&fmod_event_system), fatal_on_error))
  {
    fmod_event_system = nullptr;
    return;
  }
  if (!check(fmod_event_system->init(max_channels, init_flags, nullptr, FMOD_EVENT_INIT_NORMAL), fatal_on_error))
  {
    // An event system that did not start plays nothing: sound stays off.
    fmod_event_system->release();
    fmod_event_system = nullptr;
    return;
  }
  fmod_event_system->getSystemObject(&fmod_system);
  unsigned version = 0;
  if (fmod_system)
    fmod_system->getVersion(&version);
  // Fatal even when fatal_on_error is false. A null fmod_system leaves version at 0, which also
  // ends here.
  if (version < required_version)
    MVU_FATAL("FMOD version is %x.%02x.%02x, but required is %x.%02x.%02x", version >> 16, (version >> 8) & 0xFF,
      version & 0xFF, required_version >> 16, (required_version >> 8) & 0xFF, required_version & 0xFF);
  install_fmod_simple_sound_api();
}

int shutdown_fmod()
{
  FMOD_RESULT result = FMOD_OK;
  if (fmod_event_system)
  {
    // Releasing the event system takes its low-level system along, so fmod_system is only cleared.
    result = fmod_event_system->release();
    fmod_event_system = nullptr;
    fmod_system = nullptr;
  }
  else if (fmod_system)
  {
    fmod_system->close();
    result = fmod_system->release();
    fmod_system = nullptr;
  }
  // The FMOD implementation would reach released objects.
  install_null_simple_sound_api();
  return result;
}
